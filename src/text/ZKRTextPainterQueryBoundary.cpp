// The text painter's boundary: the area its text occupies on a geometry,
// as a multipath in the canvas's drawing space. Area text answers with its
// area, text along a line with an envelope per word, text at points with
// its cells or boxes; each is grown by the halo and doubled by the glyph
// shadow, and on request joined by the background's or the highlights'
// outlines.
#include <cmath>
#include <limits>

#include "qoncore/Assert.h"
#include "text/LineTextEnvelope.h"
#include "text/RotationRestorer.h"
#include "text/TextHighlights.h"
#include "text/TextQueryScope.h"
#include "text/ZKRTextPainter.h"

namespace ZKR {

namespace {

// Start value for rectangles that a query is to fill, so one left unfilled does not pass for a
// rectangle at the origin.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double c_DefaultTolerance = 1000.0;
// Tested in the painter's layout flags before line text is split into words.
constexpr LONG c_MultipartFlag = 0x10;
constexpr float c_WideningMiterLimit = 10.0f;

// Boundary modes (the painter mode).
constexpr uint32_t c_ModeMergedBoxes = 1;
// Makes QueryTextBoundary ask for glyph paths; in every other mode it asks for cells.
constexpr uint32_t c_ModeGlyphPaths = 2;

// Path options of the canvas's text path enumerator.
constexpr LONG c_GlyphPaths = 0;
constexpr LONG c_GlyphCells = 5;

// The default is set again after a failure, in case the call wrote something before failing.
double CanvasTolerance(IZKRCanvas* canvas) {
    double tolerance = c_DefaultTolerance;
    if (FAILED(canvas->get_Tolerance(&tolerance)))
        tolerance = c_DefaultTolerance;
    return tolerance;
}

// A copy of `path` mapped by `transformation` and appended to `result`.
HRESULT AppendMovedCopy(IZKRPath* path, const Trelmar::Transformation2D& transformation,
                        IZKRMultiPath* result) {
    // The copy is what gets moved, so the source path stays in place and can already be part of
    // the result.
    ComPtr<IZKRPath> copy;
    HRESULT hr = path->ClonePath(copy.Put());
    if (FAILED(hr))
        return hr;
    if (!copy)
        return E_FAIL;
    copy->Transform(&transformation);
    return result->InsertPath(-1, copy.Get());
}

}  // namespace

// What the text part of the boundary reads of the painter, fixed at its start.
struct ZKRTextPainter::BoundaryValues {
    bool shadow = false;
    bool halo = false;
    // The extent counts both sides, so users halve it. A halo size of 2 and a symbol value of 1
    // give 2 * 2 + 1 = 5, which is 2.5 on each side.
    double haloExtent = 0.0;
    // The same offset as a transformation, for shapes that are not plain rectangles.
    Trelmar::Transformation2D shadowMove;
    double tolerance = c_DefaultTolerance;
    uint32_t mode = c_ModeMergedBoxes;
};

namespace {

// The envelope of one pass over the cells, appended when there is one.
HRESULT AppendEnvelope(IZKRTextPathEnum* cells, const LabelTextMapper::Ranges& words, bool halo,
                       double haloExtent, double tolerance, IZKRMultiPath* result) {
    // No envelope is not an error: the result is simply left without an addition.
    ComPtr<IZKRPath> envelope;
    BuildLineTextEnvelope(envelope.Put(), cells, words, halo, haloExtent, tolerance);
    return envelope ? result->InsertPath(-1, envelope.Get()) : S_OK;
}

}  // namespace

// Gathers the outlines of the decorations first, then the text's own part from QueryAreaBoundary
// or QueryTextBoundary, joins them and merges the paths where the mode or an area asks for it. A
// caller may pass a null `boundary`; the work is then done and its result released.
HRESULT ZKRTextPainter::QueryBoundary(IZKRCanvas* canvas, IZKRGeometry* geometry,
                                      zoltGeometryType type, SHORT decorations,
                                      IZKRMultiPath** boundary) {
    if (!canvas) {
        ZOLT_REPORT("piCanvas");
        return E_POINTER;
    }
    if (!geometry) {
        ZOLT_REPORT("piGeometry");
        return E_POINTER;
    }
    // The geometry rotation holds for the whole call, every layout included.
    RotationRestorer rotation(this);
    // Has to come before the queries below, which take the text rotation from the painter
    // themselves.
    if (!OwnRotation())
        rotation.Replace(GeometryRotation());

    // Both outlines are kept aside until the text part exists. VARIANT_TRUE is -1, so a caller
    // passing 1 gets the text part alone.
    ComPtr<IZKRMultiPath> backgroundOutline;
    ComPtr<IZKRMultiPath> highlightOutline;
    // Only exactly TRUE asks for the decorations.
    if (decorations == VARIANT_TRUE) {
        HRESULT hr = QueryBackgroundBoundary(canvas, geometry, type, backgroundOutline.Put());
        if (FAILED(hr))
            return hr;
        if (m_ipBackground) {
            VARIANT_BOOL standalone = VARIANT_FALSE;
            m_ipBackground->get_HandlesText(&standalone);
            // A standalone background answers for the text: its outline is all.
            if (standalone && backgroundOutline) {
                // QueryInterface takes a reference for the caller, while the local pointer gives
                // up its own on return.
                if (!boundary)
                    return S_OK;
                return backgroundOutline->QueryInterface(iid_of<IZKRMultiPath>(),
                                                         reinterpret_cast<void**>(boundary));
            }
        } else {
            // Highlights are asked for only when the painter has no background, so at most one of
            // the two outlines is ever filled.
            hr = QueryHighlightBoundary(canvas, geometry, type, highlightOutline);
            if (FAILED(hr))
                return hr;
        }
    }

    BoundaryValues values;
    values.shadow = HasGlyphShadow();
    values.halo = HasHalo();
    values.haloExtent = 2.0 * m_haloSize;
    if (m_ipHaloSymbol) {
        double factor = 1.0;
        double value = 0.0;
        m_ipHaloSymbol->QueryInflateCoefs(&factor, &value);
        values.haloExtent += value;
    }
    values.shadowMove =
        Trelmar::Transformation2D::Translation(m_glyphShadowOffsetX, m_glyphShadowOffsetY);
    values.tolerance = CanvasTolerance(canvas);
    values.mode = m_painterMode;

    // Envelopes are treated like polygons: the area itself answers, and no text is laid out for
    // this part.
    const bool area = type == zoltGeometryPolygon || type == zoltGeometryEnvelope;
    ComPtr<IZKRMultiPath> result;
    const HRESULT hr = area ? QueryAreaBoundary(canvas, geometry, values, result)
                            : QueryTextBoundary(canvas, geometry, type, values, result);
    if (FAILED(hr))
        return hr;
    // QueryAreaBoundary signals this by leaving the result null with S_OK. Outlines gathered
    // earlier are not returned in this case either.
    if (!result) {
        // An area that is no path has no boundary.
        if (boundary)
            *boundary = nullptr;
        return S_OK;
    }

    // Joined before the merge, so that the union below takes in the decorations as well.
    if (backgroundOutline)
        result->AppendMultiPath(backgroundOutline.Get());
    if (highlightOutline)
        result->AppendMultiPath(highlightOutline.Get());
    // A single path needs no union. An area with a halo and a shadow can reach this point with
    // four paths and leave with one.
    LONG count = -1;
    if ((area || values.mode == c_ModeMergedBoxes) && result->get_PathCount(&count) == S_OK &&
        count > 1) {
        ComPtr<IZKRPath> merged;
        if (FAILED(NewEngineObject(CLSID_ZKRPath, merged)))
            return E_FAIL;
        // A merge that fails keeps the paths apart rather than lose them.
        if (SUCCEEDED(result->Clip34(merged.Get(), zoltZKRGeometricOperationUnion, nullptr, 0,
                                     values.tolerance))) {
            // Emptied only once the union has succeeded, since until then these paths are the only
            // copy.
            result->SetEmpty();
            result->InsertPath(-1, merged.Get());
        }
    }
    if (boundary)
        *boundary = result.Detach();
    return S_OK;
}

// A shape that is a rectangle on the canvas is answered by one adjusted rectangle. Any other shape
// is answered by up to four paths: the area, its widened outline and a shadow copy of each, which
// QueryBoundary then merges.
HRESULT ZKRTextPainter::QueryAreaBoundary(IZKRCanvas* canvas, IZKRGeometry* geometry,
                                          const BoundaryValues& values,
                                          ComPtr<IZKRMultiPath>& result) {
    const ComPtr<IZKRPath> area = QueryAs<IZKRPath>(geometry);
    // The result stays null, which QueryBoundary turns into a null boundary.
    if (!area)
        return S_OK;
    if (FAILED(NewEngineObject(CLSID_ZKRMultiPath, result)))
        return E_FAIL;
    // The area value is taken off the halo's reach on one side. An extent of 5 and a value of 1
    // leave 2.5 - 1 = 1.5; a value of 3 gives -0.5, and the area does not grow.
    const double growth = values.haloExtent / 2.0 - m_areaValue1;
    const bool grows = values.halo && growth > 0.0;
    Trelmar::Transformation2D m;
    canvas->get_Transformation(&m);

    Trelmar::DRect rectangle(kNaN, kNaN, kNaN, kNaN);
    // The canvas transformation goes into the question, so the rectangle comes back in canvas
    // space and needs no mapping afterwards.
    if (area->QueryRectangle(&m, 1e-7, 0x1p-52, &rectangle, nullptr) == S_OK) {
        if (grows)
            rectangle.Inflate(1.0, growth);
        if (values.shadow) {
            // The union spans the rectangle and its shadow. A rectangle from 0 to 10 both ways,
            // with a shadow offset of (3, 2), becomes 0 to 13 by 0 to 12.
            Trelmar::DRect moved = rectangle;
            moved.Offset(m_glyphShadowOffsetX, m_glyphShadowOffsetY);
            rectangle.Union(moved);
        }
        ComPtr<IZKRPath> path;
        if (FAILED(NewEngineObject(CLSID_ZKRPath, path)))
            return E_FAIL;
        path->Query74(&rectangle);
        return result->InsertPath(-1, path.Get());
    }

    // Mapping a copy leaves the caller's geometry in its own coordinates.
    ComPtr<IZKRPath> mapped;
    HRESULT hr = area->ClonePath(mapped.Put());
    if (FAILED(hr))
        return hr;
    if (!mapped)
        return E_FAIL;
    mapped->Transform(&m);
    hr = result->InsertPath(-1, mapped.Get());
    if (FAILED(hr))
        return hr;
    ComPtr<IZKRPath> widened;
    if (grows) {
        hr = mapped->ClonePath(widened.Put());
        if (FAILED(hr))
            return hr;
        if (!widened)
            return E_FAIL;
        // The width is twice the growth because a widened outline spreads half of it to either
        // side: a growth of 1.5 needs a width of 3.
        hr = widened->Call39(2.0 * growth, zoltZKRCapsRound, zoltZKRJoinsRound,
                             c_WideningMiterLimit, values.tolerance);
        if (FAILED(hr))
            return hr;
        hr = result->InsertPath(-1, widened.Get());
        if (FAILED(hr))
            return hr;
    }
    // The shadow repeats whatever was added before it, so the widened path is copied only if there
    // is one.
    if (values.shadow) {
        hr = AppendMovedCopy(mapped.Get(), values.shadowMove, result.Get());
        if (FAILED(hr))
            return hr;
        if (widened) {
            hr = AppendMovedCopy(widened.Get(), values.shadowMove, result.Get());
            if (FAILED(hr))
                return hr;
        }
    }
    return S_OK;
}

// Prepares the text, measures its rectangle and lets TextHighlights turn it into outlines. S_OK
// with a null result means there is no text or it has no highlights.
HRESULT ZKRTextPainter::QueryHighlightBoundary(IZKRCanvas* canvas, IZKRGeometry* geometry,
                                               zoltGeometryType type,
                                               ComPtr<IZKRMultiPath>& highlights) {
    highlights = nullptr;
    TextQueryScope scope(*this, canvas);
    HRESULT hr = scope.Prepare(geometry, type, 0);
    if (FAILED(hr))
        return hr;
    if (!scope.HasText() || !FormattedTextHasHighlights(scope.Record().ipFormattedText.Get()))
        return S_OK;
    hr = scope.Estimate(type == zoltGeometryPoint ? 0 : 2, false);
    if (FAILED(hr))
        return hr;
    Trelmar::DRect bounds = scope.Estimated();
    const TextObjectParameters& record = scope.Record();
    // Turned point text is measured by its box, not by the box's image.
    if (record.kind == c_KindPoint && !(TextRotation() == 0.0)) {
        // The box keeps the centre but takes the laid-out size: centre (100, 50), width 40 and
        // height 10 give 80 to 120 by 45 to 55.
        const Trelmar::DPoint centre = bounds.Center();
        bounds = Trelmar::DRect(centre.x - record.width / 2.0, centre.y - record.height / 2.0,
                                centre.x + record.width / 2.0, centre.y + record.height / 2.0);
    }
    // Scaling comes last, so it applies to the replaced box as well as to the estimate.
    bounds = scope.Scale().ApplyToRect(bounds);

    TextHighlights collected(this);
    // A separate copy, because `bounds` is itself the last argument of the same call.
    const Trelmar::DRect textRect = bounds;
    hr = collected.SetupTextHighlights(canvas, geometry, m_layoutFlags, textRect, false,
                                       TextRotationCos(), TextRotationSin(), bounds);
    if (FAILED(hr))
        return hr;
    return collected.QueryBoundary(canvas, CanvasTolerance(canvas), highlights.Put());
}

// Lays the text out in a scope and walks its cells. Text at points yields glyph paths or one
// turned box per point, depending on the mode, and text along a line yields envelopes. The result
// is assigned only at the end, so a failure leaves the caller's pointer as it was.
HRESULT ZKRTextPainter::QueryTextBoundary(IZKRCanvas* canvas, IZKRGeometry* geometry,
                                          zoltGeometryType type, const BoundaryValues& values,
                                          ComPtr<IZKRMultiPath>& result) {
    // Null for any other geometry. It decides both the upright layout and the copying to every
    // point.
    const ComPtr<IZKRMultiPoint> multipoint = QueryAs<IZKRMultiPoint>(geometry);
    const double layoutRotation = TextRotation();
    Trelmar::Transformation2D m;
    canvas->get_Transformation(&m);

    TextQueryScope scope(*this, canvas);
    // Text at points is laid out upright; its boxes are turned afterwards.
    HRESULT hr = scope.Prepare(geometry, type, 0, multipoint ? 0.0 : layoutRotation);
    if (FAILED(hr))
        return hr;
    // Missing text is an error here and ends the whole boundary query, whereas
    // QueryBackgroundBoundary answers S_FALSE, which lets it go on.
    if (!scope.HasText())
        return E_FAIL;
    const TextObjectParameters& record = scope.Record();
    const LONG option = values.mode == c_ModeGlyphPaths ? c_GlyphPaths : c_GlyphCells;
    ComPtr<IZKRTextPathEnum> cells;
    hr = canvas->GetTextPathEnum(record.originX, record.originY, option, cells.Put());
    if (FAILED(hr))
        return hr;
    if (!cells)
        return E_FAIL;
    ComPtr<IZKRMultiPath> made;
    if (FAILED(NewEngineObject(CLSID_ZKRMultiPath, made)))
        return E_FAIL;

    if (record.kind == c_KindPoint) {
        // A background that handles the text keeps the glyph paths out of the result.
        bool standalone = false;
        if (m_ipBackground) {
            VARIANT_BOOL flag = VARIANT_FALSE;
            m_ipBackground->get_HandlesText(&flag);
            standalone = flag != VARIANT_FALSE;
        }
        Trelmar::DRect united;
        // One pass serves both uses: each cell's bounds are grown, joined with their shadow and
        // added to `united`, while in glyph mode the cell itself goes into the result without
        // growth or shadow.
        for (;;) {
            ComPtr<IZKRPath> cell;
            // Anything but S_OK ends the pass, errors included, and the cells seen so far still
            // count.
            if (cells->Next(cell.Put(), nullptr) != S_OK || !cell)
                break;
            Trelmar::DRect bounds(kNaN, kNaN, kNaN, kNaN);
            cell->QueryBounds(&bounds);
            if (values.halo)
                bounds.Inflate(1.0, values.haloExtent / 2.0);
            if (values.shadow) {
                Trelmar::DRect moved = bounds;
                moved.Offset(m_glyphShadowOffsetX, m_glyphShadowOffsetY);
                bounds.Union(moved);
            }
            united.Union(bounds);
            if (values.mode == c_ModeGlyphPaths && !standalone)
                made->Call27(-1, cell.Get());
        }
        if (values.mode == c_ModeMergedBoxes && multipoint) {
            // The text laid out at the first point is copied to every point.
            ComPtr<IZKRPointEnum> points;
            multipoint->get_Points(points.Put());
            Trelmar::DPoint p;
            VARIANT_BOOL valid = VARIANT_FALSE;
            if (points && SUCCEEDED(points->First(&p, &valid)) && valid) {
                const Trelmar::DPoint first = m.Apply(p);
                do {
                    const Trelmar::DPoint c = m.Apply(p);
                    Trelmar::DRect box = united;
                    // The move is the distance between the mapped points. With the first at (100,
                    // 100) and this one at (130, 90), the box shifts by (30, -10); at the first
                    // point it does not move.
                    box.Offset(c.x - first.x, c.y - first.y);
                    ComPtr<IZKRPath> path;
                    if (FAILED(NewEngineObject(CLSID_ZKRPath, path)))
                        return E_FAIL;
                    path->Query74(&box);
                    if (layoutRotation != 0.0) {
                        // Each box turns about its own point, because the layout was made with
                        // rotation 0 for multipoints.
                        const auto turn = Trelmar::Transformation2D::Rotation(layoutRotation, c);
                        path->Transform(&turn);
                    }
                    made->InsertPath(-1, path.Get());
                    // Cleared before Next, so an old TRUE cannot keep the loop running.
                    valid = VARIANT_FALSE;
                } while (SUCCEEDED(points->Next(&p, &valid)) && valid);
            }
        }
    }
    if (record.kind == c_KindLine) {
        // Stays empty unless the condition below holds, which makes the envelope treat the text as
        // one word.
        LabelTextMapper::Ranges words;
        // Multipart text of glyph parts is enveloped word by word; anything
        // else as one word.
        if ((m_layoutFlags & c_MultipartFlag) && m_textParts.Count() > 0 && (m_textParts[0] & 1)) {
            hr = SimplifiedTextWords(words);
            if (FAILED(hr))
                return hr;
        }
        hr = AppendEnvelope(cells.Get(), words, values.halo, values.haloExtent, values.tolerance,
                            made.Get());
        if (FAILED(hr))
            return hr;
        if (values.shadow) {
            // The first pass has used up the enumerator, so the shadow gets a new one whose origin
            // is shifted by the shadow offset. Its envelope is built from the same words.
            cells = nullptr;
            hr =
                canvas->GetTextPathEnum(record.originX + m_glyphShadowOffsetX,
                                        record.originY + m_glyphShadowOffsetY, option, cells.Put());
            if (FAILED(hr))
                return hr;
            // The shadow is optional: a null enumerator only leaves it out, while for the text
            // itself it was E_FAIL.
            if (cells) {
                hr = AppendEnvelope(cells.Get(), words, values.halo, values.haloExtent,
                                    values.tolerance, made.Get());
                if (FAILED(hr))
                    return hr;
            }
        }
    }
    result = made;
    return S_OK;
}

// Lays the text out, lets the background add its outline to a new multipath and places that
// outline where needed. Without a background the answer is S_OK and a null outline, which
// QueryBoundary takes as nothing to add.
HRESULT ZKRTextPainter::QueryBackgroundBoundary(IZKRCanvas* canvas, IZKRGeometry* geometry,
                                                zoltGeometryType type, IZKRMultiPath** outline) {
    if (!canvas) {
        ZOLT_REPORT("piCanvas");
        return E_POINTER;
    }
    if (!geometry) {
        ZOLT_REPORT("piGeometry");
        return E_POINTER;
    }
    if (outline)
        *outline = nullptr;
    if (!m_ipBackground)
        return S_OK;

    TextQueryScope scope(*this, canvas);
    // The caller has set the rotation for the whole call.
    HRESULT hr = scope.Prepare(geometry, type, 0, TextRotation());
    if (FAILED(hr))
        return hr;
    if (!scope.HasText())
        return S_FALSE;
    // The estimate has to come after Prepare and before the dispatch, which works on the same
    // scope.
    hr = scope.Estimate(type == zoltGeometryPoint ? 0 : 2, false);
    if (FAILED(hr))
        return hr;

    ComPtr<IZKRMultiPath> made;
    if (FAILED(NewEngineObject(CLSID_ZKRMultiPath, made)))
        return E_FAIL;
    TextQueryScope::BackgroundOptions options;
    options.pointTextBox = true;
    options.unscaled = true;
    options.turnHighlights = true;
    options.standaloneScope = true;
    // The scope supplies the rectangle and transformations, and the callback passes them on with
    // `made` as the target, so whatever the background adds is collected in one multipath.
    hr = scope.DispatchBackground(
        geometry, type,
        [&](IZKRBackground* background, const Trelmar::DRect* rect,
            const Trelmar::Transformation2D* transform, const Trelmar::Transformation2D* area) {
            return background->QueryOutline(canvas, this, nullptr, rect, transform, area, 0,
                                            made.Get());
        },
        options);
    if (FAILED(hr))
        return hr;
    // The outline laid around the text is placed by R; a standalone one is
    // placed already.
    VARIANT_BOOL standalone = VARIANT_FALSE;
    // If the question fails the flag stays FALSE, and the outline is placed like one laid around
    // the text.
    m_ipBackground->get_HandlesText(&standalone);
    if (!standalone)
        made->Transform(&scope.Rest());
    // Without an output pointer the multipath is released on return.
    if (outline)
        *outline = made.Detach();
    return S_OK;
}

}  // namespace ZKR
