// What every engine colour class shares: IZKRColor on top of a few hooks of
// the concrete class, persistence and cloning.
//
// A colour class derives from ColorBase<Self, ModelItfs...> and supplies:
//   static constexpr CLSID c_Clsid;
//   zoltZKRColorSpaceType Model() const;
//   HRESULT AsData(ColorModel::ColorData*) const;   // as a data-model colour
//   HRESULT Components(void**, LONG* byteSize, LONG* count, LONG* format);
//   void Normalize();
//   uint16_t Alpha() const;  void SetAlpha(uint16_t);
//   ComPtr<IZKRColorSpace> Space() const;  HRESULT SetSpace(IZKRColorSpace*);
//   HRESULT CopyStateFrom(const Self&);              // an independent copy
//   HRESULT AssignFrom(IZKRColor*);                  // IClone::Assign
//   bool SameContent(IZKRColor*);                    // IClone::IsEqual
//   HRESULT SaveBody(IStream*);  HRESULT LoadBody(IStream*);
#pragma once

#include <algorithm>
#include <new>

#include "com/ComObject.h"
#include "engine/Results.h"
#include "engine/color/ColorInterfaces.h"
#include "engine/color/ColorModel.h"
#include "qoncore/Stream.h"

namespace ZKR {

// A new colour of a data model with `data` in `space` (null: none).
HRESULT CreateDataColor(const ColorModel::ColorData& data, IZKRColorSpace* space,
                        IZKRColor** color);

// The space a converted colour of `model` keeps: `current` when it can hold
// that model, else the model's default space.
ComPtr<IZKRColorSpace> SpaceForModel(IZKRColorSpace* current, zoltZKRColorSpaceType model);

// The model a colour of `model` takes in a space of type `spaceType`, or 0
// when colours cannot be converted into such a space.
zoltZKRColorSpaceType ModelInSpace(zoltZKRColorSpaceType model, zoltZKRColorSpaceType spaceType);

// The hooks are found at compile time through self(), so they need not be virtual, and a missing
// one shows up as a compile error where it is used. The order of ModelItfs matters: the first must
// lead to IZKRColor, because Clone casts through it.
template <class Derived, class... ModelItfs>
class ColorBase : public ComObject<Derived, ModelItfs..., IPersistStream, IClone> {
public:
    // IZKRColor
    HRESULT get_ColorSpaceType(zoltZKRColorSpaceType* type) override {
        if (!type)
            return E_POINTER;
        *type = self().Model();
        return S_OK;
    }
    HRESULT putref_ColorSpace(IZKRColorSpace* space) override { return self().SetSpace(space); }
    HRESULT get_ColorSpace(IZKRColorSpace** space) override { return self().Space().CopyTo(space); }
    HRESULT Clone(IZKRColor** copy) override {
        if (!copy)
            return E_POINTER;
        *copy = nullptr;
        ComPtr<Derived> c = MakeComObject<Derived>();
        if (!c)
            return E_OUTOFMEMORY;
        // The copy is handed out only once its state is complete. On failure the smart pointer
        // releases it and the caller's pointer stays null.
        const HRESULT hr = c->CopyStateFrom(self());
        if (FAILED(hr))
            return hr;
        *copy = static_cast<IZKRColor*>(static_cast<FirstItf*>(c.Detach()));
        return S_OK;
    }
    // Compares the four bytes of Query8, so colours of different models are equal when they come
    // out as the same ARGB, and differences lost in the reduction to bytes do not count. The
    // canvas plays no part. The IClone overload asks SameContent instead.
    HRESULT IsEqual(IZKRColor* other, IUnknown* /*canvas*/, VARIANT_BOOL* equal) override {
        if (!equal)
            return E_POINTER;
        *equal = VARIANT_FALSE;
        if (!other)
            return E_POINTER;
        BYTE mine[4], theirs[4];
        HRESULT hr = Query8(mine);
        if (FAILED(hr))
            return hr;
        hr = other->Query8(theirs);
        if (FAILED(hr))
            return hr;
        *equal = std::equal(mine, mine + 4, theirs) ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    // The caller must provide four bytes, filled in the order alpha, red, green, blue. They are
    // written only after the conversion has succeeded, so a failure leaves them as they were.
    HRESULT Query8(BYTE* argb) override {
        if (!argb)
            return E_POINTER;
        ColorModel::ColorData data;
        HRESULT hr = self().AsData(&data);
        if (FAILED(hr))
            return hr;
        ColorModel::Rgb16 rgb{};
        hr = ColorModel::ToRgb(data, {}, &rgb);
        if (FAILED(hr))
            return hr;
        // Alpha comes from the colour itself, not from the converted data, so the model conversion
        // has no effect on it.
        argb[0] = ColorModel::ToByte(self().Alpha());
        argb[1] = ColorModel::ToByte(rgb.r);
        argb[2] = ColorModel::ToByte(rgb.g);
        argb[3] = ColorModel::ToByte(rgb.b);
        return S_OK;
    }
    HRESULT get_Alpha(USHORT* alpha) override {
        if (!alpha)
            return E_POINTER;
        *alpha = self().Alpha();
        return S_OK;
    }
    HRESULT put_Alpha(USHORT alpha) override {
        self().SetAlpha(alpha);
        // Set on each call, even when the new alpha equals the old one.
        m_dirty = true;
        return S_OK;
    }
    // Gives the same number as get_ColorSpaceType, only as a LONG; ConvertToKind casts such a
    // number back.
    HRESULT get_Kind(LONG* kind) override {
        if (!kind)
            return E_POINTER;
        *kind = self().Model();
        return S_OK;
    }
    HRESULT ConvertToKind(LONG kind, IZKRColor** converted) override {
        return ConvertToType(zoltZKRColorSpaceType(kind), converted);
    }
    HRESULT QueryComponents(void** components, LONG* byteSize, LONG* count, LONG* format) override {
        if (!components || !count || !format)
            return E_POINTER;
        LONG size = 0;
        // The byte size is optional for callers. The local takes its place, so the Components hook
        // can count on a valid pointer.
        return self().Components(components, byteSize ? byteSize : &size, count, format);
    }
    HRESULT Finish15() override {
        self().Normalize();
        return S_OK;
    }
    HRESULT ConvertToType(zoltZKRColorSpaceType type, IZKRColor** converted) override {
        if (!converted)
            return E_POINTER;
        *converted = nullptr;
        // The same model needs no arithmetic, and a clone avoids any rounding from a trip through
        // the conversion.
        if (type == self().Model())
            return Clone(converted);
        // The temporary from SpaceForModel holds its reference until the whole statement ends, so
        // the raw pointer stays valid throughout Convert.
        return Convert(type, SpaceForModel(self().Space().Get(), type).Get(), {}, converted);
    }
    // The target's type decides which model the result has, and the model decides whether values
    // are converted at all. The rule argument is ignored.
    HRESULT ConvertToColorSpace(IZKRColorSpace* target, zoltZKRColorRenderingIntent intent,
                                VARIANT_BOOL blackPointCompensation,
                                zoltZKRColorConversionRule /*rule*/,
                                zoltZKRColorTransformQuality quality,
                                IZKRColor** converted) override {
        if (!converted)
            return E_POINTER;
        *converted = nullptr;
        if (!target)
            return E_POINTER;
        zoltZKRColorSpaceType spaceType;
        HRESULT hr = target->get_Type(&spaceType);
        if (FAILED(hr))
            return hr;
        // A result of 0 means that colours cannot be converted into the target's type, and the
        // call fails with E_INVALIDARG before anything is created.
        const zoltZKRColorSpaceType model = ModelInSpace(self().Model(), spaceType);
        if (model == 0)
            return E_INVALIDARG;
        // With the model unchanged, the component values are kept and only the space is exchanged,
        // so intent, black point compensation and quality have no effect here.
        if (model == self().Model()) {
            ComPtr<IZKRColor> copy;
            hr = Clone(copy.Put());
            if (FAILED(hr))
                return hr;
            // The space is set on the copy, so a refusal by the hook leaves this colour untouched
            // and the caller's pointer null.
            hr = copy->putref_ColorSpace(target);
            if (FAILED(hr))
                return hr;
            *converted = copy.Detach();
            return S_OK;
        }
        // VARIANT_TRUE is -1, so the flag is compared with 0 to get a plain bool.
        const ColorModel::ConversionSettings settings{intent, blackPointCompensation != 0, quality};
        return Convert(model, target, settings, converted);
    }

    // IPersistStream
    HRESULT GetClassID(CLSID* clsid) override {
        if (!clsid)
            return E_POINTER;
        *clsid = Derived::c_Clsid;
        return S_OK;
    }
    // Both results are success codes, so callers must compare with S_OK; SUCCEEDED would be true
    // for an unchanged colour as well.
    HRESULT IsDirty() override { return m_dirty ? S_OK : S_FALSE; }
    HRESULT Load(IStream* stream) override {
        if (!stream)
            return E_POINTER;
        int16_t version = 0;
        HRESULT hr = Qon::QonStreamReadExact(stream, &version);
        if (FAILED(hr))
            return hr;
        // A stream of version 2 is refused before its body is read. LoadBody is not told the
        // version, so a new body layout needs the number passed on as well as c_Version raised.
        if (version > c_Version)
            return ZKR_E_STREAMVERSION;
        hr = self().LoadBody(stream);
        if (FAILED(hr))
            return hr;
        // Cleared last, so a hook that calls MarkDirty while loading does not leave the fresh
        // colour marked as changed.
        m_dirty = false;
        return S_OK;
    }
    HRESULT Save(IStream* stream, BOOL clearDirty) override {
        if (!stream)
            return E_POINTER;
        HRESULT hr = Qon::QonStreamWrite(stream, c_Version);
        if (SUCCEEDED(hr))
            hr = self().SaveBody(stream);
        // The flag is cleared only when version and body were both written; after a failed save
        // the colour still counts as changed.
        if (SUCCEEDED(hr) && clearDirty)
            m_dirty = false;
        return hr;
    }
    HRESULT GetSizeMax(ULARGE_INTEGER* size) override {
        if (!size)
            return E_POINTER;
        // No size is worked out, so callers cannot use this to reserve room before Save.
        size->QuadPart = 0;
        return E_NOTIMPL;
    }

    // IClone
    HRESULT Assign(IClone* source) override {
        if (!source)
            return E_POINTER;
        // A source can be any cloneable object, so it is first asked for IZKRColor; one that is no
        // colour is turned away before this colour changes.
        ComPtr<IZKRColor> color = QueryAs<IZKRColor>(source);
        if (!color)
            return E_NOINTERFACE;
        const HRESULT hr = self().AssignFrom(color.Get());
        if (SUCCEEDED(hr))
            m_dirty = true;
        return hr;
    }
    HRESULT Clone(IClone** copy) override {
        if (!copy)
            return E_POINTER;
        *copy = nullptr;
        ComPtr<IZKRColor> c;
        const HRESULT hr = Clone(c.Put());
        if (FAILED(hr))
            return hr;
        // QueryInterface gives the caller a reference of its own, and the one held by c is
        // released on return.
        return c->QueryInterface(iid_of<IClone>(), reinterpret_cast<void**>(copy));
    }
    HRESULT IsEqual(IClone* other, VARIANT_BOOL* equal) override {
        if (!equal)
            return E_POINTER;
        *equal = VARIANT_FALSE;
        if (!other)
            return E_POINTER;
        // An object that is no colour is simply unequal: the call succeeds with VARIANT_FALSE. A
        // null pointer is an error instead.
        ComPtr<IZKRColor> color = QueryAs<IZKRColor>(other);
        if (color && self().SameContent(color.Get()))
            *equal = VARIANT_TRUE;
        return S_OK;
    }
    HRESULT IsIdentical(IClone* other, VARIANT_BOOL* identical) override {
        if (!identical)
            return E_POINTER;
        *identical = IsSameObject(static_cast<IClone*>(this), other) ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }

protected:
    // Save writes this ahead of the body, and Load takes it as the highest version it accepts.
    static constexpr int16_t c_Version = 1;

    // For setters of the concrete class, which cannot reach the private flag directly.
    void MarkDirty() { m_dirty = true; }

private:
    // Picks the first model interface. When several of them derive from IZKRColor, a direct cast
    // from Derived would be ambiguous, and going through one named interface settles the path.
    template <class F, class...>
    struct First {
        using type = F;
    };
    using FirstItf = typename First<ModelItfs...>::type;

    // The cast is valid only when Derived is the very class that inherits this base, as in class X
    // : ColorBase<X, ...>.
    Derived& self() { return static_cast<Derived&>(*this); }
    const Derived& self() const { return static_cast<const Derived&>(*this); }

    // Leaves this colour unchanged. The result comes from CreateDataColor, so its class follows
    // the target model and need not be Derived.
    HRESULT Convert(zoltZKRColorSpaceType model, IZKRColorSpace* space,
                    const ColorModel::ConversionSettings& settings, IZKRColor** converted) {
        ColorModel::ColorData data;
        HRESULT hr = self().AsData(&data);
        if (FAILED(hr))
            return hr;
        ColorModel::ColorData result;
        hr = ColorModel::Convert(data, model, settings, &result);
        if (FAILED(hr))
            return hr;
        return CreateDataColor(result, space, converted);
    }

    // A new colour starts unchanged; put_Alpha, a successful Assign and MarkDirty set the flag,
    // while Load and a clearing Save reset it.
    bool m_dirty = false;
};

}  // namespace ZKR
