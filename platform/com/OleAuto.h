// OLE automation: BSTR, VARIANT, SAFEARRAY, error info, the task allocator,
// GUID creation and programmatic names.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "com/Unknown.h"

// --- task allocator, GUIDs, programmatic names ----------------------------
void* CoTaskMemAlloc(size_t size);
void CoTaskMemFree(void* p);
// A random version-4 GUID from the operating system's random source.
HRESULT CoCreateGuid(GUID* guid);
// Reads HKCR\CLSID\{clsid}\ProgID; the name is allocated with CoTaskMemAlloc.
HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* progId);
// Reads HKCR\<progId>\CLSID.
HRESULT CLSIDFromProgID(LPCOLESTR progId, CLSID* clsid);

// --- BSTR: a 4-byte byte-length prefix, the characters, a terminating zero --
BSTR SysAllocString(const OLECHAR* text);
BSTR SysAllocStringLen(const OLECHAR* text, uint32_t length);
BSTR SysAllocStringByteLen(const char* bytes, uint32_t length);
void SysFreeString(BSTR text);
uint32_t SysStringLen(BSTR text);
uint32_t SysStringByteLen(BSTR text);

namespace zolt {
// Test seam: the next `count` string allocations (SysAllocString and its
// kin, whatever asks for them) fail as when memory runs out; 0 ends it.
void FailNextBstrAllocations(uint32_t count) noexcept;
}  // namespace zolt

// --- VARIANT ----------------------------------------------------------------
using VARTYPE = uint16_t;
enum : VARTYPE {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UNKNOWN = 13,
    VT_I1 = 16,
    VT_UI1 = 17,
    VT_UI2 = 18,
    VT_UI4 = 19,
    VT_I8 = 20,
    VT_UI8 = 21,
    VT_INT = 22,
    VT_UINT = 23,
    VT_ARRAY = 0x2000,
    VT_BYREF = 0x4000,
    VT_TYPEMASK = 0x0FFF,
};

struct SAFEARRAY;

struct VARIANT {
    VARTYPE vt;
    uint16_t wReserved1, wReserved2, wReserved3;
    union {
        int8_t cVal;
        uint8_t bVal;
        int16_t iVal;
        uint16_t uiVal;
        int32_t lVal;
        uint32_t ulVal;
        int32_t intVal;
        uint32_t uintVal;
        int64_t llVal;
        uint64_t ullVal;
        float fltVal;
        double dblVal;
        VARIANT_BOOL boolVal;
        SCODE scode;
        BSTR bstrVal;
        IUnknown* punkVal;
        SAFEARRAY* parray;
        VARIANT* pvarVal;
        void* byref;
    };
};
static_assert(sizeof(VARIANT) == 16);
using VARIANTARG = VARIANT;

constexpr uint16_t VARIANT_NOUSEROVERRIDE = 0x4;
constexpr LCID LOCALE_US = 1033;

void VariantInit(VARIANT* v);
HRESULT VariantClear(VARIANT* v);
HRESULT VariantCopy(VARIANT* dest, const VARIANT* source);
// String-to-number conversions with locale 1033: "." decimal point, optional
// sign and exponent, surrounding blanks; VT_I4 rounds half to even and fails
// on overflow. Also numeric-to-numeric and numeric-to-string conversions.
// Every locale converts as 1033 does and the flags change nothing. Empty or
// malformed text gives DISP_E_TYPEMISMATCH, a value out of the target's range
// DISP_E_OVERFLOW; on failure `dest` is left as it was. `dest` may be `source`.
HRESULT VariantChangeTypeEx(VARIANT* dest, const VARIANT* source, LCID lcid, uint16_t flags,
                            VARTYPE vt);

// --- SAFEARRAY (one-dimensional and multi-dimensional headers) --------------
struct SAFEARRAYBOUND {
    ULONG cElements;
    LONG lLbound;
};

struct SAFEARRAY {
    USHORT cDims;
    USHORT fFeatures;
    ULONG cbElements;
    ULONG cLocks;
    void* pvData;
    SAFEARRAYBOUND rgsabound[1];
};

constexpr USHORT FADF_BSTR = 0x0100;
constexpr USHORT FADF_UNKNOWN = 0x0200;
constexpr USHORT FADF_VARIANT = 0x0800;
constexpr USHORT FADF_HAVEVARTYPE = 0x0080;

