// Symbols for the visitor tests: a paint symbol holding ops, marker symbols
// of each kind the visitors tell apart, and marker graphics. Each keeps the
// state the visitors read and write and accepts visitors as the real ones
// do (the object first, then its children while the walk goes on, then Leave).
#pragma once

#include <vector>

#include "engine/color/ColorInterfaces.h"
#include "ostrivel/IZKRBasicPaintSymbol.h"
#include "ostrivel/IZKRCharacterMarkerSymbol.h"
#include "ostrivel/IZKRColorMap.h"
#include "ostrivel/IZKRMarkerGraphics.h"
#include "ostrivel/IZKRPictureMarkerSymbol.h"
#include "ostrivel/IZKRSimpleMarkerSymbol.h"
#include "ostrivel/MarkerTransformation.h"
#include "support/visitors/TestCollections.h"
#include "support/visitors/TestObject.h"

namespace zolt::test {

// The symbol interface with its enabled flag; drawing and queries unneeded.
template <class Itf>
class SymbolPart : public Itf {
public:
    using ZoltInterfaces = TypeList<Itf>;

    // Entries made with the macro take no part in what these tests check. When a visitor starts to
    // rely on one, replace its line here with a real override backed by a field, as is done for
    // the enabled flag below.
    ZOLT_TEST_NOTIMPL(SetupCanvas, IZKRCanvas*)
    ZOLT_TEST_NOTIMPL(QueryModifiedGSFlags, LONG*)
    ZOLT_TEST_NOTIMPL(ApplyColor, IZKRColor*)
    ZOLT_TEST_NOTIMPL(QueryColor, IZKRColor**)
    ZOLT_TEST_NOTIMPL(HasClipping, SHORT*)
    ZOLT_TEST_NOTIMPL(putref_GeometricEffect, IZKRGeometricEffect*)
    ZOLT_TEST_NOTIMPL(get_GeometricEffect, IZKRGeometricEffect**)
    HRESULT put_Enabled(SHORT enabled) override {
        // The value is kept as given; get_Enabled turns it into a proper VARIANT_BOOL. Putting 1
        // therefore reads back as VARIANT_TRUE, which is -1, not as 1.
        m_enabled = enabled;
        return S_OK;
    }
    // Gives the answer twice, through the out parameter and through the return value, so a caller
    // that only needs the HRESULT may pass null.
    HRESULT get_Enabled(SHORT* enabled) override {
        if (enabled != nullptr)
            *enabled = m_enabled != 0 ? VARIANT_TRUE : VARIANT_FALSE;
        // S_FALSE is a success code, so SUCCEEDED holds for a disabled symbol too. Callers that
        // use the return value must compare it with S_OK.
        return m_enabled != 0 ? S_OK : S_FALSE;
    }
    ZOLT_TEST_NOTIMPL(get_LayerCount, LONG*)
    ZOLT_TEST_NOTIMPL(QueryInflateCoefs, double*, double*)
    ZOLT_TEST_NOTIMPL(IsVisible, SHORT*)
    ZOLT_TEST_NOTIMPL(Draw, IZKRCanvas*, IUnknown*, LONG)
    ZOLT_TEST_NOTIMPL(DrawGeometry, IZKRCanvas*, IGeometry*, LONG)
    ZOLT_TEST_NOTIMPL(DrawZKRGeometry, IZKRCanvas*, IZKRGeometry*, LONG)
    ZOLT_TEST_NOTIMPL(DrawZKRPath, IZKRCanvas*, IZKRPath*, LONG)
    ZOLT_TEST_NOTIMPL(DrawZKRMultiPath, IZKRCanvas*, IZKRMultiPath*, LONG)
    ZOLT_TEST_NOTIMPL(DrawZKRMultiPoint, IZKRCanvas*, IZKRMultiPoint*, LONG)
    ZOLT_TEST_NOTIMPL(Scale, double)
    ZOLT_TEST_NOTIMPL(Duplicate, IZKRSymbol**)
    ZOLT_TEST_NOTIMPL(HitTest, Trelmar::DPoint*, double, IZKRCanvas*, IUnknown*, LONG, SHORT*)
    ZOLT_TEST_NOTIMPL(QueryBounds, IZKRCanvas*, IUnknown*, zoltZKRBoundsType, LONG, Trelmar::DRect*)
    ZOLT_TEST_NOTIMPL(QueryOutline, IZKRMultiPath*, IZKRCanvas*, IUnknown*,
                      Trelmar::Transformation2D*)
    ZOLT_TEST_NOTIMPL(IsIntersecting, IFiguronWrapper*, double, IZKRCanvas*, IUnknown*, LONG, SHORT,
                      SHORT*)
    ZOLT_TEST_NOTIMPL(VisualSnap, IZKRSnapSystem2D*, IUnknown*, LONG)

private:
    // Symbols start enabled, so a test has to call put_Enabled(VARIANT_FALSE) to get a disabled
    // one.
    SHORT m_enabled = VARIANT_TRUE;
};

// Visits `self`, then the children while the walk goes on, then Leave.
template <class Visit>
HRESULT AcceptWithChildren(IZKRVisitor* visitor, short* pbStop,
                           const std::vector<ComPtr<IUnknown>>& children, Visit&& visit) {
    *pbStop = VARIANT_FALSE;
    // Starting from false means the children are skipped unless the visitor asks for them. The
    // stop flag is cleared first as well, so whatever the caller left in it has no effect, and
    // pbStop must not be null.
    short descend = VARIANT_FALSE;
    // The callback carries the one call that differs between kinds of object. It must hand the
    // visitor the same pbStop that was passed in here, because the test below and the loop read
    // the visitor's decision from it.
    visit(&descend);
    // Both flags count: a visitor that sets descend and stop in the same call ends the walk at
    // this object without reaching a child.
    if (descend != VARIANT_FALSE && *pbStop == VARIANT_FALSE) {
        // Children go in the order they were added. A true result from VisitChild ends the loop:
        // with three children, if it comes from the second, the third is not visited.
        for (const ComPtr<IUnknown>& child : children)
            if (VisitChild(child.Get(), visitor, pbStop))
                break;
    }
    // Leave is called whether the children were walked, skipped or cut short by a stop. A visitor
    // can thus pair it with the visit call, for instance to pop what it pushed there; returning
    // early above would break that pairing.
    visitor->Leave();
    // A stopped walk is still a success. The stop is reported through *pbStop alone, so callers
    // must look there and not at the HRESULT.
    return S_OK;
}

// A paint symbol whose children are its painting ops. It has no state of its own beyond these and
// the enabled flag from SymbolPart.
class TestPaintSymbol
    : public TestObject<TestPaintSymbol, SymbolPart<IZKRBasicPaintSymbol>, IZKRVisitable> {
public:
    // Ops are visited in the order of these calls, so a test that checks the sequence must add
    // them in that sequence.
    void Add(IZKRPaintingOp* op) { m_ops.emplace_back(op); }

    ZOLT_TEST_NOTIMPL(ApplyPattern, IZKRColor*)
    ZOLT_TEST_NOTIMPL(QueryPattern, IZKRColor**)
    ZOLT_TEST_NOTIMPL(ApplyWidth, double)
    ZOLT_TEST_NOTIMPL(QueryWidth, double*)
    ZOLT_TEST_NOTIMPL(ApplyFillSize, double)
    ZOLT_TEST_NOTIMPL(QueryFillSize, double*)
    ZOLT_TEST_NOTIMPL(ApplyFillRotation, double)

    HRESULT Accept(IZKRVisitor* visitor, short* pbStop) override {
        // Capturing by reference is fine here because AcceptWithChildren runs the lambda before it
        // returns and does not keep it.
        return AcceptWithChildren(visitor, pbStop, m_ops, [&](short* descend) {
            visitor->VisitPaintSymbol(this, descend, pbStop);
        });
    }

private:
    // Held as IUnknown and not as ops, since AcceptWithChildren takes one list type for every kind
    // of parent.
    std::vector<ComPtr<IUnknown>> m_ops;
};

// The marker transformation's size and rotation; the frame is not needed.
class MarkerTransformationPart : public IZKRMarkerTransformation {
public:
    using ZoltInterfaces = TypeList<IZKRMarkerTransformation>;

