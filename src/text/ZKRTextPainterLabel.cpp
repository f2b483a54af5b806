// Classifying a host geometry for the text layout: the layout flags, the
// text parts of multipart text and its baseline path.
#include <cmath>

#include "host/HostGeometry.h"
#include "host/HostGeometryParts.h"
#include "qoncore/Assert.h"
#include "qoncore/Boundary.h"
#include "symbols/ABConverter.h"
#include "symbols/GeometryHelper.h"
#include "text/ZKRTextPainter.h"

namespace ZKR {

namespace {

using TextParts = LabelTextMapper::TextParts;

// Layout flags of the set-up.
constexpr LONG c_GlyphLayout = 0x1;
constexpr LONG c_Legacy = 0x4;
// The draw entries test this same bit under their own constant to choose point text at an anchor.
constexpr LONG c_StraightBaseline = 0x8;
constexpr LONG c_Multipart = 0x10;
constexpr LONG c_Area = 0x20;

LONG TypeOf(IGeometry* geometry) {
    LONG type = 0;
    if (geometry)
        geometry->get_GeometryType(&type);
    return type;
}

// Gives 0 when the geometry has no point collection, so the two-point test in SetTextGeometry
// fails for it.
LONG PointCountOf(IUnknown* geometry) {
    LONG count = 0;
    if (const ComPtr<IHostPointCollection> points = QueryAs<IHostPointCollection>(geometry))
        points->get_PointCount(&count);
    return count;
}

// The figure from `a` to `b`, added only with its part.
HRESULT AddFigure(IZKRPath* path, TextParts& parts, LabelTextMapper::textPart part,
                  const Trelmar::DPoint& a, const Trelmar::DPoint& b) {
    // The part goes in first, so the path never holds a figure without its part. If the path call
    // then fails, the part remains, and the callers give up the whole set-up.
    if (!parts.PushBack(part))
        return E_OUTOFMEMORY;
    HRESULT hr = path->MoveTo(&a);
    if (SUCCEEDED(hr))
        hr = path->LineTo(&b);
    return hr;
}

bool HasNaN(const Trelmar::DPoint* p) {
    return std::isnan(p[0].x) || std::isnan(p[0].y) || std::isnan(p[1].x) || std::isnan(p[1].y);
}

// A figure per point pair of the multipoint: `first` for the first added,
// `later` for the rest. A pair with a NaN coordinate adds nothing.
HRESULT AddPointPairs(IHostPointCollection* points, LONG count, IZKRPath* path, TextParts& parts,
                      LabelTextMapper::textPart first, LabelTextMapper::textPart later) {
    // Tracks figures added, not pairs seen: if the first pair is skipped for a NaN, the second one
    // still gets `first`.
    bool added = false;
    // Pairs do not share points: (0,1), then (2,3). With a count of 5 the last point would be left
    // over.
    for (LONG j = 0; j + 1 < count; j += 2) {
        Trelmar::DPoint pair[2];
        HRESULT hr = points->Query18(j, 2, pair);
        if (FAILED(hr))
            return hr;
        // Path and parts are both left alone here, which keeps one part to each figure.
        if (HasNaN(pair))
            continue;
        hr = AddFigure(path, parts, added ? later : first, pair[0], pair[1]);
        if (FAILED(hr))
            return hr;
        added = true;
    }
    return S_OK;
}

}  // namespace

// Three outcomes count as success. S_OK with a path is multipart text, with one part per figure;
// S_OK without a path leaves the layout to flags alone; S_FALSE means nothing to draw. Parts are
// appended, so callers pass an empty list.
HRESULT ZKRTextPainter::SetupLabelText(IZKREngine* engine, IGeometry* geometry,
                                       LabelTextMapper::TextParts& parts, IZKRPath** path,
                                       LONG& flags) {
    flags = 0;
    if (path)
        *path = nullptr;
    if (!geometry || !path)
        return E_POINTER;
    return Qon::CallAtBoundary([&]() -> HRESULT {
        const LONG type = TypeOf(geometry);
        if (type == zoltGeometryBag) {
            // An empty bag, or one whose first element cannot be read, is judged by the flags of
            // the bag type itself.
            LONG elementType = zoltGeometryBag;
            if (const ComPtr<IGeometryCollection> bag = QueryAs<IGeometryCollection>(geometry)) {
                ComPtr<IGeometry> first;
                LONG count = 0;
                if (SUCCEEDED(bag->get_GeometryCount(&count)) && count > 0 &&
                    SUCCEEDED(bag->get_Geometry(0, first.Put())) && first)
                    elementType = TypeOf(first.Get());
            }
            const ULONG f = GeometryHelper::FlagsOf(elementType);
            // Only the first element decides. Zero-dimensional elements and one-dimensional ones
            // without the area bit go to the multipart set-up; other bags run on to
            // SetTextGeometry, which treats them like polygons.
            if ((f & GeometryHelper::c_ZeroDimensional) ||
                (f & (GeometryHelper::c_OneDimensional | GeometryHelper::c_Area)) ==
                    GeometryHelper::c_OneDimensional)
                return SetupMultipartText(engine, geometry, parts, path, flags);
        }
        if (type == zoltGeometryMultipoint) {
            flags |= c_Multipart;
            if (m_bLegacyLayout)
                flags |= c_Legacy;
            if (!engine)
                return E_POINTER;
            ComPtr<IZKRPath> baseline;
            HRESULT hr = engine->CreatePath(baseline.Put());
            if (FAILED(hr))
                return hr;
            const ComPtr<IHostPointCollection> points = QueryAs<IHostPointCollection>(geometry);
            LONG count = 0;
            if (points)
                points->get_PointCount(&count);
            else
                ZOLT_REPORT("ipMulti");
            // An unpaired last point is dropped: 5 points become 4, and a single point becomes 0
            // and ends in S_FALSE. A missing point collection ends there too.
            count -= count % 2;
            if (count <= 0)
                return S_FALSE;
            // `first` and `later` are the same here, whereas a multipoint inside a bag marks its
            // first word. If NaN coordinates rule out every pair, the path is still returned,
            // empty.
            hr = AddPointPairs(points.Get(), count, baseline.Get(), parts,
                               LabelTextMapper::textPartWord, LabelTextMapper::textPartWord);
            if (FAILED(hr))
                return hr;
            *path = baseline.Detach();
            return S_OK;
        }
        return SetTextGeometry(geometry, type, flags);
    });
}

// Sets flags only; the caller's parts and path stay as they are. Without legacy layout, only a
// straight baseline sets a flag here.
HRESULT ZKRTextPainter::SetTextGeometry(IGeometry* geometry, LONG type, LONG& flags) {
    switch (type) {
        case zoltGeometryPoint:
            // A NaN rotation is not 0.
            if (m_bLegacyLayout && TextRotation() != 0.0)
                flags |= c_Legacy;
            return S_OK;
        case zoltGeometryPolyline: {
            LONG parts = 0;
            if (const ComPtr<IGeometryCollection> c = QueryAs<IGeometryCollection>(geometry))
                c->get_GeometryCount(&parts);
            // Starts as true, so a polyline that cannot answer is not taken for straight.
            VARIANT_BOOL curved = VARIANT_TRUE;
            if (const ComPtr<IHostGeometryParts> p = QueryAs<IHostGeometryParts>(geometry))
                p->get_Flag21(&curved);
            // All three tests must hold. Three points in a row on one line fail the count and do
            // not become point text at an anchor.
            const bool straight = parts == 1 && PointCountOf(geometry) == 2 && curved == 0;
            bool baseline = straight;
            if (straight && m_bLegacyLayout) {
                const LONG alignment = GetParagraphAlignment();
                // In legacy layout a single line of text with alignment 3, 4 or 5 gives up the
                // anchor and takes the glyph layout along the line. Text of several lines keeps
                // the straight baseline.
                if ((alignment == 3 || alignment == 4 || alignment == 5) &&
                    LabelTextMapper::CountLines(m_text.Data(), static_cast<LONG>(TextLength())) ==
                        1)
                    baseline = false;
            }
            if (baseline)
                flags |= c_StraightBaseline;
            else if (m_bLegacyLayout)
                flags |= c_Legacy | c_GlyphLayout;
            return S_OK;
        }
        // Needs no tests, unlike a two-point polyline; neither alignment nor legacy layout matters
        // here.
        case zoltGeometryLine:
            flags |= c_StraightBaseline;
            return S_OK;
        case zoltGeometryPolygon:
        case zoltGeometryEnvelope:
        case zoltGeometryBag:
            if (m_bLegacyLayout)
                flags |= c_Area;
            return S_OK;
        default:
            ZOLT_REPORT("0");
            return E_NOTIMPL;
    }
}

// Builds one baseline path from all the elements of a bag and appends one part per figure in the
// same order. The path is handed out only at the end, so a failure leaves *path null, though parts
// may already hold entries.
HRESULT ZKRTextPainter::SetupMultipartText(IZKREngine* engine, IGeometry* geometry,
                                           LabelTextMapper::TextParts& parts, IZKRPath** path,
                                           LONG& flags) {
    flags |= c_Multipart;
    if (m_bLegacyLayout)
        flags |= c_Legacy;
    const ABConverter converter(false);
    if (!QueryAs<IGeometryBag>(geometry))
        ZOLT_REPORT("IGeometryBagPtr(pInputGeometry)");
    const ComPtr<IGeometryCollection> bag = QueryAs<IGeometryCollection>(geometry);
    LONG count = 0;
    if (bag)
        bag->get_GeometryCount(&count);
    if (!engine)
        return E_POINTER;
    ComPtr<IZKRPath> baseline;
    HRESULT hr = engine->CreatePath(baseline.Put());
    if (FAILED(hr))
        return hr;

    for (LONG i = 0; i < count; ++i) {
        ComPtr<IGeometry> element;
        // An element that cannot be fetched is skipped, while a later failure to convert or add
        // one ends the whole set-up.
        if (FAILED(bag->get_Geometry(i, element.Put())) || !element)
            continue;
        const LONG type = TypeOf(element.Get());
        if (type == zoltGeometryPoint) {
            double x = 0.0;
            double y = 0.0;
            if (const ComPtr<IHostPoint> point = QueryAs<IHostPoint>(element.Get()))
                point->QueryCoords(&x, &y);
            // A point has no direction, so it becomes a short figure to the right, at least 1 long
            // and growing with the coordinates: (100, 200) gives 1, (3000000, 2000000) gives 50.
            // An unreadable point is placed at the origin.
            const double d = std::max(1.0, (std::fabs(x) + std::fabs(y)) * 1e-5);
            hr = AddFigure(baseline.Get(), parts, LabelTextMapper::textPartGlyph,
                           Trelmar::DPoint(x, y), Trelmar::DPoint(x + d, y));
        } else if (type == zoltGeometryMultipoint) {
            const ComPtr<IHostPointCollection> points =
                QueryAs<IHostPointCollection>(element.Get());
            LONG n = points ? PointCountOf(element.Get()) : 0;
            n -= n % 2;
            // Every multipoint in the bag starts again with textPartFirstWord. One with fewer than
            // two points adds nothing and is no error.
            if (n > 0)
                hr = AddPointPairs(points.Get(), n, baseline.Get(), parts,
                                   LabelTextMapper::textPartFirstWord,
                                   LabelTextMapper::textPartWord);
        } else {
            // Set before the element is checked, so it applies even when the element is then
            // skipped.
            if (m_bLegacyLayout)
                flags |= c_GlyphLayout;
            const ULONG f = GeometryHelper::FlagsOf(type);
            const bool single = (f & GeometryHelper::c_SingleSegment) != 0;
            const bool pathParts =
                (f & (GeometryHelper::c_OneDimensional | GeometryHelper::c_PathParts)) ==
                (GeometryHelper::c_OneDimensional | GeometryHelper::c_PathParts);
            // Areas and other types that are not lines are passed over before a part is stored for
            // them.
            if (!single && !pathParts)
                continue;
            ComPtr<IZKRGeometry> converted;
            hr = converter.PlexorGeometryToZKR(engine, element.Get(), nullptr, nullptr, 0,
                                               converted.Put());
            if (FAILED(hr))
                return hr;
            const ComPtr<IZKRPath> curve = QueryAs<IZKRPath>(converted.Get());
            // Tested before the parts are pushed, so a conversion that gives no path leaves no
            // part behind.
            if (!curve)
                continue;
            // A single segment makes one figure and needs one part; other curves are walked with a
            // cursor to push one part for each of theirs.
            if (single) {
                if (!parts.PushBack(LabelTextMapper::textPartGlyph))
                    return E_OUTOFMEMORY;
            } else {
                ComPtr<IZKRPathCursor> cursor;
                hr = curve->Query41(cursor.Put());
                if (FAILED(hr))
                    return hr;
                // Only S_OK continues the walk, so the end of the parts and a cursor error both
                // stop it.
                for (HRESULT more = cursor->FirstPart(0); more == S_OK;
                     more = cursor->NextPart(0)) {
                    if (!parts.PushBack(LabelTextMapper::textPartGlyph))
                        return E_OUTOFMEMORY;
                }
            }
            // Comes after the parts are stored, so running out of memory there leaves the baseline
            // without this curve.
            hr = baseline->Call35(curve.Get());
        }
        if (FAILED(hr))
            return hr;
    }
    *path = baseline.Detach();
    // The caller now owns the path. It is non-null even if no element gave a figure, so callers
    // take their baseline branch for every bag set up here.
    return S_OK;
}

}  // namespace ZKR
