// An enumerator that yields one given engine geometry: once, and once more
// after every Reset. Holding no geometry it yields nothing.
#pragma once

#include "base/SimpleUnknown.h"
#include "com/ComPtr.h"
#include "engine/geometry/Geometry.h"
#include "engine/persist/ZKRFTMarshaller.h"

namespace ZKR {

class ZKRGeometryEnumeratorIdentity
    : public zolt::SimpleImplements<ZKRGeometryEnumeratorIdentity, ZKRFTMarshaller,
                                    IZKRGeometryEnumerator> {
public:
    // Takes a reference on the geometry (which may be null).
    explicit ZKRGeometryEnumeratorIdentity(IZKRGeometry* geometry) : m_ipGeometry(geometry) {}

    const OLECHAR* GetClassName() override { return u"ZKRGeometryEnumeratorIdentity"; }

    HRESULT Reset() override;
    HRESULT Next(IZKRGeometry** geometry, VARIANT_BOOL* fetched) override;

private:
    ComPtr<IZKRGeometry> m_ipGeometry;
    // 0 before the first Next, 1 once the geometry was yielded, 2 exhausted.
    ULONG m_position = 0;
};

}  // namespace ZKR
