/*
 * Recolours a symbol tree while tracking which ops may take the colour. m_applyType holds the
 * current choice of strokes, fills or all: marker graphics set it from their geometry, ops are
 * tested against it, and an op that takes part widens it to all for what lies below. Enter saves
 * the value at the start of a visit and Leave puts it back, so siblings don't inherit each other's
 * choice. Solid patterns, tiled patterns and some markers take the colour directly; other patterns
 * pass it down to their ops.
 */
#include "core/visitors/ZKRVisitorApplyPattern.h"

#include <new>

#include "core/visitors/ColorMapRules.h"
#include "core/visitors/VisitorSupport.h"
#include "engine/geometry/Geometry.h"
#include "engine/raster/IZKRImage.h"
#include "ostrivel/ClassIds.h"
#include "ostrivel/IZKRBasicMarkerSymbol.h"
#include "ostrivel/IZKRCharacterMarkerSymbol.h"
#include "ostrivel/IZKRColorLock.h"
#include "ostrivel/IZKRFillOp.h"
#include "ostrivel/IZKRMarkerGraphics.h"
#include "ostrivel/IZKRMarkerPlacementOp.h"
#include "ostrivel/IZKRPictureMarkerSymbol.h"
#include "ostrivel/IZKRSimpleFillOp.h"
#include "ostrivel/IZKRSimpleMarkerSymbol.h"
#include "ostrivel/IZKRSimpleStrokeOp.h"
#include "ostrivel/IZKRStrokeOp.h"
#include "qoncore/Assert.h"
#include "qoncore/Stream.h"

