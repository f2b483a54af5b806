// Test doubles for the geometry converters: host geometries that record
// what the converter hands them, and engine geometries that misbehave in
// ways the engine's own never do.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "com/ComObject.h"
#include "engine/geometry/Geometry.h"
#include "host/HostGeometryObject.h"
#include "host/HostPointList.h"

namespace zolt::test {

// A host multipoint that logs each batch of points it is given ("xy 512",
// "xyz 341") and keeps the points.
class RecordingMultipoint final
    : public ZKR::HostPointListObject<RecordingMultipoint, zoltGeometryMultipoint, IGeometry,
                                      IHostPointCollection, IHostGeometryFlags, IHostGeometryInfo> {
public:
    // Logs the count before passing the points to the base class, so a batch is recorded whatever
    // the base returns.
    HRESULT AddPoints(LONG count, const Trelmar::DPoint* points) override {
        batches.push_back("xy " + std::to_string(count));
        return HostPointListObject::AddPoints(count, points);
    }
    ZOLT_HOST_GEOMETRY_INFO_RESERVED
    HRESULT Call25(LONG count, const double* xyz) override {
        // The coordinates lie packed in threes: point i starts at xyz[3 * i], so a count of 2
        // reads xyz[0] to xyz[5]. The count is in points, not in doubles.
        batches.push_back("xyz " + std::to_string(count));
        for (LONG i = 0; i < count; ++i)
            m_points.push_back({xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]});
        return S_OK;
    }
    HRESULT get_Aware3(VARIANT_BOOL* aware) override {
        *aware = zAware;
        return S_OK;
    }
    // Only keeps the flag for a test to compare; the points already stored are not touched by it.
    HRESULT put_Aware4(VARIANT_BOOL aware) override {
        zAware = aware;
        return S_OK;
    }

    // One entry per call in call order, flat and z batches in the same list.
    std::vector<std::string> batches;
    VARIANT_BOOL zAware = 0;
};

// A host geometry bag that logs the position arguments of every
// AddGeometry ("vt 10 scode 0x80020004") and refuses the elements from
// `refuseFrom` on.
class RecordingCollection final
    : public ZKR::HostGeometryObject<RecordingCollection, zoltGeometryBag, IGeometry,
                                     IGeometryCollection> {
public:
    // Always a default rectangle, whatever elements the bag holds.
    Trelmar::DRect Bounds() const { return {}; }
    HRESULT Call8() override { return S_OK; }
    HRESULT get_GeometryCount(LONG* count) override {
        *count = static_cast<LONG>(elements.size());
        return S_OK;
    }
    HRESULT get_Geometry(LONG index, IGeometry** geometry) override {
        // at() checks the range, so an index outside the bag throws instead of returning a failure
        // code.
        return elements.at(static_cast<size_t>(index)).CopyTo(geometry);
    }
    HRESULT AddGeometry(IGeometry* geometry, const VARIANT* before, const VARIANT* after) override {
        // Logged before the refusal check, so a refused element still leaves an entry: with
        // refuseFrom 1, two calls give two positions but one element.
        positions.push_back(Position(before) + ", " + Position(after));
        if (elements.size() >= refuseFrom)
            return E_INVALIDARG;
        elements.emplace_back(geometry);
        return S_OK;
    }

    std::vector<ComPtr<IGeometry>> elements;
    std::vector<std::string> positions;
    // The default is never reached, so nothing is refused until a test lowers it. The value is
    // compared with the number of elements already held: 0 refuses the first.
    size_t refuseFrom = SIZE_MAX;

private:
    // Tells a null pointer ("null") apart from a VARIANT that is present but marked missing. The
    // scode is printed whatever the vt says.
    static std::string Position(const VARIANT* v) {
        if (!v)
            return "null";
        // The longest text, "vt 65535 scode 0xFFFFFFFF", takes 26 characters with its terminator,
        // so it is never cut.
        char text[48];
        std::snprintf(text, sizeof text, "vt %d scode 0x%08X", v->vt,
                      static_cast<unsigned>(v->scode));
        return text;
    }
};