    ZOLT_TEST_NOTIMPL(QueryFrame, Trelmar::DRect*)
    ZOLT_TEST_NOTIMPL(QueryFramePath, IZKRPath*)
    ZOLT_TEST_NOTIMPL(QueryFramePoints, Trelmar::DPoint*)
    ZOLT_TEST_NOTIMPL(AssignFrame, Trelmar::DRect*, short)
    ZOLT_TEST_NOTIMPL(RecalculateFrame)
    ZOLT_TEST_NOTIMPL(ResetFrame)
    ZOLT_TEST_NOTIMPL(SetAnchorPoint, Trelmar::DPoint*, zoltZKRUnits)
    ZOLT_TEST_NOTIMPL(GetAnchorPoint, Trelmar::DPoint*, zoltZKRUnits*)
    // Keeps the aspect, as markers do.
    HRESULT Resize(double newHeight) override {
        // The width is scaled by the ratio of new to old height: from height 10 and width 5,
        // Resize(30) gives 5 * 30 / 10 = 15. A height of zero has no ratio, so the width is then
        // left as it is.
        if (m_height != 0)
            m_width *= newHeight / m_height;
        // Must come after the width is scaled, as the ratio needs the old height; set earlier, the
        // ratio would be 1 and the width would not change.
        m_height = newHeight;
        return S_OK;
    }
    // Unlike Resize, this leaves the width alone: a 10 by 10 marker given height 20 stays 10 wide.
    HRESULT put_Height(double height) override {
        m_height = height;
        return S_OK;
    }
    // The out pointer is written without a check, here and in the width and rotation getters, so
    // it must not be null. get_Enabled is the one that accepts null.
    HRESULT get_Height(double* pY) override {
        *pY = m_height;
        return S_OK;
    }
    // Sets the width by itself, which changes the aspect that later Resize calls keep.
    HRESULT put_Width(double width) override {
        m_width = width;
        return S_OK;
    }
    HRESULT get_Width(double* pX) override {
        *pX = m_width;
        return S_OK;
    }
    // The angle is stored as given and not wrapped to one turn, so a test reads back exactly what
    // a visitor wrote.
    HRESULT put_Rotation(double radians) override {
        m_rotation = radians;
        return S_OK;
    }
    HRESULT get_Rotation(double* pRad) override {
        *pRad = m_rotation;
        return S_OK;
    }
    ZOLT_TEST_NOTIMPL(put_ShearX, double)
    ZOLT_TEST_NOTIMPL(get_ShearX, double*)
    ZOLT_TEST_NOTIMPL(put_ShearY, double)
    ZOLT_TEST_NOTIMPL(get_ShearY, double*)
    ZOLT_TEST_NOTIMPL(put_OffsetX, double)
    ZOLT_TEST_NOTIMPL(get_OffsetX, double*)
    ZOLT_TEST_NOTIMPL(put_OffsetY, double)
    ZOLT_TEST_NOTIMPL(get_OffsetY, double*)
    ZOLT_TEST_NOTIMPL(ScaleOffset, double)
    ZOLT_TEST_NOTIMPL(put_TransformationFlag, short)
    ZOLT_TEST_NOTIMPL(get_TransformationFlag, short*)