namespace ZKR {

namespace {

// Instance creation context of the solid patterns a walk makes.
constexpr DWORD c_CreationContext = 0x17;

// Null when creation fails or the new object does not answer IZKRSolidPattern; PatternStep then
// leaves the op without a pattern.
ComPtr<IZKRSolidPattern> CreateSolidPattern() {
    ComPtr<IUnknown> object;
    if (FAILED(QonCreateInstance(CLSID_ZKRSolidPattern, nullptr, c_CreationContext,
                                 iid_of<IUnknown>(), object.PutVoid())))
        return nullptr;
    return QueryAs<IZKRSolidPattern>(object.Get());
}

// Whether a path makes its marker graphics a filled shape.
bool IsAreaPath(IZKRPath* path) {
    // Compared with S_OK itself, because SUCCEEDED would also accept S_FALSE.
    return path->Query88(0) == S_OK;
}

}  // namespace

ZKRVisitorApplyPattern::ZKRVisitorApplyPattern(IZKRColor* color, ZKRApplyType applyType)
    : ZKRVisitorApplyPattern(color, applyType, false) {}

// The query flag switches PatternStep to a branch that edits no op: it lets the walk go on to an
// existing pattern, or ends it with a null m_ipColor.
ZKRVisitorApplyPattern::ZKRVisitorApplyPattern(IZKRColor* color, ZKRApplyType applyType, bool query)
    : m_ipColor(color), m_applyType(applyType), m_bQuery(query) {}

ZKRVisitorApplyPattern::~ZKRVisitorApplyPattern() = default;

// Has to run before the visit changes m_applyType, and also on visits that return early, so that
// each Leave finds the value its own visit began with.
void ZKRVisitorApplyPattern::Enter() {
    try {
        m_applyTypes.push_back(m_applyType);
    } catch (const std::bad_alloc&) {
        ++m_lostEnters;
    }
}

HRESULT ZKRVisitorApplyPattern::Leave() {
    if (m_lostEnters > 0 && m_applyTypes.empty()) {
        --m_lostEnters;
        return S_OK;
    }
    if (m_applyTypes.empty()) {
        ZOLT_REPORT("m_applyTypes.size()");
        return E_FAIL;
    }
    // Undoes whatever the visit and its children made of the type.
    m_applyType = ZKRApplyType(m_applyTypes.back());
    m_applyTypes.pop_back();
    return S_OK;
}

HRESULT ZKRVisitorApplyPattern::VisitGeometricEffect(IZKRGeometricEffect*, short* pbVisitChildren,
                                                     short* pbStop) {
    return DummyVisitNoChildren(pbVisitChildren, pbStop);
}

HRESULT ZKRVisitorApplyPattern::VisitMarkerPlacement(IZKRMarkerPlacement*, short* pbVisitChildren,
                                                     short* pbStop) {
    return DummyVisitNoChildren(pbVisitChildren, pbStop);
}

HRESULT ZKRVisitorApplyPattern::VisitPattern(IZKRPattern* pattern, short* pbVisitChildren,
                                             short* pbStop) {
    Enter();
    SetVisitFlag(pbStop, false);
    SetVisitFlag(pbVisitChildren, true);
    if (pattern == nullptr) {
        SetVisitFlag(pbVisitChildren, false);
        return S_OK;
    }
    if (const auto solid = QueryAs<IZKRSolidPattern>(pattern)) {
        SetVisitFlag(pbVisitChildren, false);
        // The colour ends its way here: an op's own solid pattern and one newly made by
        // PatternStep are both filled in by this call.
        solid->SetColor(m_ipColor.Get());
        return S_OK;
    }
    if (const auto tiled = QueryAs<IZKRTiledPattern>(pattern)) {
        SetVisitFlag(pbVisitChildren, false);
        ComPtr<IZKRColorMap> map;
        ComPtr<IZKRColor> tint;
        tiled->get_ColorMap(map.Put());
        tiled->get_ColorTint(tint.Put());
        // A tint already there is replaced even when a map exists; the map is edited only when the
        // picture has no tint.
        if (!map || tint) {
            // The colour becomes the picture's tint.
            ComPtr<IZKRImage> image;
            tiled->get_Image(image.Put());
            tiled->SetupPicture(image.Get(), map.Get(), m_ipColor.Get(), 0);
        } else if (Visitors::ApplyColorToMap(map.Get(), m_ipColor.Get())) {
            tiled->ClearBrushCache();
        }
    }
    // The strokes and markers of the other patterns all take the colour.
    m_applyType = c_ApplyToAll;
    return S_OK;
}

// The pattern of a stroke or fill op that takes part.
template <class Op>
void ZKRVisitorApplyPattern::PatternStep(Op* op, short* pbVisitChildren, short* pbStop) {
    // Expects the caller to have set the children flag to false, so the early return after a
    // failed creation leaves the op closed.
    ComPtr<IZKRPattern> pattern;
    op->get_Pattern(pattern.Put());
    if (m_bQuery) {
        if (pattern) {
            SetVisitFlag(pbVisitChildren, true);
            m_applyType = c_ApplyToAll;
        } else {
            // An op that takes part and has no pattern answers "no colour".
            SetVisitFlag(pbVisitChildren, false);
            // Stopping here makes the null final: a colour held until now is dropped and no later
            // op can supply another.
            SetVisitFlag(pbStop, true);
            m_ipColor = nullptr;
        }
        return;
    }
    if (pattern) {
        // A null colour takes a solid pattern off its op, while a hatch, marker or tiled pattern
        // stays and is visited. With neither pattern nor colour nothing is created.
        if (!m_ipColor) {
            zoltZKRPatternType type = zoltZKRPatternType(0);
            pattern->get_Type(&type);
            if (type == zoltZKRPatternSolid)
                op->putref_Pattern(nullptr);
        }
    } else if (m_ipColor) {
        // The new pattern is visited next and takes the colour there.
        const ComPtr<IZKRSolidPattern> solid = CreateSolidPattern();
        if (!solid)
            return;
        op->putref_Pattern(solid.Get());
    }
    SetVisitFlag(pbVisitChildren, true);
    m_applyType = c_ApplyToAll;
}

HRESULT ZKRVisitorApplyPattern::VisitPaintingOp(IZKRPaintingOp* op, short* pbVisitChildren,
                                                short* pbStop) {
    Enter();
    SetVisitFlag(pbVisitChildren, true);
    SetVisitFlag(pbStop, false);
    if (op == nullptr) {
        SetVisitFlag(pbVisitChildren, false);
        return S_OK;
    }
    if (QueryAs<IZKRStrokeOp>(op)) {
        SetVisitFlag(pbVisitChildren, false);
        // An op that does not answer IZKRColorLock is skipped like a locked one, since
        // IsColorUnlocked is false for both.
        if (m_applyType == c_ApplyToFills || !Visitors::IsColorUnlocked(op))
            return S_OK;
        // A stroke op without a pattern of its own (the curve text op) is
        // left as it is.
        if (const auto simple = QueryAs<IZKRSimpleStrokeOp>(op))
            PatternStep(simple.Get(), pbVisitChildren, pbStop);
        return S_OK;
    }
    if (QueryAs<IZKRFillOp>(op)) {
        SetVisitFlag(pbVisitChildren, false);
        if (m_applyType == c_ApplyToStrokes || !Visitors::IsColorUnlocked(op))
            return S_OK;
        if (const auto simple = QueryAs<IZKRSimpleFillOp>(op))
            PatternStep(simple.Get(), pbVisitChildren, pbStop);
        return S_OK;
    }
    if (const auto placementOp = QueryAs<IZKRMarkerPlacementOp>(op)) {
        SetVisitFlag(pbVisitChildren, false);
        if (!Visitors::IsColorUnlocked(op))
            return S_OK;
        // Under c_ApplyToFills a placement with the fill bit takes part and one with only the
        // stroke bit does not. A placement whose paint op is 0 takes part only under c_ApplyToAll.
        const LONG paintOp = Visitors::PlacementPaintOp(placementOp.Get());
        const bool takesPart =
            m_applyType == c_ApplyToAll ||
            ((paintOp & zoltZKRPaintOpStroke) && m_applyType == c_ApplyToStrokes) ||
            ((paintOp & zoltZKRPaintOpFill) && m_applyType == c_ApplyToFills);
        if (takesPart) {
            // Its markers are visited with all their ops taking part.
            SetVisitFlag(pbVisitChildren, true);
            m_applyType = c_ApplyToAll;
        }
        return S_OK;
    }
    // Any other op (the clipped painting-op group): its ops are visited in turn.
    return S_OK;
}

// The three kinds differ in what follows: a picture marker ends the descent, a simple marker takes
// the colour and leaves the children flag as it was, and a character marker only narrows the type
// for the symbol below it.
void ZKRVisitorApplyPattern::ApplyToMarker(IZKRBasicMarkerSymbol* marker, short* pbVisitChildren) {
    if (const auto picture = QueryAs<IZKRPictureMarkerSymbol>(marker)) {
        SetVisitFlag(pbVisitChildren, false);
        ComPtr<IZKRColorMap> map;
        picture->get_ColorMap(map.Put());
        if (map && Visitors::ApplyColorToMap(map.Get(), m_ipColor.Get()))
            picture->ClearTextureCache();
    } else if (const auto simple = QueryAs<IZKRSimpleMarkerSymbol>(marker)) {
        simple->putref_Color(m_ipColor.Get());
    } else if (QueryAs<IZKRCharacterMarkerSymbol>(marker)) {
        // The glyph's symbol below is a filled shape.
        m_applyType = c_ApplyToFills;
    }
}

HRESULT ZKRVisitorApplyPattern::VisitMarkerSymbol(IZKRBasicMarkerSymbol* marker,
                                                  short* pbVisitChildren, short* pbStop) {
    Enter();
    SetVisitFlag(pbVisitChildren, true);
    SetVisitFlag(pbStop, false);
    if (marker == nullptr) {
        SetVisitFlag(pbVisitChildren, false);
        return S_OK;
    }
    // Unlike an op, a marker without the lock interface is not skipped; its children are visited
    // with the type unchanged.
    if (!QueryAs<IZKRColorLock>(marker))
        return S_OK;
    // A locked marker shields everything below it, whatever the locks of its own ops say.
    if (!Visitors::IsColorUnlocked(marker)) {
        SetVisitFlag(pbVisitChildren, false);
        return S_OK;
    }
    ApplyToMarker(marker, pbVisitChildren);
    return S_OK;
}

// Decides which ops of a marker's symbol count as its colour. For a closed shape with a fill and
// an outline the type becomes c_ApplyToFills, so VisitPaintingOp recolours the fill and passes
// over the outline. Without a geometry, or with a kind not handled below, the type from the level
// above stays in force.
HRESULT ZKRVisitorApplyPattern::VisitMarkerGraphics(IZKRMarkerGraphics* graphics,
                                                    short* pbVisitChildren, short* pbStop) {
    Enter();
    SetVisitFlag(pbVisitChildren, true);
    SetVisitFlag(pbStop, false);
    if (graphics == nullptr)
        return S_OK;
    ComPtr<IZKRGeometry> geometry;
    graphics->get_Geometry(geometry.Put());
    if (!geometry)
        return S_OK;
    LONG kind = 0;
    geometry->get_GeometryType(&kind);
    if (kind == zoltZKRGeometryTypePath) {
        if (const auto path = QueryAs<IZKRPath>(geometry.Get()))
            m_applyType = IsAreaPath(path.Get()) ? c_ApplyToFills : c_ApplyToStrokes;
    } else if (kind == zoltZKRGeometryTypeMultiPath) {
        const auto multiPath = QueryAs<IZKRMultiPath>(geometry.Get());
        LONG count = 0;
        if (multiPath)
            multiPath->get_PathCount(&count);
        // The first path there is decides.
        for (LONG i = 0; i < count; ++i) {
            // With slot 0 empty, an open path in slot 1 and an area in slot 2, the type becomes
            // c_ApplyToStrokes and slot 2 is not looked at.
            ComPtr<IZKRPath> path;
            multiPath->get_Path(i, path.Put());
            if (path) {
                m_applyType = IsAreaPath(path.Get()) ? c_ApplyToFills : c_ApplyToStrokes;
                break;
            }
        }
    } else if (kind == zoltZKRGeometryTypeMultiPoint) {
        // Points are neither line nor area, so stroke and fill ops both take part.
        m_applyType = c_ApplyToAll;
    }
    return S_OK;
}

}  // namespace ZKR
