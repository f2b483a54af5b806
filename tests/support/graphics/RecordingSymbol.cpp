/*
 * Answers symbol calls from public fields that a test sets beforehand, and writes what was asked
 * into a log that other doubles can share. A scripted operation goes through Called, which takes
 * the log entry and yields either a failure code to return at once or nothing, in which case the
 * fields supply the answer. Geometry arguments become text for the entry and play no part in the
 * answer. Yes/no questions are answered twice, through the out parameter and as S_OK or S_FALSE.
 */
#include "support/graphics/RecordingSymbol.h"

#include <new>

#include "qoncore/Assert.h"
#include "support/painting/DoubleLog.h"

namespace ZKRTest {

namespace {

// The pointer QueryAs returns lives until the end of the full expression, so the raw pointer from
// Get stays valid while DescribeGeometry runs. An object that is not an IZKRGeometry arrives there
// as null.
std::string Describe(IUnknown* geometry) {
    return DescribeGeometry(QueryAs<IZKRGeometry>(geometry).Get());
}

}  // namespace

ComPtr<RecordingSymbol> RecordingSymbol::Create(std::string name, std::shared_ptr<GraphicLog> log) {
    RegisterTestGraphicClasses();
    ComPtr<RecordingSymbol> symbol =
        ComPtr<RecordingSymbol>::Attach(new (std::nothrow) RecordingSymbol(std::move(name)));
    // With nothrow a failed allocation gives an empty pointer, which Duplicate turns into
    // E_OUTOFMEMORY.
    if (symbol)
        symbol->log = std::move(log);
    return symbol;
}

HRESULT RecordingSymbol::SetupCanvas(IZKRCanvas*) {
    return Called("SetupCanvas").value_or(S_OK);
}

// Does not go through Called, so the question leaves no log entry and cannot be scripted to fail.
HRESULT RecordingSymbol::QueryModifiedGSFlags(LONG* flags) {
    ZOLT_CHECK_POINTER(flags);
    *flags = 0;
    return S_OK;
}

HRESULT RecordingSymbol::HasClipping(SHORT* clipping) {
    if (clipping != nullptr)
        *clipping = VARIANT_FALSE;
    return S_FALSE;
}

HRESULT RecordingSymbol::QueryInflateCoefs(double* factor, double* value) {
    ZOLT_CHECK_POINTER(factor);
    ZOLT_CHECK_POINTER(value);
    if (const auto failure = Called("QueryInflateCoefs"))
        return *failure;
    *factor = inflateFactor;
    *value = inflateValue;
    return S_OK;
}

// Not logged. A null pointer is accepted because the return code carries the same answer.
HRESULT RecordingSymbol::IsVisible(SHORT* pbVisible) {
    if (pbVisible != nullptr)
        *pbVisible = visible ? VARIANT_TRUE : VARIANT_FALSE;
    return visible ? S_OK : S_FALSE;
}

HRESULT RecordingSymbol::DrawZKRGeometry(IZKRCanvas*, IZKRGeometry* geometry, LONG layer) {
    return Called("DrawZKRGeometry", DescribeGeometry(geometry) + ", " + std::to_string(layer))
        .value_or(S_OK);
}

HRESULT RecordingSymbol::Duplicate(IZKRSymbol** copy) {
    ZOLT_CHECK_POINTER(copy);
    *copy = nullptr;
    if (const auto failure = Called("Duplicate"))
        return *failure;
    // Handing the log on keeps the twin's later calls in one sequence with the original's.
    ComPtr<RecordingSymbol> twin = Create(name, log);
    if (!twin)
        return E_OUTOFMEMORY;
    // The scripted answers are copied field by field; one added to the class must be added here
    // too, or the twin keeps its default.
    CopyDoubleTo(*twin);
    twin->inflateFactor = inflateFactor;
    twin->inflateValue = inflateValue;
    twin->bounds = bounds;
    twin->hit = hit;
    twin->hitArea = hitArea;
    twin->intersects = intersects;
    twin->snapResult = snapResult;
    twin->visible = visible;
    *copy = twin.Detach();
    return S_OK;
}

HRESULT RecordingSymbol::HitTest(Trelmar::DPoint* point, double tolerance, IZKRCanvas*,
                                 IUnknown* geometry, LONG layer, SHORT* result) {
    ZOLT_CHECK_POINTER(result);
    *result = VARIANT_FALSE;
    if (const auto failure =
            Called("HitTest", Describe(geometry) + ", " + std::to_string(tolerance) + ", " +
                                  std::to_string(layer)))
        return *failure;
    // The edges count as inside: with a hitArea from 0 to 4 on both axes, the point (4, 4) hits
    // and (4.5, 2) misses. The tolerance is only logged, so a value of 1 would not make the second
    // point hit.
    const bool inside = point != nullptr && !hitArea.IsEmpty() && point->x >= hitArea.xmin &&
                        point->x <= hitArea.xmax && point->y >= hitArea.ymin &&
                        point->y <= hitArea.ymax;
    *result = hit || inside ? VARIANT_TRUE : VARIANT_FALSE;
    return hit || inside ? S_OK : S_FALSE;
}

HRESULT RecordingSymbol::QueryBounds(IZKRCanvas*, IUnknown* geometry, zoltZKRBoundsType type,
                                     LONG layer, Trelmar::DRect* rect) {
    ZOLT_CHECK_POINTER(rect);
    if (const auto failure =
            Called("QueryBounds",
                   Describe(geometry) + ", " + std::to_string(type) + ", " + std::to_string(layer)))
        return *failure;
    // Widens the caller's rectangle instead of replacing it: {0 0 2 2} with bounds {1 1 4 4}
    // becomes {0 0 4 4}.
    if (!bounds.IsEmpty())
        rect->Union(bounds);
    return S_OK;
}

HRESULT RecordingSymbol::IsIntersecting(IFiguronWrapper*, double tolerance, IZKRCanvas*,
                                        IUnknown* geometry, LONG layer, SHORT option,
                                        SHORT* result) {
    ZOLT_CHECK_POINTER(result);
    *result = VARIANT_FALSE;
    // std::to_string prints a double with six decimals, so a tolerance of 2 has to be expected as
    // "2.000000" in the log.
    if (const auto failure =
            Called("IsIntersecting", Describe(geometry) + ", " + std::to_string(tolerance) + ", " +
                                         std::to_string(layer) + ", " + std::to_string(option)))
        return *failure;
    *result = intersects ? VARIANT_TRUE : VARIANT_FALSE;
    return intersects ? S_OK : S_FALSE;
}

HRESULT RecordingSymbol::VisualSnap(IZKRSnapSystem2D*, IUnknown* geometry, LONG layer) {
    // A scripted failure takes precedence; snapResult is returned only when Called yields nothing.
    return Called("VisualSnap", Describe(geometry) + ", " + std::to_string(layer))
        .value_or(snapResult);
}

HRESULT RecordingSymbol::GetClassID(CLSID* clsid) {
    ZOLT_CHECK_POINTER(clsid);
    *clsid = CLSID_RecordingSymbol;
    return S_OK;
}

HRESULT RecordingSymbol::Load(IStream* stream) {
    ZOLT_CHECK_POINTER(stream);
    return LoadLabel(stream);
}

HRESULT RecordingSymbol::Save(IStream* stream, BOOL clearDirty) {
    ZOLT_CHECK_POINTER(stream);
    // A scripted failure returns before SaveLabel, so nothing is written to the stream.
    if (const auto failure = Called("Save"))
        return *failure;
    return SaveCompleted(SaveLabel(stream), clearDirty);
}

}  // namespace ZKRTest