    double Height() const { return m_height; }
    // Height() and Rotation() let a test read the result directly, without an out parameter or an
    // HRESULT.
    double Rotation() const { return m_rotation; }

private:
    // Height and width start equal and not zero, so Resize has a ratio to work with at once:
    // Resize(20) on a new marker gives 20 by 20.
    double m_height = 10.0;
    double m_width = 10.0;
    double m_rotation = 0.0;
};

// What every marker of the tests shares: the marker interfaces, a size and
// rotation, a colour lock and child objects visited after the marker.
template <class Derived, class MainItf>
class TestMarkerBase : public TestObject<Derived, SymbolPart<MainItf>, MarkerTransformationPart,
                                         IZKRVisitable, ColorLockPart> {
public:
    ZOLT_TEST_NOTIMPL(CachedDrawZKRGeometry, IZKRCanvas*, IZKRGeometry*, LONG, LONG)
    ZOLT_TEST_NOTIMPL(DrawMarker, IZKRCanvas*, double, double, const Trelmar::Transformation2D*,
                      LONG)
    ZOLT_TEST_NOTIMPL(HitTestMarker, Trelmar::DPoint*, double, IZKRCanvas*, Trelmar::DPoint*,
                      Trelmar::Transformation2D*, LONG, SHORT*)
    ZOLT_TEST_NOTIMPL(QueryBoundsEstimate, zoltZKRBoundEstimate, Trelmar::DRect*,
                      Trelmar::Transformation2D*)
    ZOLT_TEST_NOTIMPL(QueryBoundsEstimateEx, zoltZKRBoundEstimate, const Trelmar::Transformation2D*,
                      Trelmar::DRect*, Trelmar::Transformation2D*)
    ZOLT_TEST_NOTIMPL(QueryMarkerBounds, IZKRCanvas*, Trelmar::DPoint*, zoltZKRBoundsType,
                      Trelmar::Transformation2D*, LONG, Trelmar::DRect*)
    ZOLT_TEST_NOTIMPL(QueryMarkerOutline, IZKRMultiPath*, IZKRCanvas*, Trelmar::Transformation2D*)
    ZOLT_TEST_NOTIMPL(IntersectTestMarker, IFiguronWrapper*, double, IZKRCanvas*, Trelmar::DPoint*,
                      Trelmar::Transformation2D*, LONG, SHORT, SHORT*)
    ZOLT_TEST_NOTIMPL(ClearDirty)
    ZOLT_TEST_NOTIMPL(VisualSnapMarker, IZKRSnapSystem2D*, Trelmar::DPoint*, double, SHORT,
                      Trelmar::Transformation2D*, LONG, SHORT*)
    ZOLT_TEST_NOTIMPL(ApplyMarkerOptions, zoltZKRMarkerOpts)
    ZOLT_TEST_NOTIMPL(put_SaveCanvasState, SHORT)
    ZOLT_TEST_NOTIMPL(get_SaveCanvasState, SHORT*)
    ZOLT_TEST_NOTIMPL(put_MarkerAsFill, SHORT)
    ZOLT_TEST_NOTIMPL(get_MarkerAsFill, SHORT*)

    // A child visited after the marker (a glyph symbol, marker graphics).
    void AddChild(IUnknown* child) { m_children.emplace_back(child); }

    HRESULT Accept(IZKRVisitor* visitor, short* pbStop) override {
        // The cast is valid only if Derived is the very class that inherits from this base, so
        // each marker must pass its own name as the first template argument. All kinds go through
        // VisitMarkerSymbol and differ in the object handed over.
        return AcceptWithChildren(visitor, pbStop, m_children, [&](short* descend) {
            visitor->VisitMarkerSymbol(static_cast<Derived*>(this), descend, pbStop);
        });
    }

private:
    // May stay empty; Accept then makes the visit call and goes straight to Leave, even if the
    // visitor asked to descend.
    std::vector<ComPtr<IUnknown>> m_children;
};

// A marker of no particular kind (as the generic marker symbol).
class TestMarker : public TestMarkerBase<TestMarker, IZKRBasicMarkerSymbol> {};

// A marker with one colour that a visitor can read and replace. The stroke and type members keep
// no state.
class TestSimpleMarker : public TestMarkerBase<TestSimpleMarker, IZKRSimpleMarkerSymbol> {
public:
    HRESULT putref_Color(IZKRColor* color) override {
        // Keeps the object itself and drops the previous one, so a test can compare Color() with
        // the pointer it expects.
        m_color = color;
        return S_OK;
    }
    // CopyTo gives the caller a reference of its own, which the caller must release. Before any
    // colour is put, the pointer handed back is null.
    HRESULT get_Color(IZKRColor** color) override { return m_color.CopyTo(color); }
    ZOLT_TEST_NOTIMPL(putref_StrokeColor, IZKRColor*)
    ZOLT_TEST_NOTIMPL(get_StrokeColor, IZKRColor**)
    ZOLT_TEST_NOTIMPL(put_StrokeWidth, double)
    ZOLT_TEST_NOTIMPL(get_StrokeWidth, double*)
    ZOLT_TEST_NOTIMPL(put_Type, zoltZKRSimpleMarkerSymbolType)
    ZOLT_TEST_NOTIMPL(get_Type, zoltZKRSimpleMarkerSymbolType*)

