// Laying the text out on the canvas for a geometry (area, baseline, box or
// point text), cutting areas into columns, and estimating the bounds of
// the text the canvas then holds.
#include <cmath>
#include <limits>

#include "engine/canvas/IZKRCancelTrackerSource.h"
#include "engine/effects/IZKRBufferEffect.h"
#include "host/CancelTracker.h"
#include "ostrivel/IZKRGeometricEffect.h"
#include "qoncore/Assert.h"
#include "qoncore/Boundary.h"
#include "qoncore/Stream.h"
#include "text/SplitTransformationScale.h"
#include "text/ZKRTextPainter.h"

namespace ZKR {

namespace {

// 0.01 degree, with pi taken as 3.14.
constexpr double c_RotationThreshold = 1.7444444444444446e-4;
constexpr double c_RectangleRelativeTolerance = 1e-7;
constexpr double c_RectangleAbsoluteTolerance = 2.220446049250313e-16;
// The top of a box of unlimited height.
constexpr double c_UnlimitedHeight = std::numeric_limits<double>::max();

// A bit of layoutFlags that sends text with parts through PrepareMultipartText.
constexpr LONG c_Multipart = 0x10;
// Keeps PreparePointText from giving vertical legacy text its extra quarter turn.
constexpr LONG c_StraightBaseline = 0x8;
constexpr LONG c_AreaWrap = 0x20;

// The right-hand translation acts first: it moves the centre to the origin, the turn follows, and
// the left one moves it back, so `centre` stays put. With cosine 0, sine 1 and centre (1, 0), the
// point (2, 0) goes to (1, 0), then (0, 1), and ends at (1, 1).
Trelmar::Transformation2D RotationBy(double cosine, double sine, const Trelmar::DPoint& centre) {
    const Trelmar::Transformation2D r(cosine, -sine, 0.0, sine, cosine, 0.0);
    return Trelmar::Transformation2D::Translation(centre.x, centre.y) * r *
           Trelmar::Transformation2D::Translation(-centre.x, -centre.y);
}

// A rectangle path of `r`.
HRESULT RectanglePath(IZKREngine* engine, const Trelmar::DRect& r, ComPtr<IZKRPath>* path) {
    HRESULT hr = engine->CreatePath(path->Put());
    if (SUCCEEDED(hr))
        hr = (*path)->Query74(&r);
    return hr;
}

// `r` shrunk by `inset` on each side; a shrink that would invert it empties it.
Trelmar::DRect Shrunk(Trelmar::DRect r, double inset) {
    if (r.IsEmpty())
        return r;
    r.xmin += inset;
    r.ymin += inset;
    r.xmax -= inset;
    r.ymax -= inset;
    // A width of 10 with inset 6 gives 6 > 4 and is emptied; with inset 5 both edges meet at 5 and
    // it isn't, so callers also test for a positive width.
    if (r.xmin > r.xmax || r.ymin > r.ymax)
        r.SetEmpty();
    return r;
}

// Every path the buffer effect makes of `path`, added to `result` at `index`.
HRESULT AddBuffered(IZKRGeometricEffect* buffer, IZKRPath* path, ICancelTracker* tracker,
                    double tolerance, IZKRMultiPath* result, LONG index) {
    if (!buffer)
        return result->InsertPath(index, path);
    ComPtr<IZKRGeometryEnumerator> produced;
    HRESULT hr = buffer->Apply(path, nullptr, tracker, 0.0, tolerance, produced.Put());
    if (hr == E_INVALIDARG && !produced)
        return S_OK;  // nothing left of it
    if (FAILED(hr))
        return hr;
    for (;;) {
        ComPtr<IZKRGeometry> geometry;
        VARIANT_BOOL fetched = VARIANT_FALSE;
        hr = produced->Next(geometry.Put(), &fetched);
        if (FAILED(hr))
            return hr;
        if (hr != S_OK || !fetched || !geometry)
            return S_OK;
        if (const ComPtr<IZKRPath> piece = QueryAs<IZKRPath>(geometry.Get())) {
            hr = result->InsertPath(index, piece.Get());
            if (FAILED(hr))
                return hr;
            // Keeps the pieces in the order they were made: from index 2 they land at 2, 3 and 4.
            // A negative index is passed on unchanged.
            if (index >= 0)
                ++index;
        }
    }
}

}  // namespace

// Fixes the order in which the references are released, independent of the order the members are
// declared in.
ZKRTextPainter::TextObjectParameters::~TextObjectParameters() {
    ipFormattedText = nullptr;
    ipMultiPoint = nullptr;
    ipMultiPath = nullptr;
}

// Realises the text, settles which of area, line, box or point layout fits the geometry, and gives
// the text to the canvas accordingly. What it leaves in `params` is what EstimateTextObjectBounds
// later reads, so the two belong in that order. S_FALSE means there was no text to lay out.
HRESULT ZKRTextPainter::PrepareTextObject(IZKRCanvas* canvas, IZKRGeometry* geometry,
                                          zoltGeometryType type, LONG layoutFlags,
                                          const LabelTextMapper::TextParts* parts,
                                          TextObjectParameters& params, SHORT option) {
    if (!canvas || !geometry)
        return E_POINTER;
    return Qon::CallAtBoundary([&]() -> HRESULT {
        ComPtr<IZKRPath> path = QueryAs<IZKRPath>(geometry);
        HRESULT hr = canvas->get_Transformation(&params.preparation);
        if (FAILED(hr))
            return hr;
        const double rotation = TextRotation();
        Trelmar::DRect rect;
        bool isRectangle = false;
        // Turned text isn't tried as a rectangle: PrepareBoxText applies no rotation, while
        // PrepareAreaText does.
        if (path && std::fabs(rotation) <= c_RotationThreshold)
            isRectangle =
                path->QueryRectangle(&params.preparation, c_RectangleRelativeTolerance,
                                     c_RectangleAbsoluteTolerance, &rect, nullptr) == S_OK;

        Trelmar::DRect extent;
        hr = RealizeText(params.ipFormattedText.Put(), &extent, nullptr, nullptr, nullptr,
                         layoutFlags, parts, option, !isRectangle);
        if (FAILED(hr))
            return hr;
        if (!params.ipFormattedText)
            return S_FALSE;

        if ((layoutFlags & c_Multipart) && parts && parts->Count() > 0) {
            if (!path) {
                ZOLT_REPORT("ipPath");
                return E_POINTER;
            }
            ComPtr<IZKRPath> baseline;
            hr = PrepareMultipartText(params.ipFormattedText.Get(), parts, path.Get(),
                                      baseline.Put());
            if (FAILED(hr))
                return hr;
            path = baseline;
        } else if (const ComPtr<IZKRFormattedTextEx> ex =
                       QueryAs<IZKRFormattedTextEx>(params.ipFormattedText.Get())) {
            hr = ex->put_Option76(0);
            if (FAILED(hr))
                return hr;
        }

        params.ipMultiPath = QueryAs<IZKRMultiPath>(geometry);
        params.ipMultiPoint = QueryAs<IZKRMultiPoint>(geometry);
        // Start values. Line text keeps those for width, height and box; the other layouts set
        // their own when there is room.
        params.kind = c_KindBox;
        params.width = 0.0;
        params.height = 0.0;
        params.box = Trelmar::Transformation2D(1e38, 0.0, 0.0, 0.0, 1e38, 0.0);
        ComPtr<IZKREngine> engine;
        hr = canvas->get_Engine(engine.Put());
        if (FAILED(hr))
            return hr;
        if (!engine)
            return E_FAIL;
        canvas->put_TextOption145(m_canvasTextOption);

        bool unlimited = false;
        // Points win over the geometry type; polygons and envelopes become areas, or boxes when
        // they are plain rectangles; the rest is treated as a baseline.
        if (params.ipMultiPoint) {
            params.kind = c_KindPoint;
        } else if (type == zoltGeometryPolygon || type == zoltGeometryEnvelope) {
            params.kind = c_KindArea;
            if (path) {
                LONG storage = 0;
                LONG points = 0;
                Trelmar::DRect bounds;
                path->get_Kind48(&storage);
                path->get_PointCount(&points);
                path->QueryBounds13(&bounds);
                if (isRectangle) {
                    params.kind = c_KindBox;
                } else if (storage == 1 && (points == 4 || points == 5) && !bounds.IsEmpty() &&
                           bounds.ymax == c_UnlimitedHeight) {
                    // Only the bottom edge maps: the height stays unlimited.
                    Trelmar::DRect base = bounds;
                    // Mapping the top as well would spoil it: a scale of 2 takes the largest
                    // double to infinity, and the later comparisons with c_UnlimitedHeight would
                    // fail.
                    base.ymax = base.ymin;
                    rect = params.preparation.ApplyToRect(base);
                    rect.ymax = c_UnlimitedHeight;
                    unlimited = true;
                    params.kind = c_KindBox;
                } else {
                    // PrepareAreaText works on a multipath, so a single path is wrapped in one.
                    ComPtr<IZKRMultiPath> area;
                    hr = engine->CreateMultiPath(area.Put());
                    if (SUCCEEDED(hr))
                        hr = area->InsertPath(0, path.Get());
                    if (FAILED(hr))
                        return hr;
                    params.ipMultiPath = area;
                }
            }
        } else {
            params.kind = c_KindLine;
            if (!path) {
                if (!params.ipMultiPath) {
                    ZOLT_REPORT("params.ipMultiPath");
                    return E_POINTER;
                }
                // SetTextOnPath takes one path, so the elements are gathered into a new one; with
                // no elements the call succeeds without setting text.
                hr = engine->CreatePath(path.Put());
                if (FAILED(hr))
                    return hr;
                LONG count = 0;
                params.ipMultiPath->get_PathCount(&count);
                if (count == 0)
                    return S_OK;
                for (LONG i = 0; i < count; ++i) {
                    ComPtr<IZKRPath> element;
                    hr = params.ipMultiPath->get_Path(i, element.Put());
                    if (SUCCEEDED(hr) && element)
                        hr = path->Call34(element.Get(), nullptr);
                    if (FAILED(hr))
                        return hr;
                }
            }
        }

        // Legacy layout takes wrapping from the flags; otherwise m_bWrap decides, and multipart
        // text isn't wrapped. The value reaches area and box layout, not line or point text.
        const VARIANT_BOOL wrap = (m_bLegacyLayout ? (layoutFlags & c_AreaWrap) != 0
                                                   : (m_bWrap && !(layoutFlags & c_Multipart)))
                                      ? VARIANT_TRUE
                                      : VARIANT_FALSE;
        params.originX = 0.0;
        params.originY = 0.0;

        switch (params.kind) {
            case c_KindArea:
                return PrepareAreaText(canvas, engine.Get(), params, wrap);
            case c_KindLine:
                // The horizontal offset isn't part of the SetTextOnPath call; it stays in originX,
                // which EstimateTextObjectBounds passes to GetTextPathEnum.
                params.originX = TextOffsetX();
                canvas->ResetTextTransformation();
                return canvas->SetTextOnPath(params.ipFormattedText.Get(), path.Get(),
                                             &params.preparation, TextOffsetY());
            case c_KindBox:
                return PrepareBoxText(canvas, engine.Get(), params, rect, unlimited, extent, wrap);
            default:
                return PreparePointText(canvas, params, extent, layoutFlags);
        }
    });
}

// Lays text out inside polygons, cut into columns or inset first where asked. If the split finds
// no room it returns S_OK with hasRoom set to 0 and gives the canvas no text.
HRESULT ZKRTextPainter::PrepareAreaText(IZKRCanvas* canvas, IZKREngine* engine,
                                        TextObjectParameters& params, VARIANT_BOOL wrap) {
    if (!params.ipMultiPath)
        return E_POINTER;
    params.areaRotation = Trelmar::Transformation2D();
    canvas->ResetTextTransformation();
    Trelmar::Transformation2D t = params.preparation;
    t.dx += TextOffsetX();
    t.dy += TextOffsetY();
    const double rotation = TextRotation();
    if (std::fabs(rotation) > c_RotationThreshold) {
        Trelmar::DRect bounds;
        if (SUCCEEDED(params.ipMultiPath->QueryBounds15(&t, &bounds)) && !bounds.IsEmpty()) {
            // Laid out in the unturned area, then turned with it.
            const Trelmar::DPoint c = bounds.Center();
            // For text at 90 degrees the area is turned by -90 about its centre, filled with level
            // lines, and the canvas then turns it by +90 about the same point, so it lands where
            // it was. The canvas keeps that turn after the method returns; params.areaRotation
            // records it.
            t = RotationBy(TextRotationCos(), -TextRotationSin(), c) * t;
            params.areaRotation = RotationBy(TextRotationCos(), TextRotationSin(), c);
            canvas->MultiplyTransformation(&params.areaRotation, VARIANT_TRUE);
        }
    }
    HRESULT hr = S_OK;
    bool split = false;
    if (m_areaCount > 1 || m_areaValue1 > 0.0) {
        double tolerance = 0.0;
        canvas->get_Tolerance(&tolerance);
        ComPtr<ICancelTracker> tracker;
        if (const ComPtr<IZKRCancelTrackerSource> source = QueryAs<IZKRCancelTrackerSource>(canvas))
            source->get_CancelTracker(tracker.Put());
        ComPtr<IZKRMultiPath> prepared;
        hr = SplitTextArea(engine, tracker.Get(), params.ipMultiPath.Get(), &t, tolerance,
                           prepared.Put());
        if (FAILED(hr))
            return hr;
        // SplitTextArea answers S_FALSE, with no result, when an element is too narrow or shrinks
        // to nothing; that isn't an error.
        if (!prepared) {
            params.hasRoom = 0;
            return S_OK;
        }
        params.ipMultiPath = prepared;
        // The split has already applied t to its copies, so the canvas gets the identity; passing
        // t again would map the area twice.
        params.text = Trelmar::Transformation2D();
        hr =
            canvas->SetTextInArea(params.ipFormattedText.Get(), prepared.Get(), &params.text, wrap);
        split = true;
    } else {
        hr =
            canvas->SetTextInArea(params.ipFormattedText.Get(), params.ipMultiPath.Get(), &t, wrap);
    }
    if (FAILED(hr))
        return hr;
    params.box = Trelmar::Transformation2D();
    Trelmar::DRect bounds;
    params.ipMultiPath->QueryBounds(&bounds);
    // Prepared columns are already in drawing space.
    if (!split)
        bounds = params.preparation.ApplyToRect(bounds);
    params.x = bounds.xmin;
    params.y = bounds.ymin;
    params.width = bounds.xmax;
    params.height = bounds.ymax;
    return S_OK;
}

// Lays text out in an upright rectangle given in drawing space: one column as a box, more as an
// area of column rectangles. `hasRoom` becomes 0 when the insets or gaps use up the space.
HRESULT ZKRTextPainter::PrepareBoxText(IZKRCanvas* canvas, IZKREngine* engine,
                                       TextObjectParameters& params, const Trelmar::DRect& r,
                                       bool unlimited, const Trelmar::DRect& extent,
                                       VARIANT_BOOL wrap) {
    params.x = r.xmin;
    params.y = r.ymin;
    params.width = r.xmax - r.xmin;
    params.rawHeight = unlimited ? c_UnlimitedHeight : r.ymax - r.ymin;
    // With unlimited height the measured extent gives the height for the bounds, while rawHeight
    // goes on telling the layout that there is no limit.
    params.height = params.rawHeight == c_UnlimitedHeight ? extent.Height() : params.rawHeight;
    // The inset comes off both sides: width 100 and inset 5 leave 90. An unlimited height stays
    // unlimited, as the largest double absorbs the subtraction. The negated test below turns NaN
    // away as well.
    const double w = params.width - 2.0 * m_areaValue1;
    const double h = params.rawHeight - 2.0 * m_areaValue1;
    if (!(w > 0.0) || !(h > 0.0)) {
        params.hasRoom = 0;
        return S_OK;
    }
    params.box =
        Trelmar::Transformation2D::Translation(r.xmin + TextOffsetX(), r.ymin + TextOffsetY());
    if (m_areaCount < 2) {
        // The inset goes to the canvas alone; params.box keeps the outer corner, to match the full
        // width and height.
        Trelmar::Transformation2D inset = params.box;
        inset.dx += m_areaValue1;
        inset.dy += m_areaValue1;
        HRESULT hr = canvas->put_TextTransformation(&inset);
        if (FAILED(hr))
            return hr;
        return canvas->SetTextInBox(params.ipFormattedText.Get(), w, h, wrap);
    }
    canvas->ResetTextTransformation();
    params.ipMultiPath = nullptr;
    Trelmar::DRect q(r.xmin + TextOffsetX(), r.ymin + TextOffsetY(), r.xmax + TextOffsetX(),
                     unlimited ? c_UnlimitedHeight : r.ymax + TextOffsetY());
    q = Shrunk(q, m_areaValue1);
    // Width 100, inset 5, three columns and a gap of 6 give (90 - 12) / 3 = 26, so the columns
    // start 0, 32 and 64 from the left edge of q and the last ends at 90.
    const double cw =
        q.IsEmpty() ? 0.0 : ((q.xmax - q.xmin) - (m_areaCount - 1) * m_areaValue2) / m_areaCount;
    if (q.IsEmpty() || !(cw > 0.0)) {
        params.hasRoom = 0;
        return S_OK;
    }
    ComPtr<IZKRMultiPath> columns;
    HRESULT hr = engine->CreateMultiPath(columns.Put());
    if (FAILED(hr))
        return hr;
    for (LONG i = 0; i < m_areaCount; ++i) {
        const double step = i * (cw + m_areaValue2);
        const Trelmar::DRect column =
            m_bAreaFlag ? Trelmar::DRect(q.xmax - step - cw, q.ymin, q.xmax - step, q.ymax)
                        : Trelmar::DRect(q.xmin + step, q.ymin, q.xmin + step + cw, q.ymax);
        ComPtr<IZKRPath> piece;
        hr = RectanglePath(engine, column, &piece);
        if (SUCCEEDED(hr))
            hr = columns->InsertPath(m_bAreaFlag ? 0 : -1, piece.Get());
        if (FAILED(hr))
            return hr;
    }
    params.ipMultiPath = columns;
    params.text = Trelmar::Transformation2D();
    return canvas->SetTextInArea(params.ipFormattedText.Get(), columns.Get(), &params.text, wrap);
}

// Places the text at the first point of the multipoint, without wrapping. The order of the steps
// matters: the flip turns about the text's centre, the offset is added, then the rotation acts
// about the origin, and the anchor is added last so that the text turns about the point.
HRESULT ZKRTextPainter::PreparePointText(IZKRCanvas* canvas, TextObjectParameters& params,
                                         const Trelmar::DRect& extent, LONG layoutFlags) {
    if (extent.IsEmpty())
        return S_OK;
    ComPtr<IZKRPointEnum> points;
    HRESULT hr = params.ipMultiPoint->get_Points(points.Put());
    if (FAILED(hr))
        return hr;
    Trelmar::DPoint first;
    VARIANT_BOOL valid = VARIANT_FALSE;
    if (!points || FAILED(points->First(&first, &valid)) || !valid)
        return S_OK;
    const Trelmar::DPoint anchor = params.preparation.Apply(first);

    Trelmar::Transformation2D box;
    CalculateLocalMatrix(&extent, &box);
    const double rotation = TextRotation();
    if (m_flipAngle != 0.0) {
        // A flip angle of 0 switches flipping off. Legacy layout brings f into the range 0 to 2 pi
        // and allows a flip when it is below pi: a flip angle of -pi gives f = -pi/2, then 3 pi/2,
        // so there is no flip.
        double f = m_flipAngle + M_PI / 2.0;
        bool allowed = true;
        if (m_bLegacyLayout) {
            f = std::fmod(f, 2.0 * M_PI);
            if (f < 0.0)
                f += 2.0 * M_PI;
            allowed = f < M_PI;
        }
        double t = 0.0;
        // Unrotated text still turns with the map, so the map's own angle is worked out to be
        // tested too.
        if (rotation == 0.0) {
            Trelmar::Transformation2D map;
            canvas->get_MapTransformation(&map);
            Trelmar::Transformation2D scale;
            Trelmar::Transformation2D rest;
            SplitTransformationScale(map, scale, rest);
            // The columns of a pure turn have length 1 and are perpendicular: for 30 degrees, g11
            // = 0.75 + 0.25 = 1 and g12 = -0.433 + 0.433 = 0. For a sheared map atan2 would give
            // no meaningful angle, so t stays 0.
            const double g11 = rest.m11 * rest.m11 + rest.m21 * rest.m21;
            const double g22 = rest.m12 * rest.m12 + rest.m22 * rest.m22;
            const double g12 = rest.m11 * rest.m12 + rest.m21 * rest.m22;
            const bool isRotation = std::fabs(g11 - 1.0) <= 1e-7 && std::fabs(g22 - 1.0) <= 1e-7 &&
                                    std::fabs(g12) <= 1e-7;
            const bool identity =
                rest.m11 == 1.0 && rest.m12 == 0.0 && rest.m21 == 0.0 && rest.m22 == 1.0;
            if (isRotation && !identity)
                t = std::atan2(rest.m21, rest.m11);
        }
        // For f between 0 and pi, true for angles between f and f + pi. With f at 100 degrees, 170
        // flips since cos 100 = -0.17 exceeds cos 170 = -0.98, 200 flips since 0.17 exceeds -0.94,
        // and 300 doesn't since 0.17 is below 0.5.
        const auto flips = [f](double angle) {
            return std::sin(angle) > 0.0 ? std::cos(f) > std::cos(angle)
                                         : -std::cos(f) > std::cos(angle);
        };
        // A half turn about the centre leaves the text in the same rectangle, upside down to
        // before.
        if (allowed && (flips(rotation) || (t != 0.0 && flips(t))))
            box = RotationBy(-1.0, 0.0, box.Apply(extent.Center())) * box;
    }
    // Added before the rotation, so the offset turns with the text: (5, 0) at 90 degrees becomes
    // (0, 5).
    box.dx += TextOffsetX();
    box.dy += TextOffsetY();
    box = Trelmar::Transformation2D(TextRotationCos(), -TextRotationSin(), 0.0, TextRotationSin(),
                                    TextRotationCos(), 0.0) *
          box;
    LONG vertical = 0;
    m_ipTextFormatting->get_Vertical(&vertical);
    if (m_bLegacyLayout && vertical == 1 && !(layoutFlags & c_StraightBaseline))
        box = Trelmar::Transformation2D(0.0, -1.0, 0.0, 1.0, 0.0, 0.0) * box;
    box.dx += anchor.x;
    box.dy += anchor.y;
    params.box = box;
    hr = canvas->put_TextTransformation(&box);
    if (FAILED(hr))
        return hr;
    params.width = extent.xmax - extent.xmin;
    params.height = extent.ymax - extent.ymin;
    return canvas->SetTextInBox(params.ipFormattedText.Get(), params.width, params.height,
                                VARIANT_FALSE);
}

// Makes transformed copies of the area's paths, cut into columns and inset. S_OK comes with a
// result, which the caller then owns; S_FALSE with a null one means that an element has no room,
// which ends the split for the whole area.
HRESULT ZKRTextPainter::SplitTextArea(IZKREngine* engine, ICancelTracker* tracker,
                                      IZKRMultiPath* area,
                                      const Trelmar::Transformation2D* transformation,
                                      double tolerance, IZKRMultiPath** result) {
    if (!engine || !area || !result)
        return E_POINTER;
    *result = nullptr;
    ComPtr<IZKRMultiPath> out;
    HRESULT hr = engine->CreateMultiPath(out.Put());
    if (FAILED(hr))
        return hr;
    ComPtr<IZKRGeometricEffect> buffer;
    if (m_areaValue1 > 0.0) {
        ComPtr<IZKRBufferEffect> effect;
        hr = QonCreateInstance(CLSID_ZKRBufferEffect, nullptr, 0x17, iid_of<IZKRBufferEffect>(),
                               effect.PutVoid());
        if (SUCCEEDED(hr))
            hr = effect->put_Distance(-m_areaValue1);
        if (FAILED(hr))
            return hr;
        buffer = QueryAs<IZKRGeometricEffect>(effect.Get());
        if (!buffer)
            return E_NOINTERFACE;
    }
    LONG count = 0;
    area->get_PathCount(&count);
    for (LONG i = 0; i < count; ++i) {
        ComPtr<IZKRPath> element;
        hr = area->get_Path(i, element.Put());
        if (FAILED(hr))
            return hr;
        ComPtr<IZKRPath> copy;
        // Cloned first, because Transform changes the path in place and the element belongs to the
        // caller's area.
        hr = element->ClonePath(copy.Put());
        if (SUCCEEDED(hr) && transformation)
            hr = copy->Transform(transformation);
        if (FAILED(hr))
            return hr;
        Trelmar::DRect own;
        copy->QueryBounds(&own);
        // b serves for the room test and the column width; the shift cancels out in the width, and
        // the columns themselves are cut from `own`.
        Trelmar::DRect b = own;
        if (!b.IsEmpty())
            b.Offset(TextOffsetX(), TextOffsetY());
        b = Shrunk(b, m_areaValue1);
        if (m_areaCount < 2) {
            if (b.IsEmpty() || !(b.xmax - b.xmin > 0.0))
                return S_FALSE;
            hr = AddBuffered(buffer.Get(), copy.Get(), tracker, tolerance, out.Get(), -1);
            if (FAILED(hr))
                return hr;
            continue;
        }
        const double cw =
            b.IsEmpty() ? 0.0
                        : ((b.xmax - b.xmin) - (m_areaCount - 1) * m_areaValue2) / m_areaCount;
        if (b.IsEmpty() || !(cw > 0.0))
            return S_FALSE;
        // The pieces are inset after they are cut, so they are cut wider and set closer by as
        // much. Width 100, inset 5, three columns and a gap of 6 give cw 26, span 36 and gap -4:
        // the pieces 0-36, 32-68 and 64-100 shrink to 5-31, 37-63 and 69-95, 6 apart.
        const double span = 2.0 * m_areaValue1 + cw;
        const double gap = m_areaValue2 - 2.0 * m_areaValue1;
        LONG s = 0;
        // Counts the pieces from earlier elements, so that columns inserted at s stay behind them.
        out->get_PathCount(&s);
        for (LONG c = 0; c < m_areaCount; ++c) {
            const double step = c * (span + gap);
            const Trelmar::DRect column =
                m_bAreaFlag
                    ? Trelmar::DRect(own.xmax - step - span, own.ymin, own.xmax - step, own.ymax)
                    : Trelmar::DRect(own.xmin + step, own.ymin, own.xmin + step + span, own.ymax);
            ComPtr<IZKRPath> piece;
            hr = RectanglePath(engine, column, &piece);
            if (SUCCEEDED(hr))
                hr = piece->Call80(copy.Get(), 0, tracker, 0, tolerance);
            if (FAILED(hr))
                return hr;
            hr = AddBuffered(buffer.Get(), piece.Get(), tracker, tolerance, out.Get(),
                             m_bAreaFlag ? s : -1);
            if (FAILED(hr))
                return hr;
        }
    }
    *result = out.Detach();
    return S_OK;
}

// Widens `bounds` by what the paint symbols of the text draws report for one path; it doesn't
// clear them first, so the caller decides where they start. Draws that can't be read or have no
// paint symbol are passed over.
void ZKRTextPainter::ComputeTextBBox(IZKRCanvas* canvas, TextObjectParameters& params,
                                     IZKRPath* path, bool flag, Trelmar::DRect& bounds) {
    if (!params.ipFormattedText || !path)
        return;
    LONG n = 0;
    params.ipFormattedText->get_TextDrawCount(&n);
    for (LONG i = 0; i < n; ++i) {
        LONG start = 0;
        ComPtr<IZKRTextDraw> draw;
        if (FAILED(params.ipFormattedText->get_TextDraw(i, &start, draw.Put())))
            continue;
        const ComPtr<IZKRPaintSymbol> symbol = QueryAs<IZKRPaintSymbol>(draw.Get());
        if (!symbol) {
            ZOLT_REPORT("ipZKRPaintSymbol");
            continue;
        }
        Trelmar::DRect r;
        symbol->QueryBounds(canvas, path, zoltZKRBoundsType{flag ? 0u : 1u}, -1, &r);
        if (!r.IsEmpty())
            bounds.Union(r);
    }
}

// Measures the text that PrepareTextObject put on this canvas, and gives the turn that belongs to
// the bounds. Measured paths are added to `bounds`, so what the caller passes in can remain part
// of the result.
HRESULT ZKRTextPainter::EstimateTextObjectBounds(IZKRCanvas* canvas, TextObjectParameters& params,
                                                 Trelmar::DRect& bounds,
                                                 Trelmar::Transformation2D& transformation,
                                                 TextBoundsType type, IZKRMultiPath* ignored,
                                                 bool ignoredFlag, bool includeBox) {
    (void)ignored;
    (void)ignoredFlag;
    if (!canvas)
        return E_POINTER;
    struct Pass {
        LONG option;
        bool glyphs;
    };
    Pass passes[2] = {{2, false}, {0, true}};
    int passCount = 2;
    // Type 0 measures once with option 0, type 1 once with option 2, and type 2 does both and
    // unites them. An unknown type is reported and measured like type 2.
    if (type == 0) {
        passes[0] = {0, true};
        passCount = 1;
    } else if (type == 1) {
        passCount = 1;
    } else if (type != 2) {
        ZOLT_REPORT("0");
    }
    transformation = Trelmar::Transformation2D();
    Trelmar::Transformation2D saved;
    HRESULT hr = canvas->get_Transformation(&saved);
    if (FAILED(hr))
        return hr;
    const Trelmar::Transformation2D identity;
    // With the identity in place, the canvas's own mapping doesn't enter the bounds a second time;
    // the layout went through params.preparation already.
    canvas->put_Transformation(&identity);
    // The canvas transformation is put back on every exit.
    struct Restore {
        IZKRCanvas* canvas;
        const Trelmar::Transformation2D* saved;
        ~Restore() { canvas->put_Transformation(saved); }
    } restore{canvas, &saved};

    const Trelmar::DRect boxRect =
        params.box.ApplyToRect(Trelmar::DRect(0.0, 0.0, params.width, params.height));
    const auto measure = [&](IZKRTextPathEnum* paths, bool glyphs) -> HRESULT {
        for (;;) {
            ComPtr<IZKRPath> path;
            VARIANT_BOOL fetched = VARIANT_FALSE;
            const HRESULT next = paths->Next(path.Put(), &fetched);
            if (FAILED(next))
                return next;
            if (next != S_OK || !path)
                return S_OK;
            ComputeTextBBox(canvas, params, path.Get(), glyphs, bounds);
        }
    };
    for (int p = 0; p < passCount; ++p) {
        ComPtr<IZKRTextPathEnum> paths;
        hr = canvas->GetTextPathEnum(params.originX, params.originY, passes[p].option, paths.Put());
        if (FAILED(hr))
            return hr;
        switch (params.kind) {
            case c_KindArea:
                if (!paths) {
                    if (params.ipMultiPath)
                        params.ipMultiPath->QueryBounds15(&params.text, &bounds);
                    transformation = params.box;
                } else {
                    hr = measure(paths.Get(), passes[p].glyphs);
                    if (FAILED(hr))
                        return hr;
                    transformation = Trelmar::Transformation2D();
                }
                break;
            case c_KindLine:
                if (!paths) {
                    bounds.SetEmpty();
                } else {
                    hr = measure(paths.Get(), passes[p].glyphs);
                    if (FAILED(hr))
                        return hr;
                    // The shadow is followed along the baseline from a shifted origin; on a curved
                    // line, moving the finished bounds wouldn't give the same place. That is why
                    // the shadow step at the end leaves line text out.
                    if (HasGlyphShadow()) {
                        ComPtr<IZKRTextPathEnum> shadow;
                        hr = canvas->GetTextPathEnum(params.originX + m_glyphShadowOffsetX,
                                                     params.originY + m_glyphShadowOffsetY,
                                                     passes[p].option, shadow.Put());
                        if (FAILED(hr))
                            return hr;
                        if (shadow) {
                            hr = measure(shadow.Get(), passes[p].glyphs);
                            if (FAILED(hr))
                                return hr;
                        }
                    }
                }
                break;
            default:
                if (!paths) {
                    bounds = boxRect;
                } else {
                    // The box replaces `bounds` in the first pass alone; in the second it would
                    // throw away what the first pass gathered.
                    if (p == 0 &&
                        (params.kind == c_KindPoint || params.rawHeight == c_UnlimitedHeight) &&
                        (includeBox || TextRotation() == 0.0))
                        bounds = boxRect;
                    hr = measure(paths.Get(), passes[p].glyphs);
                    if (FAILED(hr))
                        return hr;
                }
                break;
        }
    }
    if (params.kind == c_KindLine) {
        transformation = Trelmar::Transformation2D();
    } else if (params.kind != c_KindArea) {
        // The turn is read back from the box's first column, m11 as cosine and m21 as sine, and
        // set about the centre of the measured bounds, before halo and shadow widen them.
        transformation = bounds.IsEmpty()
                             ? Trelmar::Transformation2D()
                             : RotationBy(params.box.m11, params.box.m21, bounds.Center());
    }
    // A NaN extent counts as non-zero.
    const double width = bounds.xmax - bounds.xmin;
    const double height = bounds.ymax - bounds.ymin;
    if (width != 0.0 || height != 0.0) {
        // The halo comes first so that the shadow copy includes it: 0 to 10 with halo 2 becomes -2
        // to 12, a shadow 3 to the right covers 1 to 15, and the union is -2 to 15.
        if (HasHalo())
            bounds.Inflate(m_haloSize);
        if (params.kind != c_KindLine && HasGlyphShadow()) {
            Trelmar::DRect moved = bounds;
            moved.xmin += m_glyphShadowOffsetX;
            moved.xmax += m_glyphShadowOffsetX;
            moved.ymin += m_glyphShadowOffsetY;
            moved.ymax += m_glyphShadowOffsetY;
            bounds.Union(moved);
        }
    }
    return S_OK;
}

}  // namespace ZKR
