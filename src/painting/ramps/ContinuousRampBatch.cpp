// The colours of a whole CreateColorsEx batch. Each part is prepared once,
// when the walk first reaches it: both ends converted into the working space,
// the polar form of a Lab part resolved. The colours are then made straight
// from their words in the space they belong to; the engine's array keeps
// them packed. A Lab part in an RGB space is converted sparsely: exactly at
// both ends of the part and every c_ExactStride colours, the words between
// interpolated, and an interval split wherever the exact conversion of its
// midpoint or quarter points strays from the interpolation by more than half
// an 8-bit level. Parts of other kinds are made colour by colour exactly as
// ColorAt makes them.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/color/ColorBase.h"
#include "engine/color/ColorModel.h"
#include "painting/ramps/ZKRColorArray.h"
#include "painting/ramps/ZKRContinuousColorRamp.h"

namespace ZKR {

namespace {

// Exact conversions at least this often along a sparsely converted part.
constexpr size_t c_ExactStride = 128;
// The most an interpolated word may stray from the exact one at a checked
// point: half of one 8-bit level.
constexpr double c_MaxStray = 257.0 / 2.0;

struct PreparedPart {
    enum Kind { Exact, Components, LabPolar } kind = Exact;
    bool ready = false;
    // Components: A's colour with the blend written over its components.
    ColorModel::ColorData base;
    bool bytes = false;
    double from[4] = {}, to[4] = {};
    // LabPolar: the polar ends, and the model and space the colours take
    // (Lab: no conversion).
    Ramps::LabPolarEnds ends{};
    zoltZKRColorSpaceType model = zoltZKRColorSpaceLab;
    // The space of the colours made (Components and LabPolar).
    ComPtr<IZKRColorSpace> space;
};

// Hue cosines and sines are stepped by rotation from an exact anchor this
// often; a colour whose stepped hue strays from its own, or whose a or b
// lands this near a word boundary, is evaluated exactly instead, so that no
// word differs from the exact blend.
constexpr size_t c_RotationAnchor = 32;
constexpr double c_MaxHueStray = 1e-13;
constexpr double c_WordMargin = 1e-7;

// Whether an a or b axis lies so near a word boundary that the rounding of a
// stepped sine or cosine could move it across.
bool NearWordBoundary(double axis) {
    if (!(axis > 0.5 && axis < 65536.0))
        return false;  // clamped whichever side it falls
    const double frac = axis - double(int32_t(axis));
    return frac < c_WordMargin || frac > 1.0 - c_WordMargin;
}

// The Lab words of a polar part at the fractions `ts`.
void LabPolarRun(const Ramps::LabPolarEnds& e, const std::vector<double>& ts,
                 std::vector<std::array<uint16_t, 4>>* labs) {
    const size_t m = ts.size();
    labs->resize(m);
    if (m == 0)
        return;
    const double first = Ramps::LabPolarHue(e, ts[0]);
    const double step = m > 1 ? (Ramps::LabPolarHue(e, ts[m - 1]) - first) / double(m - 1) : 0.0;
    const double cosStep = std::cos(step), sinStep = std::sin(step);
    double cosH = 0.0, sinH = 0.0, anchor = 0.0;
    for (size_t j = 0; j < m; ++j) {
        const double t = ts[j];
        const double h = Ramps::LabPolarHue(e, t);
        const size_t k = j % c_RotationAnchor;
        if (k != 0) {
            const double c = cosH * cosStep - sinH * sinStep;
            sinH = sinH * cosStep + cosH * sinStep;
            cosH = c;
            const double chroma = Ramps::LabPolarChroma(e, t);
            const double axisA = Ramps::LabPolarAxis(cosH, chroma);
            const double axisB = Ramps::LabPolarAxis(sinH, chroma);
            if (!(std::fabs(anchor + double(k) * step - h) > c_MaxHueStray) &&
                !NearWordBoundary(axisA) && !NearWordBoundary(axisB)) {
                (*labs)[j] = Ramps::LabPolarWith(e, t, axisA, axisB);
                continue;
            }
        }
        // Exact, and the next steps continue from the exact values.
        cosH = std::cos(h);
        sinH = std::sin(h);
        anchor = h - double(k) * step;
        (*labs)[j] = Ramps::LabPolarAt(e, t);
    }
}

// The exact RGB words of `lab` at `j`, kept in `rgb`.
HRESULT ExactRgb(const std::vector<std::array<uint16_t, 4>>& lab, size_t j,
                 const ColorModel::ConversionSettings& cm, std::vector<ColorModel::Rgb16>* rgb) {
    return ColorModel::RgbFromLab({lab[j][0], lab[j][1], lab[j][2]}, cm, &(*rgb)[j]);
}

uint16_t Lerp16(uint16_t a, uint16_t b, double f) {
    return uint16_t(std::floor(a + (double(b) - double(a)) * f + 0.5));
}

// Whether the exact words at j stray from the line between i0 and i1.
bool Strays(const std::vector<ColorModel::Rgb16>& rgb, size_t i0, size_t i1, size_t j) {
    const ColorModel::Rgb16 a = rgb[i0], b = rgb[i1], e = rgb[j];
    const double f = double(j - i0) / double(i1 - i0);
    const auto stray = [f](uint16_t x, uint16_t y, uint16_t exact) {
        return std::fabs(x + (double(y) - double(x)) * f - exact) > c_MaxStray;
    };
    return stray(a.r, b.r, e.r) || stray(a.g, b.g, e.g) || stray(a.b, b.b, e.b);
}

// Fills rgb strictly between i0 and i1, whose exact words are known (and
// the midpoint's too when midKnown). An interval is taken as straight when
// its midpoint and, in one longer than 3, both quarter points lie on the
// line: a gamut clip between two checked points would otherwise go unseen.
HRESULT Refine(const std::vector<std::array<uint16_t, 4>>& lab, size_t i0, size_t i1, bool midKnown,
               const ColorModel::ConversionSettings& cm, std::vector<ColorModel::Rgb16>* rgb) {
    if (i1 - i0 < 2)
        return S_OK;
    const size_t m = i0 + (i1 - i0) / 2;
    HRESULT hr = midKnown ? S_OK : ExactRgb(lab, m, cm, rgb);
    if (FAILED(hr))
        return hr;
    bool straight = !Strays(*rgb, i0, i1, m);
    bool quartersKnown = false;
    const size_t q1 = i0 + (m - i0) / 2, q3 = m + (i1 - m) / 2;
    if (straight && m - i0 >= 2) {
        hr = ExactRgb(lab, q1, cm, rgb);
        if (SUCCEEDED(hr))
            hr = ExactRgb(lab, q3, cm, rgb);
        if (FAILED(hr))
            return hr;
        quartersKnown = true;
        straight = !Strays(*rgb, i0, i1, q1) && !Strays(*rgb, i0, i1, q3);
    }
    if (!straight) {
        hr = Refine(lab, i0, m, quartersKnown, cm, rgb);
        if (SUCCEEDED(hr))
            hr = Refine(lab, m, i1, quartersKnown, cm, rgb);
        return hr;
    }
    const ColorModel::Rgb16 a = (*rgb)[i0], b = (*rgb)[i1];
    for (size_t j = i0 + 1; j < i1; ++j) {
        if (j == m || (quartersKnown && (j == q1 || j == q3)))
            continue;
        const double g = double(j - i0) / double(i1 - i0);
        (*rgb)[j] = {Lerp16(a.r, b.r, g), Lerp16(a.g, b.g, g), Lerp16(a.b, b.b, g)};
    }
    return S_OK;
}

// The RGB words of every Lab colour of one part, converted sparsely.
HRESULT SparseRgbFromLab(const std::vector<std::array<uint16_t, 4>>& lab,
                         const ColorModel::ConversionSettings& cm,
                         std::vector<ColorModel::Rgb16>* rgb) {
    rgb->assign(lab.size(), ColorModel::Rgb16{});
    if (lab.empty())
        return S_OK;
    HRESULT hr = ExactRgb(lab, 0, cm, rgb);
    for (size_t i0 = 0; SUCCEEDED(hr) && i0 + 1 < lab.size(); i0 += c_ExactStride) {
        const size_t i1 = std::min(i0 + c_ExactStride, lab.size() - 1);
        hr = ExactRgb(lab, i1, cm, rgb);
        if (SUCCEEDED(hr))
            hr = Refine(lab, i0, i1, false, cm, rgb);
    }
    return hr;
}

}  // namespace

HRESULT ZKRContinuousColorRamp::CreateColorsPrepared(int nColors,
                                                     const Ramps::ConversionSettings& settings,
                                                     IZKRColorArray* colors) {
    const ColorModel::ConversionSettings cm{settings.intent, settings.conversionFlag,
                                            settings.quality};
    std::vector<PreparedPart> prepared(m_parts.size());

    // Falls back to the exact blend whenever a part's ends are not plain
    // engine colours: that blend then reports what it finds.
    const auto prepare = [&](size_t index, PreparedPart* p) -> HRESULT {
        p->ready = true;
        const Part& part = m_parts[index];
        IZKRColorSpace* space = part.colorSpace ? part.colorSpace.Get() : m_ipColorSpace.Get();
        if (part.isPolar == 0) {
            ComPtr<IZKRColor> a, b;
            HRESULT hr = PrepareComponentEnds(part, space, settings, &a, &b);
            if (FAILED(hr))
                return hr;
            zoltZKRColorSpaceType model = zoltZKRColorSpaceType(0);
            void *da = nullptr, *db = nullptr;
            LONG size = 0, na = 0, nb = 0, fa = 0, fb = 0;
            USHORT alpha = 0;
            if (FAILED(a->get_ColorSpaceType(&model)) || !ColorModel::IsDataModel(model) ||
                FAILED(a->QueryComponents(&da, &size, &na, &fa)) ||
                FAILED(b->QueryComponents(&db, &size, &nb, &fb)) || !da || !db || na != 4 ||
                nb != 4 || fa != fb || FAILED(a->get_Alpha(&alpha)) ||
                FAILED(a->get_ColorSpace(p->space.Put())))
                return S_OK;
            const bool bytes = model == zoltZKRColorSpaceCMYK;
            if (fa != (bytes ? c_ZKRColorFormat8 : c_ZKRColorFormat16))
                return S_OK;
            p->base.model = model;
            p->base.SetAlpha(alpha);
            p->bytes = bytes;
            for (int i = 0; i < 4; ++i) {
                p->from[i] = bytes ? static_cast<const uint8_t*>(da)[i]
                                   : static_cast<const uint16_t*>(da)[i];
                p->to[i] = bytes ? static_cast<const uint8_t*>(db)[i]
                                 : static_cast<const uint16_t*>(db)[i];
            }
            p->kind = PreparedPart::Components;
            return S_OK;
        }
        if (part.interpolationSpace != zoltZKRColorSpaceLab)
            return S_OK;
        ComPtr<IZKRColor> colorA;
        HRESULT hr = PrepareLabEnds(part, space, settings, &colorA, &p->ends);
        if (FAILED(hr))
            return hr;
        zoltZKRColorSpaceType model = zoltZKRColorSpaceType(0);
        if (FAILED(colorA->get_ColorSpaceType(&model)) || model != zoltZKRColorSpaceLab)
            return S_OK;
        const zoltZKRColorSpaceType spaceType = Ramps::SpaceTypeOf(space);
        if (spaceType == zoltZKRColorSpaceLab || !space) {
            // The colours stay in the space of the converted from end.
            if (FAILED(colorA->get_ColorSpace(p->space.Put())))
                return S_OK;
            p->model = zoltZKRColorSpaceLab;
        } else {
            p->model = ModelInSpace(zoltZKRColorSpaceLab, spaceType);
            if (p->model == 0)
                return S_OK;
            p->space = space;
        }
        p->kind = PreparedPart::LabPolar;
        return S_OK;
    };

    std::vector<double> ts;
    std::vector<std::array<uint16_t, 4>> labs;
    std::vector<ColorModel::Rgb16> rgbs;
    std::vector<ColorModel::ColorData> made;
    ZKRColorArray* const own = dynamic_cast<ZKRColorArray*>(colors);
    // Hands the colours in `made` to the array.
    const auto append = [&](IZKRColorSpace* space) -> HRESULT {
        if (own)
            return own->AdoptData(made, space);
        for (const ColorModel::ColorData& data : made) {
            ComPtr<IZKRColor> color;
            HRESULT hr = CreateDataColor(data, space, color.Put());
            if (SUCCEEDED(hr))
                hr = Ramps::AppendMade(colors, std::move(color));
            if (FAILED(hr))
                return hr;
        }
        return S_OK;
    };
    // Makes the colours of part `index` at the fractions in ts.
    const auto flush = [&](size_t index) -> HRESULT {
        PreparedPart& p = prepared[index];
        if (!p.ready) {
            const HRESULT hr = prepare(index, &p);
            if (FAILED(hr))
                return hr;
        }
        HRESULT hr = S_OK;
        if (p.kind == PreparedPart::Exact) {
            for (double t : ts) {
                auto [evaluated, color] = ColorFromPartAt(index, t, settings);
                if (FAILED(evaluated))
                    return evaluated;
                hr = Ramps::AppendMade(colors, std::move(color));
                if (FAILED(hr))
                    return hr;
            }
            return S_OK;
        }
        made.resize(ts.size());
        if (p.kind == PreparedPart::Components) {
            for (size_t j = 0; j < ts.size(); ++j) {
                const double t = ts[j];
                ColorModel::ColorData& data = made[j];
                data = p.base;
                for (int i = 0; i < 4; ++i) {
                    const double v = p.to[i] * t + p.from[i] * (1.0 - t) + 0.5;
                    if (p.bytes)
                        data.bytes[size_t(i)] = uint8_t(v);
                    else
                        data.words[size_t(i)] = uint16_t(v);
                }
                ColorModel::Normalize(&data);
            }
            return append(p.space.Get());
        }
        LabPolarRun(p.ends, ts, &labs);
        const bool sparse = p.model == zoltZKRColorSpaceRGB;
        if (sparse) {
            hr = SparseRgbFromLab(labs, cm, &rgbs);
            if (FAILED(hr))
                return hr;
        }
        // Written in place: a colour assembled on the stack and copied would
        // be read back before its parts are stored.
        for (size_t j = 0; j < labs.size(); ++j) {
            ColorModel::ColorData& data = made[j];
            data.bytes = {0, 0, 0, 0};
            data.cmykAlpha = 0xFFFF;
            if (sparse) {
                const ColorModel::Rgb16 c = rgbs[j];
                data.model = zoltZKRColorSpaceRGB;
                data.words = {c.r, c.g, c.b, labs[j][3]};
                continue;
            }
            data.model = zoltZKRColorSpaceLab;
            data.words = labs[j];
            if (p.model != zoltZKRColorSpaceLab) {
                ColorModel::ColorData converted;
                hr = ColorModel::Convert(data, p.model, cm, &converted);
                if (FAILED(hr))
                    return hr;
                data = converted;
                ColorModel::Normalize(&data);
            }
        }
        return append(p.space.Get());
    };

    size_t index = 0;
    for (int i = 0; i < nColors; ++i) {
        // The same position, part and fraction as ColorAtImpl finds, the
        // parts walked forward with the position.
        const double position = double(i) / double(nColors - 1);
        while (index + 1 < m_parts.size() && m_parts[index + 1].start <= position)
            ++index;
        double start = m_parts[0].start, end = start;
        if (m_parts[index].start <= position) {
            start = m_parts[index].start;
            end = index + 1 < m_parts.size() ? m_parts[index + 1].start : 1.0;
        }
        double t =
            end == start ? (position >= start ? 1.0 : 0.0) : (position - start) / (end - start);
        if (!(t >= 0.0))
            t = 0.0;
        if (t > 1.0)
            t = 1.0;
        ts.push_back(t);
        const bool last = i + 1 == nColors;
        bool partEnds = last;
        if (!last) {
            const double next = double(i + 1) / double(nColors - 1);
            partEnds = index + 1 < m_parts.size() && m_parts[index + 1].start <= next;
        }
        if (partEnds) {
            const HRESULT hr = flush(index);
            if (FAILED(hr))
                return hr;
            ts.clear();
        }
    }
    return S_OK;
}

}  // namespace ZKR