    const ComPtr<IZKRColor>& Color() const { return m_color; }

private:
    ComPtr<IZKRColor> m_color;
};

// A marker that offers a colour map and counts how often its texture cache is cleared, so a test
// can see whether a visitor asked for that.
class TestPictureMarker : public TestMarkerBase<TestPictureMarker, IZKRPictureMarkerSymbol> {
public:
    // The map can only be given here, as the class has no setter for it. With the default,
    // get_ColorMap hands back null.
    explicit TestPictureMarker(IZKRColorMap* map = nullptr) : m_map(map) {}

    ZOLT_TEST_NOTIMPL(SetupPicture, IZKRImage*, IZKRColorMap*, IZKRColor*, short)
    ZOLT_TEST_NOTIMPL(get_TextureFilter, zoltZKRTextureFilter*)
    ZOLT_TEST_NOTIMPL(put_TextureFilter, zoltZKRTextureFilter)
    ZOLT_TEST_NOTIMPL(get_Image, IZKRImage**)
    HRESULT get_ColorMap(IZKRColorMap** ppiColorMap) override { return m_map.CopyTo(ppiColorMap); }
    ZOLT_TEST_NOTIMPL(get_ColorTint, IZKRColor**)
    HRESULT ClearTextureCache() override {
        // A count and not a flag, so a test can tell one clear from several as well as from none.
        ++m_textureClears;
        return S_OK;
    }

