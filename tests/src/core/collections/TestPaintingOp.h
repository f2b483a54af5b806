// Small painting ops for the collection tests: a persistent simple painting
// op with a value (and knobs that make its Duplicate fail or hand out a copy
// of the wrong kind), an op that is only an IZKRPaintingOp, and an op without
// the collection-item mix-in. TestOpClasses registers them for creation by
// class identifier, so collections can load them.
#pragma once

#include <gtest/gtest.h>

#include "base/Implements.h"
#include "com/ComObject.h"
#include "com/Instance.h"
#include "core/collections/ZKRCollectionItem.h"
#include "engine/Results.h"
#include "engine/persist/ZKRClone.h"
#include "engine/persist/ZKRFTMarshaller.h"
#include "ostrivel/IZKRSimplePaintingOp.h"
#include "qoncore/Stream.h"

namespace ZKRTest {

ZOLT_DEFINE_GUID(CLSID_TestPaintingOp, "5C1A7E40-2B3D-4F61-9A0B-7E2D4C6F8A01");
ZOLT_DEFINE_GUID(CLSID_TestOpWithoutItem, "5C1A7E40-2B3D-4F61-9A0B-7E2D4C6F8A02");
// Creation hands out the one shared op set with TestOpClasses::SetShared.
ZOLT_DEFINE_GUID(CLSID_TestSharedOp, "5C1A7E40-2B3D-4F61-9A0B-7E2D4C6F8A03");

// Answers every slot of a painting-op interface plainly; the ops below add
// what the tests look at.
template <class Itf>
class PaintingOpSlots : public Itf {
public:
    using ZoltInterfaces = TypeList<Itf>;

