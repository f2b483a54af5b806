// The character marker's queries: hit and intersection tests, outline,
// bounds and visual snap. None looks at the glyph's shape itself: each
// prepares the canvas's current text with the glyph and reads back the
// glyph paths the canvas then holds (kind 2 the coarse cells, kind 0 the
// outlines), and clears the current text before it returns.
//
// The hit and intersection tests place the glyph as drawing does (the
// local transformation record); the outline and bounds map it with the
// glyph transformation, which is built from the same record.
#include "core/canvas/CurrentTextGuard.h"
#include "core/canvas/GraphicStateGuard.h"
#include "core/canvas/TextScopeGuard.h"
#include "core/geometry/FiguronWrapper.h"
#include "core/nesting/NestingGuard.h"
#include "core/symbol/SymbolSupport.h"
#include "markers/MarkerSnapPoint.h"
#include "markers/ZKRCharacterMarkerSymbol.h"
#include "ostrivel/IZKRSnapSystem2D.h"
#include "ostrivel/IZKRTextDraw.h"
#include "qoncore/Assert.h"
#include "qoncore/Boundary.h"
#include "symbols/ConvertToFiguronWrapper.h"

namespace ZKR {

namespace {

// The text transformation's part of the graphic state.
constexpr LONG c_TextState = 0x100;
// Glyph paths of the current text.
constexpr LONG c_OutlinePaths = 0;
constexpr LONG c_CoarsePaths = 2;

// Only an exact VARIANT_TRUE counts as flipped. The getter's result is not checked, so a canvas
// that fails without writing the flag reads as not flipped.
bool FlipsY(IZKRCanvas* canvas) {
    VARIANT_BOOL flip = VARIANT_FALSE;
    canvas->get_FlipY(&flip);
    return flip == VARIANT_TRUE;
}

// The position mapped by the canvas's current local transformation.
Trelmar::DPoint Mapped(IZKRCanvas* canvas, const Trelmar::DPoint& at) {
    Trelmar::Transformation2D local;
    canvas->get_Transformation(&local);
    return local.Apply(at);
}

// Calls `visit(path)` for each path of the canvas's glyph paths of `kind`
// until it answers true (then `*stopped` is set) or fails. No enumerator
// visits nothing.
template <class Visit>
HRESULT ForEachTextPath(IZKRCanvas* canvas, LONG kind, Visit&& visit, bool* stopped = nullptr) {
    ComPtr<IZKRPathEnum> paths;
    HRESULT hr = canvas->GetTextPaths(kind, paths.Put());
    if (FAILED(hr))
        return hr;
    if (!paths)
        return S_OK;
    for (;;) {
        // Declared inside the loop, so each path is released before the next one is fetched.
        ComPtr<IZKRPath> path;
        VARIANT_BOOL fetched = VARIANT_FALSE;
        hr = paths->Next(path.Put(), &fetched);
        if (FAILED(hr))
            return hr;
        // Any success code other than S_OK, or a null path, is the normal end of the enumeration.
        // `fetched` is passed because the call takes it but is not consulted.
        if (hr != S_OK || !path)
            return S_OK;
        bool stop = false;
        hr = visit(path.Get(), &stop);
        if (FAILED(hr))
            return hr;
        // `*stopped` is only ever set to true here, never cleared, so the caller must start it at
        // false to tell an early stop from a full run.
        if (stop) {
            if (stopped)
                *stopped = true;
            return S_OK;
        }
    }
}

}  // namespace

// Makes the marker's glyph text the canvas's current text under `transformation`. The guard
// belongs to the caller and is told the outcome, so the text stays current after this returns and
// lasts as long as the caller's guard. The caller must therefore keep `text` in scope until it has
// finished reading the glyph paths. Success codes other than S_OK are folded into S_OK.
HRESULT ZKRCharacterMarkerSymbol::PrepareGlyph(IZKRCanvas* canvas,
                                               const Trelmar::Transformation2D& transformation,
                                               CurrentTextGuard& text) {
    const HRESULT hr = canvas->SetCharacterText(m_ipGlyphText.Get(), m_ipTextOption.Get(),
                                                &transformation, VARIANT_TRUE, VARIANT_FALSE);
    text.Accepted(hr);
    return FAILED(hr) ? hr : S_OK;
}

// --- hit test ---

HRESULT ZKRCharacterMarkerSymbol::HitTestPointImpl(Trelmar::DPoint*, double, IZKRCanvas* piCanvas,
                                                   Trelmar::DPoint* at,
                                                   Trelmar::Transformation2D* transform, LONG,
                                                   SHORT* pbHit) {
    ZOLT_CHECK_POINTER(pbHit);
    // Held to the end of the method, so that whatever is called below counts against the same
    // nesting bound. A false guard means the bound is already reached, and nothing further may be
    // called.
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    const HRESULT shown = VisibleOrBound();
    // A marker that is not shown answers S_FALSE and leaves *pbHit as the caller set it, because
    // the flag is cleared only after all the checks have passed.
    if (shown != S_OK)
        return FAILED(shown) ? shown : S_FALSE;
    if (at == nullptr) {
        ZOLT_REPORT("pMarkerPosition");
        return E_POINTER;
    }
    if (piCanvas == nullptr) {
        ZOLT_REPORT("piCanvas");
        return E_POINTER;
    }
    *pbHit = VARIANT_FALSE;
    return Qon::CallAtBoundary([&] {
        // The method's own test point and tolerance are unnamed and unused: the callback takes
        // both from the record that TestMarkerAt hands it.
        return TestMarkerAt(*this, piCanvas, *at, transform, [&](ZKRChainQueryRecord& record) {
            // The text transformation is read here, not set. The outline and bounds queries
            // instead push the graphic state and put their own.
            Trelmar::Transformation2D textTransformation;
            piCanvas->get_TextTransformation(&textTransformation);
            // Constructed before PrepareGlyph, so that every way out of the callback, failures
            // included, goes through the guard.
            CurrentTextGuard text(piCanvas);
            HRESULT hr = PrepareGlyph(piCanvas, textTransformation, text);
            if (FAILED(hr))
                return hr;
            const Trelmar::DPoint position = record.point;
            const double tolerance = record.tolerance;
            // Coarse pass: the glyph cells.
            bool inCell = false;
            // The first cell that holds the point, within the tolerance, ends the pass. A failed
            // test ends it as well, but as an error and not as a hit.
            hr = ForEachTextPath(
                piCanvas, c_CoarsePaths,
                [&](IZKRPath* cell, bool* stop) {
                    VARIANT_BOOL inside = VARIANT_FALSE;
                    const HRESULT tested = cell->IsPointInside(&position, tolerance, 0, &inside);
                    *stop = SUCCEEDED(tested) && inside != VARIANT_FALSE;
                    return tested;
                },
                &inCell);
            // A point in no cell ends the test here with *pbHit still VARIANT_FALSE, so no outline
            // is flattened. A glyph without cells takes the same way out.
            if (FAILED(hr) || !inCell)
                return hr;
            // Exact pass: the outlines, curves flattened first.
            double canvasTolerance = 0.0;
            // Two tolerances are at work: the canvas's governs how curves are flattened, the
            // record's how far from the glyph a point may still count as a hit.
            piCanvas->get_Tolerance(&canvasTolerance);
            bool hit = false;
            hr = ForEachTextPath(
                piCanvas, c_OutlinePaths,
                [&](IZKRPath* outline, bool* stop) {
                    // The answer is read from the return code, S_OK meaning that there are curves,
                    // so no out pointer is passed. Flatten works on `outline` itself, so the point
                    // test below sees the flattened path.
                    if (outline->HasCurves(nullptr) == S_OK) {
                        const HRESULT flattened = outline->Flatten(canvasTolerance, VARIANT_FALSE,
                                                                   VARIANT_FALSE, VARIANT_FALSE);
                        if (FAILED(flattened))
                            return flattened;
                    }
                    VARIANT_BOOL inside = VARIANT_FALSE;
                    const HRESULT tested = outline->IsPointInside(&position, tolerance, 0, &inside);
                    *stop = SUCCEEDED(tested) && inside != VARIANT_FALSE;
                    return tested;
                },
                &hit);
            // *pbHit is written only after the outline pass has succeeded, so a failure there
            // leaves VARIANT_FALSE and not a half-found answer.
            if (FAILED(hr))
                return hr;
            *pbHit = hit ? VARIANT_TRUE : VARIANT_FALSE;
            return S_OK;
        });
    });
}

// --- intersection test ---

HRESULT ZKRCharacterMarkerSymbol::IntersectTestPointImpl(IFiguronWrapper*, double,
                                                         IZKRCanvas* piCanvas, Trelmar::DPoint* at,
                                                         Trelmar::Transformation2D* transform, LONG,
                                                         SHORT option, SHORT* pbYesNo) {
    if (piCanvas == nullptr) {
        ZOLT_REPORT("piCanvas");
        return E_POINTER;
    }
    ZOLT_CHECK_POINTER(pbYesNo);
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    const HRESULT shown = VisibleOrBound();
    // *pbYesNo also carries a value in: a marker that is not shown derives its return code from
    // what the caller left there.
    if (shown != S_OK)
        return FAILED(shown) ? shown : SymbolSupport::AnswerFrom(*pbYesNo);
    if (at == nullptr) {
        ZOLT_REPORT("pMarkerPosition");
        return E_POINTER;
    }
    return Qon::CallAtBoundary([&] {
        // The position is mapped by the canvas's local transformation once, before TestMarkerAt is
        // given it. The hit test passes its position on unmapped.
        const Trelmar::DPoint position = Mapped(piCanvas, *at);
        return TestMarkerAt(*this, piCanvas, position, transform, [&](ZKRChainQueryRecord& record) {
            IFiguronWrapper* test = record.test;
            const double tolerance = record.tolerance;
            HRESULT hr = S_OK;
            // The guard reports a failure to open through `hr`, so `hr` must be checked before any
            // text work. Locals are destroyed in reverse order, so the current text set further
            // down is let go before this scope closes.
            TextScopeGuard scope(piCanvas, &hr);
            if (FAILED(hr))
                return hr;
            Trelmar::Transformation2D textTransformation;
            piCanvas->get_TextTransformation(&textTransformation);
            CurrentTextGuard text(piCanvas);
            hr = PrepareGlyph(piCanvas, textTransformation, text);
            if (FAILED(hr))
                return hr;
            // Option 0 is meet mode. Any other value is contains mode, which skips this filter and
            // goes straight to the outlines.
            if (option == 0) {
                // Only a glyph cell near the test geometry may meet it.
                Trelmar::DRect envelope;
                if (test)
                    FiguronWrapper::QueryEnvelopeImpl(test, &envelope);
                // The tolerance is added to the test side only. With a tolerance of 2, a test
                // envelope of x 10 to 20 becomes 8 to 22: a cell starting at 22 is still near,
                // since touching edges count, and one starting at 23 is not.
                envelope.Inflate(tolerance);
                bool near = false;
                hr = ForEachTextPath(
                    piCanvas, c_CoarsePaths,
                    [&](IZKRPath* cell, bool* stop) {
                        Trelmar::DRect bounds;
                        // The call's result is not looked at. A cell whose bounds are empty never
                        // counts as near.
                        cell->QueryBounds13(&bounds);
                        *stop = !bounds.IsEmpty() && !envelope.IsEmpty() &&
                                bounds.xmin <= envelope.xmax && envelope.xmin <= bounds.xmax &&
                                bounds.ymin <= envelope.ymax && envelope.ymin <= bounds.ymax;
                        return S_OK;
                    },
                    &near);
                if (FAILED(hr))
                    return hr;
                // With no cell near, the answer is settled as no, and no outline is converted to
                // geometry.
                if (!near) {
                    *pbYesNo = VARIANT_FALSE;
                    return S_OK;
                }
            }
            // Exact pass: meet mode looks for one outline that meets the test
            // geometry, contains mode for one that it does not contain.
            const SHORT start = option;
            *pbYesNo = start;
            double canvasTolerance = 0.0;
            piCanvas->get_Tolerance(&canvasTolerance);
            // The answer starts at the option's own value and the loop stops as soon as it
            // differs. With option 1 and three outlines, the second not contained, *pbYesNo goes
            // from 1 to 0 and the third is never converted. In meet mode it starts at 0 and the
            // first outline that meets the test geometry turns it to VARIANT_TRUE. With no
            // outlines the start value stands: no for meet, yes for contains.
            hr = ForEachTextPath(piCanvas, c_OutlinePaths, [&](IZKRPath* outline, bool* stop) {
                const ComPtr<IFiguronWrapper> glyph =
                    ConvertToFiguronWrapper(outline, VARIANT_TRUE, canvasTolerance);
                if (!glyph)
                    return E_FAIL;
                VARIANT_BOOL answer = VARIANT_FALSE;
                HRESULT tested = S_OK;
                if (start == 0) {
                    // Disjoint is the opposite of meeting, so a false answer is the yes here.
                    tested = FiguronWrapper::Disjoint(test, glyph.Get(), &answer);
                    if (SUCCEEDED(tested) && answer == VARIANT_FALSE)
                        *pbYesNo = VARIANT_TRUE;
                } else {
                    // The order of arguments matters: the test geometry is the container and the
                    // glyph the content. A yes is written as the option's value, not as
                    // VARIANT_TRUE, so that it still equals `start` and the loop goes on to the
                    // next outline.
                    tested = FiguronWrapper::Contains(test, glyph.Get(), &answer);
                    if (SUCCEEDED(tested))
                        *pbYesNo = answer != VARIANT_FALSE ? start : SHORT(VARIANT_FALSE);
                }
                *stop = *pbYesNo != start;
                return FAILED(tested) ? tested : S_OK;
            });
            return FAILED(hr) ? hr : S_OK;
        });
    });
}

// Runs `work` on the marker's placement frame and then compares the count of nesting refusals with
// the count taken before. A higher count overrides the result: if it goes from 4 to 5 while `work`
// returns S_OK, the caller still gets the nesting failure. That matters because `work` may drop
// the code of a paint symbol call, as the bounds query does.
template <class Work>
HRESULT ZKRCharacterMarkerSymbol::AtPlacementFrame(Work&& work) {
    const unsigned refusals = NestingGuard::Refusals();
    const HRESULT result = Qon::CallAtBoundary([&] {
        HRESULT hr = S_OK;
        const Trelmar::DRect frame = PlacementFrame(&hr);
        if (FAILED(hr))
            return hr;
        // An empty frame is a success with nothing to do: `work` is not called, and the caller's
        // path or box stays as it was.
        if (frame.IsEmpty())
            return S_OK;
        return work(frame);
    });
    // A paint symbol that led back here was stopped at the bound below.
    return NestingGuard::Refusals() != refusals ? NestingGuard::Failure() : result;
}

// --- outline ---

HRESULT ZKRCharacterMarkerSymbol::QueryOutlineAtPoint(IZKRMultiPath* piOutlinePath,
                                                      IZKRCanvas* canvas, Trelmar::DPoint* at,
                                                      Trelmar::Transformation2D* transform) {
    if (canvas == nullptr) {
        ZOLT_REPORT("piCanvas");
        return E_POINTER;
    }
    ZOLT_CHECK_POINTER(piOutlinePath);
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    const HRESULT shown = VisibleOrBound();
    // A marker that is not shown adds nothing to the path and still succeeds, unlike the hit test
    // with its S_FALSE.
    if (shown != S_OK)
        return FAILED(shown) ? shown : S_OK;
    return AtPlacementFrame([&](const Trelmar::DRect& frame) {
        HRESULT hr = S_OK;
        const Trelmar::DPoint origin{0.0, 0.0};
        Trelmar::Transformation2D g;
        // A null position stands for the origin. `g` takes in the frame, the position, the
        // canvas's flip and the optional `transform`, so nothing further is added to the placement
        // below.
        hr = GetGlyphTransformation(&frame, at ? at : &origin, FlipsY(canvas), transform, &g);
        if (FAILED(hr))
            return hr;
        TextScopeGuard scope(canvas, &hr);
        if (FAILED(hr))
            return hr;
        // Pushed before the text transformation is replaced, so that the caller's can come back.
        // The guards unwind in reverse order: current text first, then graphic state, then text
        // scope.
        GraphicStateGuard pushed(canvas, canvas->PushGraphicState(c_TextState));
        if (FAILED(pushed.PushResult()))
            return pushed.PushResult();
        canvas->put_TextTransformation(&g);
        CurrentTextGuard text(canvas);
        hr = PrepareGlyph(canvas, g, text);
        if (FAILED(hr))
            return hr;
        ComPtr<IZKRPathEnum> paths;
        hr = canvas->GetTextPaths(c_OutlinePaths, paths.Put());
        if (FAILED(hr))
            return hr;
        if (!paths)
            return S_OK;
        // Into the caller's multipath while it is empty, else into a new one
        // appended at the end.
        ComPtr<IZKRMultiPath> target = piOutlinePath;
        LONG count = 0;
        piOutlinePath->get_PathCount(&count);
        // SetEmpty and Transform below act on the whole of `target`. Working directly in a
        // multipath that already holds, say, three paths would wipe them or move them, so those
        // are kept apart and the new ones come from the same engine.
        if (count >= 1) {
            ComPtr<IZKREngine> engine;
            hr = piOutlinePath->get_Engine(engine.Put());
            if (SUCCEEDED(hr) && !engine)
                hr = E_FAIL;
            if (SUCCEEDED(hr))
                hr = engine->CreateMultiPath(target.Put());
            if (SUCCEEDED(hr) && !target)
                hr = E_FAIL;
            if (FAILED(hr))
                return hr;
        }
        for (;;) {
            ComPtr<IZKRPath> path;
            VARIANT_BOOL fetched = VARIANT_FALSE;
            hr = paths->Next(path.Put(), &fetched);
            if (FAILED(hr))
                return hr;
            if (hr != S_OK || !path)
                break;
            hr = target->InsertPath(-1, path.Get());
            if (FAILED(hr))
                return hr;
        }
        ComPtr<IZKRPaintSymbol> symbol;
        hr = SymbolOfText(m_ipGlyphText.Get(), &symbol);
        if (FAILED(hr))
            return hr;
        if (symbol) {
            // The paint symbol outlines the glyph in glyph space.
            ComPtr<IZKRGeometry> copy;
            // The clone must come before SetEmpty: it becomes the input with the glyph's paths,
            // while the emptied `target` becomes the output of the paint symbol.
            hr = target->Clone(copy.Put());
            const ComPtr<IZKRMultiPath> glyphs = QueryAs<IZKRMultiPath>(copy.Get());
            if (SUCCEEDED(hr) && !glyphs)
                hr = E_FAIL;
            if (SUCCEEDED(hr))
                hr = target->SetEmpty();
            if (FAILED(hr))
                return hr;
            double tolerance = 0.0;
            canvas->get_Tolerance(&tolerance);
            LONG pieces = 0;
            glyphs->get_PathCount(&pieces);
            for (LONG i = 0; i < pieces; ++i) {
                ComPtr<IZKRPath> piece;
                if (FAILED(glyphs->get_Path(i, piece.Put())) || !piece)
                    continue;
                // A piece that cannot be flattened is reported and stays in `glyphs` as it is; it
                // does not end the query.
                const HRESULT hrFlatten =
                    piece->Flatten(tolerance, VARIANT_TRUE, VARIANT_TRUE, VARIANT_TRUE);
                if (FAILED(hrFlatten))
                    ZOLT_REPORT("(((HRESULT)(hrFlatten)) >= 0)");
            }
            // The paths lie under `g`, so the inverse leads back to glyph space, and Transform(&g)
            // then places the finished outline. If `g` doubles and then shifts x by 10, a path
            // point at x 14 is 2 in glyph space and returns to 14.
            Trelmar::Transformation2D inverse = g.Inverse();
            hr = symbol->QueryOutline(target.Get(), canvas, glyphs.Get(), &inverse);
            if (FAILED(hr))
                return hr;
            hr = target->Transform(&g);
            if (FAILED(hr))
                return hr;
        }
        // A different pointer means that the separate multipath was used. Its paths reach the
        // caller only here, so an earlier failure leaves the caller's existing paths untouched.
        if (target.Get() != piOutlinePath) {
            hr = piOutlinePath->AppendMultiPath(target.Get());
            if (FAILED(hr))
                return hr;
        }
        return S_OK;
    });
}

// --- bounds ---

HRESULT ZKRCharacterMarkerSymbol::QueryBoundsAtPoint(IZKRCanvas* piCanvas, Trelmar::DPoint* at,
                                                     zoltZKRBoundsType type,
                                                     Trelmar::Transformation2D* transform,
                                                     LONG flags, Trelmar::DRect* pBBox) {
    if (piCanvas == nullptr) {
        ZOLT_REPORT("piCanvas");
        return E_POINTER;
    }
    ZOLT_CHECK_POINTER(pBBox);
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    const HRESULT shown = VisibleOrBound();
    // The box is left as it came in, which lets a caller gather the bounds of several markers in
    // one rectangle.
    if (shown != S_OK)
        return FAILED(shown) ? shown : S_OK;
    return AtPlacementFrame([&](const Trelmar::DRect& frame) {
        HRESULT hr = S_OK;
        // Type 1 asks for the placed frame and type 0 for the glyph as its paint symbol draws it.
        if (type != 0 && type != 1) {
            ZOLT_REPORT("0");
            return E_INVALIDARG;
        }
        const bool flip = FlipsY(piCanvas);
        const Trelmar::DPoint position = Mapped(piCanvas, at ? *at : Trelmar::DPoint(0.0, 0.0));
        TextScopeGuard scope(piCanvas, &hr);
        if (FAILED(hr))
            return hr;
        if (type == 1) {
            // The frame itself, placed.
            Trelmar::Transformation2D l;
            // No glyph is needed for the frame. The position is added before `transform` is
            // appended, so `transform` acts on the placed frame: a local corner (5, 5) at position
            // (100, 50) lies at (105, 55), and a doubling takes it to (210, 110).
            CalculateLocalMatrix(&frame, &l);
            l.dx += position.x;
            l.dy += position.y;
            if (transform)
                l.Append(*transform);
            pBBox->Union(l.ApplyToRect(frame));
            return S_OK;
        }
        Trelmar::Transformation2D g;
        hr = GetGlyphTransformation(&frame, &position, flip, transform, &g);
        if (FAILED(hr))
            return hr;
        GraphicStateGuard pushed(piCanvas, piCanvas->PushGraphicState(c_TextState));
        if (FAILED(pushed.PushResult()))
            return pushed.PushResult();
        piCanvas->put_TextTransformation(&g);
        // One unit of length on the map.
        Trelmar::Transformation2D map;
        piCanvas->get_MapTransformation(&map);
        // The inverse turns the map's scale round: if the map transformation scales lengths by 4,
        // the margin is 0.25, and a glyph box from 10 to 20 grows to 9.75 to 20.25.
        const double margin = map.Inverse().LengthScale();
        CurrentTextGuard text(piCanvas);
        hr = PrepareGlyph(piCanvas, g, text);
        if (FAILED(hr))
            return hr;
        // This visitor never asks to stop, since every outline has to be in the box.
        hr = ForEachTextPath(piCanvas, c_OutlinePaths, [&](IZKRPath* outline, bool*) {
            Trelmar::DRect b;
            // Its answer's code says nothing the rectangle does not.
            m_ipSymbol->QueryBounds(piCanvas, outline, zoltZKRBoundsType(0), flags, &b);
            // Emptiness is tested before Inflate, because growing an empty box by the margin could
            // add an area where nothing is drawn.
            if (!b.IsEmpty()) {
                b.Inflate(margin);
                pBBox->Union(b);
            }
            return S_OK;
        });
        return FAILED(hr) ? hr : S_OK;
    });
}

// --- visual snap ---

HRESULT ZKRCharacterMarkerSymbol::VisualSnapPointImpl(IZKRSnapSystem2D* snapSystem,
                                                      Trelmar::DPoint* at, double pointValue,
                                                      SHORT hasPointValue,
                                                      Trelmar::Transformation2D* transform, LONG,
                                                      SHORT* pbSnapped) {
    ZOLT_CHECK_POINTER(snapSystem);
    ZOLT_CHECK_POINTER(at);
    ZOLT_CHECK_POINTER(pbSnapped);
    // When the marker is not visible, *pbSnapped is not written.
    if (!IsMarkerVisible())
        return S_FALSE;
    // Snapping needs no canvas and no glyph: the position, the marker's offsets and shear and the
    // optional `transform` are all that is passed on.
    return AddMarkerSnapPoint(snapSystem, *at, {m_offsetX, m_offsetY, m_shearX, m_shearY},
                              transform, pointValue, hasPointValue, pbSnapped);
}

}  // namespace ZKR
