/*
 * Implements the engine object and the free functions that other platform code uses to make
 * engines, geometries and enumerators. The object's own Create methods pass the object along as
 * the engine of the new geometry, while the free functions pass on the engine they are given.
 * Off-screen canvases come from a maker function held in one process-wide variable, which has to
 * be installed before CreateCanvas can succeed. The engine's flags are independent atomics.
 */
#include "engine/geometry/EngineObject.h"

#include <atomic>

#include "engine/ClassFactory.h"
#include "engine/geometry/Engine.h"
#include "engine/geometry/ListEnumerators.h"
#include "engine/geometry/MultiPathObject.h"
#include "engine/geometry/MultiPointObject.h"
#include "engine/geometry/PathObject.h"
#include "qoncore/Assert.h"
#include "qoncore/Boundary.h"

namespace zolt::engine {

namespace {
// Shared by all engines of the process. It is atomic because it may be installed on one thread
// while another is making a canvas.
std::atomic<CanvasMaker> g_canvasMaker{nullptr};
}  // namespace

HRESULT EngineObject::CreatePath(IZKRPath** path) {
    return PathObject::Create(this, path);
}

HRESULT EngineObject::CreateMultiPath(IZKRMultiPath** multiPath) {
    return MultiPathObject::Create(this, multiPath);
}

HRESULT EngineObject::CreateMultiPoint(IZKRMultiPoint** multiPoint) {
    return MultiPointObject::Create(this, multiPoint);
}

HRESULT EngineObject::CreateCanvas(IUnknown* description, IZKRCanvas** canvas) {
    ZOLT_CHECK_POINTER(canvas);
    *canvas = nullptr;
    // Read once into a local, so the pointer tested is the pointer called even if the maker is
    // uninstalled in between.
    const CanvasMaker maker = g_canvasMaker.load();
    if (!maker)
        return E_NOTIMPL;
    return maker(this, description, canvas);
}

HRESULT EngineObject::get_ClassFactory(IZKRClassFactory** factory) {
    ZOLT_CHECK_POINTER(factory);
    *factory = nullptr;
    return ZKR::GetZKRClassFactory(factory);
}

HRESULT EngineObject::get_ExportGrouping(VARIANT_BOOL* grouping) {
    ZOLT_CHECK_POINTER(grouping);
    *grouping = m_exportGrouping.load() ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT EngineObject::put_ExportGrouping(VARIANT_BOOL grouping) {
    // Any value other than VARIANT_FALSE counts as on, so a caller passing 1 instead of -1 is
    // understood; the getter answers in the proper VARIANT values.
    m_exportGrouping.store(grouping != VARIANT_FALSE);
    return S_OK;
}

// Not the setter of get_Option26: this flag is read through MarkerObjectDeferred, while
// get_Option26 answers the one stored by SetMarkerObjectOpen.
HRESULT EngineObject::put_Option25(VARIANT_BOOL value) {
    m_markerObjectDeferred.store(value != VARIANT_FALSE);
    return S_OK;
}

HRESULT EngineObject::get_Option26(VARIANT_BOOL* value) {
    ZOLT_CHECK_POINTER(value);
    *value = m_markerObjectOpen.load() ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

// --- Engine.h -------------------------------------------------------------------

IZKREngine* ProcessEngine() {
    // Made once and kept for the life of the process.
    static IZKREngine* const engine = [] {
        // The initializer of a function-local static runs once even when several threads arrive
        // together, so they all get the same engine. Detach gives the reference to the static
        // pointer, which does not release it; callers receive a borrowed pointer.
        ComPtr<EngineObject> e = MakeComObject<EngineObject>();
        if (e)
            e->KeepForProcess();
        return static_cast<IZKREngine*>(e.Detach());
    }();
    return engine;
}

// Makes a separate engine on each call, with flags of its own, and the caller owns the reference.
// If memory runs out Detach yields null, so the out pointer is cleared and the result follows from
// it.
HRESULT CreateEngine(IZKREngine** engine) {
    ZOLT_CHECK_POINTER(engine);
    ComPtr<EngineObject> e = MakeComObject<EngineObject>();
    *engine = e.Detach();
    return *engine ? S_OK : E_OUTOFMEMORY;
}

// Unlike the method of the same name, this takes the engine as an argument, so a geometry can be
// made without calling through an engine object.
HRESULT CreatePath(IZKREngine* engine, IZKRPath** path) {
    return PathObject::Create(engine, path);
}

HRESULT CreateMultiPath(IZKREngine* engine, IZKRMultiPath** multiPath) {
    return MultiPathObject::Create(engine, multiPath);
}

HRESULT CreateMultiPoint(IZKREngine* engine, IZKRMultiPoint** multiPoint) {
    return MultiPointObject::Create(engine, multiPoint);
}

HRESULT CreateGeometryEnumerator(const std::vector<ComPtr<IZKRGeometry>>& geometries,
                                 IZKRGeometryEnumerator** enumerator) {
    ZOLT_CHECK_POINTER(enumerator);
    *enumerator = nullptr;
    // Building the enumerator from the list can run out of memory and throw, hence the boundary
    // call. The out pointer is set only once the object exists, so it stays null on failure.
    return Qon::CallAtBoundary([&]() -> HRESULT {
        ComPtr<GeometryListEnumerator> e = MakeComObject<GeometryListEnumerator>(geometries);
        if (!e)
            return E_OUTOFMEMORY;
        *enumerator = e.Detach();
        return S_OK;
    });
}

// Works as CreateGeometryEnumerator does, with a separate class because the path enumerator also
// offers a count.
HRESULT CreatePathEnumerator(const std::vector<ComPtr<IZKRPath>>& paths,
                             IZKRPathEnum** enumerator) {
    ZOLT_CHECK_POINTER(enumerator);
    *enumerator = nullptr;
    return Qon::CallAtBoundary([&]() -> HRESULT {
        ComPtr<PathListEnumerator> e = MakeComObject<PathListEnumerator>(paths);
        if (!e)
            return E_OUTOFMEMORY;
        *enumerator = e.Detach();
        return S_OK;
    });
}

// Takes effect for later CreateCanvas calls on every engine; a call that has already read the old
// maker finishes with it.
void SetCanvasMaker(CanvasMaker maker) {
    g_canvasMaker.store(maker);
}

}  // namespace zolt::engine
