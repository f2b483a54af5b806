// The engine's multipath object (class CLSID_ZKRMultiPath): an ordered list
// of paths of its own (inserting copies the given path).
#pragma once

#include <vector>

#include "com/ComPtr.h"
#include "engine/geometry/Geometry.h"
#include "engine/geometry/PathObject.h"
#include "engine/persist/PersistentComObject.h"

namespace zolt::engine {

// Holds an ordered vector of PathObject references behind the COM interface IZKRMultiPath and adds
// bounds, transforming, cloning and stream persistence to it. Slots that share a behaviour share a
// body: the numbered bounds queries forward to QueryBounds and QueryTransformedBounds, and AddPath
// and Call27 forward to InsertPath, so a change to the target reaches every forwarding slot. The
// slots named Reserved answer E_NOTIMPL and touch no state.
class MultiPathObject final : public ZKR::PersistentComObject<MultiPathObject, IZKRMultiPath> {
public:
    explicit MultiPathObject(IZKREngine* engine);
    static HRESULT Create(IZKREngine* engine, IZKRMultiPath** multiPath);

    // IZKRGeometry
    HRESULT get_Engine(IZKREngine** engine) override;
    HRESULT IsEmpty(VARIANT_BOOL* empty) override;
    // The slot has to be overridden although it does nothing, since a class with a pure virtual
    // left over could not be instantiated.
    HRESULT Reserved5() override { return E_NOTIMPL; }
    HRESULT Reserved6() override { return E_NOTIMPL; }
    HRESULT Reserved7() override { return E_NOTIMPL; }
    HRESULT get_GeometryType(LONG* type) override;
    HRESULT QueryBounds(Trelmar::DRect* bounds) override;
    HRESULT QueryTransformedBounds(const Trelmar::Transformation2D* transformation,
                                   Trelmar::DRect* bounds) override;
    HRESULT Transform(const Trelmar::Transformation2D* transformation) override;
    HRESULT Reserved12() override { return E_NOTIMPL; }
    HRESULT QueryBounds13(Trelmar::DRect* bounds) override { return QueryBounds(bounds); }
    HRESULT Reserved14() override { return E_NOTIMPL; }
    HRESULT QueryBounds15(const Trelmar::Transformation2D* transformation,
                          Trelmar::DRect* bounds) override {
        return QueryTransformedBounds(transformation, bounds);
    }
    HRESULT Reserved16() override { return E_NOTIMPL; }
    HRESULT Query17(LONG index, Trelmar::DPoint* point, double* value) override;
    // Declaring Clone here hides the inherited overloads of that name; the using-declaration below
    // brings ZKRClone's version back into overload resolution.
    HRESULT Clone(IZKRGeometry** clone) override;
    using ZKRClone::Clone;

    // IZKRMultiPath
    HRESULT SetEmpty() override;
    HRESULT CloneMultiPath(IZKRMultiPath** clone) override;
    // Takes the index as InsertPath does, so adding is inserting at a position and not an implicit
    // append.
    HRESULT AddPath(LONG index, IZKRPath* path) override { return InsertPath(index, path); }
    HRESULT InsertPath(LONG index, IZKRPath* path) override;
    HRESULT AppendMultiPath(IZKRMultiPath* other) override;
    HRESULT Reserved24() override { return E_NOTIMPL; }
    HRESULT get_Path(LONG index, IZKRPath** path) override;
    HRESULT get_PathCount(LONG* count) override;
    HRESULT Call27(LONG index, IZKRPath* path) override { return InsertPath(index, path); }
    HRESULT Reserved28() override { return E_NOTIMPL; }
    HRESULT Reserved29() override { return E_NOTIMPL; }
    HRESULT Reserved30() override { return E_NOTIMPL; }
    HRESULT Reserved31() override { return E_NOTIMPL; }
    HRESULT Reserved32() override { return E_NOTIMPL; }
    HRESULT Reserved33() override { return E_NOTIMPL; }
    HRESULT Clip34(IZKRPath* result, LONG operation, ICancelTracker* tracker, LONG reserved,
                   double tolerance) override;
    HRESULT put_Kind35(LONG kind) override;

    // IPersistStream
    HRESULT GetClassID(CLSID* clsid) override;
    HRESULT Load(IStream* stream) override;
    HRESULT Save(IStream* stream, BOOL clearDirty) override;

private:
    // Turns a path known only by its interface into the concrete PathObject that m_paths stores.
    HRESULT CopyPath(IZKRPath* source, ComPtr<PathObject>* copy) const;

    ComPtr<IZKREngine> m_engine;
    // The order of the vector is the path index. Copying the vector would only share the
    // PathObjects, so an independent multipath needs a copy of each path.
    std::vector<ComPtr<PathObject>> m_paths;
};

}  // namespace zolt::engine
