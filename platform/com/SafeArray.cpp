// SAFEARRAY: a descriptor (preceded by a small block that keeps the element
// type) and a separately allocated, zero-initialised element block. The
// bounds are kept in reverse order of creation, the last dimension first;
// the first dimension varies fastest in the element block.
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include "com/ComPtr.h"
#include "com/OleAuto.h"

namespace {

// Bytes ahead of the descriptor; keeps the descriptor 16-byte aligned.
constexpr size_t kPrefix = 16;
// A cap on the lock count, so that it can never wrap.
constexpr ULONG kMaxLocks = 0xFFFF;

// Doubles as the list of supported element types: 0 for anything else makes Allocate refuse the
// array.
size_t ElementSize(VARTYPE vt) {
    switch (vt) {
        case VT_I1:
        case VT_UI1:
            return 1;
        case VT_I2:
        case VT_UI2:
        case VT_BOOL:
            return 2;
        case VT_I4:
        case VT_UI4:
        case VT_INT:
        case VT_UINT:
        case VT_R4:
        case VT_ERROR:
            return 4;
        case VT_I8:
        case VT_UI8:
        case VT_R8:
            return 8;
        case VT_BSTR:
            return sizeof(BSTR);
        case VT_UNKNOWN:
            return sizeof(IUnknown*);
        case VT_VARIANT:
            return sizeof(VARIANT);
        default:
            return 0;
    }
}

USHORT FeaturesOf(VARTYPE vt) {
    switch (vt) {
        case VT_BSTR:
            return FADF_HAVEVARTYPE | FADF_BSTR;
        case VT_UNKNOWN:
            return FADF_HAVEVARTYPE | FADF_UNKNOWN;
        case VT_VARIANT:
            return FADF_HAVEVARTYPE | FADF_VARIANT;
        default:
            return FADF_HAVEVARTYPE;
    }
}

// The bound array through a plain pointer: the descriptor is allocated with
// room for every dimension although its declaration shows one.
SAFEARRAYBOUND* Bounds(SAFEARRAY* array) {
    return array->rgsabound;
}

// The start of the allocation, where the element type is kept. This, not the descriptor, is the
// pointer that std::free must get.
unsigned char* BlockOf(SAFEARRAY* array) {
    return reinterpret_cast<unsigned char*>(array) - kPrefix;
}

VARTYPE StoredVartype(SAFEARRAY* array) {
    VARTYPE vt = VT_EMPTY;
    std::memcpy(&vt, BlockOf(array), sizeof vt);
    return vt;
}

// Gives atomic access to the plain counter in the descriptor, so lock and unlock calls from
// several threads do not lose updates.
std::atomic_ref<ULONG> Locks(SAFEARRAY* array) {
    return std::atomic_ref<ULONG>(array->cLocks);
}

// Total element count; false when it overflows.
bool ElementCount(SAFEARRAY* array, size_t* count) {
    size_t total = 1;
    for (USHORT i = 0; i < array->cDims; ++i) {
        if (__builtin_mul_overflow(total, static_cast<size_t>(Bounds(array)[i].cElements), &total))
            return false;
    }
    *count = total;
    return true;
}

// Releases what a cell owns. String and interface cells are read as bytes and set to null
// afterwards, so a second release finds nothing. Plain number types own nothing.
void ReleaseElement(VARTYPE vt, void* cell) {
    switch (vt) {
        case VT_BSTR: {
            BSTR text = nullptr;
            std::memcpy(&text, cell, sizeof text);
            SysFreeString(text);
            std::memset(cell, 0, sizeof text);
            break;
        }
        case VT_UNKNOWN: {
            IUnknown* unknown = nullptr;
            std::memcpy(&unknown, cell, sizeof unknown);
            ComPtr<IUnknown>::Attach(unknown).Reset();
            std::memset(cell, 0, sizeof unknown);
            break;
        }
        case VT_VARIANT:
            VariantClear(static_cast<VARIANT*>(cell));
            break;
        default:
            break;
    }
}

// Copies one element from `source` (an element cell) into the cell `target`,
// which holds nothing that needs releasing.
HRESULT CopyElement(VARTYPE vt, const void* source, void* target, size_t size) {
    switch (vt) {
        case VT_BSTR: {
            BSTR text = nullptr;
            std::memcpy(&text, source, sizeof text);
            BSTR copy = nullptr;
            if (text) {
                // Copying by byte length keeps embedded zeros and an odd last byte, which a copy
                // up to the first zero would lose.
                copy = SysAllocStringByteLen(reinterpret_cast<const char*>(text),
                                             SysStringByteLen(text));
                if (!copy)
                    return E_OUTOFMEMORY;
            }
            std::memcpy(target, &copy, sizeof copy);
            return S_OK;
        }
        case VT_UNKNOWN: {
            IUnknown* unknown = nullptr;
            std::memcpy(&unknown, source, sizeof unknown);
            // Wrapping the pointer takes a reference and Detach passes it on, so the target cell
            // owns a reference of its own.
            IUnknown* held = ComPtr<IUnknown>(unknown).Detach();
            std::memcpy(target, &held, sizeof held);
            return S_OK;
        }
        case VT_VARIANT:
            // VariantCopy clears its target first, so the target must hold a valid empty VARIANT
            // rather than whatever bytes were there.
            VariantInit(static_cast<VARIANT*>(target));
            return VariantCopy(static_cast<VARIANT*>(target), static_cast<const VARIANT*>(source));
        default:
            std::memcpy(target, source, size);
            return S_OK;
    }
}

// The cell addressed by `indices` (one per dimension, in the order of the
// stored bounds); null when an index is out of range.
void* CellOf(SAFEARRAY* array, const LONG* indices) {
    if (!array->pvData)
        return nullptr;
    size_t offset = 0;
    size_t stride = 1;
    // Walks from the first dimension, stored last, so that its stride is 1. With a first dimension
    // of 3 and a second of 4, both from 0, the stored bounds are 4 and 3. Indices {2, 1} then give
    // 1 * 1 for the first dimension and 2 * 3 for the second, which is cell 7.
    for (int i = array->cDims - 1; i >= 0; --i) {
        const SAFEARRAYBOUND& b = Bounds(array)[i];
        // Widened because the difference may not fit a LONG: index 2147483647 with lower bound -1
        // gives 2147483648.
        const int64_t relative = int64_t{indices[i]} - b.lLbound;
        if (relative < 0 || relative >= int64_t{b.cElements})
            return nullptr;
        offset += static_cast<size_t>(relative) * stride;
        stride *= b.cElements;
    }
    return static_cast<unsigned char*>(array->pvData) + offset * array->cbElements;
}

// Allocates a descriptor and zeroed element storage. `bounds` are in
// creation order (first dimension first).
SAFEARRAY* Allocate(VARTYPE vt, uint32_t dims, const SAFEARRAYBOUND* bounds) {
    const size_t elementSize = ElementSize(vt);
    if (elementSize == 0 || dims == 0 || dims > std::numeric_limits<USHORT>::max() || !bounds)
        return nullptr;
    size_t count = 1;
    for (uint32_t i = 0; i < dims; ++i) {
        // The upper bound must be representable as well.
        const int64_t upper = int64_t{bounds[i].lLbound} + int64_t{bounds[i].cElements} - 1;
        // A lower bound of 2147483647 with 2 elements would end at 2147483648 and is refused. An
        // empty dimension ends one below its lower bound, so a lower bound of the smallest LONG
        // needs at least one element.
        if (upper > std::numeric_limits<LONG>::max() ||
            upper < int64_t{std::numeric_limits<LONG>::min()})
            return nullptr;
        if (__builtin_mul_overflow(count, static_cast<size_t>(bounds[i].cElements), &count))
            return nullptr;
    }
    size_t dataBytes = 0;
    if (__builtin_mul_overflow(count, elementSize, &dataBytes) ||
        dataBytes > static_cast<size_t>(std::numeric_limits<ptrdiff_t>::max()))
        return nullptr;

    const size_t descriptorBytes = offsetof(SAFEARRAY, rgsabound) + dims * sizeof(SAFEARRAYBOUND);
    auto* block = static_cast<unsigned char*>(std::calloc(1, kPrefix + descriptorBytes));
    if (!block)
        return nullptr;
    void* data = nullptr;
    // An array with no elements keeps a null pvData, which CellOf treats as having no cell to
    // address.
    if (count > 0) {
        data = std::calloc(count, elementSize);
        if (!data) {
            std::free(block);
            return nullptr;
        }
    }
    std::memcpy(block, &vt, sizeof vt);
    auto* array = reinterpret_cast<SAFEARRAY*>(block + kPrefix);
    array->cDims = static_cast<USHORT>(dims);
    array->fFeatures = FeaturesOf(vt);
    array->cbElements = static_cast<ULONG>(elementSize);
    array->cLocks = 0;
    array->pvData = data;
    for (uint32_t i = 0; i < dims; ++i)
        Bounds(array)[dims - 1 - i] = bounds[i];
    return array;
}

// Releases the elements before the memory that holds them. It does not look at the lock count;
// SafeArrayDestroy does that before calling.
void Free(SAFEARRAY* array) {
    size_t count = 0;
    const VARTYPE vt = StoredVartype(array);
    if (array->pvData && ElementCount(array, &count)) {
        auto* cells = static_cast<unsigned char*>(array->pvData);
        for (size_t i = 0; i < count; ++i)
            ReleaseElement(vt, cells + i * array->cbElements);
    }
    std::free(array->pvData);
    std::free(BlockOf(array));
}

}  // namespace

