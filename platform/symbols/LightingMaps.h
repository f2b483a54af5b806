// The symbol support library's lit textures for emboss effects and
// materials: a reflection map of a lit sphere and bump maps from an image.
// Each is handed out "zkrb"-encoded (engine/raster/ZkrbEncoding.h) in a new
// memory stream positioned at its start, with its byte count; the engine
// image reads it back with IZKRImage::LoadFromStream.
//
// Lighting: a grey value per pixel, clamp(round(maximum x scale x (ambient
// + diffuse max(0, N.L) + specular max(0, R.V)^shininess))) to 0..255, with
// V = (0, 0, 1) and R the light direction L reflected about the unit normal
// N. Pixels are grey (red = green = blue = value) and opaque.
#pragma once

#include "com/Unknown.h"
#include "engine/geometry/Geometry.h"
#include "engine/raster/IZKRImage.h"

namespace ZKR {

// The light terms of a lighting model, with the largest value a pixel may take.
struct PhongDescriptorRGB {
    PhongDescriptorRGB(double maximum, double specular, double diffuse, double ambient,
                       double shininess)
        : maximum(maximum),
          specular(specular),
          diffuse(diffuse),
          ambient(ambient),
          shininess(shininess) {}

    double maximum;
    double specular;
    double diffuse;
    double ambient;
    double shininess;
};

// A size x size map of a lit unit sphere seen from above: at the centre
// (u, v) of each pixel, u from -1 at the left to 1 at the right and v from
// 1 at the top to -1 at the bottom, N = (u, v, sqrt(1 - u² - v²)), or
// (0, 0, 1) outside the disc; L = (cos i, 0, sin i) for the inclination i;
// scale the intensity. The light's rotation is the engine's to apply. A size
// that is no raster size: E_INVALIDARG.
HRESULT CreateReflectionMapRGBA8(int size, double inclination, double intensity,
                                 const PhongDescriptorRGB& light, IStream** stream,
                                 ULONGLONG* byteSize);

// The image's horizontal relief: 128 plus half the difference of the
// luminances (0.299 R + 0.587 G + 0.114 B) of the pixels right and left of
// each pixel (the edge pixel standing in for a missing neighbour), rounded
// and clamped. The engine and the flag do not change the result. A null
// image: E_POINTER; an empty one: E_INVALIDARG.
HRESULT CreateBumpMapSimple(IZKREngine* engine, IZKRImage* image, bool flag, IStream** stream,
                            ULONGLONG* byteSize);

// The image read as a normal map, normal 2 x rgb / 255 - 1 per pixel (made
// unit; a zero normal counts as (0, 0, 1)), lit with L = (cos i cos r,
// cos i sin r, sin i) for the inclination i and rotation r, scale 1. The
// engine and the flag do not change the result. A null image: E_POINTER;
// an empty one: E_INVALIDARG.
HRESULT CreateBumpMapFromNormalMap(IZKREngine* engine, IZKRImage* image, double inclination,
                                   double rotation, bool flag, const PhongDescriptorRGB& light,
                                   IStream** stream, ULONGLONG* byteSize);

}  // namespace ZKR
