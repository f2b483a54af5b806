// Painting ops, a geometric effect and a marker placement for the visitor
// tests: they keep the state the visitors read and write and accept
// visitors as the real ones do (the op first, then its effect and its
// pattern or markers, each only while the walk goes on, then Leave).
#pragma once

#include <vector>

#include "ostrivel/IZKRFillOp.h"
#include "ostrivel/IZKRGeometricEffect.h"
#include "ostrivel/IZKRMarkerPlacementOp.h"
#include "ostrivel/IZKRSimpleFillOp.h"
#include "ostrivel/IZKRSimpleStrokeOp.h"
#include "ostrivel/IZKRStrokeOp.h"
#include "support/visitors/TestCollections.h"
#include "support/visitors/TestObject.h"

namespace zolt::test {

// What every painting op of the tests shares: the enabled flag and the
// geometric effect; the drawing and query entries are not needed.
template <class Itf, zoltZKRPaintingOp Type>
class OpPart : public Itf {
public:
    using ZoltInterfaces = TypeList<Itf>;

    // The type is fixed by the template argument, not by the object's state. TestGroupOp and
    // TestPlacementOp both report the composite type, and TestStrokeOp and TestTextStrokeOp both
    // report stroke, so telling them apart takes a query for their interfaces.
    HRESULT get_Type(zoltZKRPaintingOp* pType) override {
        *pType = Type;
        return S_OK;
    }
    ZOLT_TEST_NOTIMPL(SetupCanvas, IZKRCanvas*)
    HRESULT putref_GeometricEffect(IZKRGeometricEffect* piEffect) override {
        m_effect = piEffect;
        return S_OK;
    }
    HRESULT get_GeometricEffect(IZKRGeometricEffect** ppiEffect) override {
        return m_effect.CopyTo(ppiEffect);
    }
    ZOLT_TEST_NOTIMPL(QueryModifiedGSFlags, LONG*)
    ZOLT_TEST_NOTIMPL(PaintPath, IZKRCanvas*, IZKRPath*, Trelmar::DRect*, double)
    ZOLT_TEST_NOTIMPL(PaintMultiPath, IZKRCanvas*, IZKRMultiPath*)
    ZOLT_TEST_NOTIMPL(PaintText, IZKRCanvas*)
    ZOLT_TEST_NOTIMPL(HasClipping, VARIANT_BOOL*)
    HRESULT put_Enabled(VARIANT_BOOL enabled) override {
        // Kept exactly as passed; get_Enabled turns it into one of the two standard values, so a 1
        // written here reads back as VARIANT_TRUE, which is -1.
        m_enabled = enabled;
        return S_OK;
    }
    HRESULT get_Enabled(VARIANT_BOOL* pbEnabled) override {
        // The state is told twice, by the out value and by the return code, which is why the
        // pointer may be null. S_FALSE is still a success code, so a SUCCEEDED test is true for a
        // disabled op too; compare with S_OK or read the value.
        if (pbEnabled != nullptr)
            *pbEnabled = m_enabled != 0 ? VARIANT_TRUE : VARIANT_FALSE;
        return m_enabled != 0 ? S_OK : S_FALSE;
    }
    ZOLT_TEST_NOTIMPL(IsVisible, VARIANT_BOOL*)
    ZOLT_TEST_NOTIMPL(HitTestPath, Trelmar::DPoint*, double, IZKRCanvas*, IZKRPath*, VARIANT_BOOL*)
    ZOLT_TEST_NOTIMPL(VisualSnapPath, IZKRSnapSystem2D*, IZKRPath*, VARIANT_BOOL*)
    ZOLT_TEST_NOTIMPL(Duplicate, IZKRPaintingOp**)
    ZOLT_TEST_NOTIMPL(Scale, double)
    ZOLT_TEST_NOTIMPL(QueryInflateCoefs, double, double*, double*)
    ZOLT_TEST_NOTIMPL(QueryOutline, IZKRMultiPath*, IZKRCanvas*, IZKRPath*,
                      Trelmar::Transformation2D*)
    ZOLT_TEST_NOTIMPL(QueryPathBounds, IZKRCanvas*, IZKRPath*, zoltZKRBoundsType, Trelmar::DRect*)
    ZOLT_TEST_NOTIMPL(IntersectTestPath, IFiguronWrapper*, double, IZKRCanvas*, IZKRPath*,
                      VARIANT_BOOL, VARIANT_BOOL*)

