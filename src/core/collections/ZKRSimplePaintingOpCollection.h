// The simple painting ops of a hatch pattern or a clipped painting-op group:
// an op collection living inside its owner, whose every reference is a
// reference on the owner.
#pragma once

#include "base/EmbeddedUnknown.h"
#include "core/collections/ZKROpCollection.h"
#include "ostrivel/IZKRSimplePaintingOp.h"

namespace ZKR {

using ZKRSimplePaintingOpList =
    ZKROpCollection<IZKRSimplePaintingOpCollection, IZKRSimplePaintingOp, IZKRPaintingOp, ZKRTrue,
                    ZKRLongMax>;

class ZKRSimplePaintingOpCollection
    : public zolt::EmbeddedImplements<ZKRSimplePaintingOpCollection, ZKRSimplePaintingOpList> {
public:
    // `outer`: the owner's main interface (not counted).
    explicit ZKRSimplePaintingOpCollection(IUnknown* outer) : EmbeddedImplements(outer) {}

    const OLECHAR* GetClassName() override { return u"ZKRSimplePaintingOpCollection"; }

    // Write and read the op-collection block of any embedded collection (the
    // marker-symbol collection uses them too). A null collection: E_POINTER.
    template <class Collection>
    static HRESULT Save(Collection* collection, IStream* stream, BOOL clearDirty) {
        ZOLT_CHECK_POINTER(collection);
        return collection->SaveBlock(stream, clearDirty);
    }
    template <class Collection>
    static HRESULT Load(Collection* collection, IStream* stream) {
        ZOLT_CHECK_POINTER(collection);
        return collection->LoadBlock(stream);
    }
};

}  // namespace ZKR
