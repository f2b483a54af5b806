// Engine-to-host geometry converter (object-table record 15). Besides being
// creatable it is made as a local object whose ConvertImpl is called
// directly (snapping does so).
#pragma once

#include <vector>

#include "base/Implements.h"
#include "com/ComPtr.h"
#include "engine/persist/ZKRFTMarshaller.h"
#include "ostrivel/ClassIds.h"
#include "ostrivel/GeometryConverters.h"

namespace ZKR {

class ZKRGeometryConverterBA
    : public zolt::Implements<ZKRGeometryConverterBA, ZKRFTMarshaller, IZKRGeometryConverterBA> {
public:
    ZOLT_CLASS_IDENTITY(ZKRGeometryConverterBA)

    // An outer unknown is never kept: the converter controls itself.
    ZKRGeometryConverterBA() : Implements(nullptr) {}

    HRESULT Convert(IZKRGeometry* geometry, short splitFigures, ISpatialReference* reference,
                    IGeometry** ppiResult) override;
    HRESULT ConvertEx(IZKRGeometry* geometry, short splitFigures, short closedAsLines,
                      ISpatialReference* reference, IGeometry** ppiResult) override;

    // The conversion behind both: a multipoint becomes a host point (one
    // point) or multipoint, a path or multipath its host geometry or a host
    // geometry collection. The flags are those of ConvertEx.
    HRESULT ConvertImpl(IZKRGeometry* geometry, short splitFigures, short closedAsLines,
                        ISpatialReference* reference, IGeometry** ppiResult);

private:
    HRESULT ConvertMultiPoint(IZKRGeometry* geometry, ISpatialReference* reference,
                              IGeometry** result);
    HRESULT ConvertPath(IZKRGeometry* geometry, bool splitFigures, bool closedAsLines,
                        ISpatialReference* reference, IGeometry** result);
    HRESULT ConvertMultiPath(IZKRGeometry* geometry, bool splitFigures, bool closedAsLines,
                             ISpatialReference* reference, IGeometry** result);
};

}  // namespace ZKR