    // IZKRSimplePaintingOp
    ZOLT_TEST_NOTIMPL(put_SaveCanvasState, VARIANT_BOOL)
    ZOLT_TEST_NOTIMPL(get_SaveCanvasState, VARIANT_BOOL*)

    const ComPtr<IZKRGeometricEffect>& Effect() const { return m_effect; }

protected:
    VARIANT_BOOL m_enabled = VARIANT_TRUE;
    // Read by the Accept methods of the derived ops, which is why it is protected rather than
    // private.
    ComPtr<IZKRGeometricEffect> m_effect;
};

// An op's pattern and how it is visited.
template <class Derived, class OpItf>
class PatternOpBase {
public:
    const ComPtr<IZKRPattern>& Pattern() const { return m_pattern; }
    // Sets the pattern directly, as a host would.
    void SetPattern(IZKRPattern* pattern) { m_pattern = pattern; }

protected:
    // The walk shared by the stroke and fill ops. The effect lives in OpPart, which this class
    // does not derive from, so it is passed in, and by reference: if the visitor replaces the
    // effect during VisitPaintingOp, the new one is walked. Say the visitor asks to descend and
    // the effect's own Accept sets the stop flag: VisitChild returns true, the pattern is skipped,
    // and Leave is still called.
    HRESULT AcceptOp(OpItf* self, IZKRVisitor* visitor, short* pbStop,
                     const ComPtr<IZKRGeometricEffect>& effect) {
        *pbStop = VARIANT_FALSE;
        // Starts false, so a visitor that does not touch it gets no children.
        short descend = VARIANT_FALSE;
        visitor->VisitPaintingOp(self, &descend, pbStop);
        // The pattern is read after the visit: the visitor may have set it.
        if (descend != VARIANT_FALSE && *pbStop == VARIANT_FALSE &&
            !VisitChild(effect.Get(), visitor, pbStop))
            VisitChild(m_pattern.Get(), visitor, pbStop);
        // Called on each path, whether the children were walked, declined or cut short, so that a
        // visitor tracking its depth sees one Leave for each visit. The result is S_OK even after
        // a stop; the stop travels through *pbStop alone.
        visitor->Leave();
        return S_OK;
    }