    int TextureClears() const { return m_textureClears; }

private:
    ComPtr<IZKRColorMap> m_map;
    int m_textureClears = 0;
};

// A character marker; its glyph symbol is added as a child.
class TestCharacterMarker : public TestMarkerBase<TestCharacterMarker, IZKRCharacterMarkerSymbol> {
public:
    // The class has no fields of its own, so a glyph symbol reaches the visitor only through
    // AddChild and not through get_Symbol or putref_Symbol.
    ZOLT_TEST_NOTIMPL(get_FamilyName, BSTR*)
    ZOLT_TEST_NOTIMPL(put_FamilyName, BSTR)
    ZOLT_TEST_NOTIMPL(get_StyleName, BSTR*)
    ZOLT_TEST_NOTIMPL(put_FontType, zoltZKRFontType)
    ZOLT_TEST_NOTIMPL(get_FontType, zoltZKRFontType*)
    ZOLT_TEST_NOTIMPL(put_StyleName, BSTR)
    ZOLT_TEST_NOTIMPL(GetVariableFontCoordValues, LONG, double*)
    ZOLT_TEST_NOTIMPL(SetVariableFontCoordValues, LONG, double*)
    ZOLT_TEST_NOTIMPL(get_CharacterCode, LONG*)
    ZOLT_TEST_NOTIMPL(put_CharacterCode, short)
    ZOLT_TEST_NOTIMPL(get_Symbol, IZKRPaintSymbol**)
    ZOLT_TEST_NOTIMPL(putref_Symbol, IZKRPaintSymbol*)
    ZOLT_TEST_NOTIMPL(get_MarkerOptions, zoltZKRMarkerOpts*)
    ZOLT_TEST_NOTIMPL(put_MarkerOptions, zoltZKRMarkerOpts)
};

// One symbol on one geometry; the symbol is visited after the graphics.
class TestMarkerGraphics
    : public TestObject<TestMarkerGraphics, IZKRMarkerGraphics, IZKRVisitable> {
public:
    // The content is wrapped in a list of one so that Accept can share AcceptWithChildren. A null
    // content still makes one entry, which is passed on to VisitChild as null.
    TestMarkerGraphics(IZKRGeometry* geometry, IUnknown* content)
        : m_geometry(geometry), m_content{ComPtr<IUnknown>(content)} {}

    ZOLT_TEST_NOTIMPL(SetupCanvas, IZKRCanvas*)
    ZOLT_TEST_NOTIMPL(Draw, IZKRCanvas*, const Trelmar::Transformation2D*)
    ZOLT_TEST_NOTIMPL(IsVisible, short*)
    ZOLT_TEST_NOTIMPL(QueryFrame, Trelmar::DRect*)
    ZOLT_TEST_NOTIMPL(QueryModifiedGSFlags, LONG*)
    ZOLT_TEST_NOTIMPL(HasClipping, short*)
    ZOLT_TEST_NOTIMPL(QueryBoundsEstimateEx, zoltZKRBoundEstimate, const Trelmar::Transformation2D*,
                      Trelmar::DRect*)
    ZOLT_TEST_NOTIMPL(QueryBounds, IZKRCanvas*, zoltZKRBoundsType, const Trelmar::Transformation2D*,
                      Trelmar::DRect*)
    ZOLT_TEST_NOTIMPL(QueryOutline, IZKRMultiPath*, IZKRCanvas*, const Trelmar::Transformation2D*)
    ZOLT_TEST_NOTIMPL(HitTest, Trelmar::DPoint*, double, IZKRCanvas*,
                      const Trelmar::Transformation2D*, short*)
    ZOLT_TEST_NOTIMPL(IntersectTest, IFiguronWrapper*, double, IZKRCanvas*,
                      const Trelmar::Transformation2D*, short, short*)
    ZOLT_TEST_NOTIMPL(putref_Geometry, IZKRGeometry*)
    ZOLT_TEST_NOTIMPL(AssignGeometry, IUnknown*)
    HRESULT get_Geometry(IZKRGeometry** ppiGeometry) override {
        // The geometry is only handed out on request; Accept does not walk it as a child.
        return m_geometry.CopyTo(ppiGeometry);
    }
    ZOLT_TEST_NOTIMPL(Duplicate, IZKRMarkerGraphics**)
    ZOLT_TEST_NOTIMPL(ApplyMarkerOptions, zoltZKRMarkerOpts)
    ZOLT_TEST_NOTIMPL(put_MarkerAsFill, short)
    ZOLT_TEST_NOTIMPL(get_MarkerAsFill, short*)
    ZOLT_TEST_NOTIMPL(putref_Content, IUnknown*)

    HRESULT Accept(IZKRVisitor* visitor, short* pbStop) override {
        // Graphics have their own visitor call, VisitMarkerGraphics. The symbol inside then gets
        // its own visit as a child, so its Leave comes before the Leave of the graphics.
        return AcceptWithChildren(visitor, pbStop, m_content, [&](short* descend) {
            visitor->VisitMarkerGraphics(this, descend, pbStop);
        });
    }

private:
    ComPtr<IZKRGeometry> m_geometry;
    // Filled once by the constructor and not changed afterwards, so it always has exactly one
    // entry.
    std::vector<ComPtr<IUnknown>> m_content;
};

}  // namespace zolt::test
