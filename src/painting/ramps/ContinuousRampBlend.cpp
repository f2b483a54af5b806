// The colour of one part of a continuous ramp at a fraction t of its length:
// a straight blend of the components in the part's colour space, or a blend
// around the hue circle of an HSV, hue-model or Lab representation.
#include <cmath>
#include <cstring>

#include "engine/ClassFactory.h"
#include "painting/ramps/LabPolarBlend.h"
#include "painting/ramps/ZKRContinuousColorRamp.h"
#include "qoncore/Stream.h"

namespace ZKR {

namespace {

constexpr DWORD c_ClassContext = 23;
// One full turn of the hue words. Half of it decides which way round is shorter, and a whole turn
// is added or taken away when a blend has to pass through zero.
constexpr double c_HueCircle = 60000.0;

// The engine's colour management asked for its space of `type`.
HRESULT ManagedSpace(zoltZKRColorSpaceType type, ComPtr<IZKRColorSpace>* space) {
    ComPtr<IZKRColorManagement> management;
    HRESULT hr = QonCreateInstance(CLSID_ZKRColorManagement, nullptr, c_ClassContext,
                                   iid_of<IZKRColorManagement>(), management.PutVoid());
    if (FAILED(hr))
        return hr;
    if (!management)
        return E_NOINTERFACE;
    hr = management->GetColorSpace(type, space->Put());
    // A call that succeeds without giving a space is turned into a failure, so callers can use the
    // space after checking the result alone.
    if (SUCCEEDED(hr) && !*space)
        hr = E_FAIL;
    return hr;
}

// A view into a colour's own component buffer. BlendComponents writes its result through `data`,
// so the colour has to stay alive as long as the view is used.
struct Components {
    void* data = nullptr;
    LONG count = 0;
    LONG format = 0;
};

HRESULT QueryComponents(IZKRColor* color, Components* c) {
    LONG size = 0;
    const HRESULT hr = color->QueryComponents(&c->data, &size, &c->count, &c->format);
    // A missing buffer or a negative count is refused here, so the blend loop can index from 0 to
    // count - 1 without further tests. A count of 0 passes and leaves nothing to blend.
    if (SUCCEEDED(hr) && (!c->data || c->count < 0))
        return E_FAIL;
    return hr;
}

zoltZKRColorSpaceType ModelOf(IZKRColor* color) {
    zoltZKRColorSpaceType model = zoltZKRColorSpaceType(0);
    // A colour that does not answer counts as model 0, whatever the failed call may have left in
    // `model`.
    if (FAILED(color->get_ColorSpaceType(&model)))
        model = zoltZKRColorSpaceType(0);
    return model;
}

// A hue-model colour's quadruple, read through the interface of its model.
struct Quadruple {
    // Hue first, then saturation, value and alpha for HSV, or the other three components in
    // interface order. They are doubles so that no precision is lost before Round16 makes words
    // again.
    double h, p, q, r;
};

// Expects a colour AsHueModel has already prepared: a `space` other than HSV is read through
// IZKRType4Color, and a colour without the matching interface gives E_NOINTERFACE.
HRESULT ReadQuadruple(IZKRColor* color, zoltZKRColorSpaceType space, Quadruple* out) {
    if (space == zoltZKRColorSpaceHSV) {
        ComPtr<IZKRHSVColor> hsv = QueryAs<IZKRHSVColor>(color);
        if (!hsv)
            return E_NOINTERFACE;
        zoltHSVA v{};
        const HRESULT hr = hsv->get_HSVA(&v);
        if (FAILED(hr))
            return hr;
        *out = {double(v.H), double(v.S), double(v.V), double(v.A)};
        return S_OK;
    }
    ComPtr<IZKRType4Color> hue = QueryAs<IZKRType4Color>(color);
    if (!hue)
        return E_NOINTERFACE;
    USHORT c[4] = {};
    const HRESULT hr = hue->get_Components(&c[0], &c[1], &c[2], &c[3]);
    if (FAILED(hr))
        return hr;
    *out = {double(c[0]), double(c[1]), double(c[2]), double(c[3])};
    return S_OK;
}

// The counterpart of ReadQuadruple: the same choice of interface and the same order of components,
// so a quadruple read, blended and written back keeps its meaning. The two must be changed
// together.
HRESULT WriteQuadruple(IZKRColor* color, zoltZKRColorSpaceType space, uint16_t h, uint16_t p,
                       uint16_t q, uint16_t r) {
    if (space == zoltZKRColorSpaceHSV) {
        ComPtr<IZKRHSVColor> hsv = QueryAs<IZKRHSVColor>(color);
        if (!hsv)
            return E_NOINTERFACE;
        return hsv->put_HSVA({h, p, q, r});
    }
    ComPtr<IZKRType4Color> hue = QueryAs<IZKRType4Color>(color);
    if (!hue)
        return E_NOINTERFACE;
    return hue->put_Components(h, p, q, r);
}

// The colour of `converted` as a colour of hue model `space` (3 or 4): the
// colour itself when its model is that one, else a new colour of the model
// carrying its value and its space.
HRESULT AsHueModel(IZKRColor* converted, zoltZKRColorSpaceType space, IZKRClassFactory* factory,
                   ComPtr<IZKRColor>* out) {
    // The model and the interface must both fit. In that case `out` shares the object of
    // `converted` instead of copying it, so a caller has to clone it before writing to it.
    if (ModelOf(converted) == space &&
        (space == zoltZKRColorSpaceHSV ? bool(QueryAs<IZKRHSVColor>(converted))
                                       : bool(QueryAs<IZKRType4Color>(converted)))) {
        *out = converted;
        return S_OK;
    }
    ComPtr<IZKRColor> made;
    HRESULT hr = space == zoltZKRColorSpaceHSV ? factory->CreateColor6(made.Put())
                                               : factory->CreateColor7(made.Put());
    if (FAILED(hr))
        return hr;
    if (!made)
        return E_OUTOFMEMORY;
    hr = Ramps::CopyColorValue(converted, made.Get());
    if (FAILED(hr))
        return hr;
    ComPtr<IZKRColorSpace> colorSpace;
    hr = converted->get_ColorSpace(colorSpace.Put());
    if (SUCCEEDED(hr))
        hr = made->putref_ColorSpace(colorSpace.Get());
    if (FAILED(hr))
        return hr;
    *out = std::move(made);
    return S_OK;
}

// The Lab view of a colour converted into a Lab space; a colour that kept
// another model there is expressed in Lab first.
HRESULT AsLab(IZKRColor* converted, ComPtr<IZKRColor>* color, ComPtr<IZKRLabColor>* lab) {
    *lab = QueryAs<IZKRLabColor>(converted);
    // On either path `color` and `lab` end up on the same object, so a clone of the one carries
    // the words read through the other.
    if (*lab) {
        *color = converted;
        return S_OK;
    }
    const HRESULT hr = converted->ConvertToType(zoltZKRColorSpaceLab, color->Put());
    if (FAILED(hr))
        return hr;
    *lab = QueryAs<IZKRLabColor>(color->Get());
    return *lab ? S_OK : E_NOINTERFACE;
}

}  // namespace

// Clamps t, picks the space and the blend that suits the part, and finishes the colour that comes
// back. `index` must name an existing part. A failure is returned with a null colour, never with a
// half-made one.
ZKRContinuousColorRamp::ColorResult ZKRContinuousColorRamp::ColorFromPartAt(
    size_t index, double t, const Ramps::ConversionSettings& settings) {
    // NaN (from a part whose positions cannot be ordered) counts as 0.
    if (!(t >= 0.0))
        t = 0.0;
    // With t held in 0..1 a straight blend stays between its two ends. BlendComponents depends on
    // this, because it casts to 8 or 16 bits without a clamp of its own.
    if (t > 1.0)
        t = 1.0;
    const Part& part = m_parts[index];
    // The part's own space goes before the ramp's. If both are null, the straight blend works on
    // copies of the ends, and the polar blends work in a managed space and leave out the
    // conversion back.
    IZKRColorSpace* space = part.colorSpace ? part.colorSpace.Get() : m_ipColorSpace.Get();
    ColorResult result;
    if (part.isPolar == 0)
        result = BlendComponents(part, space, t, settings);
    else if (part.interpolationSpace == zoltZKRColorSpaceHSV ||
             part.interpolationSpace == zoltZKRColorSpaceHLS)
        result = BlendHueModel(part, space, t, settings);
    else if (part.interpolationSpace == zoltZKRColorSpaceLab)
        result = BlendLabPolar(part, space, t, settings);
    else
        // AppendPart and Load refuse such parts; a blend that knows no model
        // does not pretend to have made a colour.
        return {E_INVALIDARG, nullptr};
    if (FAILED(result.first))
        return {result.first, nullptr};
    // Runs once, after the blend has written its last component, whichever branch made the colour.
    // If it fails, the colour is dropped.
    const HRESULT hr = result.second->Finish15();
    if (FAILED(hr))
        return {hr, nullptr};
    return result;
}

// Brings both ends into one space and one model, so that BlendComponents can pair their components
// by index. `endA` and `endB` are assigned only once every step has succeeded.
HRESULT ZKRContinuousColorRamp::PrepareComponentEnds(const Part& part, IZKRColorSpace* space,
                                                     const Ramps::ConversionSettings& settings,
                                                     ComPtr<IZKRColor>* endA,
                                                     ComPtr<IZKRColor>* endB) {
    ComPtr<IZKRColor> a, b;
    HRESULT hr = Ramps::ConvertInto(part.from.Get(), space, settings, &a);
    if (FAILED(hr))
        return hr;
    hr = Ramps::ConvertInto(part.to.Get(), space, settings, &b);
    if (FAILED(hr))
        return hr;

    // A colour converted into an RGB space may still have another model, whose components would
    // blend differently. Each end is therefore rebuilt as a colour of the RGB kind. Without a
    // class factory the converted colours are used as they are.
    if (Ramps::SpaceTypeOf(space) == zoltZKRColorSpaceRGB) {
        ComPtr<IZKRClassFactory> factory;
        if (SUCCEEDED(GetZKRClassFactory(factory.Put())) && factory) {
            for (ComPtr<IZKRColor>* c : {&a, &b}) {
                ComPtr<IZKRColor> rgb;
                if (FAILED(factory->CreateColorOfKind(zoltZKRColorSpaceRGB, rgb.Put())) || !rgb)
                    continue;  // the converted colour is kept
                // Failing to create the RGB colour is tolerated, but once it exists, a failure to
                // give it the space or the value ends the whole preparation.
                hr = rgb->putref_ColorSpace(space);
                if (SUCCEEDED(hr))
                    hr = Ramps::CopyColorValue(c->Get(), rgb.Get());
                if (FAILED(hr))
                    return hr;
                *c = std::move(rgb);
            }
        }
    }

    // Both ends are read in one model and one checked format: B is brought
    // into A's model first.
    const zoltZKRColorSpaceType model = ModelOf(a.Get());
    if (ModelOf(b.Get()) != model) {
        ComPtr<IZKRColor> same;
        hr = b->ConvertToType(model, same.Put());
        if (FAILED(hr))
            return hr;
        b = std::move(same);
    }
    *endA = std::move(a);
    *endB = std::move(b);
    return S_OK;
}

ZKRContinuousColorRamp::ColorResult ZKRContinuousColorRamp::BlendComponents(
    const Part& part, IZKRColorSpace* space, double t, const Ramps::ConversionSettings& settings) {
    ComPtr<IZKRColor> a, b;
    HRESULT hr = PrepareComponentEnds(part, space, settings, &a, &b);
    if (FAILED(hr))
        return {hr, nullptr};
    Components ca, cb;
    hr = QueryComponents(a.Get(), &ca);
    if (FAILED(hr))
        return {hr, nullptr};
    hr = QueryComponents(b.Get(), &cb);
    if (FAILED(hr))
        return {hr, nullptr};
    ComPtr<IZKRColor> r;
    // The result starts as a clone of end A, and the loop below replaces just its components.
    hr = a->Clone(r.Put());
    if (FAILED(hr))
        return {hr, nullptr};
    Components cr;
    hr = QueryComponents(r.Get(), &cr);
    if (FAILED(hr))
        return {hr, nullptr};
    // One index runs through all three buffers and one format decides the element width, so
    // formats and counts must agree before any component is touched.
    const bool known = cr.format == c_ZKRColorFormat8 || cr.format == c_ZKRColorFormat16;
    if (!known || ca.format != cr.format || cb.format != cr.format || ca.count != cr.count ||
        cb.count != cr.count) {
        ZOLT_REPORT("Unsupported color format.");
        return {E_FAIL, nullptr};
    }
    // Adding 0.5 before the cast rounds to the nearest whole number: with va = 10, vb = 20 and t =
    // 0.25 the sum is 5 + 7.5 + 0.5 = 13. At the top, 255 gives 255.5, which is cut to 255 and
    // still fits.
    for (LONG i = 0; i < cr.count; ++i) {
        if (cr.format == c_ZKRColorFormat8) {
            const double va = static_cast<const uint8_t*>(ca.data)[i];
            const double vb = static_cast<const uint8_t*>(cb.data)[i];
            static_cast<uint8_t*>(cr.data)[i] = uint8_t(vb * t + va * (1.0 - t) + 0.5);
        } else {
            const double va = static_cast<const uint16_t*>(ca.data)[i];
            const double vb = static_cast<const uint16_t*>(cb.data)[i];
            static_cast<uint16_t*>(cr.data)[i] = uint16_t(vb * t + va * (1.0 - t) + 0.5);
        }
    }
    return {S_OK, r};
}

// Blends in HSV or HLS. AsHueModel carries colours over by their RGB-based value, so both ends go
// into an RGB space first, and the finished colour goes back if the part's space is of another
// type.
ZKRContinuousColorRamp::ColorResult ZKRContinuousColorRamp::BlendHueModel(
    const Part& part, IZKRColorSpace* space, double t, const Ramps::ConversionSettings& settings) {
    const zoltZKRColorSpaceType hueSpace = part.interpolationSpace;
    const bool inRgbSpace = Ramps::SpaceTypeOf(space) == zoltZKRColorSpaceRGB;
    // An RGB space of the part or ramp is used directly; the managed one only stands in when there
    // is none.
    ComPtr<IZKRColorSpace> work = space;
    if (!inRgbSpace) {
        const HRESULT hr = ManagedSpace(zoltZKRColorSpaceRGB, &work);
        if (FAILED(hr))
            return {hr, nullptr};
    }
    ComPtr<IZKRColor> a, b;
    HRESULT hr = Ramps::ConvertInto(part.from.Get(), work.Get(), settings, &a);
    if (FAILED(hr))
        return {hr, nullptr};
    hr = Ramps::ConvertInto(part.to.Get(), work.Get(), settings, &b);
    if (FAILED(hr))
        return {hr, nullptr};
    ComPtr<IZKRClassFactory> factory;
    hr = GetZKRClassFactory(factory.Put());
    if (FAILED(hr))
        return {hr, nullptr};
    if (!factory)
        return {E_FAIL, nullptr};

    // Taken from the converted ends and not from `ha` and `hb`, which are both in the hue model by
    // then. The grey test needs to know whether an end brought its own hue.
    const zoltZKRColorSpaceType modelA = ModelOf(a.Get());
    const zoltZKRColorSpaceType modelB = ModelOf(b.Get());
    ComPtr<IZKRColor> ha, hb;
    hr = AsHueModel(a.Get(), hueSpace, factory.Get(), &ha);
    if (SUCCEEDED(hr))
        hr = AsHueModel(b.Get(), hueSpace, factory.Get(), &hb);
    Quadruple q1{}, q2{};
    if (SUCCEEDED(hr))
        hr = ReadQuadruple(ha.Get(), hueSpace, &q1);
    if (SUCCEEDED(hr))
        hr = ReadQuadruple(hb.Get(), hueSpace, &q2);
    if (FAILED(hr))
        return {hr, nullptr};

    // A grey has no hue of its own: it takes the other end's hue.
    if (hueSpace == zoltZKRColorSpaceHSV) {
        const auto hueModel = [](zoltZKRColorSpaceType m) {
            return m == zoltZKRColorSpaceHSV || m == zoltZKRColorSpaceHLS;
        };
        // Here p is the saturation. An end that was already in a hue model keeps its hue even at
        // saturation 0, and two greys are left alone. If end 1 has hue 20000 and end 2 is an RGB
        // grey, end 2 gets 20000 and the blend fades without passing through other hues.
        if (!hueModel(modelB) && q2.p == 0 && q1.p != 0)
            q2.h = q1.h;
        // At most one of the two assignments runs: the first needs q1.p to be nonzero, this one
        // needs it to be 0.
        if (!hueModel(modelA) && q1.p == 0 && q2.p != 0)
            q1.h = q2.h;
    }

    const int d = Ramps::ResolvePolarDirection(part.polarDirection, q1.h, q2.h, c_HueCircle / 2);
    // Moving h2 by one turn lets a straight blend go the resolved way. From 50000 to 5000 by the
    // shorter way, the difference of 45000 is not below 30000, so the direction is increasing and
    // h2 becomes 65000. At t = 0.9 the blend gives 5000 + 58500 = 63500, which wraps to 3500.
    double h1 = q1.h, h2 = q2.h;
    if (d == zoltZKRPolarIncreasing && h1 > h2)
        h2 += c_HueCircle;
    if (d == zoltZKRPolarDecreasing && h1 < h2)
        h2 -= c_HueCircle;
    // For hues within the circle one correction is enough, because h2 was moved by one turn at
    // most. A hue of exactly 60000 is left as it is.
    double h = h1 * (1.0 - t) + h2 * t;
    if (h > c_HueCircle)
        h -= c_HueCircle;
    else if (h < 0.0)
        h += c_HueCircle;

    ComPtr<IZKRColor> r;
    // `ha` may be the converted end itself, so the blend is written into a clone of it.
    hr = ha->Clone(r.Put());
    if (FAILED(hr))
        return {hr, nullptr};
    hr = WriteQuadruple(
        r.Get(), hueSpace, Ramps::Round16(h), Ramps::Round16(q1.p * (1.0 - t) + q2.p * t),
        Ramps::Round16(q1.q * (1.0 - t) + q2.q * t), Ramps::Round16(q1.r * (1.0 - t) + q2.r * t));
    if (FAILED(hr))
        return {hr, nullptr};
    // Without a space there is nothing to go back to, and the colour stays in the managed RGB
    // space.
    if (!inRgbSpace && space) {
        ComPtr<IZKRColor> back;
        hr = Ramps::ConvertInto(r.Get(), space, settings, &back);
        if (FAILED(hr))
            return {hr, nullptr};
        r = std::move(back);
    }
    return {S_OK, r};
}

// Does the part of the Lab blend that does not depend on t, so one result can serve many
// fractions. `colorA` is the template to clone for the blended colour. It may already be set when
// a later step fails, so it counts only on success.
HRESULT ZKRContinuousColorRamp::PrepareLabEnds(const Part& part, IZKRColorSpace* space,
                                               const Ramps::ConversionSettings& settings,
                                               ComPtr<IZKRColor>* colorA,
                                               Ramps::LabPolarEnds* ends) {
    ComPtr<IZKRColorSpace> work = space;
    if (Ramps::SpaceTypeOf(space) != zoltZKRColorSpaceLab) {
        const HRESULT hr = ManagedSpace(zoltZKRColorSpaceLab, &work);
        if (FAILED(hr))
            return hr;
    }
    ComPtr<IZKRColor> a, b, colorB;
    ComPtr<IZKRLabColor> labA, labB;
    // From here each step runs only if those before it succeeded, and the first failure is what
    // the single check at the end returns.
    HRESULT hr = Ramps::ConvertInto(part.from.Get(), work.Get(), settings, &a);
    if (SUCCEEDED(hr))
        hr = Ramps::ConvertInto(part.to.Get(), work.Get(), settings, &b);
    if (SUCCEEDED(hr))
        hr = AsLab(a.Get(), colorA, &labA);
    if (SUCCEEDED(hr))
        hr = AsLab(b.Get(), &colorB, &labB);
    // The order is L, a, b, alpha. PrepareLabPolar reads the a and b words as word / 257 - 128, so
    // 32896 stands for 0.
    USHORT w1[4] = {}, w2[4] = {};
    if (SUCCEEDED(hr))
        hr = labA->get_Lab(&w1[0], &w1[1], &w1[2], &w1[3]);
    if (SUCCEEDED(hr))
        hr = labB->get_Lab(&w2[0], &w2[1], &w2[2], &w2[3]);
    if (FAILED(hr))
        return hr;
    *ends = Ramps::PrepareLabPolar(w1, w2, part.polarDirection);
    return S_OK;
}

ZKRContinuousColorRamp::ColorResult ZKRContinuousColorRamp::BlendLabPolar(
    const Part& part, IZKRColorSpace* space, double t, const Ramps::ConversionSettings& settings) {
    ComPtr<IZKRColor> colorA;
    Ramps::LabPolarEnds ends{};
    HRESULT hr = PrepareLabEnds(part, space, settings, &colorA, &ends);
    if (FAILED(hr))
        return {hr, nullptr};
    // Unlike the hue words in BlendHueModel, the blended angle needs no wrapping, since cosine and
    // sine repeat after each turn.
    const std::array<uint16_t, 4> w = Ramps::LabPolarAt(ends, t);
    ComPtr<IZKRColor> r;
    hr = colorA->Clone(r.Put());
    if (FAILED(hr))
        return {hr, nullptr};
    ComPtr<IZKRLabColor> labR = QueryAs<IZKRLabColor>(r.Get());
    if (!labR)
        return {E_NOINTERFACE, nullptr};
    hr = labR->put_Lab(w[0], w[1], w[2], w[3]);
    if (FAILED(hr))
        return {hr, nullptr};
    // The same type test as in PrepareLabEnds: it is true when the blend ran in the managed Lab
    // space. With no space at all the colour stays there.
    if (Ramps::SpaceTypeOf(space) != zoltZKRColorSpaceLab && space) {
        ComPtr<IZKRColor> back;
        hr = Ramps::ConvertInto(r.Get(), space, settings, &back);
        if (FAILED(hr))
            return {hr, nullptr};
        r = std::move(back);
    }
    return {S_OK, r};
}

}  // namespace ZKR
