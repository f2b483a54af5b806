/*
 * Keeps an object's in-collection mark and hands out the interface that reads and writes it.
 */
#include "core/collections/ZKRCollectionItem.h"

namespace ZKR {

HRESULT ZKRCollectionItem::get_IsInCollection(VARIANT_BOOL* pbIn) {
    const bool in = m_bInCollection > 0;
    if (pbIn != nullptr)
        *pbIn = in ? VARIANT_TRUE : VARIANT_FALSE;
    // The return value repeats the answer, so pbIn may be null; S_FALSE still passes SUCCEEDED.
    return in ? S_OK : S_FALSE;
}

HRESULT ZKRCollectionItem::put_IsInCollection(VARIANT_BOOL in) {
    m_bInCollection = in != 0 ? 1 : 0;
    return S_OK;
}

bool ZKRCollectionItem::TryQueryInterface(ZKRCollectionItem* item, REFIID iid, void** ppv) {
    if (item == nullptr || ppv == nullptr || iid != iid_of<IZKRCollectionItemInternal>())
        return false;
    IZKRCollectionItemInternal* itf = item;
    *ppv = itf;
    itf->AddRef();
    return true;
}

}  // namespace ZKR
