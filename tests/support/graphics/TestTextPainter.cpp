/*
 * Plays the text painter for graphics that hold one, covering conversion of a host geometry,
 * drawing, measuring and hit answers. Each scripted operation logs its arguments through Called,
 * returns a scripted failure if there is one, and otherwise answers from fields the test sets.
 * Geometry and type are logged but do not influence the measuring and hit answers. Two operations
 * do real work after logging: DrawZKRGeometry runs the onDraw callback and QueryOutline appends a
 * copy of the scripted outline.
 */
#include "support/graphics/TestTextPainter.h"

#include <new>

#include "qoncore/Assert.h"
#include "support/painting/DoubleLog.h"

namespace ZKRTest {

namespace {

// Shared prefix of the log entries that take a geometry. The type is printed as its number, so
// tests must expect digits and not the enumerator's name.
std::string GeometryArgs(IZKRGeometry* geometry, zoltGeometryType type) {
    return DescribeGeometry(geometry) + ", " + std::to_string(type);
}

}  // namespace

ComPtr<TestTextPainter> TestTextPainter::Create(std::string name, std::shared_ptr<GraphicLog> log) {
    // Done before the object exists, so a painter that gets saved or cloned can be created again
    // by its class identifier.
    RegisterTestGraphicClasses();
    ComPtr<TestTextPainter> painter =
        ComPtr<TestTextPainter>::Attach(new (std::nothrow) TestTextPainter(std::move(name)));
    if (painter)
        painter->log = std::move(log);
    return painter;
}

HRESULT TestTextPainter::get_Background(IZKRBackground** value) {
    ZOLT_CHECK_POINTER(value);
    *value = nullptr;
    if (const auto failure = Called("get_Background"))
        return *failure;
    // The caller receives its own reference to the same background object, not a copy of it.
    return background.CopyTo(value);
}

// Answers with a clone of converted and with convertedType, whatever the host geometry is. The
// host only supplies the type number for the log entry.
HRESULT TestTextPainter::ConvertGeometry(IZKREngine* engine, IGeometry* geometry,
                                         IZKRGeometry** result, zoltGeometryType* type) {
    ZOLT_CHECK_POINTER(result);
    ZOLT_CHECK_POINTER(type);
    *result = nullptr;
    *type = zoltGeometryNull;
    // Counted and remembered ahead of the failure check, so calls scripted to fail are included in
    // conversions.
    ++conversions;
    lastEngine = engine;
    lastHost = geometry;
    // Starts as the null type, which is what the log shows when no host geometry is passed.
    LONG hostType = zoltGeometryNull;
    if (geometry != nullptr)
        geometry->get_GeometryType(&hostType);
    if (const auto failure =
            Called("ConvertGeometry",
                   std::string(engine ? "engine" : "no engine") + ", " + std::to_string(hostType)))
        return *failure;
    // Cloning gives the caller a geometry it may change without altering the script. If the clone
    // fails, *type still holds zoltGeometryNull. With converted unset the call succeeds with a
    // null result, yet still reports convertedType.
    if (converted) {
        const HRESULT hr = converted->Clone(result);
        if (FAILED(hr))
            return hr;
    }
    *type = convertedType;
    return S_OK;
}

HRESULT TestTextPainter::DrawZKRGeometryEx(IZKRCanvas*, IZKRGeometry* geometry,
                                           zoltGeometryType type) {
    return Called("DrawZKRGeometryEx", GeometryArgs(geometry, type)).value_or(S_OK);
}

HRESULT TestTextPainter::Duplicate(IZKRTextPainter** copy) {
    ZOLT_CHECK_POINTER(copy);
    *copy = nullptr;
    if (const auto failure = Called("Duplicate"))
        return *failure;
    ComPtr<TestTextPainter> twin = Create(name, log);
    if (!twin)
        return E_OUTOFMEMORY;
    // Copies the scripted answers only; conversions, lastEngine and lastHost describe calls made
    // to the original and are left out. A new scripted field has to be added to this list.
    CopyDoubleTo(*twin);
    // The pointer is shared with the original, which is harmless to ConvertGeometry because it
    // hands out clones.
    twin->converted = converted;
    twin->convertedType = convertedType;
    twin->inflateFactor = inflateFactor;
    twin->inflateValue = inflateValue;
    twin->empty = empty;
    twin->bounds = bounds;
    twin->fitFactor = fitFactor;
    twin->hit = hit;
    twin->intersects = intersects;
    twin->background = background;
    twin->canvasTextOption = canvasTextOption;
    twin->onDraw = onDraw;
    twin->outline = outline;
    *copy = twin.Detach();
    return S_OK;
}

HRESULT TestTextPainter::QueryInflateCoefs(double* factor, double* value) {
    ZOLT_CHECK_POINTER(factor);
    ZOLT_CHECK_POINTER(value);
    if (const auto failure = Called("QueryInflateCoefs"))
        return *failure;
    *factor = inflateFactor;
    *value = inflateValue;
    return S_OK;
}

// S_OK means empty and S_FALSE means there is text, so SUCCEEDED cannot tell them apart. The
// pointer may be null for callers that read only the return code.
HRESULT TestTextPainter::get_IsEmpty(SHORT* pbEmpty) {
    if (const auto failure = Called("get_IsEmpty"))
        return *failure;
    if (pbEmpty != nullptr)
        *pbEmpty = empty ? VARIANT_TRUE : VARIANT_FALSE;
    return empty ? S_OK : S_FALSE;
}

HRESULT TestTextPainter::QueryBounds(IZKRCanvas*, IZKRGeometry* geometry, zoltGeometryType type,
                                     zoltZKRBoundsType boundsType, Trelmar::DRect* rect) {
    ZOLT_CHECK_POINTER(rect);
    if (const auto failure =
            Called("QueryBounds", GeometryArgs(geometry, type) + ", " + std::to_string(boundsType)))
        return *failure;
    // Adds to what the caller has gathered so far; with empty bounds the rectangle is left as it
    // was.
    if (!bounds.IsEmpty())
        rect->Union(bounds);
    return S_OK;
}

HRESULT TestTextPainter::QueryAreaFitFactor(IZKRCanvas*, IZKRGeometry* geometry,
                                            zoltGeometryType type, double* factor) {
    ZOLT_CHECK_POINTER(factor);
    if (const auto failure = Called("QueryAreaFitFactor", GeometryArgs(geometry, type)))
        return *failure;
    *factor = fitFactor;
    return S_OK;
}

// The point is ignored and hit alone decides, unlike RecordingSymbol::HitTest with its hitArea.
HRESULT TestTextPainter::HitTest(Trelmar::DPoint*, double tolerance, IZKRCanvas*,
                                 IZKRGeometry* geometry, zoltGeometryType type, SHORT* pbHit) {
    ZOLT_CHECK_POINTER(pbHit);
    *pbHit = VARIANT_FALSE;
    // The tolerance comes last in this entry and has six decimals, for example ", 0.500000".
    if (const auto failure =
            Called("HitTest", GeometryArgs(geometry, type) + ", " + std::to_string(tolerance)))
        return *failure;
    *pbHit = hit ? VARIANT_TRUE : VARIANT_FALSE;
    return hit ? S_OK : S_FALSE;
}

HRESULT TestTextPainter::IsIntersecting(IFiguronWrapper*, double tolerance, IZKRCanvas*,
                                        IZKRGeometry* geometry, zoltGeometryType type, SHORT option,
                                        SHORT* pbResult) {
    ZOLT_CHECK_POINTER(pbResult);
    *pbResult = VARIANT_FALSE;
    if (const auto failure =
            Called("IsIntersecting", GeometryArgs(geometry, type) + ", " +
                                         std::to_string(tolerance) + ", " + std::to_string(option)))
        return *failure;
    *pbResult = intersects ? VARIANT_TRUE : VARIANT_FALSE;
    return intersects ? S_OK : S_FALSE;
}

HRESULT TestTextPainter::put_CanvasTextOption(SHORT value) {
    // A scripted failure returns before the assignment, so the earlier option stays in force.
    if (const auto failure = Called("put_CanvasTextOption", std::to_string(value)))
        return *failure;
    canvasTextOption = value;
    return S_OK;
}

// Reads the stored option without logging, so a test can check it without adding an entry.
HRESULT TestTextPainter::get_CanvasTextOption(SHORT* value) {
    ZOLT_CHECK_POINTER(value);
    *value = canvasTextOption;
    return S_OK;
}

HRESULT TestTextPainter::GetClassID(CLSID* clsid) {
    ZOLT_CHECK_POINTER(clsid);
    *clsid = CLSID_TestTextPainter;
    return S_OK;
}

HRESULT TestTextPainter::Load(IStream* stream) {
    ZOLT_CHECK_POINTER(stream);
    return LoadLabel(stream);
}

HRESULT TestTextPainter::Save(IStream* stream, BOOL clearDirty) {
    ZOLT_CHECK_POINTER(stream);
    return SaveCompleted(SaveLabel(stream), clearDirty);
}

// Hands the canvas to onDraw after logging, so entries the callback makes in the same log follow
// this one. Its HRESULT becomes the result; without a callback drawing succeeds and does nothing.
HRESULT TestTextPainter::DrawZKRGeometry(IZKRCanvas* canvas, IZKRGeometry* geometry,
                                         zoltGeometryType type) {
    if (const auto failure = Called("DrawZKRGeometry", GeometryArgs(geometry, type)))
        return *failure;
    return onDraw ? onDraw(canvas) : S_OK;
}

// Answers from the same bounds field as QueryBounds; only the name in the log tells the two apart.
HRESULT TestTextPainter::QueryDefaultBounds(IZKRCanvas*, IZKRGeometry* geometry,
                                            zoltGeometryType type, LONG boundsType,
                                            Trelmar::DRect* rect) {
    ZOLT_CHECK_POINTER(rect);
    if (const auto failure = Called(
            "QueryDefaultBounds", GeometryArgs(geometry, type) + ", " + std::to_string(boundsType)))
        return *failure;
    if (!bounds.IsEmpty())
        rect->Union(bounds);
    return S_OK;
}

HRESULT TestTextPainter::QueryOutline(IZKRMultiPath* result, IZKRCanvas*, IZKRGeometry* geometry,
                                      zoltGeometryType type, Trelmar::Transformation2D* transform) {
    ZOLT_CHECK_POINTER(result);
    // The entry ends in ", T" when a transformation was passed; its values are not logged.
    if (const auto failure =
            Called("QueryOutline", GeometryArgs(geometry, type) + (transform ? ", T" : "")))
        return *failure;
    // No scripted outline counts as success, and result keeps whatever the caller had in it.
    if (!outline)
        return S_OK;
    // Works on a clone because Transform changes the geometry in place; applied to outline itself,
    // a second query would start from an already transformed shape.
    ComPtr<IZKRGeometry> copy;
    HRESULT hr = outline->Clone(copy.Put());
    if (FAILED(hr))
        return hr;
    if (transform != nullptr)
        copy->Transform(transform);
    // The outline must be a multipath, since any other geometry ends in E_FAIL. Its parts are
    // appended, so paths already in result are kept.
    const ComPtr<IZKRMultiPath> path = QueryAs<IZKRMultiPath>(copy.Get());
    return path ? result->AppendMultiPath(path.Get()) : E_FAIL;
}

}  // namespace ZKRTest
