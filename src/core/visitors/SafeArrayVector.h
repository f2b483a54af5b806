// A typed view over a one-dimensional automation safe array of pointers,
// as colour maps hand out their colour lists. The view owns the array and
// destroys it when it ends.
//
// The array counts as present only when it is not null, its elements are
// the size of T and it has exactly one dimension; an array of any other
// shape is treated as missing.
#pragma once

#include <type_traits>
#include <utility>

#include "com/OleAuto.h"
#include "qoncore/Assert.h"

namespace ZKR {

template <class T>
class SafeArrayVector {
    static_assert(std::is_pointer_v<T>, "the view holds interface pointers");

public:
    explicit SafeArrayVector(SAFEARRAY* array = nullptr) : m_SA(array) {}
    SafeArrayVector(const SafeArrayVector&) = delete;
    SafeArrayVector& operator=(const SafeArrayVector&) = delete;
    ~SafeArrayVector() { SafeArrayDestroy(m_SA); }

    bool IsPresent() const {
        return m_SA != nullptr && SafeArrayGetElemsize(m_SA) == sizeof(T) &&
               SafeArrayGetDim(m_SA) == 1;
    }

    // The element count; a missing array is reported and counts 0.
    ULONG Size() const {
        if (!IsPresent()) {
            ZOLT_REPORT("m_SA");
            return 0;
        }
        return m_SA->rgsabound[0].cElements;
    }

    // The element at `index` (no reference taken), or null when the array is
    // missing or the index out of range.
    T At(ULONG index) const {
        T value = nullptr;
        WithData([&](T* data) { value = data[index]; }, index);
        return value;
    }

    // Stores `value` at `index` and hands back in *old the element it
    // replaces; the array owns the reference it stores, the caller the one
    // handed back. False, with nothing changed, when the slot is not there.
    bool Replace(ULONG index, T value, T* old) {
        bool done = false;
        WithData(
            [&](T* data) {
                *old = std::exchange(data[index], value);
                done = true;
            },
            index);
        return done;
    }

    SAFEARRAY* Get() const noexcept { return m_SA; }

private:
    template <class Body>
    void WithData(Body&& body, ULONG index) const {
        if (!IsPresent() || index >= m_SA->rgsabound[0].cElements)
            return;
        void* data = nullptr;
        if (FAILED(SafeArrayAccessData(m_SA, &data)) || data == nullptr)
            return;
        body(static_cast<T*>(data));
        SafeArrayUnaccessData(m_SA);
    }

    SAFEARRAY* m_SA;
};

}  // namespace ZKR
