// The class factory of one creatable class. One body serves every class but
// CreateInstance, which builds the class on its component base according to
// its aggregation policy:
//   Accepted        an outer unknown is kept as the controlling unknown;
//   AcceptedNotKept an outer unknown is accepted but the object controls itself;
//   Refused         any outer unknown gives CLASS_E_NOAGGREGATION.
// A class whose constructor can leave it unusable supplies
// `HRESULT PostConstructionCheck()`; a failure destroys the new object and
// CreateInstance returns that code.
#pragma once

#include <atomic>
#include <new>
#include <type_traits>

#include "com/Unknown.h"

namespace zolt {

enum class Aggregation { Accepted, AcceptedNotKept, Refused };

class ClassFactoryBase : public IClassFactory {
public:
    ClassFactoryBase() = default;
    ClassFactoryBase(const ClassFactoryBase&) = delete;
    ClassFactoryBase& operator=(const ClassFactoryBase&) = delete;

    HRESULT QueryInterface(REFIID iid, void** ppv) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT LockServer(BOOL lock) override;
    virtual ~ClassFactoryBase() = default;

private:
    std::atomic<ULONG> m_ref{1};
};

template <class T, Aggregation Policy>
class ClassFactory final : public ClassFactoryBase {
public:
    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** ppv) override {
        if (ppv == nullptr)
            return E_POINTER;
        if (outer != nullptr) {
            if (Policy == Aggregation::Refused)
                return CLASS_E_NOAGGREGATION;
            if (iid != iid_of<IUnknown>())
                return CLASS_E_NOAGGREGATION;
        }
        T* object = nullptr;
        try {
            if constexpr (Policy == Aggregation::Accepted) {
                static_assert(std::is_constructible_v<T, IUnknown*>,
                              "a class that accepts aggregation takes the outer unknown");
                object = new (std::nothrow) T(outer);
            } else if constexpr (std::is_default_constructible_v<T>) {
                object = new (std::nothrow) T();
            } else {
                object = new (std::nothrow) T(nullptr);
            }
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        } catch (...) {
            return E_FAIL;
        }
        if (object == nullptr)
            return E_OUTOFMEMORY;
        if constexpr (requires { object->PostConstructionCheck(); }) {
            const HRESULT status = object->PostConstructionCheck();
            if (FAILED(status)) {
                object->InternalRelease();
                return status;
            }
        }
        if (outer != nullptr) {
            // The construction reference now belongs to the outer object.
            *ppv = object->GetInternalUnknown();
            return S_OK;
        }
        const HRESULT hr = object->GetControllingUnknown()->QueryInterface(iid, ppv);
        // Drops the construction reference: the caller's is the only one left,
        // or, when the query failed, the object goes at once.
        object->InternalRelease();
        return hr;
    }
};

// Makes the factory of a record at load; null when memory runs out.
using ClassFactoryMaker = IClassFactory* (*)(Aggregation);

template <class T>
IClassFactory* MakeClassFactory(Aggregation policy) {
    switch (policy) {
        case Aggregation::Accepted:
            // Only a class that takes an outer unknown can keep one; a record
            // that says otherwise gets no factory (the table tests catch it).
            if constexpr (std::is_constructible_v<T, IUnknown*>)
                return new (std::nothrow) ClassFactory<T, Aggregation::Accepted>();
            else
                return nullptr;
        case Aggregation::AcceptedNotKept:
            return new (std::nothrow) ClassFactory<T, Aggregation::AcceptedNotKept>();
        case Aggregation::Refused:
            return new (std::nothrow) ClassFactory<T, Aggregation::Refused>();
    }
    return nullptr;
}

}  // namespace zolt
