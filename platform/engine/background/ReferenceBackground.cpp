/*
 * Implements a rectangular background whose geometry is worked out afresh for each request.
 * Drawing, hit testing, intersection, bounds, outline and text-object queries all go through
 * MakeShape, which grows a rectangle by the margins and turns it into a path, or reports with
 * S_FALSE that there is none. Each caller then translates that S_FALSE into its own answer. The
 * interface methods run their bodies inside m_record.Run, which logs the call and can make it fail
 * on request. Margins, kind and the text flag travel through Save and Load, while highlights and
 * text geometry are set at run time.
 */
#include "engine/background/ReferenceBackground.h"

#include <cmath>

#include "engine/geometry/Engine.h"
#include "engine/persist/BlockVersion.h"
#include "qoncore/Stream.h"
#include "symbols/ConvertToFiguronWrapper.h"

namespace ZKR {

namespace {

// Save writes this number first and Load checks the stream against it, so it has to move together
// with the field layout.
constexpr int16_t c_Version = 1;

using CanvasFormat::Args;

// Catches NaN as well as both infinities; an empty list counts as finite.
bool AllFinite(std::initializer_list<double> values) {
    for (double v : values)
        if (!std::isfinite(v))
            return false;
    return true;
}

}  // namespace

ComPtr<ReferenceBackground> ReferenceBackground::Create() {
    return MakeComObject<ReferenceBackground>();
}

// The check comes before the first assignment, so a refused call changes no margin and leaves the
// dirty state alone. Negative margins are accepted and shrink the shape.
bool ReferenceBackground::SetMargins(double left, double top, double right, double bottom) {
    if (!AllFinite({left, top, right, bottom}))
        return false;
    m_left = left;
    m_top = top;
    m_right = right;
    m_bottom = bottom;
    SetDirty();
    return true;
}

void ReferenceBackground::SetKind(LONG kind) {
    m_kind = kind;
    SetDirty();
}

// Changes only what get_HandlesText answers and what Save writes. MakeShape chooses the standalone
// road by the rectangle it is given, not by this flag.
void ReferenceBackground::SetHandlesText(bool handlesText) {
    m_handlesText = handlesText;
    SetDirty();
}

std::string ReferenceBackground::Who(IZKRTextPainter* painter, IUnknown* owner) const {
    // The painter's interface is declared elsewhere; like every interface it
    // starts with IUnknown, which is all the record needs of it.
    return m_record.Label(reinterpret_cast<IUnknown*>(painter), "painter") + ", " +
           m_record.Label(owner, "owner");
}

// Returns S_OK with a path, S_FALSE when there is nothing to lay out, or a failure. Callers must
// compare with S_OK, since SUCCEEDED would let S_FALSE through and they would use a null path.
HRESULT ReferenceBackground::MakeShape(IZKRCanvas* canvas, const Trelmar::DRect* bounds,
                                       const Trelmar::Transformation2D* transform,
                                       const Trelmar::Transformation2D* areaTransform,
                                       ComPtr<IZKRPath>* shape) {
    // Cleared first so that the early S_FALSE returns leave a null path; QueryTextObject tests for
    // exactly that.
    shape->Reset();
    Trelmar::DRect r;
    // A null rectangle counts as empty, which lets QueryTextObject ask for the standalone shape by
    // passing null.
    const bool standalone = !bounds || bounds->IsEmpty();
    if (standalone) {
        if (!m_textGeometry)
            return S_FALSE;
        HRESULT hr = m_textGeometry->QueryBounds(&r);
        if (FAILED(hr))
            return hr;
    } else {
        r = *bounds;
    }
    // Covers a text geometry that has no extent of its own; margins alone do not make a shape.
    if (r.IsEmpty())
        return S_FALSE;
    // Y grows upwards, so the bottom margin lowers ymin and the top margin raises ymax. Bounds {0
    // 0 10 5} with left 1, top 2, right 3, bottom 4 give {-1 -4 13 7}.
    const Trelmar::DRect grown(r.xmin - m_left, r.ymin - m_bottom, r.xmax + m_right,
                               r.ymax + m_top);
    // With a width of 10 and left and right margins of -6, xmin becomes 6 and xmax 4, so no shape
    // is left; at -5 each, both are 5 and a shape of zero width remains. The negated form also
    // turns away NaN, for which every comparison is false.
    if (!(grown.xmin <= grown.xmax && grown.ymin <= grown.ymax))
        return S_FALSE;  // negative margins took it all
    // Corners run round the rectangle from the lower left, so neighbours in the array share a
    // side; another order could make the outline cross itself.
    Trelmar::DPoint corners[4] = {{grown.xmin, grown.ymin},
                                  {grown.xmax, grown.ymin},
                                  {grown.xmax, grown.ymax},
                                  {grown.xmin, grown.ymax}};
    // The standalone shape stays where the text geometry lies, so both transformations are ignored
    // for it. Otherwise the order matters: the area transformation works on points already placed
    // by the first one.
    if (!standalone) {
        for (Trelmar::DPoint& p : corners) {
            if (transform)
                p = transform->Apply(p);
            if (areaTransform)
                p = areaTransform->Apply(p);
        }
    }
    // Stays null when there is no canvas, and CreatePath is then called with a null engine.
    ComPtr<IZKREngine> engine;
    if (canvas)
        canvas->get_Engine(engine.Put());
    HRESULT hr = zolt::engine::CreatePath(engine.Get(), shape->Put());
    if (FAILED(hr))
        return hr;
    return (*shape)->Query73(corners, 4);
}

HRESULT ReferenceBackground::Draw(IZKRCanvas* canvas, IZKRTextPainter* painter, IUnknown* owner,
                                  const Trelmar::DRect* bounds,
                                  const Trelmar::Transformation2D* transform,
                                  const Trelmar::Transformation2D* areaTransform) {
    return m_record.Run(
        "Draw", Args(Who(painter, owner), bounds, transform, areaTransform), [&]() -> HRESULT {
            if (!canvas)
                return E_POINTER;
            ComPtr<IZKRPath> shape;
            HRESULT hr = MakeShape(canvas, bounds, transform, areaTransform, &shape);
            // No shape is a successful draw of nothing, and the highlights are skipped with it.
            if (hr != S_OK)
                return FAILED(hr) ? hr : S_OK;
            // If the fill fails, the call ends here and no highlight is drawn.
            hr = canvas->DrawPath(shape.Get(), zoltZKRPaintOpFill);
            if (FAILED(hr))
                return hr;
            // The highlights lie over the background, each painting its own shape.
            for (const Highlight& h : m_highlights) {
                // SetupCanvas comes first so the symbol can prepare the canvas for its own Draw.
                // Both pointers are non-null because SetHighlights drops incomplete pairs.
                h.symbol->SetupCanvas(canvas);
                h.symbol->Draw(canvas, h.shape.Get(), -1);
            }
            return S_OK;
        });
}

HRESULT ReferenceBackground::HitTest(const Trelmar::DPoint* point, double tolerance,
                                     IZKRCanvas* canvas, IZKRTextPainter* painter, IUnknown* owner,
                                     const Trelmar::DRect* bounds,
                                     const Trelmar::Transformation2D* transform,
                                     const Trelmar::Transformation2D* areaTransform,
                                     VARIANT_BOOL* hit) {
    return m_record.Run(
        "HitTest", Args(point, tolerance, Who(painter, owner), bounds, transform, areaTransform),
        [&]() -> HRESULT {
            if (!point || !hit)
                return E_POINTER;
            *hit = VARIANT_FALSE;
            ComPtr<IZKRPath> shape;
            HRESULT hr = MakeShape(canvas, bounds, transform, areaTransform, &shape);
            // A miss is S_FALSE, which is still a success code, so callers must look at `hit` or
            // compare with S_OK; SUCCEEDED does not tell a hit from a miss.
            if (hr != S_OK)
                return FAILED(hr) ? hr : S_FALSE;
            VARIANT_BOOL inside = VARIANT_FALSE;
            hr = shape->IsPointInside(point, tolerance, 0, &inside);
            if (FAILED(hr))
                return hr;
            *hit = inside ? VARIANT_TRUE : VARIANT_FALSE;
            return inside ? S_OK : S_FALSE;
        });
}

HRESULT ReferenceBackground::IsIntersecting(IFiguronWrapper* test, double tolerance,
                                            IZKRCanvas* canvas, IZKRTextPainter* painter,
                                            IUnknown* owner, const Trelmar::DRect* bounds,
                                            const Trelmar::Transformation2D* transform,
                                            const Trelmar::Transformation2D* areaTransform,
                                            VARIANT_BOOL option, VARIANT_BOOL* result) {
    return m_record.Run("IsIntersecting",
                        Args(tolerance, Who(painter, owner), bounds, transform, areaTransform,
                             static_cast<int16_t>(option)),
                        [&]() -> HRESULT {
                            if (!test || !result)
                                return E_POINTER;
                            *result = VARIANT_FALSE;
                            ComPtr<IZKRPath> shape;
                            HRESULT hr =
                                MakeShape(canvas, bounds, transform, areaTransform, &shape);
                            if (hr != S_OK)
                                return FAILED(hr) ? hr : S_FALSE;
                            // The test geometry compares itself with another wrapper, so the path
                            // has to be converted before either question can be asked.
                            const ComPtr<IFiguronWrapper> wrapper =
                                ConvertToFiguronWrapper(shape.Get(), VARIANT_TRUE, tolerance);
                            if (!wrapper)
                                return E_FAIL;
                            VARIANT_BOOL relation = VARIANT_FALSE;
                            bool yes = false;
                            // Disjoint asks the opposite question, so its answer is turned round:
                            // a reply of false means the two meet, giving VARIANT_TRUE and S_OK.
                            // Contains is taken as it stands.
                            if (option == 0) {
                                hr = test->Disjoint(wrapper.Get(), &relation);
                                yes = relation == VARIANT_FALSE;
                            } else {
                                hr = test->Contains(wrapper.Get(), &relation);
                                yes = relation != VARIANT_FALSE;
                            }
                            // Must come before `yes` is used: if Disjoint fails without writing
                            // `relation`, it is still false and `yes` would already be true.
                            if (FAILED(hr))
                                return hr;
                            *result = yes ? VARIANT_TRUE : VARIANT_FALSE;
                            return yes ? S_OK : S_FALSE;
                        });
}

HRESULT ReferenceBackground::QueryBounds(IZKRCanvas* canvas, IZKRTextPainter* painter,
                                         IUnknown* owner, const Trelmar::DRect* bounds,
                                         const Trelmar::Transformation2D* transform,
                                         const Trelmar::Transformation2D* areaTransform,
                                         zoltZKRBoundsType boundsType, Trelmar::DRect* result) {
    return m_record.Run("QueryBounds",
                        Args(Who(painter, owner), bounds, transform, areaTransform,
                             static_cast<int32_t>(boundsType)),
                        [&]() -> HRESULT {
                            if (!result)
                                return E_POINTER;
                            // Emptied before any work, so a background without a shape answers
                            // S_OK with an empty rectangle.
                            result->SetEmpty();
                            ComPtr<IZKRPath> shape;
                            HRESULT hr =
                                MakeShape(canvas, bounds, transform, areaTransform, &shape);
                            if (hr != S_OK)
                                return FAILED(hr) ? hr : S_OK;
                            return shape->QueryBounds(result);
                        });
}

HRESULT ReferenceBackground::QueryOutline(IZKRCanvas* canvas, IZKRTextPainter* painter,
                                          IUnknown* owner, const Trelmar::DRect* bounds,
                                          const Trelmar::Transformation2D* transform,
                                          const Trelmar::Transformation2D* areaTransform,
                                          LONG reserved, IZKRMultiPath* outline) {
    return m_record.Run(
        "QueryOutline",
        Args(Who(painter, owner), bounds, transform, areaTransform, static_cast<int32_t>(reserved)),
        [&]() -> HRESULT {
            if (!outline)
                return E_POINTER;
            // The outline stays in text space: the painter maps it by the
            // transformation itself, as it does the highlights turned back.
            ComPtr<IZKRPath> shape;
            // Null replaces the placing transformation, though the area transformation still
            // applies. The record above keeps the `transform` the caller passed.
            HRESULT hr = MakeShape(canvas, bounds, nullptr, areaTransform, &shape);
            if (hr != S_OK)
                return FAILED(hr) ? hr : S_OK;
            return outline->AddPath(-1, shape.Get());
        });
}

HRESULT ReferenceBackground::QueryMargins(double* left, double* top, double* right,
                                          double* bottom) {
    return m_record.Run("QueryMargins", "", [&]() -> HRESULT {
        if (!left || !top || !right || !bottom)
            return E_POINTER;
        *left = m_left;
        *top = m_top;
        *right = m_right;
        *bottom = m_bottom;
        return S_OK;
    });
}

HRESULT ReferenceBackground::SetHighlights(IZKRPaintSymbol** symbols, IZKRPath** shapes,
                                           LONG count) {
    return m_record.Run("SetHighlights", Args(static_cast<int32_t>(count)), [&]() -> HRESULT {
        if (count < 0)
            return E_INVALIDARG;
        if (count > 0 && (!symbols || !shapes))
            return E_POINTER;
        // The new list is built aside and swapped in, so a refused call keeps the old pairs; the
        // replaced ones are released when this local goes away. A pair missing its symbol or shape
        // is dropped, so a count of 3 with one null entry leaves HighlightCount at 2.
        std::vector<Highlight> pairs;
        for (LONG i = 0; i < count; ++i)
            if (symbols[i] && shapes[i])
                pairs.push_back(Highlight{symbols[i], shapes[i]});
        m_highlights.swap(pairs);
        return S_OK;
    });
}

HRESULT ReferenceBackground::Clone(IZKRBackground** clone) {
    return m_record.Run("Clone", "", [&]() -> HRESULT {
        if (!clone)
            return E_POINTER;
        *clone = nullptr;
        // ZKRClone supplies the copy as IClone. QueryInterface then gives the caller a reference
        // of its own, and the one held in `copy` is released on return.
        ComPtr<IClone> copy;
        HRESULT hr = ZKRClone::Clone(copy.Put());
        if (FAILED(hr))
            return hr;
        return copy->QueryInterface(iid_of<IZKRBackground>(), reinterpret_cast<void**>(clone));
    });
}

HRESULT ReferenceBackground::get_HandlesText(VARIANT_BOOL* handlesText) {
    return m_record.Run("get_HandlesText", "", [&]() -> HRESULT {
        if (!handlesText)
            return E_POINTER;
        *handlesText = m_handlesText ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    });
}

HRESULT ReferenceBackground::get_Kind12(LONG* kind) {
    return m_record.Run("get_Kind12", "", [&]() -> HRESULT {
        if (!kind)
            return E_POINTER;
        *kind = m_kind;
        return S_OK;
    });
}

HRESULT ReferenceBackground::SetTextGeometry(IZKRGeometry* geometry, LONG geometryType) {
    return m_record.Run(
        "SetTextGeometry",
        Args(m_record.Label(geometry, "geometry"), static_cast<int32_t>(geometryType)),
        [&]() -> HRESULT {
            // Holds a reference and does not mark the object dirty, since the geometry is not
            // saved. Its bounds are read anew by each standalone request, so later changes to the
            // geometry show up. The type number is only recorded.
            m_textGeometry = geometry;
            return S_OK;
        });
}

HRESULT ReferenceBackground::QueryTextObject(IZKRCanvas* canvas, IZKRTextPainter* painter,
                                             Trelmar::DRect* bounds, Trelmar::DPoint* anchor,
                                             double* angle) {
    return m_record.Run("QueryTextObject",
                        m_record.Label(reinterpret_cast<IUnknown*>(painter), "painter"),
                        [&]() -> HRESULT {
                            if (!bounds || !anchor || !angle)
                                return E_POINTER;
                            ComPtr<IZKRPath> shape;
                            // The null rectangle forces the standalone road, and without
                            // transformations the result stays in the geometry's own coordinates.
                            HRESULT hr = MakeShape(canvas, nullptr, nullptr, nullptr, &shape);
                            if (FAILED(hr))
                                return hr;
                            if (!shape)
                                return E_FAIL;  // no text object to stand for
                            // These bounds include the margins, so with unequal margins the anchor
                            // is not the centre of the text geometry: bounds {0 0 10 5} grown by a
                            // right margin of 2 put it at x 6 instead of 5.
                            hr = shape->QueryBounds(bounds);
                            if (FAILED(hr))
                                return hr;
                            *anchor = bounds->Center();
                            *angle = 0.0;
                            return S_OK;
                        });
}

HRESULT ReferenceBackground::GetClassID(CLSID* clsid) {
    if (!clsid)
        return E_POINTER;
    *clsid = CLSID_ReferenceBackground;
    return S_OK;
}

// Reads in the order Save writes and fills locals first, so a short or refused stream leaves the
// margins, kind, flag and dirty state as they were. Highlights and text geometry are not touched.
HRESULT ReferenceBackground::Load(IStream* stream) {
    int16_t version = 0;
    HRESULT hr = ReadBlockVersion(stream, c_Version, &version);
    if (FAILED(hr))
        return hr;
    double margins[4];
    for (double& m : margins) {
        hr = Qon::QonStreamReadExact(stream, &m);
        if (FAILED(hr))
            return hr;
    }
    // Keeps the same rule as SetMargins, so stored margins are finite whichever way they arrive.
    if (!AllFinite({margins[0], margins[1], margins[2], margins[3]}))
        return E_FAIL;
    int32_t kind = 0;
    int16_t handlesText = 0;
    hr = Qon::QonStreamReadExact(stream, &kind);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamReadExact(stream, &handlesText);
    if (FAILED(hr))
        return hr;
    m_left = margins[0];
    m_top = margins[1];
    m_right = margins[2];
    m_bottom = margins[3];
    m_kind = kind;
    // Save writes -1 for true, but any non-zero value is accepted.
    m_handlesText = handlesText != 0;
    // The object now matches its stream, so it starts out unmodified.
    SetDirty(false);
    return S_OK;
}

// `hr` carries the first failure past the remaining writes to SaveCompleted, which is called on
// success and failure alike. The block takes 40 bytes: 2 for the version, 32 for the margins, 4
// for the kind and 2 for the flag.
HRESULT ReferenceBackground::Save(IStream* stream, BOOL clearDirty) {
    HRESULT hr = Qon::QonStreamWrite(stream, c_Version);
    // Left, top, right, bottom is the order Load assigns by index; changing it here alone would
    // swap margins without an error.
    for (double m : {m_left, m_top, m_right, m_bottom}) {
        if (FAILED(hr))
            break;
        hr = Qon::QonStreamWrite(stream, m);
    }
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamWrite(stream, static_cast<int32_t>(m_kind));
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamWrite(stream, static_cast<int16_t>(m_handlesText ? -1 : 0));
    return SaveCompleted(hr, clearDirty);
}

}  // namespace ZKR