    // Changed by SetPattern without a trace and by the derived putref_Pattern, which also counts
    // the write.
    ComPtr<IZKRPattern> m_pattern;
};

// The TestObject list holds what QueryInterface can find: the op, the visitable interface and the
// colour lock. PatternOpBase stays outside that list because it is a plain helper with no
// interface to answer; it brings the pattern and the walk.
class TestStrokeOp
    : public TestObject<TestStrokeOp, OpPart<IZKRSimpleStrokeOp, zoltZKRPaintingOpStroke>,
                        IZKRVisitable, ColorLockPart>,
      public PatternOpBase<TestStrokeOp, IZKRSimpleStrokeOp> {
public:
    explicit TestStrokeOp(double width = 1.0) : m_width(width) {}

    HRESULT putref_Pattern(IZKRPattern* piPattern) override {
        m_pattern = piPattern;
        // Counts interface writes, including one that stores the same pattern again. SetPattern
        // leaves the count alone, so a test can prepare a pattern and still see 0 until the code
        // under test writes one.
        ++m_patternWrites;
        return S_OK;
    }
    HRESULT get_Pattern(IZKRPattern** ppiPattern) override { return m_pattern.CopyTo(ppiPattern); }
    ZOLT_TEST_NOTIMPL(IsCompatibleWithPattern, IZKRPattern*, short*)
    HRESULT put_Width(double width) override {
        m_width = width;
        return S_OK;
    }
    HRESULT get_Width(double* pWidth) override {
        *pWidth = m_width;
        return S_OK;
    }
    ZOLT_TEST_NOTIMPL(put_Caps, zoltZKRCaps)
    ZOLT_TEST_NOTIMPL(get_Caps, zoltZKRCaps*)
    ZOLT_TEST_NOTIMPL(put_Joins, zoltZKRJoins)
    ZOLT_TEST_NOTIMPL(get_Joins, zoltZKRJoins*)
    ZOLT_TEST_NOTIMPL(put_MiterLimit, double)
    ZOLT_TEST_NOTIMPL(get_MiterLimit, double*)
    ZOLT_TEST_NOTIMPL(put_UseDashTemplate, short)
    ZOLT_TEST_NOTIMPL(get_UseDashTemplate, short*)
    ZOLT_TEST_NOTIMPL(SetDashTemplate, SAFEARRAY*, double, double, zoltZKRTemplateOffsetResetOption,
                      short)
    ZOLT_TEST_NOTIMPL(GetDashTemplate, SAFEARRAY**, double*, double*,
                      zoltZKRTemplateOffsetResetOption*, short*)
    ZOLT_TEST_NOTIMPL(put_TemplateOffset, double)
    ZOLT_TEST_NOTIMPL(get_TemplateOffset, double*)
    ZOLT_TEST_NOTIMPL(put_BrushOption, short)
    ZOLT_TEST_NOTIMPL(get_BrushOption, short*)

    HRESULT Accept(IZKRVisitor* visitor, short* pbStop) override {
        return AcceptOp(this, visitor, pbStop, m_effect);
    }

    double Width() const { return m_width; }
    int PatternWrites() const { return m_patternWrites; }

private:
    double m_width;
    int m_patternWrites = 0;
};

// Built from the same parts as TestStrokeOp, with the fill interface and type in their place and
// no width to keep.
class TestFillOp : public TestObject<TestFillOp, OpPart<IZKRSimpleFillOp, zoltZKRPaintingOpFill>,
                                     IZKRVisitable, ColorLockPart>,
                   public PatternOpBase<TestFillOp, IZKRSimpleFillOp> {
public:
    HRESULT putref_Pattern(IZKRPattern* piPattern) override {
        m_pattern = piPattern;
        // Counted separately from SetPattern, as in TestStrokeOp, so the number shows writes made
        // through the interface.
        ++m_patternWrites;
        return S_OK;
    }
    HRESULT get_Pattern(IZKRPattern** ppiPattern) override { return m_pattern.CopyTo(ppiPattern); }
    ZOLT_TEST_NOTIMPL(SetFillEffect, IZKRFillOpEffect*)
    ZOLT_TEST_NOTIMPL(GetFillEffect, IZKRFillOpEffect**)
    ZOLT_TEST_NOTIMPL(IsCompatibleWithPattern, IZKRPattern*, short*)

    HRESULT Accept(IZKRVisitor* visitor, short* pbStop) override {
        return AcceptOp(this, visitor, pbStop, m_effect);
    }

    int PatternWrites() const { return m_patternWrites; }

private:
    int m_patternWrites = 0;
};

// A stroke op without a pattern of its own, as the curve text op is.
class TestTextStrokeOp
    : public TestObject<TestTextStrokeOp, OpPart<IZKRStrokeOp, zoltZKRPaintingOpStroke>,
                        IZKRVisitable, ColorLockPart> {
public:
    // The same walk as AcceptOp without its last step: PatternOpBase is not a base here, so the
    // effect is the one child that can be visited.
    HRESULT Accept(IZKRVisitor* visitor, short* pbStop) override {
        *pbStop = VARIANT_FALSE;
        short descend = VARIANT_FALSE;
        visitor->VisitPaintingOp(this, &descend, pbStop);
        if (descend != VARIANT_FALSE && *pbStop == VARIANT_FALSE)
            VisitChild(m_effect.Get(), visitor, pbStop);
        visitor->Leave();
        return S_OK;
    }
};

// A group of ops (as the clipped painting-op group): its effect, then its ops.
class TestGroupOp
    : public TestObject<TestGroupOp, OpPart<IZKRSimplePaintingOp, zoltZKRPaintingOpComposite>,
                        IZKRVisitable> {
public:
    // The ops added here reach a visitor through Accept; the group has no getter that hands them
    // out.
    void Add(IZKRPaintingOp* op) { m_ops.emplace_back(op); }

    HRESULT Accept(IZKRVisitor* visitor, short* pbStop) override {
        *pbStop = VARIANT_FALSE;
        short descend = VARIANT_FALSE;
        visitor->VisitPaintingOp(this, &descend, pbStop);
        // The effect is walked inside the condition, so a stop raised there keeps the loop below
        // from starting.
        if (descend != VARIANT_FALSE && *pbStop == VARIANT_FALSE &&
            !VisitChild(m_effect.Get(), visitor, pbStop)) {
            // Ops are visited in the order they were added. If the second of three stops the walk,
            // the third is not visited but Leave still follows. Add must not be called on this
            // group during the loop, because growing the vector invalidates its iterators.
            for (const ComPtr<IZKRPaintingOp>& op : m_ops)
                if (VisitChild(op.Get(), visitor, pbStop))
                    break;
        }
        visitor->Leave();
        return S_OK;
    }

private:
    std::vector<ComPtr<IZKRPaintingOp>> m_ops;
};

// A geometric effect that records the factors it is scaled by.
class TestGeometricEffect
    : public TestObject<TestGeometricEffect, IZKRGeometricEffect, IZKRVisitable> {
public:
    // A failing code passed here lets a test drive the path where scaling an effect goes wrong.
    explicit TestGeometricEffect(HRESULT scaleResult = S_OK) : m_scaleResult(scaleResult) {}

    ZOLT_TEST_NOTIMPL(Query3, LONG, ULONG*)
    ZOLT_TEST_NOTIMPL(Apply, IZKRGeometry*, const Trelmar::DRect*, ICancelTracker*, double, double,
                      IZKRGeometryEnumerator**)
    ZOLT_TEST_NOTIMPL(QueryInflateCoefs, double*, double*)
    HRESULT Scale(double factor) override {
        // Recorded before the result is returned, so a Scale that is set to fail still leaves its
        // factor in the list, and a test can tell a failed call from one that was never made.
        m_scales.push_back(factor);
        return m_scaleResult;
    }

    HRESULT Accept(IZKRVisitor* visitor, short* pbStop) override {
        *pbStop = VARIANT_FALSE;
        short descend = VARIANT_FALSE;
        // The descend flag is needed for the call but not read afterwards: this effect has no
        // children to walk.
        visitor->VisitGeometricEffect(this, &descend, pbStop);
        visitor->Leave();
        return S_OK;
    }

    const std::vector<double>& Scales() const { return m_scales; }

private:
    HRESULT m_scaleResult;
    std::vector<double> m_scales;
};

// A placement strategy with a fixed paint op that records its scales.
class TestPlacement : public TestObject<TestPlacement, IZKRMarkerPlacement, IZKRVisitable> {
public:
    explicit TestPlacement(zoltZKRPaintOp paintOp) : m_paintOp(paintOp) {}

