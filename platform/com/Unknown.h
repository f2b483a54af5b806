// The standard COM interfaces every object of the system speaks. Interfaces
// are structs of pure virtual functions in the exact slot order, with no
// virtual destructor and no data.
#pragma once

#include "com/Guid.h"
#include "com/Types.h"

// These three methods fill the first three slots of every interface derived from this one, so
// adding, removing or reordering any of them shifts all the later slots. A successful
// QueryInterface hands out a counted reference that the caller must Release.
struct IUnknown {
    virtual HRESULT QueryInterface(REFIID iid, void** ppv) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
};
ZOLT_DECLARE_IID(IUnknown, "00000000-0000-0000-C000-000000000046");

struct IClassFactory : IUnknown {
    virtual HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** ppv) = 0;
    virtual HRESULT LockServer(BOOL lock) = 0;
};
ZOLT_DECLARE_IID(IClassFactory, "00000001-0000-0000-C000-000000000046");

struct ISupportErrorInfo : IUnknown {
    // The answer lies in the result code: S_OK for yes and S_FALSE for no. SUCCEEDED is true for
    // both, so callers compare with S_OK.
    virtual HRESULT InterfaceSupportsErrorInfo(REFIID iid) = 0;
};
ZOLT_DECLARE_IID(ISupportErrorInfo, "DF0B3D60-548F-101B-8E65-08002B2BD119");

// The reading side of an error object, with ICreateErrorInfo as its writing side. Strings come
// back as BSTRs that the caller frees with SysFreeString.
struct IErrorInfo : IUnknown {
    virtual HRESULT GetGUID(GUID* guid) = 0;
    virtual HRESULT GetSource(BSTR* source) = 0;
    virtual HRESULT GetDescription(BSTR* description) = 0;
    virtual HRESULT GetHelpFile(BSTR* helpFile) = 0;
    virtual HRESULT GetHelpContext(DWORD* helpContext) = 0;
};
ZOLT_DECLARE_IID(IErrorInfo, "1CF2B120-547D-101B-8E65-08002B2BD119");

struct ICreateErrorInfo : IUnknown {
    virtual HRESULT SetGUID(REFGUID guid) = 0;
    // The setters take plain zero-terminated strings, not BSTRs, so no length prefix may be
    // assumed.
    virtual HRESULT SetSource(LPOLESTR source) = 0;
    virtual HRESULT SetDescription(LPOLESTR description) = 0;
    virtual HRESULT SetHelpFile(LPOLESTR helpFile) = 0;
    virtual HRESULT SetHelpContext(DWORD helpContext) = 0;
};
ZOLT_DECLARE_IID(ICreateErrorInfo, "22F03340-547D-101B-8E65-08002B2BD119");

// The halves overlay QuadPart with the low one first, which matches a little-endian machine:
// QuadPart 0x100000002 reads as LowPart 2 and HighPart 1. Only the high half is signed.
union LARGE_INTEGER {
    struct {
        uint32_t LowPart;
        int32_t HighPart;
    } u;
    int64_t QuadPart;
};
union ULARGE_INTEGER {
    struct {
        uint32_t LowPart;
        uint32_t HighPart;
    } u;
    uint64_t QuadPart;
};

// Two 32-bit halves need only four-byte alignment, so join them as (high << 32) | low in 64-bit
// arithmetic rather than casting a pointer to uint64_t.
struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};

struct STATSTG {
    // When Stat fills this in, the caller owns the string and frees it with CoTaskMemFree.
    // STATFLAG_NONAME asks Stat to leave the name out.
    LPOLESTR pwcsName;
    DWORD type;
    ULARGE_INTEGER cbSize;
    FILETIME mtime;
    FILETIME ctime;
    FILETIME atime;
    DWORD grfMode;
    DWORD grfLocksSupported;
    CLSID clsid;
    DWORD grfStateBits;
    DWORD reserved;
};

constexpr DWORD STREAM_SEEK_SET = 0;
constexpr DWORD STREAM_SEEK_CUR = 1;
constexpr DWORD STREAM_SEEK_END = 2;
constexpr DWORD STGTY_STREAM = 2;
constexpr DWORD STATFLAG_DEFAULT = 0;
constexpr DWORD STATFLAG_NONAME = 1;

