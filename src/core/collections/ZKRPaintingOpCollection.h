// The painting ops of a paint symbol: an op collection living inside its
// owner, whose every reference is a reference on the owner.
#pragma once

#include "base/EmbeddedUnknown.h"
#include "core/collections/ZKROpCollection.h"
#include "ostrivel/IZKRPaintingOp.h"

namespace ZKR {

using ZKRPaintingOpList =
    ZKROpCollection<IZKRPaintingOpCollection, IZKRPaintingOp, IZKRPaintingOp, ZKRTrue, ZKRLongMax>;

class ZKRPaintingOpCollection
    : public zolt::EmbeddedImplements<ZKRPaintingOpCollection, ZKRPaintingOpList> {
public:
    // `outer`: the owner's main interface (not counted).
    explicit ZKRPaintingOpCollection(IUnknown* outer) : EmbeddedImplements(outer) {}

    const OLECHAR* GetClassName() override { return u"ZKRPaintingOpCollection"; }
};

}  // namespace ZKR