SAFEARRAY* SafeArrayCreate(VARTYPE vt, uint32_t dims, SAFEARRAYBOUND* bounds) {
    return Allocate(vt, dims, bounds);
}

SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lowerBound, ULONG count) {
    const SAFEARRAYBOUND bound{count, lowerBound};
    return Allocate(vt, 1, &bound);
}

HRESULT SafeArrayDestroy(SAFEARRAY* array) {
    if (!array)
        return S_OK;
    if (Locks(array).load() > 0)
        return DISP_E_ARRAYISLOCKED;
    Free(array);
    return S_OK;
}

uint32_t SafeArrayGetDim(SAFEARRAY* array) {
    return array ? array->cDims : 0;
}

uint32_t SafeArrayGetElemsize(SAFEARRAY* array) {
    return array ? array->cbElements : 0;
}

HRESULT SafeArrayGetVartype(SAFEARRAY* array, VARTYPE* vt) {
    if (!array || !vt)
        return E_INVALIDARG;
    *vt = StoredVartype(array);
    return S_OK;
}

HRESULT SafeArrayGetLBound(SAFEARRAY* array, uint32_t dim, LONG* bound) {
    if (!array || !bound)
        return E_INVALIDARG;
    // Dimensions are numbered from 1 in creation order while storage is reversed, so dimension 1
    // of 2 is slot 1 and dimension 2 is slot 0.
    if (dim < 1 || dim > array->cDims)
        return DISP_E_BADINDEX;
    *bound = Bounds(array)[array->cDims - dim].lLbound;
    return S_OK;
}