    HRESULT get_PaintOp(zoltZKRPaintOp* pPaintOp) override {
        *pPaintOp = m_paintOp;
        return S_OK;
    }
    ZOLT_TEST_NOTIMPL(get_Clipping, zoltZKRMarkerPlacementClipping*)
    ZOLT_TEST_NOTIMPL(PlaceOnPath, IZKRPath*, Trelmar::DRect*, double, double,
                      IZKRMarkerPlacementCallback*)
    ZOLT_TEST_NOTIMPL(PlaceOnMultiPath, IZKRMultiPath*, Trelmar::DRect*, double,
                      IZKRMarkerPlacementCallback*)
    ZOLT_TEST_NOTIMPL(get_FlattenCurves, short*)
    ZOLT_TEST_NOTIMPL(QueryInflateCoefs, double*, double*)
    ZOLT_TEST_NOTIMPL(Duplicate, IZKRMarkerPlacement**)
    HRESULT Scale(double factor) override {
        // Factors are appended, not multiplied together: scaling by 2.0 and then by 0.5 leaves
        // {2.0, 0.5}, which differs from never having been scaled.
        m_scales.push_back(factor);
        return S_OK;
    }
    ZOLT_TEST_NOTIMPL(get_RotationMode, LONG*)
    ZOLT_TEST_NOTIMPL(get_AllowMarkerAsFill, short*)