// The IZKRGeometry slots, all unused by the converters but the kind.
template <class Derived, class Itf>
class GeometryStub : public ComObject<Derived, Itf> {
public:
    // The kind is fixed for the object's life, and a derived class passes the one it wants to be
    // taken for.
    explicit GeometryStub(LONG kind) : m_kind(kind) {}
    // This slot and the others that return E_NOTIMPL leave their outputs unwritten, so a caller
    // has to look at the code before using a result.
    HRESULT get_Engine(IZKREngine**) override { return E_NOTIMPL; }
    HRESULT IsEmpty(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT Reserved5() override { return E_NOTIMPL; }
    HRESULT Reserved6() override { return E_NOTIMPL; }
    HRESULT Reserved7() override { return E_NOTIMPL; }
    // The one slot of this stub that succeeds; it is enough for code that branches on the kind.
    HRESULT get_GeometryType(LONG* type) override {
        *type = m_kind;
        return S_OK;
    }
    HRESULT QueryBounds(Trelmar::DRect*) override { return E_NOTIMPL; }
    HRESULT QueryTransformedBounds(const Trelmar::Transformation2D*, Trelmar::DRect*) override {
        return E_NOTIMPL;
    }
    HRESULT Transform(const Trelmar::Transformation2D*) override { return E_NOTIMPL; }
    HRESULT Reserved12() override { return E_NOTIMPL; }
    HRESULT QueryBounds13(Trelmar::DRect*) override { return E_NOTIMPL; }
    HRESULT Reserved14() override { return E_NOTIMPL; }
    HRESULT QueryBounds15(const Trelmar::Transformation2D*, Trelmar::DRect*) override {
        return E_NOTIMPL;
    }
    HRESULT Reserved16() override { return E_NOTIMPL; }
    HRESULT Query17(LONG, Trelmar::DPoint*, double*) override { return E_NOTIMPL; }
    HRESULT Clone(IZKRGeometry**) override { return E_NOTIMPL; }

private:
    const LONG m_kind;
};

// An engine geometry of a kind the converters do not take.
class OtherKindGeometry final : public GeometryStub<OtherKindGeometry, IZKRGeometry> {
public:
    OtherKindGeometry() : GeometryStub(zoltZKRGeometryTypeNull) {}
};

// A point enumerator whose count promises `claimed` points but that yields
// only `points` (x = index, y = 0).
class ShortPointEnum final : public ComObject<ShortPointEnum, IZKRPointEnum> {
public:
    // The two numbers are independent. With claimed 5 and points 3, Query3 reports 5 but the
    // fourth Next already returns S_FALSE. Claimed may also be negative, to present an impossible
    // count.
    ShortPointEnum(LONG claimed, LONG points) : m_claimed(claimed), m_points(points) {}
    HRESULT Query3(LONG* count) override {
        *count = m_claimed;
        return S_OK;
    }
    // Rewinds and yields the first point itself, so the Next that follows gives index 1, not 0.
    HRESULT First(Trelmar::DPoint* point, VARIANT_BOOL* valid) override {
        m_next = 0;
        return Next(point, valid);
    }
    HRESULT Reset() override {
        m_next = 0;
        return S_OK;
    }
    // Past the end the cursor stays put, so further calls keep returning S_FALSE until First or
    // Reset. The point is overwritten even then: a caller that ignores both the code and the flag
    // would pick up (-99, -99), which shows plainly in a result.
    HRESULT Next(Trelmar::DPoint* point, VARIANT_BOOL* valid) override {
        if (m_next >= m_points) {
            // What a stale buffer would hold.
            *point = {-99, -99};
            *valid = VARIANT_FALSE;
            return S_FALSE;
        }
        *point = {static_cast<double>(m_next++), 0};
        *valid = VARIANT_TRUE;
        return S_OK;
    }
    // Zero for every point, independent of the cursor.
    HRESULT get_PointAttribute(double* value) override {
        *value = 0;
        return S_OK;
    }
    HRESULT Reserved8() override { return E_NOTIMPL; }
    HRESULT Reserved9() override { return E_NOTIMPL; }
    HRESULT Query10(double* z) override {
        *z = 0;
        return S_OK;
    }

private:
    const LONG m_claimed;
    const LONG m_points;
    LONG m_next = 0;
};

// A 2D multipoint whose enumerator is a ShortPointEnum.
class ShortMultiPoint final : public GeometryStub<ShortMultiPoint, IZKRMultiPoint> {
public:
    // Both numbers are only stored here and handed to each enumerator that get_Points makes.
    ShortMultiPoint(LONG claimed, LONG points)
        : GeometryStub(zoltZKRGeometryTypeMultiPoint), m_claimed(claimed), m_points(points) {}
    // Reports a flat geometry, which steers a caller to the enumerator rather than to
    // QueryPointsZ, which is not implemented here.
    HRESULT get_ZAware(VARIANT_BOOL* aware) override {
        *aware = VARIANT_FALSE;
        return S_OK;
    }
    HRESULT put_ZAware(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT SetEmpty() override { return E_NOTIMPL; }
    HRESULT AddPointsZ(const double*, LONG) override { return E_NOTIMPL; }
    HRESULT SetPointAttribute(LONG, double) override { return E_NOTIMPL; }
    HRESULT QueryPointsZ(double*, LONG) override { return E_NOTIMPL; }
    HRESULT Query25(LONG*) override { return E_NOTIMPL; }
    HRESULT Query26(const Trelmar::DPoint*, LONG) override { return E_NOTIMPL; }
    HRESULT Reserved27() override { return E_NOTIMPL; }
    // Each call makes a new enumerator that starts at its first point, so two callers do not share
    // a cursor. Detach passes the reference to the caller; a failed allocation gives null and
    // E_OUTOFMEMORY.
    HRESULT get_Points(IZKRPointEnum** points) override {
        *points = MakeComObject<ShortPointEnum>(m_claimed, m_points).Detach();
        return *points ? S_OK : E_OUTOFMEMORY;
    }

private:
    const LONG m_claimed;
    const LONG m_points;
};

}  // namespace zolt::test
