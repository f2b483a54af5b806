// The per-map-scale states, the page matrices and the current request in
// page units.
#include <cmath>

#include "snapping/SnapCheck.h"
#include "snapping/ZKRSnapSystem2D.h"

namespace ZKR {

namespace {

// std::hypot avoids the overflow and underflow that squaring very large or very small components
// could cause.
double Length(const Trelmar::DPoint& v) {
    return std::hypot(v.x, v.y);
}

}  // namespace

// Finds or creates the state for the current map scale, then sets the canvas and both page
// matrices from it. The matrix getters and UpdateCurrentRequest only look the state up, so this
// has to run at a scale before they can answer for it. A canvas transformation changed after the
// first update at that scale is overwritten here.
HRESULT ZKRSnapSystem2D::UpdateInternalState() {
    // A NaN scale equals no key: a state inserted under it could never be
    // found again, and every call would add one more.
    if (std::isnan(m_MapScale)) {
        // S_FALSE is a success code, so only a comparison with S_OK shows the caller that nothing
        // was updated.
        ZOLT_REPORT("itr2 != m_SnapSystemStateMap.end()");
        return S_FALSE;
    }
    auto itr = m_SnapSystemStateMap.find(m_MapScale);
    if (itr == m_SnapSystemStateMap.end()) {
        // The first update at a scale records the canvas's transformations.
        SnapSystemState state;
        // Without a canvas the default transformations are recorded. A canvas attached later is
        // then given those for as long as this entry stays in the map.
        if (m_ipCanvas) {
            m_ipCanvas->get_Transformation(&state.Transformation);
            m_ipCanvas->QueryTransformation132(&state.SecondaryTransformation);
        }
        // An allocation failure must not leave as an exception through the HRESULT interface. The
        // failed insertion leaves no entry, so the next call tries again.
        try {
            itr = m_SnapSystemStateMap.emplace(m_MapScale, state).first;
        } catch (...) {
            return E_FAIL;
        }
    }
    SnapSystemState& state = itr->second;
    // Starting again from the recorded transformation keeps repeated updates from building on each
    // other, and the inverse below comes from the same matrix, so the two stay a pair.
    state.MapToPage = state.Transformation;
    // Every later one puts the canvas back into that recorded setting.
    if (m_ipCanvas) {
        m_ipCanvas->put_Transformation(&state.MapToPage);
        m_ipCanvas->put_Transformation133(&state.SecondaryTransformation);
    }
    state.PageToMap = state.MapToPage.Inverse();
    return S_OK;
}

// Without a state for the current scale, mat is left unwritten and the answer is S_FALSE, so a
// caller has to compare with S_OK before using the matrix.
HRESULT ZKRSnapSystem2D::get_PageToMapMatrix(Trelmar::Transformation2D* mat) {
    ZKR_SNAP_CHECK(mat, "mat");
    const auto itr = m_SnapSystemStateMap.find(m_MapScale);
    if (itr == m_SnapSystemStateMap.end()) {
        ZKR_SNAP_REPORT_NO_STATE();
        return S_FALSE;
    }
    *mat = itr->second.PageToMap;
    return S_OK;
}

HRESULT ZKRSnapSystem2D::get_MapToPageMatrix(Trelmar::Transformation2D* mat) {
    ZKR_SNAP_CHECK(mat, "mat");
    const auto itr = m_SnapSystemStateMap.find(m_MapScale);
    if (itr == m_SnapSystemStateMap.end()) {
        ZKR_SNAP_REPORT_NO_STATE();
        return S_FALSE;
    }
    *mat = itr->second.MapToPage;
    return S_OK;
}

// Derives the page fields from the request's own map fields, which stay unchanged, so it can be
// repeated. It has to run again after the scale, the edit transformation or the request changes.
HRESULT ZKRSnapSystem2D::UpdateCurrentRequest() {
    const auto itr = m_SnapSystemStateMap.find(m_MapScale);
    if (itr == m_SnapSystemStateMap.end()) {
        ZOLT_REPORT("itr != m_SnapSystemStateMap.end()");
        return S_FALSE;
    }
    ZKR_SNAP_CHECK(HasCurrentRequest(),
                   "m_CurrentSnapRequestIndex >= 0 && m_CurrentSnapRequestIndex < "
                   "m_SnapRequestArray.size()");
    ZKRSnapRequest& request = *CurrentRequest();
    const Trelmar::Transformation2D& edit = m_EditTransformInverse;
    const Trelmar::Transformation2D& mapToPage = itr->second.MapToPage;
    // The edit inverse applies first and the page matrix second. With pure scales of 2 and 10, the
    // point (3, 4) becomes (6, 8) and then (60, 80).
    const auto toPage = [&](const Trelmar::DPoint& p) { return mapToPage.Apply(edit.Apply(p)); };

    request.CursorPositionPage = toPage(request.CursorPosition);
    // A tolerance is a length without a position, so only the scale factors apply: 5 at scales 2
    // and 10 gives 100.
    request.TolerancePage = request.Tolerance * edit.LengthScale() * mapToPage.LengthScale();
    // Only the first diagonal elements enter here, so a mirrored axis makes the scale negative,
    // while rotation or shear in the other elements is not seen.
    request.Scale = mapToPage.m11 * edit.m11;
    // With the constraint off, the three constraint page fields keep their earlier values.
    if (request.ConstraintEnabled != 0) {
        const Trelmar::DPoint anchor = toPage(request.ConstraintAnchor);
        request.ConstraintAnchorPage = anchor;
        // Both ends are transformed and the distance measured, so unequal axis scales count along
        // the actual direction. The map direction is not normalised first: direction (2, 0) with
        // length 5 spans 10 map units.
        request.ConstraintLengthPage =
            Length(toPage(request.ConstraintAnchor +
                          request.ConstraintDirection * request.ConstraintLength) -
                   anchor);
        // A zero direction divides by zero: the page direction is then not finite.
        const Trelmar::DPoint direction =
            toPage(request.ConstraintAnchor + request.ConstraintDirection) - anchor;
        // Subtracting the transformed anchor cancels the translation and leaves a pure vector.
        // Dividing by its length makes it a unit vector: (3, 4) has length 5 and becomes (0.6,
        // 0.8).
        const double length = Length(direction);
        request.ConstraintDirectionPage = {direction.x / length, direction.y / length};
    }
    return S_OK;
}

// --- the current request's page fields ---

HRESULT ZKRSnapSystem2D::get_TolerancePage(double* val) {
    // The value includes whatever IncreaseTolerancePageBy has added since the last
    // UpdateCurrentRequest.
    ZKR_SNAP_CHECK(val && HasCurrentRequest(),
                   "val && m_CurrentSnapRequestIndex >= 0 && m_CurrentSnapRequestIndex < "
                   "m_SnapRequestArray.size()");
    *val = CurrentRequest()->TolerancePage;
    return S_OK;
}

HRESULT ZKRSnapSystem2D::get_CursorPositionPage(Trelmar::DPoint* val) {
    ZKR_SNAP_CHECK(val && HasCurrentRequest(),
                   "val && m_CurrentSnapRequestIndex >= 0 && m_CurrentSnapRequestIndex < "
                   "m_SnapRequestArray.size()");
    *val = CurrentRequest()->CursorPositionPage;
    return S_OK;
}

// ConstraintEnabled is not consulted by the constraint getters, so a request without a constraint
// still answers S_OK with the stored value.
HRESULT ZKRSnapSystem2D::get_ConstraintAnchorPage(Trelmar::DPoint* pt) {
    ZKR_SNAP_CHECK(pt && HasCurrentRequest(),
                   "pt && m_CurrentSnapRequestIndex >= 0 && m_CurrentSnapRequestIndex < "
                   "m_SnapRequestArray.size()");
    *pt = CurrentRequest()->ConstraintAnchorPage;
    return S_OK;
}

HRESULT ZKRSnapSystem2D::get_ConstraintDirectionPage(Trelmar::DPoint* dir) {
    ZKR_SNAP_CHECK(dir && HasCurrentRequest(),
                   "dir && m_CurrentSnapRequestIndex >= 0 && m_CurrentSnapRequestIndex < "
                   "m_SnapRequestArray.size()");
    *dir = CurrentRequest()->ConstraintDirectionPage;
    return S_OK;
}

HRESULT ZKRSnapSystem2D::get_ConstraintLengthPage(double* val) {
    ZKR_SNAP_CHECK(val && HasCurrentRequest(),
                   "val && m_CurrentSnapRequestIndex >= 0 && m_CurrentSnapRequestIndex < "
                   "m_SnapRequestArray.size()");
    *val = CurrentRequest()->ConstraintLengthPage;
    return S_OK;
}

// A graphic with a halo widens the tolerance while its primitives gather and
// narrows it afterwards; the next UpdateCurrentRequest recomputes it anyway.
HRESULT ZKRSnapSystem2D::IncreaseTolerancePageBy(double value) {
    ZKR_SNAP_CHECK(HasCurrentRequest(),
                   "m_CurrentSnapRequestIndex >= 0 && m_CurrentSnapRequestIndex < "
                   "m_SnapRequestArray.size()");
    // The amount is in page units and is not remembered. If UpdateCurrentRequest runs before the
    // matching decrease, the decrease cuts into the fresh value: 100 + 3, recomputed to 100, then
    // 97.
    CurrentRequest()->TolerancePage += value;
    return S_OK;
}

HRESULT ZKRSnapSystem2D::DecreaseTolerancePageBy(double value) {
    ZKR_SNAP_CHECK(HasCurrentRequest(),
                   "m_CurrentSnapRequestIndex >= 0 && m_CurrentSnapRequestIndex < "
                   "m_SnapRequestArray.size()");
    // There is no lower bound, so taking away more than the tolerance holds makes it negative.
    CurrentRequest()->TolerancePage -= value;
    return S_OK;
}

}  // namespace ZKR