HRESULT SafeArrayGetUBound(SAFEARRAY* array, uint32_t dim, LONG* bound) {
    if (!array || !bound)
        return E_INVALIDARG;
    if (dim < 1 || dim > array->cDims)
        return DISP_E_BADINDEX;
    // For an empty dimension the result is one below the lower bound: lower bound 0 and no
    // elements give -1.
    const SAFEARRAYBOUND& b = Bounds(array)[array->cDims - dim];
    // Creation made sure this fits.
    *bound = static_cast<LONG>(int64_t{b.lLbound} + int64_t{b.cElements} - 1);
    return S_OK;
}

// Each success adds one lock and needs a matching SafeArrayUnaccessData before the array can be
// destroyed. The pointer handed out is null for an array without elements, even though the call
// succeeds.
HRESULT SafeArrayAccessData(SAFEARRAY* array, void** data) {
    if (!array || !data)
        return E_INVALIDARG;
    // A failed exchange puts the current count into locks, so the limit is tested again before
    // each new try.
    ULONG locks = Locks(array).load();
    do {
        if (locks >= kMaxLocks)
            return E_UNEXPECTED;
    } while (!Locks(array).compare_exchange_weak(locks, locks + 1));
    *data = array->pvData;
    return S_OK;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY* array) {
    if (!array)
        return E_INVALIDARG;
    ULONG locks = Locks(array).load();
    do {
        // An unlock without a lock is refused; subtracting from 0 would wrap the count and block
        // SafeArrayDestroy.
        if (locks == 0)
            return E_UNEXPECTED;
    } while (!Locks(array).compare_exchange_weak(locks, locks - 1));
    return S_OK;
}

