// The reference canvas as an export canvas (IZKRExportCanvas): named groups,
// marker objects and the marker-as-fill bracket, each recorded as an
// "Export." line and kept as a bracket of the bracket checker.
#include "engine/canvas/ReferenceCanvas.h"

namespace ZKR {

using CanvasFormat::Args;

namespace {
// Each string is the bracket kind and matches the record name of its Begin call. Begin and End
// must pass the same constant, as CloseExportBracket finds the bracket by it.
constexpr const char* c_Group = "Export.BeginGroup";
constexpr const char* c_Marker = "Export.BeginMarker";
constexpr const char* c_MarkerAsFill = "Export.BeginMarkerAsFill";
}  // namespace

HRESULT ReferenceCanvas::OpenExportBracket(const char* kind) {
    // Only its own End closes it; a RestoreState across it is a wrong order.
    m_brackets.Open(kind, -1, false, m_record->CurrentCall(), true);
    return S_OK;
}

// A close with nothing of this kind open is reported and refused without closing a bracket of
// another kind; otherwise the innermost one of the kind is closed.
HRESULT ReferenceCanvas::CloseExportBracket(const char* kind) {
    if (!m_brackets.OpenCount(kind)) {
        m_brackets.Report("nothing to close: " + m_record->CurrentCall());
        return E_UNEXPECTED;
    }
    m_brackets.CloseInnermost(kind, m_record->CurrentCall());
    return S_OK;
}

HRESULT ReferenceCanvas::BeginGroup(LONG group, LONG flag, const OLECHAR* name) {
    // A null name is recorded as empty text, not refused.
    return Run("Export.BeginGroup", Args(group, flag, CanvasFormat::Text(name ? name : u"")),
               [&] { return OpenExportBracket(c_Group); });
}

HRESULT ReferenceCanvas::EndGroup() {
    return Run("Export.EndGroup", {}, [&] { return CloseExportBracket(c_Group); });
}

HRESULT ReferenceCanvas::BeginMarker(const Trelmar::DRect* bounds,
                                     const Trelmar::Transformation2D* matrix, const GUID* guid) {
    return Run("Export.BeginMarker",
               Args(bounds, matrix, guid ? zolt::FormatGuid(*guid) : std::string("null")), [&] {
                   if (!bounds || !matrix || !guid)
                       return E_POINTER;
                   // The null checks come before the bracket opens, so a refused BeginMarker needs
                   // no EndMarker.
                   OpenExportBracket(c_Marker);
                   m_ownEngine->SetMarkerObjectOpen(true);
                   return S_OK;
               });
}

HRESULT ReferenceCanvas::EndMarker() {
    return Run("Export.EndMarker", {}, [&] {
        const HRESULT hr = CloseExportBracket(c_Marker);
        // Set from the remaining count rather than to false, so that markers can nest: after two
        // BeginMarker calls the first EndMarker leaves one open and the flag stays true.
        m_ownEngine->SetMarkerObjectOpen(m_brackets.OpenCount(c_Marker) > 0);
        return hr;
    });
}

HRESULT ReferenceCanvas::BeginMarkerAsFill() {
    return Run("Export.BeginMarkerAsFill", {}, [&] {
        OpenExportBracket(c_MarkerAsFill);
        m_markerAsFill = true;
        return S_OK;
    });
}

HRESULT ReferenceCanvas::EndMarkerAsFill() {
    return Run("Export.EndMarkerAsFill", {}, [&] {
        const HRESULT hr = CloseExportBracket(c_MarkerAsFill);
        // The flag follows only a close that worked; a refused EndMarkerAsFill has ended nothing
        // and leaves it as it was.
        if (SUCCEEDED(hr))
            m_markerAsFill = false;
        return hr;
    });
}

HRESULT ReferenceCanvas::DisableMarkerAsFill() {
    return Run("Export.DisableMarkerAsFill", {}, [&] {
        // Clears the flag without closing the bracket, so EndMarkerAsFill is still needed
        // afterwards.
        m_markerAsFill = false;
        return S_OK;
    });
}

HRESULT ReferenceCanvas::LastMarkerAsFill() {
    return Run("Export.LastMarkerAsFill", {}, [] { return S_OK; });
}

HRESULT ReferenceCanvas::AvoidDuplicateClipPath() {
    return Run("Export.AvoidDuplicateClipPath", {}, [] { return S_OK; });
}

}  // namespace ZKR
