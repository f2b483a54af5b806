// The engine library's free-threaded marshaller base: IMarshal for objects
// that any thread of the process may call directly. Marshalling hands the
// object itself to the unmarshalling side; it works within one process only.
//
// The stream carries a marker and a token, never the object's address: the
// token names an entry of a process-wide table that holds the reference,
// so a crafted stream can name no object that was not marshalled. A normal
// marshal is consumed by its unmarshal; table marshals (MSHLFLAGS_TABLESTRONG
// or MSHLFLAGS_TABLEWEAK, both kept strong here) stay until
// ReleaseMarshalData.
//
// The deriving class supplies QueryInterface, AddRef and Release (see ZKRClone.h).
#pragma once

#include "com/Unknown.h"

namespace ZKR {

// The class that unmarshals what this marshaller writes.
ZOLT_DEFINE_GUID(CLSID_InProcFreeMarshaler, "0000033A-0000-0000-C000-000000000046");

constexpr DWORD MSHLFLAGS_NORMAL = 0;
constexpr DWORD MSHLFLAGS_TABLESTRONG = 1;
constexpr DWORD MSHLFLAGS_TABLEWEAK = 2;

class ZKRFTMarshaller : public IMarshal {
public:
    // What the base answers, for lookups generated from a class's bases.
    using ZoltInterfaces = TypeList<IMarshal>;

    ZKRFTMarshaller(const ZKRFTMarshaller&) = delete;
    ZKRFTMarshaller& operator=(const ZKRFTMarshaller&) = delete;

    HRESULT GetUnmarshalClass(REFIID iid, void* pv, DWORD destContext, void* reserved, DWORD flags,
                              CLSID* clsid) override;
    HRESULT GetMarshalSizeMax(REFIID iid, void* pv, DWORD destContext, void* reserved, DWORD flags,
                              DWORD* size) override;
    // `pv` is the interface pointer to hand over; one reference on it is held
    // until the marshal is consumed or released.
    HRESULT MarshalInterface(IStream* stream, REFIID iid, void* pv, DWORD destContext,
                             void* reserved, DWORD flags) override;
    // An unknown or already consumed token: E_FAIL, *ppv null.
    HRESULT UnmarshalInterface(IStream* stream, REFIID iid, void** ppv) override;
    HRESULT ReleaseMarshalData(IStream* stream) override;
    HRESULT DisconnectObject(DWORD reserved) override;

    // Answers IMarshal with this sub-object, adding a reference; anything
    // else: E_NOINTERFACE, *ppv null.
    HRESULT QueryMarshalInterface(REFIID iid, void** ppv);

protected:
    ZKRFTMarshaller() = default;
    virtual ~ZKRFTMarshaller() = default;
};

}  // namespace ZKR