HRESULT SafeArrayPutElement(SAFEARRAY* array, LONG* indices, void* value) {
    if (!array || !indices)
        return E_INVALIDARG;
    const VARTYPE vt = StoredVartype(array);
    // BSTR and interface elements are passed as the pointer itself (null
    // allowed); every other type by the address of the value.
    if (!value && vt != VT_BSTR && vt != VT_UNKNOWN)
        return E_INVALIDARG;
    void* cell = CellOf(array, indices);
    if (!cell)
        return DISP_E_BADINDEX;
    switch (vt) {
        case VT_BSTR:
        case VT_UNKNOWN: {
            // The new element is copied before the old one is released. A failed allocation thus
            // leaves the cell as it was, and a caller may put back the very string the cell holds.
            unsigned char fresh[sizeof(void*)];
            // For these types value is the element itself, so its address serves as the source
            // cell.
            const HRESULT hr = CopyElement(vt, &value, fresh, sizeof fresh);
            if (FAILED(hr))
                return hr;
            ReleaseElement(vt, cell);
            std::memcpy(cell, fresh, sizeof fresh);
            return S_OK;
        }
        case VT_VARIANT:
            return VariantCopy(static_cast<VARIANT*>(cell), static_cast<const VARIANT*>(value));
        default:
            std::memcpy(cell, value, array->cbElements);
            return S_OK;
    }
}

HRESULT SafeArrayGetElement(SAFEARRAY* array, LONG* indices, void* value) {
    if (!array || !indices || !value)
        return E_INVALIDARG;
    const VARTYPE vt = StoredVartype(array);
    void* cell = CellOf(array, indices);
    if (!cell)
        return DISP_E_BADINDEX;
    // Unlike the other types, a VARIANT receiver must be initialised by the caller, because
    // VariantCopy clears its old contents. Going through CopyElement would reset it first and leak
    // what it held.
    if (vt == VT_VARIANT)
        return VariantCopy(static_cast<VARIANT*>(value), static_cast<const VARIANT*>(cell));
    // The receiver is overwritten without a release, and the caller owns the copied string or
    // reference.
    return CopyElement(vt, cell, value, array->cbElements);
}

HRESULT SafeArrayCopy(SAFEARRAY* source, SAFEARRAY** copy) {
    if (!copy)
        return E_INVALIDARG;
    *copy = nullptr;
    if (!source)
        return S_OK;
    const VARTYPE vt = StoredVartype(source);
    const uint32_t dims = source->cDims;
    SAFEARRAYBOUND* sourceBounds = Bounds(source);
    std::unique_ptr<SAFEARRAYBOUND[]> bounds(new (std::nothrow) SAFEARRAYBOUND[dims]);
    if (!bounds)
        return E_OUTOFMEMORY;
    // Back to creation order, because Allocate reverses the bounds again.
    for (uint32_t i = 0; i < dims; ++i)
        bounds[i] = sourceBounds[dims - 1 - i];
    SAFEARRAY* target = Allocate(vt, dims, bounds.get());
    if (!target)
        return E_OUTOFMEMORY;

    size_t count = 0;
    // The result can be ignored since Allocate has just accepted the same bounds.
    ElementCount(source, &count);
    const auto* from = static_cast<const unsigned char*>(source->pvData);
    auto* to = static_cast<unsigned char*>(target->pvData);
    for (size_t i = 0; i < count; ++i) {
        const HRESULT hr = CopyElement(vt, from + i * source->cbElements,
                                       to + i * target->cbElements, target->cbElements);
        if (FAILED(hr)) {
            // Cells not reached yet are still zero from the allocation, so freeing the partly
            // filled copy releases only what was copied.
            Free(target);
            return hr;
        }
    }
    *copy = target;
    return S_OK;
}
