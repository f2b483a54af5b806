// A growable array whose first N elements live inline. Past N it grows, to
// five quarters of the requested size plus one, through an array allocator
// (`Alloc::Allocate` / `Alloc::Free`); Clear returns it to the inline
// buffer. Growth reports failure through its bool result and never throws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <type_traits>
#include <utility>

#include "trelmar/ArrayAllocator.h"

namespace Trelmar {

template <class T, size_t N, class Alloc = ArrayAllocator>
class FastArray {
    static_assert(N > 0, "FastArray needs at least one inline element");

public:
    FastArray() noexcept = default;
    ~FastArray() { Clear(); }

    FastArray(const FastArray& other) {
        if (!Reserve(other.m_count))
            return;  // left empty when memory runs out
        for (size_t i = 0; i < other.m_count; ++i)
            new (m_data + i) T(other.m_data[i]);
        m_count = other.m_count;
    }
    FastArray& operator=(const FastArray& other) {
        if (this == &other)
            return *this;
        Clear();
        if (!Reserve(other.m_count))
            return *this;
        for (size_t i = 0; i < other.m_count; ++i)
            new (m_data + i) T(other.m_data[i]);
        m_count = other.m_count;
        return *this;
    }
    FastArray(FastArray&&) = delete;
    FastArray& operator=(FastArray&&) = delete;

    size_t Count() const noexcept { return m_count; }
    size_t Capacity() const noexcept { return m_capacity; }
    bool IsEmpty() const noexcept { return m_count == 0; }
    // True while the elements live in the inline buffer.
    bool IsInline() const noexcept { return m_data == InlineData(); }

    T* Data() noexcept { return m_data; }
    const T* Data() const noexcept { return m_data; }
    T& operator[](size_t i) noexcept { return m_data[i]; }
    const T& operator[](size_t i) const noexcept { return m_data[i]; }
    T* begin() noexcept { return m_data; }
    T* end() noexcept { return m_data + m_count; }
    const T* begin() const noexcept { return m_data; }
    const T* end() const noexcept { return m_data + m_count; }

    // The capacity that growing to hold `needed` elements asks for.
    static size_t GrownCapacity(size_t needed) noexcept {
        if (needed > (std::numeric_limits<size_t>::max() - 1) / 5)
            return 0;
        return needed * 5 / 4 + 1;
    }

    // Makes room for `needed` elements; false when memory runs out (the
    // array is then unchanged).
    bool Reserve(size_t needed) noexcept {
        if (needed <= m_capacity)
            return true;
        const size_t capacity = GrownCapacity(needed);
        if (capacity == 0 || capacity > std::numeric_limits<size_t>::max() / sizeof(T))
            return false;
        T* fresh = static_cast<T*>(Alloc::Allocate(capacity * sizeof(T)));
        if (!fresh)
            return false;
        for (size_t i = 0; i < m_count; ++i) {
            new (fresh + i) T(std::move(m_data[i]));
            m_data[i].~T();
        }
        ReleaseHeap();
        m_data = fresh;
        m_capacity = capacity;
        return true;
    }

    // Grows with value-initialised elements or shrinks; false when memory runs out.
    bool Resize(size_t count) noexcept(std::is_nothrow_default_constructible_v<T>) {
        if (count < m_count) {
            for (size_t i = count; i < m_count; ++i)
                m_data[i].~T();
            m_count = count;
            return true;
        }
        if (!Reserve(count))
            return false;
        for (size_t i = m_count; i < count; ++i)
            new (m_data + i) T();
        m_count = count;
        return true;
    }

    bool PushBack(const T& value) {
        if (m_count == m_capacity) {
            // `value` may live in this array: copy it before the storage moves.
            T copy(value);
            if (!Reserve(m_count + 1))
                return false;
            new (m_data + m_count) T(std::move(copy));
        } else {
            new (m_data + m_count) T(value);
        }
        ++m_count;
        return true;
    }
    bool PushBack(T&& value) {
        if (m_count == m_capacity) {
            T moved(std::move(value));
            if (!Reserve(m_count + 1))
                return false;
            new (m_data + m_count) T(std::move(moved));
        } else {
            new (m_data + m_count) T(std::move(value));
        }
        ++m_count;
        return true;
    }
    // Appends `count` copies from `values`; false (unchanged) when memory runs out.
    bool Append(const T* values, size_t count) {
        if (count == 0)
            return true;
        if (count > std::numeric_limits<size_t>::max() - m_count)
            return false;
        if (!Reserve(m_count + count))
            return false;
        for (size_t i = 0; i < count; ++i)
            new (m_data + m_count + i) T(values[i]);
        m_count += count;
        return true;
    }

    // Destroys the elements and returns to the inline buffer.
    void Clear() noexcept {
        for (size_t i = 0; i < m_count; ++i)
            m_data[i].~T();
        m_count = 0;
        ReleaseHeap();
        m_data = InlineData();
        m_capacity = N;
    }

private:
    T* InlineData() noexcept { return reinterpret_cast<T*>(m_inline); }
    const T* InlineData() const noexcept { return reinterpret_cast<const T*>(m_inline); }
    void ReleaseHeap() noexcept {
        if (m_data != InlineData())
            Alloc::Free(m_data);
    }

    alignas(T) unsigned char m_inline[N * sizeof(T)];
    T* m_data = InlineData();
    size_t m_count = 0;
    size_t m_capacity = N;
};

}  // namespace Trelmar
