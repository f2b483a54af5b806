// The marker pattern: construction, its properties, copies and visiting.
#include "painting/patterns/ZKRMarkerPattern.h"

#include <cmath>
#include <new>

#include "core/nesting/NestingGuard.h"
#include "engine/Results.h"
#include "qoncore/Assert.h"
#include "qoncore/Boundary.h"

namespace ZKR {

// Holds the marker pattern's settings and handles everything about them except filling and
// streaming. Setters pass numbers and flags through Store, so the dirty flag is raised only when a
// value changes; the fill later reads the same fields. Calls that concern the marker itself, such
// as visibility, graphic state flags, copying and visiting, are forwarded to the held symbol, and
// each has a defined answer when no marker is set. Duplicate and Accept can come back to this
// pattern through its marker, so both take a NestingGuard before going down.
ZKRMarkerPattern::ZKRMarkerPattern(IUnknown* outer) : Implements(outer) {}

ZKRMarkerPattern::~ZKRMarkerPattern() = default;

// --- IZKRPattern ---

HRESULT ZKRMarkerPattern::get_Type(zoltZKRPatternType* pType) {
    ZOLT_CHECK_POINTER(pType);
    *pType = zoltZKRPatternMarker;
    return S_OK;
}

// The mask is zeroed before the marker is asked, so a pattern without a marker reports no modified
// state.
HRESULT ZKRMarkerPattern::QueryModifiedGSFlags(LONG* pGraphicStateMask) {
    ZOLT_CHECK_POINTER(pGraphicStateMask);
    *pGraphicStateMask = 0;
    if (m_ipMarker)
        m_ipMarker->QueryModifiedGSFlags(pGraphicStateMask);
    return S_OK;
}

HRESULT ZKRMarkerPattern::IsVisible(short* pbVisible) {
    // Without a marker nothing can be drawn, so the answer is S_FALSE, and a null pbVisible is
    // accepted on this path.
    if (!m_ipMarker) {
        if (pbVisible != nullptr)
            *pbVisible = VARIANT_FALSE;
        return S_FALSE;
    }
    return m_ipMarker->IsVisible(pbVisible);
}

// The factor is ignored: steps, offsets and marker stay as they are, and the call still succeeds.
HRESULT ZKRMarkerPattern::Scale(double) {
    return S_OK;
}

// Makes a deep copy: the marker is duplicated too, so later changes to one pattern's marker do not
// reach the other. The result stays null on every failure, and the half-built copy is released by
// its ComPtr.
HRESULT ZKRMarkerPattern::Duplicate(IZKRPattern** ppiCopy) {
    ZOLT_CHECK_POINTER(ppiCopy);
    *ppiCopy = nullptr;
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    return Qon::CallAtBoundary([&] {
        ComPtr<ZKRMarkerPattern> copy =
            ComPtr<ZKRMarkerPattern>::Attach(new (std::nothrow) ZKRMarkerPattern());
        if (!copy)
            return E_OUTOFMEMORY;
        if (m_ipMarker) {
            ComPtr<IZKRSymbol> marker;
            const HRESULT hr = m_ipMarker->Duplicate(marker.Put());
            if (FAILED(hr))
                return hr;
            // Duplicate hands back a general IZKRSymbol, while the field needs the basic marker
            // interface, hence the query.
            copy->m_ipMarker = QueryAs<IZKRBasicMarkerSymbol>(marker.Get());
        }
        // Fields are assigned one by one, without Store; a new member must be added here as well
        // as in Save and Load.
        copy->m_OffsetX = m_OffsetX;
        copy->m_OffsetY = m_OffsetY;
        copy->m_StepX = m_StepX;
        copy->m_StepY = m_StepY;
        copy->m_StdX = m_StdX;
        copy->m_StdY = m_StdY;
        copy->m_Rotation = m_Rotation;
        copy->m_Seed = m_Seed;
        copy->m_GridType = m_GridType;
        copy->m_Clipping = m_Clipping;
        copy->m_bShiftOddRows = m_bShiftOddRows;
        *ppiCopy = static_cast<IZKRMarkerPattern*>(copy.Detach());
        return S_OK;
    });
}

// --- IZKRRectPattern ---

HRESULT ZKRMarkerPattern::HasClipping(short* pbClipping) {
    // Only the by-caller mode answers yes; the answer is given in the return code too, so
    // pbClipping may be null.
    const bool clipping = m_Clipping == zoltZKRMarkerPatternClippingByCaller;
    if (pbClipping != nullptr)
        *pbClipping = clipping ? VARIANT_TRUE : VARIANT_FALSE;
    return clipping ? S_OK : S_FALSE;
}

// --- IZKRMarkerPattern ---

HRESULT ZKRMarkerPattern::putref_Marker(IZKRBasicMarkerSymbol* marker) {
    m_ipMarker = marker;
    return S_OK;
}

// The temporary ComPtr takes a reference and Detach passes it to the caller, who must release it.
// With no marker the result is null and still S_OK.
HRESULT ZKRMarkerPattern::get_Marker(IZKRBasicMarkerSymbol** ppiMarker) {
    ZOLT_CHECK_POINTER(ppiMarker);
    *ppiMarker = ComPtr<IZKRBasicMarkerSymbol>(m_ipMarker).Detach();
    return S_OK;
}

HRESULT ZKRMarkerPattern::put_GridType(zoltZKRMarkerGrid type) {
    // The value is not checked; the fill treats anything other than the regular grid as random.
    Store(&m_GridType, uint32_t(type));
    return S_OK;
}

HRESULT ZKRMarkerPattern::get_GridType(zoltZKRMarkerGrid* pType) {
    ZOLT_CHECK_POINTER(pType);
    *pType = zoltZKRMarkerGrid(m_GridType);
    return S_OK;
}

HRESULT ZKRMarkerPattern::SetRandomGridParams(double stdX, double stdY, LONG seed) {
    // Deviations are kept as magnitudes, so -3 is stored as 3.
    Store(&m_StdX, std::fabs(stdX));
    Store(&m_StdY, std::fabs(stdY));
    // The seed is held unsigned and cast back on reading: -1 is stored as 4294967295 and returned
    // as -1.
    Store(&m_Seed, uint32_t(seed));
    return S_OK;
}

// Each pointer is checked by itself: a null one is reported and skipped, the others are still
// filled, and the result is S_OK.
HRESULT ZKRMarkerPattern::GetRandomGridParams(double* pStdX, double* pStdY, LONG* pRndSeed) {
    if (pStdX == nullptr)
        ZOLT_REPORT("pStdX");
    else
        *pStdX = m_StdX;
    if (pStdY == nullptr)
        ZOLT_REPORT("pStdY");
    else
        *pStdY = m_StdY;
    if (pRndSeed == nullptr)
        ZOLT_REPORT("pRndSeed");
    else
        *pRndSeed = LONG(m_Seed);
    return S_OK;
}

HRESULT ZKRMarkerPattern::put_StepX(double step) {
    // Written so that NaN is refused as well.
    if (!(step > 0.0))
        return ZKR_E_OUTOFRANGE;
    Store(&m_StepX, step);
    return S_OK;
}

HRESULT ZKRMarkerPattern::get_StepX(double* pValue) {
    ZOLT_CHECK_POINTER(pValue);
    *pValue = m_StepX;
    return S_OK;
}

HRESULT ZKRMarkerPattern::put_StepY(double step) {
    // The same test as in put_StepX, NaN included: the fill divides the deviations by the steps
    // and inverts a grid scaled by them, so zero must not get in here.
    if (!(step > 0.0))
        return ZKR_E_OUTOFRANGE;
    Store(&m_StepY, step);
    return S_OK;
}

HRESULT ZKRMarkerPattern::get_StepY(double* pValue) {
    ZOLT_CHECK_POINTER(pValue);
    *pValue = m_StepY;
    return S_OK;
}

HRESULT ZKRMarkerPattern::put_Rotation(double radians) {
    Store(&m_Rotation, radians);
    return S_OK;
}

HRESULT ZKRMarkerPattern::get_Rotation(double* pRad) {
    ZOLT_CHECK_POINTER(pRad);
    *pRad = m_Rotation;
    return S_OK;
}

// The fill adds the offsets to the grid's translation after rotation and step scaling, so they are
// not counted in cells: with step 10 and no rotation, an offset of 5 moves the grid half a cell.
HRESULT ZKRMarkerPattern::put_OffsetX(double offset) {
    Store(&m_OffsetX, offset);
    return S_OK;
}

HRESULT ZKRMarkerPattern::get_OffsetX(double* pOffset) {
    ZOLT_CHECK_POINTER(pOffset);
    *pOffset = m_OffsetX;
    return S_OK;
}

HRESULT ZKRMarkerPattern::put_OffsetY(double offset) {
    Store(&m_OffsetY, offset);
    return S_OK;
}

HRESULT ZKRMarkerPattern::get_OffsetY(double* pOffset) {
    ZOLT_CHECK_POINTER(pOffset);
    *pOffset = m_OffsetY;
    return S_OK;
}

HRESULT ZKRMarkerPattern::put_Clipping(zoltZKRMarkerPatternClipping clipping) {
    // Stored unchecked; when the fill filters by geometry, a mode it does not expect is reported
    // and handled like the centre mode.
    Store(&m_Clipping, uint32_t(clipping));
    return S_OK;
}

HRESULT ZKRMarkerPattern::get_Clipping(zoltZKRMarkerPatternClipping* pClipping) {
    ZOLT_CHECK_POINTER(pClipping);
    *pClipping = zoltZKRMarkerPatternClipping(m_Clipping);
    return S_OK;
}

HRESULT ZKRMarkerPattern::put_ShiftOddRows(short shift) {
    // Any nonzero value means true, so setting 1 after VARIANT_TRUE (-1) changes nothing and does
    // not mark the pattern dirty.
    Store(&m_bShiftOddRows, shift != 0);
    return S_OK;
}

// The state is also the return code, S_OK for on and S_FALSE for off, so S_FALSE is not an error
// here.
HRESULT ZKRMarkerPattern::get_ShiftOddRows(short* pbShift) {
    if (pbShift != nullptr)
        *pbShift = m_bShiftOddRows ? VARIANT_TRUE : VARIANT_FALSE;
    return m_bShiftOddRows ? S_OK : S_FALSE;
}

// --- IZKRVisitable ---

HRESULT ZKRMarkerPattern::Accept(IZKRVisitor* piVisitor, short* pbStop) {
    ZOLT_CHECK_POINTER(pbStop);
    // Without a visitor there is nothing to call.
    ZOLT_CHECK_POINTER(piVisitor);
    *pbStop = VARIANT_FALSE;
    const NestingGuard nesting;
    if (!nesting) {
        // Nothing was visited below; the stop ends the walk above.
        *pbStop = VARIANT_TRUE;
        return nesting.Failure();
    }
    short descend = VARIANT_FALSE;
    piVisitor->VisitPattern(static_cast<IZKRMarkerPattern*>(this), &descend, pbStop);
    // The marker is visited only if the visitor asked to descend and did not stop. It gets the
    // same pbStop, so a stop raised below reaches the caller.
    if (!*pbStop && descend) {
        if (const ComPtr<IZKRVisitable> marker = QueryAs<IZKRVisitable>(m_ipMarker.Get()))
            marker->Accept(piVisitor, pbStop);
    }
    // Pairs with VisitPattern and runs after a stop as well; the nesting failure above returns
    // before either call. A stopped walk still returns S_OK, so callers must look at pbStop.
    piVisitor->Leave();
    return S_OK;
}

}  // namespace ZKR
