// The shared part of the pattern doubles: the IZKRPattern slots with a
// settable type word, visibility and graphic-state flags, a Duplicate that
// copies the double (or fails, or hands out a copy of another type when a
// test asks), visiting (VisitPattern, Leave) and a stream block, so that
// painting ops can save, load, duplicate and visit them like real patterns.
//
// Stream block: i16 version 1; i32 type word; i16 visible; i32 graphic-state
// flags; then the double's own fields (SaveOwn / LoadOwn).
#pragma once

#include <vector>

#include "engine/persist/PersistentComObject.h"
#include "ostrivel/IZKRPattern.h"
#include "ostrivel/IZKRVisitor.h"
#include "qoncore/Stream.h"
#include "support/painting/DoubleLog.h"
#include "support/painting/TestPaintingClasses.h"

namespace ZKRTest {

struct PatternCommon {
    zoltZKRPatternType type = zoltZKRPatternType(0);
    bool visible = true;
    LONG gsFlags = 0;
};

template <class Derived, class MainItf>
class TestPatternBase : public ZKR::PersistentComObject<Derived, MainItf, IZKRVisitable>,
                        public DoubleLog {
public:
    // --- what the pattern answers ---
    void SetType(zoltZKRPatternType type) { m_common.type = type; }
    void SetVisible(bool visible) { m_common.visible = visible; }
    void SetModifiedGSFlags(LONG flags) { m_common.gsFlags = flags; }
    // Duplicate fails with `code` when it is a failure.
    void ScriptDuplicate(HRESULT code) { m_duplicateResult = code; }
    // The copy Duplicate hands out gets this type word.
    void SetDuplicateType(zoltZKRPatternType type) {
        m_duplicateType = type;
        m_hasDuplicateType = true;
    }
    void MarkDirty(bool dirty) { this->SetDirty(dirty); }
    const std::vector<double>& ScaleCalls() const { return m_scaleCalls; }
    IZKRPattern* Pattern() { return static_cast<MainItf*>(this); }

    // IZKRPattern
    HRESULT get_Type(zoltZKRPatternType* pType) override {
        if (!pType)
            return E_POINTER;
        *pType = m_common.type;
        return S_OK;
    }
    HRESULT QueryModifiedGSFlags(LONG* pGraphicStateMask) override {
        if (!pGraphicStateMask)
            return E_POINTER;
        *pGraphicStateMask = m_common.gsFlags;
        return S_OK;
    }
    HRESULT IsVisible(short* pbVisible) override {
        if (pbVisible)
            *pbVisible = m_common.visible ? VARIANT_TRUE : VARIANT_FALSE;
        return m_common.visible ? S_OK : S_FALSE;
    }
    HRESULT Scale(double factor) override {
        m_scaleCalls.push_back(factor);
        static_cast<Derived*>(this)->ScaleOwn(factor);
        return S_OK;
    }
    HRESULT Duplicate(IZKRPattern** ppiCopy) override {
        if (!ppiCopy)
            return E_POINTER;
        *ppiCopy = nullptr;
        if (FAILED(m_duplicateResult))
            return m_duplicateResult;
        ComPtr<Derived> copy = Derived::Create();
        if (!copy)
            return E_OUTOFMEMORY;
        copy->m_common = m_common;
        if (m_hasDuplicateType)
            copy->m_common.type = m_duplicateType;
        copy->m_own = static_cast<Derived*>(this)->m_own;
        *ppiCopy = copy->Pattern();
        (*ppiCopy)->AddRef();
        return S_OK;
    }

    // IZKRVisitable: a pattern double has no children.
    HRESULT Accept(IZKRVisitor* visitor, short* pbStop) override {
        if (!visitor || !pbStop)
            return E_POINTER;
        *pbStop = VARIANT_FALSE;
        short descend = VARIANT_FALSE;
        visitor->VisitPattern(Pattern(), &descend, pbStop);
        visitor->Leave();
        return S_OK;
    }

    // IPersistStream
    HRESULT GetClassID(CLSID* clsid) override {
        if (!clsid)
            return E_POINTER;
        *clsid = Derived::ClassId();
        return S_OK;
    }
    HRESULT Save(IStream* stream, BOOL clearDirty) override {
        HRESULT hr = Qon::QonStreamWrite(stream, int16_t{1});
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamWrite(stream, int32_t(m_common.type));
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamWrite(stream, int16_t(m_common.visible ? -1 : 0));
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamWrite(stream, int32_t(m_common.gsFlags));
        if (SUCCEEDED(hr))
            hr = static_cast<Derived*>(this)->SaveOwn(stream);
        return this->SaveCompleted(hr, clearDirty);
    }
    HRESULT Load(IStream* stream) override {
        int16_t version = 0;
        int32_t type = 0;
        int16_t visible = 0;
        int32_t flags = 0;
        HRESULT hr = Qon::QonStreamReadExact(stream, &version);
        if (SUCCEEDED(hr) && version != 1)
            hr = E_FAIL;
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamReadExact(stream, &type);
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamReadExact(stream, &visible);
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamReadExact(stream, &flags);
        if (SUCCEEDED(hr))
            hr = static_cast<Derived*>(this)->LoadOwn(stream);
        if (FAILED(hr))
            return hr;
        m_common.type = zoltZKRPatternType(type);
        m_common.visible = visible != 0;
        m_common.gsFlags = flags;
        this->SetDirty(false);
        return S_OK;
    }

protected:
    explicit TestPatternBase(zoltZKRPatternType type) { m_common.type = type; }

    // Hooks a double may hide.
    void ScaleOwn(double) {}

private:
    PatternCommon m_common;
    HRESULT m_duplicateResult = S_OK;
    zoltZKRPatternType m_duplicateType = zoltZKRPatternType(0);
    bool m_hasDuplicateType = false;
    std::vector<double> m_scaleCalls;
};

}  // namespace ZKRTest