struct ISequentialStream : IUnknown {
    // Read reports in *read the bytes actually delivered; a short read is
    // not an error of its own, callers compare the count.
    virtual HRESULT Read(void* pv, ULONG cb, ULONG* read) = 0;
    virtual HRESULT Write(const void* pv, ULONG cb, ULONG* written) = 0;
};
ZOLT_DECLARE_IID(ISequentialStream, "0C733A30-2A1C-11CE-ADE5-00AA0044773D");

struct IStream : ISequentialStream {
    // The move is signed so that it can go backwards from the current position or the end, while
    // the resulting position is unsigned.
    virtual HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) = 0;
    virtual HRESULT SetSize(ULARGE_INTEGER newSize) = 0;
    // Bytes read and bytes written are reported separately, because the target may accept fewer
    // than the source delivered.
    virtual HRESULT CopyTo(IStream* target, ULARGE_INTEGER cb, ULARGE_INTEGER* read,
                           ULARGE_INTEGER* written) = 0;
    virtual HRESULT Commit(DWORD flags) = 0;
    virtual HRESULT Revert() = 0;
    virtual HRESULT LockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER cb, DWORD lockType) = 0;
    virtual HRESULT UnlockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER cb, DWORD lockType) = 0;
    virtual HRESULT Stat(STATSTG* stat, DWORD flags) = 0;
    virtual HRESULT Clone(IStream** ppStream) = 0;
};
// The last argument names the direct base, and is given where that base is not IUnknown.
ZOLT_DECLARE_IID(IStream, "0000000C-0000-0000-C000-000000000046", ISequentialStream);

struct IPersist : IUnknown {
    virtual HRESULT GetClassID(CLSID* clsid) = 0;
};
ZOLT_DECLARE_IID(IPersist, "0000010C-0000-0000-C000-000000000046");

struct IPersistStream : IPersist {
    // S_OK means changed and S_FALSE means unchanged. Both pass SUCCEEDED, so compare with S_OK.
    virtual HRESULT IsDirty() = 0;
    virtual HRESULT Load(IStream* stream) = 0;
    virtual HRESULT Save(IStream* stream, BOOL clearDirty) = 0;
    virtual HRESULT GetSizeMax(ULARGE_INTEGER* size) = 0;
};
ZOLT_DECLARE_IID(IPersistStream, "00000109-0000-0000-C000-000000000046", IPersist);

struct IMarshal : IUnknown {
    virtual HRESULT GetUnmarshalClass(REFIID iid, void* pv, DWORD destContext, void* reserved,
                                      DWORD flags, CLSID* clsid) = 0;
    virtual HRESULT GetMarshalSizeMax(REFIID iid, void* pv, DWORD destContext, void* reserved,
                                      DWORD flags, DWORD* size) = 0;
    // Writes to the stream what UnmarshalInterface later reads back, or what ReleaseMarshalData
    // discards if the data is never unmarshaled.
    virtual HRESULT MarshalInterface(IStream* stream, REFIID iid, void* pv, DWORD destContext,
                                     void* reserved, DWORD flags) = 0;
    virtual HRESULT UnmarshalInterface(IStream* stream, REFIID iid, void** ppv) = 0;
    virtual HRESULT ReleaseMarshalData(IStream* stream) = 0;
    virtual HRESULT DisconnectObject(DWORD reserved) = 0;
};
ZOLT_DECLARE_IID(IMarshal, "00000003-0000-0000-C000-000000000046");

// The framework's cloning interface.
struct IClone : IUnknown {
    virtual HRESULT Assign(IClone* source) = 0;
    virtual HRESULT Clone(IClone** clone) = 0;
    // The answer comes through the VARIANT_BOOL, where true is -1, and the HRESULT tells only
    // whether the comparison could be made.
    virtual HRESULT IsEqual(IClone* other, VARIANT_BOOL* equal) = 0;
    virtual HRESULT IsIdentical(IClone* other, VARIANT_BOOL* identical) = 0;
};
ZOLT_DECLARE_IID(IClone, "05ADE516-66C8-41E9-ADA2-E047BC47DF18");
