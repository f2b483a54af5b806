// The component base of every creatable class: the object's own
// (non-delegating) unknown, its reference count, the fallback interface
// lookup and the class-identity tear-off.
#pragma once

#include <atomic>

#include "com/Unknown.h"

namespace zolt {

// The first virtual table of every creatable object. Its first three slots
// have the shape of IUnknown's and are the object's non-delegating unknown.
struct IZOLTInternalUnknown {
    virtual HRESULT InternalQueryInterface(REFIID iid, void** ppv) = 0;
    virtual ULONG InternalAddRef() = 0;
    virtual ULONG InternalRelease() = 0;
    virtual const OLECHAR* GetClassName() = 0;
    virtual ~IZOLTInternalUnknown() = default;
    virtual HRESULT GetCLSID(CLSID* clsid) = 0;
    // Runs just before the object is destroyed by its last release.
    virtual void FinalRelease() = 0;
};

// Error-information hooks; no class of the system offers ISupportErrorInfo.
class UnknownErrorBase {
public:
    virtual int SupportsErrorInfo(REFIID /*iid*/, void** /*ppv*/) { return 0; }
    virtual int InterfaceSupportsErrorInfoImpl(REFIID /*iid*/) { return 0; }

protected:
    ~UnknownErrorBase() = default;
};

class Unknown : public IZOLTInternalUnknown, public UnknownErrorBase {
public:
    // `outer` is the controlling unknown of an aggregate; null builds a
    // standalone object that controls itself.
    explicit Unknown(IUnknown* outer = nullptr);
    Unknown(const Unknown&) = delete;
    Unknown& operator=(const Unknown&) = delete;

    // The base lookup: IUnknown (the own unknown), ISupportErrorInfo when
    // admitted, IClassID through a new tear-off.
    HRESULT InternalQueryInterface(REFIID iid, void** ppv) override;
    ULONG InternalAddRef() override;
    ULONG InternalRelease() override;
    const OLECHAR* GetClassName() override;
    ~Unknown() override;
    HRESULT GetCLSID(CLSID* clsid) override;
    void FinalRelease() override {}

    // Where every secondary interface sends QueryInterface, AddRef and Release.
    IUnknown* GetControllingUnknown() const noexcept { return m_outer; }
    // The object's own IUnknown: the aggregate's inner unknown, or the identity
    // of a standalone object.
    IUnknown* GetInternalUnknown() noexcept { return &m_self; }

private:
    // The non-delegating unknown as a genuine IUnknown object, so that callers
    // holding it call through a real IUnknown table.
    class Self final : public IUnknown {
    public:
        explicit Self(Unknown* owner) : m_owner(owner) {}
        HRESULT QueryInterface(REFIID iid, void** ppv) override {
            return m_owner->InternalQueryInterface(iid, ppv);
        }
        ULONG AddRef() override { return m_owner->InternalAddRef(); }
        ULONG Release() override { return m_owner->InternalRelease(); }

    private:
        Unknown* m_owner;
    };

    IUnknown* m_outer;  // not counted
    std::atomic<ULONG> m_ref{1};
    Self m_self{this};
};

}  // namespace zolt

// Gives a creatable class its class name and identifier; the name is the
// text of its object-table record and CLSID_<name> its identifier.
#define ZOLT_CLASS_IDENTITY(ClassName)             \
    const OLECHAR* GetClassName() override {       \
        return u"" #ClassName;                     \
    }                                              \
    HRESULT GetCLSID(CLSID* zolt_clsid) override { \
        if (zolt_clsid == nullptr)                 \
            return E_POINTER;                      \
        *zolt_clsid = CLSID_##ClassName;           \
        return S_OK;                               \
    }