// Element storage is released by SafeArrayDestroy: BSTR elements are freed,
// interface elements released, VARIANT elements cleared.
SAFEARRAY* SafeArrayCreate(VARTYPE vt, uint32_t dims, SAFEARRAYBOUND* bounds);
SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lowerBound, ULONG count);
// A null array is S_OK; a locked one (AccessData outstanding) DISP_E_ARRAYISLOCKED.
HRESULT SafeArrayDestroy(SAFEARRAY* array);
uint32_t SafeArrayGetDim(SAFEARRAY* array);
uint32_t SafeArrayGetElemsize(SAFEARRAY* array);
HRESULT SafeArrayGetVartype(SAFEARRAY* array, VARTYPE* vt);
HRESULT SafeArrayGetLBound(SAFEARRAY* array, uint32_t dim, LONG* bound);
HRESULT SafeArrayGetUBound(SAFEARRAY* array, uint32_t dim, LONG* bound);
HRESULT SafeArrayAccessData(SAFEARRAY* array, void** data);
HRESULT SafeArrayUnaccessData(SAFEARRAY* array);
// Element types: VT_I1, VT_UI1, VT_I2, VT_UI2, VT_I4, VT_UI4, VT_INT, VT_UINT,
// VT_I8, VT_UI8, VT_R4, VT_R8, VT_BOOL, VT_ERROR, VT_BSTR, VT_UNKNOWN,
// VT_VARIANT. `indices` holds one index per dimension, in the order of the
// stored bounds (the last dimension first); an index out of range gives
// DISP_E_BADINDEX.
// PutElement copies: a BSTR is duplicated, an interface AddRef'd, a VARIANT copied.
// A BSTR or an interface is passed as the pointer itself (null allowed), any
// other element by the address of the value.
HRESULT SafeArrayPutElement(SAFEARRAY* array, LONG* indices, void* value);
// GetElement hands out a copy the caller owns: `value` points at a BSTR, an
// IUnknown* or the element type, which is overwritten, or at an initialised
// VARIANT, which is cleared first.
HRESULT SafeArrayGetElement(SAFEARRAY* array, LONG* indices, void* value);
HRESULT SafeArrayCopy(SAFEARRAY* source, SAFEARRAY** copy);

// --- error info: one slot per thread ----------------------------------------
HRESULT SetErrorInfo(ULONG reserved, IErrorInfo* info);
// Hands out the thread's error object and clears the slot; S_FALSE when empty.
HRESULT GetErrorInfo(ULONG reserved, IErrorInfo** info);
HRESULT CreateErrorInfo(ICreateErrorInfo** info);

// --- RAII owners --------------------------------------------------------------
namespace zolt {

// Owns one BSTR.
class Bstr {
public:
    Bstr() = default;
    explicit Bstr(const OLECHAR* text) : m_p(SysAllocString(text)) {}
    explicit Bstr(std::u16string_view text)
        : m_p(SysAllocStringLen(text.data(), static_cast<uint32_t>(text.size()))) {}
    Bstr(const Bstr& other)
        : m_p(other.m_p ? SysAllocStringLen(other.m_p, SysStringLen(other.m_p)) : nullptr) {}
    Bstr(Bstr&& other) noexcept : m_p(other.Detach()) {}
    Bstr& operator=(Bstr other) noexcept {
        std::swap(m_p, other.m_p);
        return *this;
    }
    ~Bstr() { SysFreeString(m_p); }

    static Bstr Attach(BSTR p) {
        Bstr b;
        b.m_p = p;
        return b;
    }
    [[nodiscard]] BSTR Detach() noexcept { return std::exchange(m_p, nullptr); }
    BSTR Get() const noexcept { return m_p; }
    BSTR* Put() noexcept {
        SysFreeString(m_p);
        m_p = nullptr;
        return &m_p;
    }
    uint32_t Length() const noexcept { return SysStringLen(m_p); }
    std::u16string_view View() const noexcept {
        return m_p ? std::u16string_view(m_p, Length()) : std::u16string_view();
    }
    explicit operator bool() const noexcept { return m_p != nullptr; }

private:
    BSTR m_p = nullptr;
};

// Owns one VARIANT: initialised on construction, cleared on destruction.
class Variant : public VARIANT {
public:
    Variant() { VariantInit(this); }
    Variant(const Variant& other) : Variant() { VariantCopy(this, &other); }
    Variant& operator=(const Variant& other) {
        if (this != &other)
            VariantCopy(this, &other);
        return *this;
    }
    ~Variant() { VariantClear(this); }
};

// Owns one SAFEARRAY.
class SafeArrayPtr {
public:
    SafeArrayPtr() = default;
    explicit SafeArrayPtr(SAFEARRAY* p) : m_p(p) {}
    SafeArrayPtr(SafeArrayPtr&& other) noexcept : m_p(std::exchange(other.m_p, nullptr)) {}
    SafeArrayPtr& operator=(SafeArrayPtr&& other) noexcept {
        std::swap(m_p, other.m_p);
        return *this;
    }
    SafeArrayPtr(const SafeArrayPtr&) = delete;
    ~SafeArrayPtr() { SafeArrayDestroy(m_p); }
    SAFEARRAY* Get() const noexcept { return m_p; }
    [[nodiscard]] SAFEARRAY* Detach() noexcept { return std::exchange(m_p, nullptr); }
    SAFEARRAY** Put() noexcept {
        SafeArrayDestroy(m_p);
        m_p = nullptr;
        return &m_p;
    }

private:
    SAFEARRAY* m_p = nullptr;
};

// Frees a CoTaskMemAlloc'ed block on scope exit.
template <class T>
class TaskMem {
public:
    TaskMem() = default;
    explicit TaskMem(T* p) : m_p(p) {}
    TaskMem(const TaskMem&) = delete;
    TaskMem& operator=(const TaskMem&) = delete;
    ~TaskMem() { CoTaskMemFree(m_p); }
    T* Get() const noexcept { return m_p; }
    T** Put() noexcept {
        CoTaskMemFree(m_p);
        m_p = nullptr;
        return &m_p;
    }

private:
    T* m_p = nullptr;
};

}  // namespace zolt
