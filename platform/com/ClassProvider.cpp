/*
 * Makes objects through the creator function held by each class factory, and collects the
 * identifiers of registered tables in one process-wide list that a mutex guards.
 */
#include "com/ClassProvider.h"

#include <mutex>

namespace zolt {

HRESULT PlatformClassFactory::CreateInstance(IUnknown* outer, REFIID iid, void** ppv) {
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (outer)
        return CLASS_E_NOAGGREGATION;
    return m_create(iid, ppv);
}

namespace {

struct ClassList {
    std::mutex mutex;
    std::vector<CLSID> ids;
};

// Tables register from static initialisers of other files: built on first use.
ClassList& Classes() {
    // Never deleted, so the list outlives static objects destroyed at exit.
    static ClassList* list = new ClassList;
    return *list;
}

}  // namespace

void AddRegisteredPlatformClasses(const PlatformClass* classes, size_t count) {
    ClassList& list = Classes();
    std::lock_guard<std::mutex> lock(list.mutex);
    for (size_t i = 0; i < count; ++i)
        list.ids.push_back(*classes[i].clsid);
}

std::vector<CLSID> RegisteredPlatformClasses() {
    ClassList& list = Classes();
    std::lock_guard<std::mutex> lock(list.mutex);
    // The copy is made before the lock is released, so callers can walk it while others register.
    return list.ids;
}

}  // namespace zolt
