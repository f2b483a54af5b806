// What every host geometry class shares: its type, its spatial reference and
// its envelope, built on the class's own Bounds().
//
//   class HostThing : public HostGeometryObject<HostThing, zoltGeometryPoint, IHostPoint> {
//       Trelmar::DRect Bounds() const;  // empty when there is nothing
//       HRESULT Call8() override;       // empties it
//   };
#pragma once

#include "com/ComObject.h"
#include "host/HostEnvelope.h"
#include "host/HostGeometry.h"
#include "trelmar/DRect.h"

namespace ZKR {

template <class Derived, zoltGeometryType Type, class... Itfs>
class HostGeometryObject : public ComObject<Derived, Itfs...> {
public:
    HRESULT get_GeometryType(LONG* type) override {
        if (!type)
            return E_POINTER;
        *type = Type;
        return S_OK;
    }
    HRESULT get_IsEmpty(VARIANT_BOOL* empty) override {
        if (!empty)
            return E_POINTER;
        *empty = Self().Bounds().IsEmpty() ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    HRESULT get_SpatialReference(ISpatialReference** reference) override {
        return m_ipReference.CopyTo(reference);
    }
    HRESULT putref_SpatialReference(ISpatialReference* reference) override {
        m_ipReference = reference;
        return S_OK;
    }
    HRESULT Reserved7() override { return E_NOTIMPL; }
    HRESULT get_Envelope(IHostEnvelope** envelope) override {
        if (!envelope)
            return E_POINTER;
        *envelope = nullptr;
        ComPtr<HostEnvelope> made = HostEnvelope::Create(Self().Bounds());
        if (!made)
            return E_OUTOFMEMORY;
        made->putref_SpatialReference(m_ipReference.Get());
        *envelope = made.Detach();
        return S_OK;
    }

protected:
    HostGeometryObject() = default;

private:
    const Derived& Self() const { return static_cast<const Derived&>(*this); }
    ComPtr<ISpatialReference> m_ipReference;
};

}  // namespace ZKR