    HRESULT get_Type(zoltZKRPaintingOp* pType) override {
        if (!pType)
            return E_POINTER;
        *pType = zoltZKRPaintingOpFill;
        return S_OK;
    }
    HRESULT SetupCanvas(IZKRCanvas*) override { return S_OK; }
    HRESULT putref_GeometricEffect(IZKRGeometricEffect*) override { return E_NOTIMPL; }
    HRESULT get_GeometricEffect(IZKRGeometricEffect**) override { return E_NOTIMPL; }
    HRESULT QueryModifiedGSFlags(LONG*) override { return E_NOTIMPL; }
    HRESULT PaintPath(IZKRCanvas*, IZKRPath*, Trelmar::DRect*, double) override { return S_OK; }
    HRESULT PaintMultiPath(IZKRCanvas*, IZKRMultiPath*) override { return S_OK; }
    HRESULT PaintText(IZKRCanvas*) override { return E_NOTIMPL; }
    HRESULT HasClipping(VARIANT_BOOL*) override { return S_FALSE; }
    HRESULT put_Enabled(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT get_Enabled(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT IsVisible(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT HitTestPath(Trelmar::DPoint*, double, IZKRCanvas*, IZKRPath*, VARIANT_BOOL*) override {
        return E_NOTIMPL;
    }
    HRESULT VisualSnapPath(IZKRSnapSystem2D*, IZKRPath*, VARIANT_BOOL*) override {
        return E_NOTIMPL;
    }
    HRESULT Scale(double) override { return E_NOTIMPL; }
    HRESULT QueryInflateCoefs(double, double*, double*) override { return E_NOTIMPL; }
    HRESULT QueryOutline(IZKRMultiPath*, IZKRCanvas*, IZKRPath*,
                         Trelmar::Transformation2D*) override {
        return E_NOTIMPL;
    }
    HRESULT QueryPathBounds(IZKRCanvas*, IZKRPath*, zoltZKRBoundsType, Trelmar::DRect*) override {
        return E_NOTIMPL;
    }
    HRESULT IntersectTestPath(IFiguronWrapper*, double, IZKRCanvas*, IZKRPath*, VARIANT_BOOL,
                              VARIANT_BOOL*) override {
        return E_NOTIMPL;
    }

protected:
    ~PaintingOpSlots() = default;
};

// An op that is an IZKRPaintingOp and a collection item, nothing more.
class TestPlainOp : public zolt::Implements<TestPlainOp, PaintingOpSlots<IZKRPaintingOp>,
                                            ZKR::ZKRCollectionItem> {
public:
    const OLECHAR* GetClassName() override { return u"TestPlainOp"; }
    HRESULT Duplicate(IZKRPaintingOp** ppiCopy) override;
    static ComPtr<IZKRPaintingOp> Make();
};

// A simple painting op without the collection-item mix-in.
class TestOpWithoutItem : public zolt::Implements<TestOpWithoutItem, ZKRClone, ZKR::ZKRFTMarshaller,
                                                  PaintingOpSlots<IZKRSimplePaintingOp>> {
public:
    const OLECHAR* GetClassName() override { return u"TestOpWithoutItem"; }
    HRESULT GetClassID(CLSID* clsid) override;
    HRESULT Load(IStream* stream) override;
    HRESULT Save(IStream* stream, BOOL clearDirty) override;
    HRESULT Duplicate(IZKRPaintingOp** ppiCopy) override;
    HRESULT put_SaveCanvasState(VARIANT_BOOL) override { return S_OK; }
    HRESULT get_SaveCanvasState(VARIANT_BOOL*) override { return S_FALSE; }
    static ComPtr<IZKRSimplePaintingOp> Make();
};

// The op most tests use: a value persisted as i16 version 1, i32 value.
class TestPaintingOp
    : public zolt::Implements<TestPaintingOp, ZKRClone, ZKR::ZKRFTMarshaller,
                              PaintingOpSlots<IZKRSimplePaintingOp>, ZKR::ZKRCollectionItem> {
public:
    explicit TestPaintingOp(LONG value = 0, const CLSID& clsid = CLSID_TestPaintingOp)
        : m_value(value), m_clsid(clsid) {}

    static ComPtr<TestPaintingOp> Make(LONG value = 0);

    const OLECHAR* GetClassName() override { return u"TestPaintingOp"; }
    HRESULT GetCLSID(CLSID* clsid) override { return GetClassID(clsid); }

    // IPersistStream
    HRESULT GetClassID(CLSID* clsid) override;
    HRESULT Load(IStream* stream) override;
    HRESULT Save(IStream* stream, BOOL clearDirty) override;

    // IZKRPaintingOp, IZKRSimplePaintingOp
    HRESULT Duplicate(IZKRPaintingOp** ppiCopy) override;
    HRESULT put_SaveCanvasState(VARIANT_BOOL) override { return S_OK; }
    HRESULT get_SaveCanvasState(VARIANT_BOOL*) override { return S_FALSE; }

    // What the tests use.
    IUnknown* Unk() { return static_cast<IZKRSimplePaintingOp*>(this); }
    IZKRSimplePaintingOp* Op() { return this; }
    LONG Value() const { return m_value; }
    void SetValue(LONG value) {
        m_value = value;
        SetDirty();
    }
    bool IsMarked() { return get_IsInCollection(nullptr) == S_OK; }
    // Duplicate fails with this code when it is a failure.
    HRESULT duplicateFailure = S_OK;
    // Duplicate hands out a TestPlainOp (no IZKRSimplePaintingOp).
    bool duplicateAsPlainOp = false;
    void MarkClean() { SetDirty(false); }

private:
    LONG m_value;
    CLSID m_clsid;
};

// The value of a stored op (the element at `index` of a collection), or -1
// for an empty slot.
LONG ValueAt(IZKRCollection* collection, LONG index);
// The concrete op behind an element, or null.
TestPaintingOp* AsTestOp(IUnknown* element);

// Registers the test ops for creation by class identifier for the life of
// the process.
class TestOpClasses {
public:
    static void Register();
    // The op CLSID_TestSharedOp hands out (null: creation fails).
    static void SetShared(TestPaintingOp* op);
};

}  // namespace ZKRTest