    HRESULT Accept(IZKRVisitor* visitor, short* pbStop) override {
        *pbStop = VARIANT_FALSE;
        short descend = VARIANT_FALSE;
        // As with the effect, there is nothing below a placement, so the visitor's descend answer
        // has no influence here.
        visitor->VisitMarkerPlacement(this, &descend, pbStop);
        visitor->Leave();
        return S_OK;
    }

    const std::vector<double>& Scales() const { return m_scales; }

private:
    zoltZKRPaintOp m_paintOp;
    std::vector<double> m_scales;
};

// A marker placement op: its effect, its placement, then its markers.
class TestPlacementOp
    : public TestObject<TestPlacementOp, OpPart<IZKRMarkerPlacementOp, zoltZKRPaintingOpComposite>,
                        IZKRVisitable, ColorLockPart> {
public:
    // Null: an op without a placement.
    explicit TestPlacementOp(IZKRMarkerPlacement* placement)
        : m_placement(placement), m_markers(TestMarkerCollection::Make()) {}

    // Goes through the collection's interface method rather than Append, so the marker is queried
    // for IZKRBasicMarkerSymbol on the way in. The returned code is dropped; it is S_OK in any
    // case.
    void Add(IZKRBasicMarkerSymbol* marker) { m_markers->Add(marker); }

    HRESULT get_MarkerCollection(IZKRMarkerSymbolCollection** ppiCollection) override {
        // The member has the concrete type so that Accept can call Elements(); the temporary
        // changes it to the interface type that CopyTo has to hand out. The caller receives the
        // op's own collection, so markers added to it later are walked as well.
        return ComPtr<IZKRMarkerSymbolCollection>(m_markers.Get()).CopyTo(ppiCollection);
    }
    HRESULT putref_MarkerPlacement(IZKRMarkerPlacement* piPlacement) override {
        m_placement = piPlacement;
        return S_OK;
    }
    HRESULT get_MarkerPlacement(IZKRMarkerPlacement** ppiPlacement) override {
        return m_placement.CopyTo(ppiPlacement);
    }

    HRESULT Accept(IZKRVisitor* visitor, short* pbStop) override {
        *pbStop = VARIANT_FALSE;
        short descend = VARIANT_FALSE;
        visitor->VisitPaintingOp(this, &descend, pbStop);
        // The short-circuit fixes the order: effect, placement, markers. A stop in the effect
        // leaves both the placement and the markers unvisited.
        if (descend != VARIANT_FALSE && *pbStop == VARIANT_FALSE &&
            !VisitChild(m_effect.Get(), visitor, pbStop) &&
            !VisitChild(m_placement.Get(), visitor, pbStop)) {
            // Reads the stored pointers directly, empty slots included, instead of going through
            // the indexed getters.
            for (const ComPtr<IZKRBasicMarkerSymbol>& marker : m_markers->Elements())
                if (VisitChild(marker.Get(), visitor, pbStop))
                    break;
        }
        visitor->Leave();
        return S_OK;
    }

private:
    ComPtr<IZKRMarkerPlacement> m_placement;
    // Created in the constructor and not replaced afterwards, so Add and Accept use it without a
    // null test.
    ComPtr<TestMarkerCollection> m_markers;
};

}  // namespace zolt::test
