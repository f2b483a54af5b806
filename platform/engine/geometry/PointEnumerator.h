// Walks a snapshot of a multipoint's points (IZKRMultiPoint::get_Points).
#pragma once

#include <vector>

#include "com/ComObject.h"
#include "engine/geometry/Geometry.h"
#include "engine/geometry/MultiPointObject.h"

namespace zolt::engine {

class PointEnumerator final : public ComObject<PointEnumerator, IZKRPointEnum> {
public:
    static HRESULT Create(const std::vector<PointRecord>& points, IZKRPointEnum** enumerator);

    HRESULT Query3(LONG* count) override;
    HRESULT First(Trelmar::DPoint* point, VARIANT_BOOL* valid) override;
    HRESULT Reset() override;
    HRESULT Next(Trelmar::DPoint* point, VARIANT_BOOL* valid) override;
    HRESULT get_PointAttribute(double* value) override;
    HRESULT Reserved8() override { return E_NOTIMPL; }
    HRESULT Reserved9() override { return E_NOTIMPL; }
    HRESULT Query10(double* z) override;

private:
    HRESULT Deliver(Trelmar::DPoint* point, VARIANT_BOOL* valid);

    std::vector<PointRecord> m_points;
    size_t m_next = 0;            // the point the next Next delivers
    size_t m_current = SIZE_MAX;  // the point last delivered
};

}  // namespace zolt::engine
