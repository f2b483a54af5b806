// The mix-in that gives every collectable object (symbols, painting ops,
// graphics, marker graphics) its in-collection mark. The owning class
// supplies the IUnknown slots, which go to its controlling unknown.
//
// A class built on zolt::Implements lists the mix-in among its bases and
// answers IZKRCollectionItemInternal through it; a class with a lookup of its
// own calls TryQueryInterface from it.
#pragma once

#include "ostrivel/Collections.h"

namespace ZKR {

class ZKRCollectionItem : public IZKRCollectionItemInternal {
public:
    using ZoltInterfaces = TypeList<IZKRCollectionItemInternal>;

    HRESULT get_IsInCollection(VARIANT_BOOL* pbIn) override;
    HRESULT put_IsInCollection(VARIANT_BOOL in) override;
    virtual ~ZKRCollectionItem() = default;

    // Answers IZKRCollectionItemInternal with the mix-in, adding a reference
    // through it (that is, on the owner); any other identifier: false and
    // nothing written.
    static bool TryQueryInterface(ZKRCollectionItem* item, REFIID iid, void** ppv);

protected:
    ZKRCollectionItem() = default;

private:
    SHORT m_bInCollection = 0;  // 0 or 1
};

}  // namespace ZKR
