// Host-to-engine geometry converter (object-table record 16): converts a
// host geometry with the support library's converter and hands the result
// out through a one-geometry enumerator.
#pragma once

#include "base/Implements.h"
#include "engine/persist/ZKRFTMarshaller.h"
#include "ostrivel/ClassIds.h"
#include "ostrivel/GeometryConverters.h"

namespace ZKR {

class ZKRGeometryConverterAB
    : public zolt::Implements<ZKRGeometryConverterAB, ZKRFTMarshaller, IZKRGeometryConverterAB> {
public:
    ZOLT_CLASS_IDENTITY(ZKRGeometryConverterAB)

    // An outer unknown is never kept: the converter controls itself.
    ZKRGeometryConverterAB() : Implements(nullptr) {}

    HRESULT Convert(IZKREngine* engine, IGeometry* geometry,
                    IZKRGeometryEnumerator** ppiResult) override;
    HRESULT ConvertEx(IZKREngine* engine, IGeometry* geometry, zoltZKRFillMode fillMode,
                      IZKRGeometryEnumerator** ppiResult) override;
};

}  // namespace ZKR
