// The reference canvas: drawing, text, queries and resources.
#include <cmath>

#include "engine/canvas/ReferenceCanvas.h"
#include "engine/geometry/Engine.h"
#include "engine/raster/CanvasImage.h"
#include "symbols/ConvertToFiguronWrapper.h"

namespace ZKR {

using CanvasFormat::Args;

namespace {
// Bytes in one lent buffer: 64 * 1024 = 65536. BorrowScratchBuffer both allocates this much and
// reports it as the size, so the two cannot differ.
constexpr LONG c_ScratchBufferSize = 64 * 1024;

// A range check, which takes the paint operations to be consecutive from fill up to
// fill-and-stroke. An operation numbered outside these ends is refused by the path, multipath and
// rectangle draws and by QueryPathBounds.
bool IsPaintOp(LONG op) {
    return op >= zoltZKRPaintOpFill && op <= zoltZKRPaintOpFillAndStroke;
}
}  // namespace

// Hands out the canvas's own pen rather than a clone, so state the caller changes on it is what
// QueryPathBounds, HitTestStroke and TestStroke read afterwards.
HRESULT ReferenceCanvas::get_Pen(IZKRPen** pen) {
    return Run("get_Pen", {}, [&] {
        if (!pen)
            return E_POINTER;
        return ComPtr<IZKRPen>(m_pen.Get()).CopyTo(pen);
    });
}

HRESULT ReferenceCanvas::get_Brush(IZKRBrush** brush) {
    return Run("get_Brush", {}, [&] {
        if (!brush)
            return E_POINTER;
        return ComPtr<IZKRBrush>(m_brush.Get()).CopyTo(brush);
    });
}

// --- drawing -----------------------------------------------------------------

HRESULT ReferenceCanvas::DrawPath(IZKRPath* path, LONG paintOp) {
    // Nothing is painted: the answer depends on the arguments alone. The argument text is built
    // before the lambda runs, so Label is handed a null path too, ahead of the check that refuses
    // it.
    return Run("DrawPath", Args(m_record->Label(path, "path"), paintOp), [&] {
        if (!path)
            return E_POINTER;
        return IsPaintOp(paintOp) ? S_OK : E_INVALIDARG;
    });
}

HRESULT ReferenceCanvas::DrawMultiPath(IZKRMultiPath* multiPath, LONG paintOp) {
    return Run("DrawMultiPath", Args(m_record->Label(multiPath, "multipath"), paintOp), [&] {
        if (!multiPath)
            return E_POINTER;
        return IsPaintOp(paintOp) ? S_OK : E_INVALIDARG;
    });
}

HRESULT ReferenceCanvas::DrawRect(const Trelmar::DRect* rect, LONG paintOp) {
    return Run("DrawRect", Args(rect, paintOp), [&] {
        if (!rect)
            return E_POINTER;
        return IsPaintOp(paintOp) ? S_OK : E_INVALIDARG;
    });
}

HRESULT ReferenceCanvas::DrawSimpleMarker(const Trelmar::DPoint* position, LONG shape,
                                          double halfSize, IZKRColor* fillColor, double strokeWidth,
                                          IZKRColor* strokeColor) {
    // Only the position is required. Shape, sizes and both colours go into the recorded arguments
    // unchecked, so a marker without a fill or stroke colour is still accepted.
    return Run("DrawSimpleMarker",
               Args(position, shape, halfSize, m_record->Label(fillColor, "color"), strokeWidth,
                    m_record->Label(strokeColor, "color")),
               [&] { return position ? S_OK : E_POINTER; });
}

HRESULT ReferenceCanvas::DrawImage(IZKRCanvasImage* image, LONG x, LONG y, LONG width, LONG height,
                                   const Trelmar::DRect* destination, LONG filter) {
    const std::string label = m_record->Label(image, "image");
    return Run("DrawImage", Args(label, x, y, width, height, destination, filter), [&] {
        if (!destination)
            return E_POINTER;
        return width < 0 || height < 0 ? E_INVALIDARG : S_OK;
    });
}

HRESULT ReferenceCanvas::CreateImage(IUnknown* image, IUnknown* colorMap, IZKRColor* tint,
                                     VARIANT_BOOL flag, IZKRCanvasImage** result) {
    return Run("CreateImage",
               Args(m_record->Label(image, "image"), m_record->Label(colorMap, "colormap"),
                    m_record->Label(tint, "color"), flag),
               [&] {
                   if (!result)
                       return E_POINTER;
                   // Image and device resolution are all that is passed on; colour map, tint and
                   // flag are only recorded. The resolution is read at each call, so a test that
                   // changes the settings affects the images made afterwards.
                   return CreateCanvasImage(image, m_deviceSettings->Values().resolution, result);
               });
}

HRESULT ReferenceCanvas::Call31(LONG value1, LONG value2) {
    return Run("Call31", Args(value1, value2), [] { return S_OK; });
}

HRESULT ReferenceCanvas::Call62(LONG value) {
    return Run("Call62", Args(value), [] { return S_OK; });
}

// --- text --------------------------------------------------------------------

HRESULT ReferenceCanvas::SetTextInBox(IZKRFormattedText* text, double width, double height,
                                      SHORT wrap) {
    return Run("SetTextInBox", Args(text ? "text" : "null", width, height, wrap), [&] {
        if (!text)
            return E_POINTER;
        // Set text paths stand in for the layout: the text is not looked into.
        if (m_textPathsSet)
            return SetCurrentText();
        TextSetup setup;
        setup.place = TextPlace::Box;
        setup.text = text;
        // The box has no matrix argument, so the layout takes the canvas's text transformation as
        // it stands at this call; SetTextInArea and SetTextOnPath use the caller's matrix instead.
        setup.transformation = m_transformations.text;
        setup.wrap = wrap;
        setup.width = width;
        setup.height = height;
        std::shared_ptr<ReferenceTextLayout> laidOut;
        const HRESULT hr = ReferenceTextLayout::LayOut(setup, &laidOut);
        if (FAILED(hr))
            return hr;
        // Reached only after the layout has succeeded, so a failed layout leaves the previous
        // current text in place.
        return SetCurrentText(std::move(laidOut));
    });
}

HRESULT ReferenceCanvas::SetTextInArea(IZKRFormattedText* text, IZKRMultiPath* area,
                                       const Trelmar::Transformation2D* transformation,
                                       VARIANT_BOOL wrap) {
    return Run(
        "SetTextInArea",
        Args(text ? "text" : "null", m_record->Label(area, "multipath"), transformation, wrap),
        [&] {
            if (!text || !area)
                return E_POINTER;
            if (m_textPathsSet)
                return SetCurrentText();
            TextSetup setup;
            setup.place = TextPlace::Area;
            setup.text = text;
            setup.area = area;
            if (transformation)
                setup.transformation = *transformation;
            // Any nonzero value counts as wrapping here, whereas SetTextInBox hands its SHORT on
            // unchanged.
            setup.wrap = wrap != VARIANT_FALSE;
            std::shared_ptr<ReferenceTextLayout> laidOut;
            const HRESULT hr = ReferenceTextLayout::LayOut(setup, &laidOut);
            if (FAILED(hr))
                return hr;
            return SetCurrentText(std::move(laidOut));
        });
}

HRESULT ReferenceCanvas::SetTextOnPath(IZKRFormattedText* text, IZKRPath* path,
                                       const Trelmar::Transformation2D* transformation,
                                       double offset) {
    return Run("SetTextOnPath",
               Args(text ? "text" : "null", m_record->Label(path, "path"), transformation, offset),
               [&] {
                   if (!text || !path)
                       return E_POINTER;
                   if (m_textPathsSet)
                       return SetCurrentText();
                   TextSetup setup;
                   setup.place = TextPlace::Path;
                   setup.text = text;
                   setup.layout = path;
                   if (transformation)
                       setup.transformation = *transformation;
                   setup.offset = offset;
                   std::shared_ptr<ReferenceTextLayout> laidOut;
                   const HRESULT hr = ReferenceTextLayout::LayOut(setup, &laidOut);
                   if (FAILED(hr))
                       return hr;
                   return SetCurrentText(std::move(laidOut));
               });
}

HRESULT ReferenceCanvas::get_TextDrawn(VARIANT_BOOL* drawn) {
    return Run("get_TextDrawn", {}, [&] {
        if (!drawn)
            return E_POINTER;
        // A value set in m_textDrawn wins over the layout. Otherwise the answer is false only when
        // there is a layout and it does not fit; without a layout it is true.
        if (m_textDrawn)
            *drawn = *m_textDrawn;
        else
            *drawn = m_currentText && !m_currentText->Fits() ? VARIANT_FALSE : VARIANT_TRUE;
        return S_OK;
    });
}

// Answers the link pieces from one of three sources: paths set for it, the current layout or, with
// neither, an empty list. Underlines are optional, and a null lines skips making them. Both
// outputs are cleared before the text is looked at, so an early return leaves null rather than a
// stale pointer.
HRESULT ReferenceCanvas::GetTextLinkPathEnum(double x, double y, IZKRTextPathEnum** pieces,
                                             IZKRPath** lines) {
    return Run("GetTextLinkPathEnum", Args(x, y, lines ? "lines" : "null"), [&] {
        if (!pieces)
            return E_POINTER;
        *pieces = nullptr;
        if (lines)
            *lines = nullptr;
        if (!HasCurrentText())
            return E_UNEXPECTED;
        if (m_linkPathsSet) {
            const HRESULT hr = CreateTextPathEnum(m_linkPieces, pieces);
            if (SUCCEEDED(hr) && lines)
                m_linkUnderlines.CopyTo(lines);
            return hr;
        }
        ComPtr<IZKREngine> engine;
        HRESULT hr = GetEngine(&engine);
        if (FAILED(hr))
            return hr;
        // Set text paths stand in for a layout that has no links.
        std::vector<ComPtr<IZKRPath>> made;
        ComPtr<IZKRPath> underlines;
        if (m_currentText)
            hr = m_currentText->MakeLinkPaths(engine.Get(), x, y, TextMovedSinceLayout(), &made,
                                              lines ? &underlines : nullptr);
        else if (lines)
            hr = engine->CreatePath(underlines.Put());
        if (FAILED(hr))
            return hr;
        hr = CreateTextPathEnum(std::move(made), pieces);
        // Detach hands the reference over to the caller. If the enumeration failed, the ComPtr
        // releases the underlines instead and lines stays null.
        if (SUCCEEDED(hr) && lines)
            *lines = underlines.Detach();
        return hr;
    });
}

HRESULT ReferenceCanvas::put_Flag135(VARIANT_BOOL value) {
    return Run("put_Flag135", Args(value), [&] {
        m_flag135 = value;
        return S_OK;
    });
}

HRESULT ReferenceCanvas::get_TextFlag142(VARIANT_BOOL* value) {
    return Run("get_TextFlag142", {}, [&] {
        if (!value)
            return E_POINTER;
        *value = m_textFlag142;
        return S_OK;
    });
}

HRESULT ReferenceCanvas::put_TextOption145(SHORT value) {
    return Run("put_TextOption145", Args(value), [&] {
        m_textOption145 = value;
        return S_OK;
    });
}

HRESULT ReferenceCanvas::QueryInt147(LONG* value) {
    return Run("QueryInt147", {}, [&] {
        if (!value)
            return E_POINTER;
        *value = m_exportCounts[0];
        return S_OK;
    });
}

HRESULT ReferenceCanvas::QueryInt148(LONG* value) {
    return Run("QueryInt148", {}, [&] {
        if (!value)
            return E_POINTER;
        *value = m_exportCounts[1];
        return S_OK;
    });
}

HRESULT ReferenceCanvas::QueryInt149(LONG* value) {
    return Run("QueryInt149", {}, [&] {
        if (!value)
            return E_POINTER;
        *value = m_exportCounts[2];
        return S_OK;
    });
}

// --- geometric queries -------------------------------------------------------

HRESULT ReferenceCanvas::QueryPathBounds(IZKRGeometry* geometry, LONG paintOp,
                                         Trelmar::DRect* bounds) {
    return Run("QueryPathBounds", Args(m_record->Label(geometry, "geometry"), paintOp), [&] {
        if (!geometry || !bounds)
            return E_POINTER;
        if (!IsPaintOp(paintOp))
            return E_INVALIDARG;
        Trelmar::DRect r;
        // The bounds are transformed into device space before the pen margin is added, so the
        // local transformation does not scale the margin: under a scale of 2, a margin of 1.5
        // stays 1.5 and does not become 3.
        const HRESULT hr = geometry->QueryTransformedBounds(&m_transformations.local, &r);
        if (FAILED(hr))
            return hr;
        if (paintOp & zoltZKRPaintOpStroke)
            r.Inflate(m_pen->State().Margin());
        *bounds = r;
        return S_OK;
    });
}

// Changes the caller's path in place: it first moves into device space, then its curves are
// flattened with m_tolerance. Calling this twice on the same path therefore applies the local
// transformation twice.
HRESULT ReferenceCanvas::FlattenPath(IZKRPath* path) {
    return Run("FlattenPath", m_record->Label(path, "path"), [&] {
        if (!path)
            return E_POINTER;
        if (!m_transformations.local.IsIdentity()) {
            const HRESULT hr = path->Transform(&m_transformations.local);
            if (FAILED(hr))
                return hr;
        }
        // Any answer but S_OK, failures included, counts as no curves. The path has already been
        // transformed by then and is finished.
        if (path->HasCurves(nullptr) != S_OK)
            return S_OK;
        return path->Flatten(m_tolerance, VARIANT_FALSE, VARIANT_FALSE, VARIANT_FALSE);
    });
}

// The answer comes twice: in the optional hit and in the return value, S_OK for on the stroke and
// S_FALSE for off it. A caller that looks only at SUCCEEDED cannot tell the two apart.
HRESULT ReferenceCanvas::HitTestStroke(const Trelmar::DPoint* point, IZKRPath* path,
                                       VARIANT_BOOL* hit) {
    return Run("HitTestStroke", Args(point, m_record->Label(path, "path")), [&] {
        if (!point || !path)
            return E_POINTER;
        if (hit)
            *hit = VARIANT_FALSE;
        ComPtr<IZKRPath> device;
        // The clone takes the transformation, so unlike in FlattenPath the caller's path is left
        // unchanged.
        HRESULT hr = path->ClonePath(device.Put());
        if (FAILED(hr))
            return hr;
        if (!device)
            return E_FAIL;
        if (!m_transformations.local.IsIdentity()) {
            hr = device->Transform(&m_transformations.local);
            if (FAILED(hr))
                return hr;
        }
        VARIANT_BOOL onStroke = VARIANT_FALSE;
        // The reach is half the pen width from the outline, in device units: a width of 3 gives
        // 1.5. fabs keeps a negative width from giving a negative reach.
        hr = device->HitTestOutline(point, std::fabs(m_pen->State().width) / 2.0, &onStroke);
        if (FAILED(hr))
            return hr;
        if (hit)
            *hit = onStroke ? VARIANT_TRUE : VARIANT_FALSE;
        return onStroke ? S_OK : S_FALSE;
    });
}

HRESULT ReferenceCanvas::SetTestRect(LONG slot, const Trelmar::DRect* rect) {
    return Run("SetTestRect", Args(slot, rect), [&] {
        if (!rect)
            return E_POINTER;
        // There is one test rectangle whatever the slot, and a later call replaces it. It is
        // stored under the transformation current now, so changing the transformation afterwards
        // does not move it.
        m_testRect = m_transformations.local.ApplyToRect(*rect);
        return S_OK;
    });
}

HRESULT ReferenceCanvas::QueryTestResult(LONG slot, LONG option, LONG* result) {
    return Run("QueryTestResult", Args(slot, option), [&] {
        if (!result)
            return E_POINTER;
        // What the test rectangle covers is kept when it shows.
        *result = m_testRect.IsIntersectingEx(m_visibleBounds) ? 1 : 0;
        return S_OK;
    });
}

HRESULT ReferenceCanvas::Call122(IFiguronWrapper* test, double tolerance, IZKRPath* path,
                                 SHORT option, SHORT* result) {
    return Run("Call122",
               Args(test ? "test" : "null", tolerance, m_record->Label(path, "path"), option), [&] {
                   if (!test || !path || !result)
                       return E_POINTER;
                   // A set answer replaces the geometric test but not the null checks. Any nonzero
                   // answer is copied as it is and returned as S_OK, zero as S_FALSE.
                   if (m_call122Answer) {
                       *result = *m_call122Answer;
                       return *result ? S_OK : S_FALSE;
                   }
                   return TestStroke(test, tolerance, path, option, result);
               });
}

// The area the current pen covers along the path in device space, grown
// by the tolerance, against the test: met (option 0) or contained.
HRESULT ReferenceCanvas::TestStroke(IFiguronWrapper* test, double tolerance, IZKRPath* path,
                                    SHORT option, SHORT* result) {
    *result = VARIANT_FALSE;
    ComPtr<IZKRPath> stroke;
    // The steps below transform and widen the path in place, so they have to work on a clone.
    HRESULT hr = path->ClonePath(stroke.Put());
    if (FAILED(hr))
        return hr;
    if (!stroke)
        return E_FAIL;
    if (!m_transformations.local.IsIdentity()) {
        hr = stroke->Transform(&m_transformations.local);
        if (FAILED(hr))
            return hr;
    }
    const PenState& pen = m_pen->State();
    // The tolerance grows the stroke on both sides, hence twice: width 4 with tolerance 0.5
    // becomes 5. NaN, infinite, zero and negative tolerances add nothing.
    const double grow = std::isfinite(tolerance) && tolerance > 0.0 ? 2.0 * tolerance : 0.0;
    // Has to follow the transformation, so that the pen width counts in device units and is not
    // scaled.
    hr = stroke->Call39(std::fabs(pen.width) + grow, pen.caps, pen.joins, pen.miterLimit,
                        m_tolerance);
    if (FAILED(hr))
        return hr;
    const ComPtr<IFiguronWrapper> area =
        ConvertToFiguronWrapper(stroke.Get(), VARIANT_TRUE, m_tolerance);
    if (!area)
        return E_FAIL;
    VARIANT_BOOL relation = VARIANT_FALSE;
    bool yes = false;
    if (option == 0) {
        hr = test->Disjoint(area.Get(), &relation);
        // Disjoint answers the opposite of met, so false means yes. A failed call can leave
        // relation false and so make yes true, which is why hr has to be checked before yes is
        // used.
        yes = relation == VARIANT_FALSE;
    } else {
        hr = test->Contains(area.Get(), &relation);
        yes = relation != VARIANT_FALSE;
    }
    if (FAILED(hr))
        return hr;
    *result = yes ? VARIANT_TRUE : VARIANT_FALSE;
    return yes ? S_OK : S_FALSE;
}

HRESULT ReferenceCanvas::Query74(LONG* value) {
    return Run("Query74", {}, [&] {
        if (!value)
            return E_POINTER;
        *value = m_query74;
        return S_OK;
    });
}

HRESULT ReferenceCanvas::Query117(LONG* value) {
    return Run("Query117", {}, [&] {
        if (!value)
            return E_POINTER;
        *value = m_query117;
        return S_OK;
    });
}

// --- resources ---------------------------------------------------------------

HRESULT ReferenceCanvas::BorrowScratchBuffer(BYTE** buffer, LONG* size, LONG* cookie) {
    return Run("BorrowScratchBuffer", {}, [&] {
        if (!buffer || !size || !cookie)
            return E_POINTER;
        // Each loan gets a new cookie, and returning a buffer does not free its number for reuse,
        // so a stale cookie is not mistaken for a later loan.
        const LONG c = m_nextBufferCookie++;
        std::vector<BYTE>& lent = m_buffers[c];
        // Zeroed on every loan. The vector must not be resized while it is lent, as the caller
        // holds its data pointer.
        lent.assign(c_ScratchBufferSize, 0);
        *buffer = lent.data();
        *size = c_ScratchBufferSize;
        *cookie = c;
        return S_OK;
    });
}

HRESULT ReferenceCanvas::ReturnScratchBuffer(LONG cookie) {
    return Run("ReturnScratchBuffer", Args(cookie), [&] {
        // Erasing the entry frees the memory, so the caller's pointer ends here. An unknown
        // cookie, or one returned twice, erases nothing and is reported.
        if (m_buffers.erase(cookie) == 0) {
            m_brackets.Report("no such scratch buffer: " + m_record->CurrentCall());
            return E_INVALIDARG;
        }
        return S_OK;
    });
}

HRESULT ReferenceCanvas::Lock() {
    return Run("Lock", {}, [&] {
        ++m_lockDepth;
        return S_OK;
    });
}

HRESULT ReferenceCanvas::Unlock() {
    return Run("Unlock", {}, [&] {
        // Locks nest by count: after two Lock calls a third Unlock is refused. The check comes
        // before the decrement, so the depth does not go below zero.
        if (m_lockDepth == 0) {
            m_brackets.Report("nothing to unlock: " + m_record->CurrentCall());
            return E_UNEXPECTED;
        }
        --m_lockDepth;
        return S_OK;
    });
}

BOOL ReferenceCanvas::Continue(LONG reserved) {
    // An injected failure answers "cancelled".
    BOOL goOn = FALSE;
    const HRESULT hr = Run("Continue", Args(reserved), [&] {
        goOn = m_continue.Take() ? TRUE : FALSE;
        return S_OK;
    });
    return SUCCEEDED(hr) ? goOn : FALSE;
}

}  // namespace ZKR
