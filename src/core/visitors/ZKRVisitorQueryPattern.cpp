/*
 * Looks for one colour with the apply visitor's walk in query mode and keeps it in m_ipColor. The
 * current apply type decides which ops take part; a pattern widens it to all ops and a character
 * marker sets it to fills for what lies below. Leave restores one saved type for a visited object,
 * so branches that answer here call Enter first, even for an object they skip. Setting pbStop ends
 * the walk once the colour is settled.
 */
#include "core/visitors/ZKRVisitorQueryPattern.h"

#include "core/visitors/ColorMapRules.h"
#include "core/visitors/VisitorSupport.h"
#include "ostrivel/IZKRBasicMarkerSymbol.h"
#include "ostrivel/IZKRBasicPaintSymbol.h"
#include "ostrivel/IZKRCharacterMarkerSymbol.h"
#include "ostrivel/IZKRColorLock.h"
#include "ostrivel/IZKRPictureMarkerSymbol.h"
#include "ostrivel/IZKRSimpleMarkerSymbol.h"

namespace ZKR {

namespace {

// Starts from TRUE, so an object whose getter writes nothing counts as enabled.
template <class Enabled>
bool IsEnabled(Enabled* object) {
    VARIANT_BOOL enabled = VARIANT_TRUE;
    object->get_Enabled(&enabled);
    return enabled != VARIANT_FALSE;
}

}  // namespace

// The null colour means "nothing found yet"; the query flag keeps it from being applied as a
// colour.
ZKRVisitorQueryPattern::ZKRVisitorQueryPattern(ZKRApplyType applyType)
    : ZKRVisitorApplyPattern(nullptr, applyType, true) {}

HRESULT ZKRVisitorQueryPattern::VisitPattern(IZKRPattern* pattern, short* pbVisitChildren,
                                             short* pbStop) {
    // Comes before the null test, since the early return is also followed by a Leave.
    Enter();
    SetVisitFlag(pbStop, false);
    SetVisitFlag(pbVisitChildren, true);
    if (pattern == nullptr) {
        SetVisitFlag(pbVisitChildren, false);
        return S_OK;
    }
    if (const auto solid = QueryAs<IZKRSolidPattern>(pattern)) {
        SetVisitFlag(pbVisitChildren, false);
        // Drops a colour that an earlier simple marker may have left, so a solid pattern without a
        // colour answers null and not the old value.
        m_ipColor = nullptr;
        solid->GetColor(m_ipColor.Put());
        SetVisitFlag(pbStop, true);
        return S_OK;
    }
    if (const auto tiled = QueryAs<IZKRTiledPattern>(pattern)) {
        SetVisitFlag(pbVisitChildren, false);
        ComPtr<IZKRColorMap> map;
        tiled->get_ColorMap(map.Put());
        // A map that yields no colour does not stop the walk, which goes on with the next object.
        if (map && Visitors::QueryColorOfMap(map.Get(), &m_ipColor))
            SetVisitFlag(pbStop, true);
    }
    // Enter has saved the former type, so this holds for the pattern's subtree: in a query for
    // fills, the strokes of a hatch still take part.
    m_applyType = c_ApplyToAll;
    return S_OK;
}

HRESULT ZKRVisitorQueryPattern::VisitPaintingOp(IZKRPaintingOp* op, short* pbVisitChildren,
                                                short* pbStop) {
    SetVisitFlag(pbStop, false);
    // Tested before the inherited visit, because a disabled op without a pattern would otherwise
    // end the walk with no colour.
    if (op != nullptr && !IsEnabled(op)) {
        Enter();
        SetVisitFlag(pbVisitChildren, false);
        return S_OK;
    }
    return ZKRVisitorApplyPattern::VisitPaintingOp(op, pbVisitChildren, pbStop);
}

HRESULT ZKRVisitorQueryPattern::VisitPaintSymbol(IZKRBasicPaintSymbol* symbol,
                                                 short* pbVisitChildren, short* pbStop) {
    SetVisitFlag(pbStop, false);
    if (symbol != nullptr && !IsEnabled(symbol)) {
        Enter();
        SetVisitFlag(pbVisitChildren, false);
        return S_OK;
    }
    return ZKRVisitorApplyPattern::VisitPaintSymbol(symbol, pbVisitChildren, pbStop);
}

HRESULT ZKRVisitorQueryPattern::VisitMarkerSymbol(IZKRBasicMarkerSymbol* marker,
                                                  short* pbVisitChildren, short* pbStop) {
    Enter();
    SetVisitFlag(pbVisitChildren, true);
    SetVisitFlag(pbStop, false);
    if (marker == nullptr || !IsEnabled(marker)) {
        SetVisitFlag(pbVisitChildren, false);
        return S_OK;
    }
    // A marker without a colour lock passes the walk on to its children under the unchanged apply
    // type.
    if (!QueryAs<IZKRColorLock>(marker))
        return S_OK;
    // A locked marker is closed as a whole, so its colours cannot become the answer.
    if (!Visitors::IsColorUnlocked(marker)) {
        SetVisitFlag(pbVisitChildren, false);
        return S_OK;
    }
    if (const auto picture = QueryAs<IZKRPictureMarkerSymbol>(marker)) {
        SetVisitFlag(pbVisitChildren, false);
        ComPtr<IZKRColorMap> map;
        picture->get_ColorMap(map.Put());
        if (map && Visitors::QueryColorOfMap(map.Get(), &m_ipColor))
            SetVisitFlag(pbStop, true);
    } else if (const auto simple = QueryAs<IZKRSimpleMarkerSymbol>(marker)) {
        // No stop: a simple marker reached later replaces the answer.
        m_ipColor = nullptr;
        simple->get_Color(m_ipColor.Put());
    } else if (QueryAs<IZKRCharacterMarkerSymbol>(marker)) {
        // A glyph is painted by a fill, so a query for strokes also reads it; Leave then brings
        // back the strokes type.
        m_applyType = c_ApplyToFills;
    }
    return S_OK;
}

}  // namespace ZKR
