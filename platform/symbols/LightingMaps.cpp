/*
 * Turns normals or brightness differences into opaque grey textures and encodes them. The
 * reflection map computes its normals from a sphere and the normal-map version decodes them from
 * pixel colours; both then go through Lit, which holds the lighting formula. The simple bump map
 * uses no light and only compares neighbouring pixels. Outputs are cleared first and encoding
 * comes last, so a failure in between leaves a null stream and size 0.
 */
#include "symbols/LightingMaps.h"

#include <algorithm>
#include <cmath>

#include "engine/raster/RasterPixels.h"
#include "engine/raster/ZkrbEncoding.h"

namespace ZKR {

namespace {

struct Vector3 {
    double x;
    double y;
    double z;
};

double Dot(const Vector3& a, const Vector3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// The grey value of a pixel whose unit normal is `n`.
BYTE Lit(const Vector3& n, const Vector3& l, double scale, const PhongDescriptorRGB& light) {
    // This is the cosine between the two only if both have length 1, which the callers see to.
    const double nl = Dot(n, l);
    const Vector3 r{2.0 * nl * n.x - l.x, 2.0 * nl * n.y - l.y, 2.0 * nl * n.z - l.z};
    // With V along z, R.V is just r.z. Cutting it at 0 keeps pow away from a negative base, which
    // with a fractional shininess would give NaN.
    const double rv = std::max(0.0, r.z);  // V = (0, 0, 1)
    const double term = light.ambient + light.diffuse * std::max(0.0, nl) +
                        light.specular * std::pow(rv, light.shininess);
    const double value = std::round(light.maximum * scale * term);
    // Converting NaN or an out-of-range value to a byte is undefined, and clamp does not remove
    // NaN, so NaN is turned into 0 first.
    return static_cast<BYTE>(std::clamp(std::isnan(value) ? 0.0 : value, 0.0, 255.0));
}

void PutGrey(RasterPixels* raster, uint32_t x, uint32_t y, BYTE value) {
    BYTE* pixel = raster->At(x, y);
    pixel[0] = pixel[1] = pixel[2] = value;
    pixel[3] = 255;
}

HRESULT CheckOut(IStream** stream, ULONGLONG* byteSize) {
    if (!stream || !byteSize)
        return E_POINTER;
    *stream = nullptr;
    *byteSize = 0;
    return S_OK;
}

// The weights add up to 1000, so a grey pixel keeps its own value: 200 gives 200000 / 1000 = 200.
double Luminance(const BYTE* pixel) {
    return (299.0 * pixel[0] + 587.0 * pixel[1] + 114.0 * pixel[2]) / 1000.0;
}

}  // namespace

HRESULT CreateReflectionMapRGBA8(int size, double inclination, double intensity,
                                 const PhongDescriptorRGB& light, IStream** stream,
                                 ULONGLONG* byteSize) {
    HRESULT hr = CheckOut(stream, byteSize);
    if (FAILED(hr))
        return hr;
    // Must come before the casts, which would turn -1 into 4294967295.
    if (size < 1)
        return E_INVALIDARG;
    RasterPixels raster;
    hr = MakeRasterPixels(uint32_t(size), uint32_t(size), &raster);
    if (FAILED(hr))
        return hr;
    const Vector3 l{std::cos(inclination), 0.0, std::sin(inclination)};
    for (uint32_t y = 0; y < raster.height; ++y) {
        // Samples at pixel centres. With size 4, row 0 gives v = 0.75 and column 0 gives u =
        // -0.75; zz is then -0.125, so that corner lies outside the disc and gets the flat normal.
        const double v = 1.0 - 2.0 * (y + 0.5) / size;
        for (uint32_t x = 0; x < raster.width; ++x) {
            const double u = 2.0 * (x + 0.5) / size - 1.0;
            const double zz = 1.0 - u * u - v * v;
            const Vector3 n = zz >= 0.0 ? Vector3{u, v, std::sqrt(zz)} : Vector3{0.0, 0.0, 1.0};
            PutGrey(&raster, x, y, Lit(n, l, intensity, light));
        }
    }
    return EncodeZkrb(raster, stream, byteSize);
}

HRESULT CreateBumpMapSimple(IZKREngine*, IZKRImage* image, bool, IStream** stream,
                            ULONGLONG* byteSize) {
    HRESULT hr = CheckOut(stream, byteSize);
    if (FAILED(hr))
        return hr;
    if (!image)
        return E_POINTER;
    RasterPixels source;
    hr = ReadImagePixels(image, &source);
    if (FAILED(hr))
        return hr;
    RasterPixels bump;
    hr = MakeRasterPixels(source.width, source.height, &bump);
    if (FAILED(hr))
        return hr;
    bump.resolutionX = source.resolutionX;
    bump.resolutionY = source.resolutionY;
    for (uint32_t y = 0; y < source.height; ++y) {
        for (uint32_t x = 0; x < source.width; ++x) {
            const double left = Luminance(source.At(x > 0 ? x - 1 : x, y));
            const double right = Luminance(source.At(x + 1 < source.width ? x + 1 : x, y));
            // Equal neighbours give 128; 100 on the left and 140 on the right give 148. Black to
            // white gives 255.5, rounded to 256, which the clamp brings back to 255.
            const double value = std::round(128.0 + (right - left) / 2.0);
            PutGrey(&bump, x, y, static_cast<BYTE>(std::clamp(value, 0.0, 255.0)));
        }
    }
    return EncodeZkrb(bump, stream, byteSize);
}

HRESULT CreateBumpMapFromNormalMap(IZKREngine*, IZKRImage* image, double inclination,
                                   double rotation, bool, const PhongDescriptorRGB& light,
                                   IStream** stream, ULONGLONG* byteSize) {
    HRESULT hr = CheckOut(stream, byteSize);
    if (FAILED(hr))
        return hr;
    if (!image)
        return E_POINTER;
    RasterPixels source;
    hr = ReadImagePixels(image, &source);
    if (FAILED(hr))
        return hr;
    RasterPixels bump;
    hr = MakeRasterPixels(source.width, source.height, &bump);
    if (FAILED(hr))
        return hr;
    bump.resolutionX = source.resolutionX;
    bump.resolutionY = source.resolutionY;
    const double ci = std::cos(inclination);
    // Inclination lifts the light from the xy plane towards z and rotation turns it about z; the
    // squares add up to 1, so L has the unit length Lit needs.
    const Vector3 l{ci * std::cos(rotation), ci * std::sin(rotation), std::sin(inclination)};
    for (uint32_t y = 0; y < source.height; ++y) {
        for (uint32_t x = 0; x < source.width; ++x) {
            const BYTE* pixel = source.At(x, y);
            // Maps byte 0 to -1 and 255 to 1, so (128, 128, 255) gives about (0.004, 0.004, 1).
            // Bytes rarely hit length 1 exactly, hence the division below.
            Vector3 n{2.0 * pixel[0] / 255.0 - 1.0, 2.0 * pixel[1] / 255.0 - 1.0,
                      2.0 * pixel[2] / 255.0 - 1.0};
            const double length = std::sqrt(Dot(n, n));
            n = length > 0.0 ? Vector3{n.x / length, n.y / length, n.z / length}
                             : Vector3{0.0, 0.0, 1.0};
            PutGrey(&bump, x, y, Lit(n, l, 1.0, light));
        }
    }
    return EncodeZkrb(bump, stream, byteSize);
}

}  // namespace ZKR
