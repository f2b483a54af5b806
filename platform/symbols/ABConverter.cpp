/*
 * Converts a host geometry into an engine geometry: a line or area becomes a path, points become a
 * multipoint, and a bag becomes a multipath or a multipoint. PlexorGeometryToZKR checks its
 * arguments, then a Conversion object made for that call holds the clip, the fill rule, the point
 * buffer and the multipoint being gathered. Lines and areas go straight to ConvertPathLike, the
 * rest through Collect, which recurses into bags. Parts are read as points in batches, or as
 * segments when they hold curves. S_OK with a null result means that nothing was left to draw.
 */
#include "symbols/ABConverter.h"

#include <cstdint>
#include <vector>

#include "com/ComPtr.h"
#include "engine/geometry/CurveMath.h"
#include "engine/geometry/Engine.h"
#include "host/HostGeometryParts.h"
#include "host/HostHitTest.h"
#include "qoncore/Assert.h"
#include "qoncore/Boundary.h"
#include "symbols/RectClipping.h"

namespace ZKR {

namespace {

// Bags inside bags are opened this deep and no deeper.
constexpr int c_MaxBagNesting = 32;
// Points read at a time when the caller lends no (usable) buffer.
constexpr LONG c_LocalBatch = 128;

// The types ConvertPathLike accepts. A type added here needs a look there too: whatever is neither
// envelope nor line is read as point lists, and only polygon and ring are closed.
bool IsPathLike(LONG type) {
    return type == zoltGeometryPolyline || type == zoltGeometryPath ||
           type == zoltGeometryPolygon || type == zoltGeometryRing ||
           type == zoltGeometryEnvelope || type == zoltGeometryLine;
}

// Open figures through points given one by one, cut to the clip: a run
// that leaves the clip and comes back starts a new figure.
class LineFigures {
public:
    // All three pointers are borrowed. `any` is shared by the parts of one path, so it is set when
    // a segment is written and never reset here.
    LineFigures(IZKRPath* path, const Trelmar::DRect* clip, bool* any)
        : m_path(path), m_clip(clip), m_any(any) {}

    HRESULT Add(const Trelmar::DPoint& p) {
        // The first point is only remembered. A part with a single point therefore writes nothing
        // and leaves *any as it was.
        if (!m_havePrevious) {
            m_havePrevious = true;
            m_previous = p;
            return S_OK;
        }
        const Trelmar::DPoint a = m_previous;
        m_previous = p;
        Trelmar::DPoint from = a;
        Trelmar::DPoint to = p;
        bool reachesEnd = true;
        if (m_clip) {
            const auto range = ClipSegment(a, p, *m_clip);
            // The segment misses the clip entirely, so the next visible piece must begin with its
            // own MoveTo.
            if (!range) {
                m_open = false;
                return S_OK;
            }
            const auto [t0, t1] = *range;
            // The range gives the visible share of the segment as fractions from a to p. With a =
            // (0,0), p = (10,0) and a clip from x = 2 to x = 6, t0 is 0.2 and t1 is 0.6, so the
            // line runs from (2,0) to (6,0).
            if (t0 > 0.0)
                from = {a.x + t0 * (p.x - a.x), a.y + t0 * (p.y - a.y)};
            if (t1 < 1.0)
                to = {a.x + t1 * (p.x - a.x), a.y + t1 * (p.y - a.y)};
            reachesEnd = t1 == 1.0;
            // The segment enters the clip partway, so its start is not where the last figure
            // ended; continuing that figure would draw a false connecting line.
            if (t0 > 0.0)
                m_open = false;
        }
        HRESULT hr = S_OK;
        if (!m_open)
            hr = m_path->MoveTo(&from);
        if (SUCCEEDED(hr))
            hr = m_path->LineTo(&to);
        // The figure can go on only if this segment reached p, since the next one starts there.
        // After a cut end the next visible piece opens a new figure.
        m_open = reachesEnd;
        *m_any = true;
        return hr;
    }

private:
    IZKRPath* m_path;
    const Trelmar::DRect* m_clip;
    bool* m_any;
    bool m_havePrevious = false;
    bool m_open = false;
    Trelmar::DPoint m_previous;
};

// The state of one conversion call. The engine, clip and buffer are borrowed and must outlive the
// object; the multipoint is owned and shared by every point found, at whatever bag depth.
class Conversion {
public:
    Conversion(IZKREngine* engine, const Trelmar::DRect* clip, BYTE* buffer, LONG bufferSize,
               LONG fillRule)
        : m_engine(engine), m_fillRule(fillRule) {
        // A null or empty clip switches clipping off; it does not clip everything away.
        if (clip && !clip->IsEmpty())
            m_clip = clip;
        // The lent buffer holds one batch: the points, then their z values.
        constexpr size_t record = sizeof(Trelmar::DPoint) + sizeof(double);
        // The bytes are used directly as points, so a buffer that is not aligned for them is
        // ignored and the local arrays serve instead.
        const bool aligned =
            buffer && reinterpret_cast<uintptr_t>(buffer) % alignof(Trelmar::DPoint) == 0;
        const LONG fits = aligned && bufferSize > 0 ? static_cast<LONG>(bufferSize / record) : 0;
        // The lent buffer is used only if it holds at least as many records as the local arrays.
        // With 16-byte points and 8-byte z values, 3072 bytes hold exactly 128 records and are
        // used; 3071 bytes hold 127 and are not.
        if (fits >= c_LocalBatch) {
            m_batch = reinterpret_cast<Trelmar::DPoint*>(buffer);
            // The z values start after room for `fits` points, so both arrays have the same
            // capacity and share an index.
            m_batchZ = reinterpret_cast<double*>(buffer + fits * sizeof(Trelmar::DPoint));
            m_batchSize = fits;
        }
    }

    // Adds what the geometry gives: its points to the shared multipoint, its
    // path (when it is a line or area) to `paths`. Bags are opened.
    HRESULT Collect(IGeometry* geometry, int depth, std::vector<ComPtr<IZKRPath>>* paths) {
        LONG type = zoltGeometryNull;
        HRESULT hr = geometry->get_GeometryType(&type);
        if (FAILED(hr))
            return hr;
        if (type == zoltGeometryPoint)
            return CollectPoint(geometry);
        if (type == zoltGeometryMultipoint)
            return CollectMultipoint(geometry);
        if (IsPathLike(type)) {
            ComPtr<IZKRPath> path;
            hr = ConvertPathLike(geometry, type, &path);
            // A path that is empty or clipped away comes back null with a success code and is not
            // added.
            if (SUCCEEDED(hr) && path)
                paths->push_back(path);
            return hr;
        }
        if (type == zoltGeometryBag) {
            // The outermost bag has depth 0, so bags at depths 0 to 31 are opened and one at depth
            // 32 fails the whole conversion. This bounds the recursion.
            if (depth >= c_MaxBagNesting)
                return E_INVALIDARG;
            ComPtr<IGeometryCollection> bag = QueryAs<IGeometryCollection>(geometry);
            if (!bag)
                return E_NOINTERFACE;
            LONG count = 0;
            hr = bag->get_GeometryCount(&count);
            if (FAILED(hr))
                return hr;
            for (LONG i = 0; i < count; ++i) {
                ComPtr<IGeometry> element;
                hr = bag->get_Geometry(i, element.Put());
                if (FAILED(hr))
                    return hr;
                // A null element is skipped, whereas an element that fails to convert ends the
                // conversion.
                if (!element)
                    continue;
                hr = Collect(element.Get(), depth + 1, paths);
                if (FAILED(hr))
                    return hr;
            }
            return S_OK;
        }
        // An unsupported type fails the whole call, even when it is one element among good ones in
        // a bag.
        return ZKR_E_UNSUPPORTEDGEOMETRY;
    }

    // The path of a line or area geometry; null when nothing is left.
    HRESULT ConvertPathLike(IGeometry* geometry, LONG type, ComPtr<IZKRPath>* out) {
        // The path is built in a local and handed out at the end, so a failure midway drops the
        // partial figures with it.
        ComPtr<IZKRPath> path;
        HRESULT hr = zolt::engine::CreatePath(m_engine, path.Put());
        if (FAILED(hr))
            return hr;
        hr = path->put_FillRule(m_fillRule);
        if (FAILED(hr))
            return hr;
        // Set by the Add methods once a figure is really written; it decides between a path and a
        // null result.
        bool any = false;
        if (type == zoltGeometryEnvelope) {
            hr = AddEnvelope(geometry, path.Get(), &any);
        } else if (type == zoltGeometryLine) {
            hr = AddSegment(geometry, path.Get(), &any);
        } else {
            const bool closed = type == zoltGeometryPolygon || type == zoltGeometryRing;
            std::vector<ComPtr<IHostPointCollection>> parts;
            hr = PartsOf(geometry, &parts);
            for (size_t i = 0; SUCCEEDED(hr) && i < parts.size(); ++i) {
                bool done = false;
                // Curves are tried first. S_OK with `done` still false means nothing was written
                // for this part, so reading it as points cannot draw it twice.
                hr = AddCurvedPart(parts[i].Get(), closed, path.Get(), &any, &done);
                if (SUCCEEDED(hr) && !done)
                    hr = closed ? AddRing(parts[i].Get(), path.Get(), &any)
                                : AddLine(parts[i].Get(), path.Get(), &any);
            }
        }
        if (FAILED(hr))
            return hr;
        if (any)
            *out = path;
        return S_OK;
    }

    // Null until a first point is kept, which is how the caller tells whether points were found.
    // The pointer is borrowed.
    IZKRMultiPoint* Points() const { return m_points.Get(); }

private:
    // Hands the finite points of a collection to `each` in order and stops at the first failure.
    // The z argument is 0.0 when `withZ` is false, and the z array is then not read.
    template <class Each>
    HRESULT ReadPoints(IHostPointCollection* source, bool withZ, Each&& each) {
        Trelmar::DPoint localPoints[c_LocalBatch];
        double localZ[c_LocalBatch];
        Trelmar::DPoint* points = m_batch ? m_batch : localPoints;
        double* z = m_batch ? m_batchZ : localZ;
        const LONG batch = m_batch ? m_batchSize : c_LocalBatch;
        LONG count = 0;
        HRESULT hr = source->get_PointCount(&count);
        if (FAILED(hr))
            return hr;
        // The last batch may be short: 300 points with a batch of 128 are read as 128, 128 and 44.
        for (LONG first = 0; first < count; first += batch) {
            const LONG n = count - first < batch ? count - first : batch;
            hr = source->Query18(first, n, points);
            if (FAILED(hr))
                return hr;
            if (withZ) {
                hr = source->QueryZ(first, n, z);
                if (FAILED(hr))
                    return hr;
            }
            for (LONG i = 0; i < n; ++i) {
                // A point that is not finite is dropped without ending the run, so in a line or
                // ring its two neighbours become directly connected.
                if (!points[i].IsFinite())
                    continue;
                hr = each(points[i], withZ ? z[i] : 0.0);
                if (FAILED(hr))
                    return hr;
            }
        }
        return S_OK;
    }

    bool Keeps(const Trelmar::DPoint& p) const { return !m_clip || m_clip->Contains(p); }

    HRESULT AddPoint(const Trelmar::DPoint& p, bool withZ, double z) {
        // Created with the first kept point, so that a null multipoint means no point survived the
        // clip.
        if (!m_points) {
            const HRESULT hr = zolt::engine::CreateMultiPoint(m_engine, m_points.Put());
            if (FAILED(hr))
                return hr;
        }
        if (withZ) {
            const double xyz[3] = {p.x, p.y, z};
            return m_points->AddPointsZ(xyz, 1);
        }
        return m_points->Query26(&p, 1);
    }

    // A geometry without the flags interface, or one whose query fails, counts as having no z;
    // this is not reported as an error.
    static bool ZAware(IUnknown* geometry) {
        ComPtr<IHostGeometryFlags> flags = QueryAs<IHostGeometryFlags>(geometry);
        VARIANT_BOOL aware = VARIANT_FALSE;
        return flags && SUCCEEDED(flags->get_Aware3(&aware)) && aware;
    }

    HRESULT CollectPoint(IGeometry* geometry) {
        ComPtr<IHostPoint> point = QueryAs<IHostPoint>(geometry);
        if (!point)
            return E_NOINTERFACE;
        Trelmar::DPoint p;
        HRESULT hr = point->QueryCoords(&p.x, &p.y);
        if (FAILED(hr))
            return hr;
        // A dropped point is a success, and it is dropped before z is read, so a failing z query
        // cannot matter for it.
        if (!p.IsFinite() || !Keeps(p))
            return S_OK;
        const bool withZ = ZAware(geometry);
        double z = 0.0;
        if (withZ) {
            hr = point->Query21(&z);
            if (FAILED(hr))
                return hr;
        }
        return AddPoint(p, withZ, z);
    }

    HRESULT CollectMultipoint(IGeometry* geometry) {
        ComPtr<IHostPointCollection> source = QueryAs<IHostPointCollection>(geometry);
        if (!source)
            return E_NOINTERFACE;
        // Asked once for the whole collection; ReadPoints and AddPoint must get the same answer,
        // or the z values passed on would be placeholders.
        const bool withZ = ZAware(geometry);
        return ReadPoints(source.Get(), withZ, [&](const Trelmar::DPoint& p, double z) {
            return Keeps(p) ? AddPoint(p, withZ, z) : S_OK;
        });
    }

    // The point lists of a polyline's or polygon's parts, or of the part itself.
    static HRESULT PartsOf(IGeometry* geometry, std::vector<ComPtr<IHostPointCollection>>* parts) {
        ComPtr<IGeometryCollection> collection = QueryAs<IGeometryCollection>(geometry);
        // No geometry collection means the geometry is itself a single part, such as a lone ring,
        // and is read directly.
        if (!collection) {
            ComPtr<IHostPointCollection> single = QueryAs<IHostPointCollection>(geometry);
            if (!single)
                return E_NOINTERFACE;
            parts->push_back(single);
            return S_OK;
        }
        LONG count = 0;
        HRESULT hr = collection->get_GeometryCount(&count);
        if (FAILED(hr))
            return hr;
        for (LONG i = 0; i < count; ++i) {
            ComPtr<IGeometry> part;
            hr = collection->get_Geometry(i, part.Put());
            if (FAILED(hr))
                return hr;
            ComPtr<IHostPointCollection> points = QueryAs<IHostPointCollection>(part.Get());
            // A part that offers no point collection is left out without failing the rest.
            if (points)
                parts->push_back(points);
        }
        return S_OK;
    }

    // One part as open figures.
    HRESULT AddLine(IHostPointCollection* part, IZKRPath* path, bool* any) {
        // Each part gets fresh figure state, so the end of one part is never joined to the start
        // of the next.
        LineFigures figures(path, m_clip, any);
        return ReadPoints(part, false,
                          [&](const Trelmar::DPoint& p, double) { return figures.Add(p); });
    }

    // A line segment as a one-segment figure; a segment with an end point
    // missing or not finite makes none.
    HRESULT AddSegment(IGeometry* geometry, IZKRPath* path, bool* any) {
        ComPtr<IHostSegment> segment = QueryAs<IHostSegment>(geometry);
        if (!segment)
            return E_NOINTERFACE;
        Trelmar::DPoint from;
        Trelmar::DPoint to;
        bool haveFrom = false;
        bool haveTo = false;
        HRESULT hr = EndPoint(segment.Get(), &IHostSegment::get_FromPoint, &from, &haveFrom);
        if (SUCCEEDED(hr))
            hr = EndPoint(segment.Get(), &IHostSegment::get_ToPoint, &to, &haveTo);
        // A missing end returns the success code with *any untouched, so the caller ends up with
        // no path.
        if (FAILED(hr) || !haveFrom || !haveTo)
            return hr;
        LineFigures figures(path, m_clip, any);
        hr = figures.Add(from);
        return SUCCEEDED(hr) ? figures.Add(to) : hr;
    }

    // The getter is passed as a member pointer so that both ends share this code. A missing or
    // non-finite point is reported through `have` with S_OK; only a failed call gives an error
    // code.
    static HRESULT EndPoint(IHostSegment* segment, HRESULT (IHostSegment::*get)(IHostPoint**),
                            Trelmar::DPoint* p, bool* have) {
        ComPtr<IHostPoint> point;
        HRESULT hr = (segment->*get)(point.Put());
        if (SUCCEEDED(hr) && point)
            hr = point->QueryCoords(&p->x, &p->y);
        *have = SUCCEEDED(hr) && point && p->IsFinite();
        return FAILED(hr) ? hr : S_OK;
    }

    // A part holding curves, read through its segments: kept as Bezier
    // segments when the clip does not cut it, else flattened and cut as
    // straight points. `done` stays false for a part without curves (or
    // with a point that is not finite), which the point reading handles.
    HRESULT AddCurvedPart(IUnknown* part, bool closed, IZKRPath* path, bool* any, bool* done) {
        ComPtr<IHostGeometryParts> parts = QueryAs<IHostGeometryParts>(part);
        VARIANT_BOOL curved = VARIANT_FALSE;
        // An absent interface or a failed query is treated like a part without curves, leaving the
        // work to the point reading.
        if (!parts || FAILED(parts->get_Flag21(&curved)) || !curved)
            return S_OK;
        std::vector<HostPartSegments> read;
        HRESULT hr = AppendHostParts(part, read);
        if (FAILED(hr))
            return hr;
        std::vector<HostSegmentData> segments;
        // The segments are gathered in one list because the code below draws them as one figure.
        for (const HostPartSegments& one : read)
            segments.insert(segments.end(), one.segments.begin(), one.segments.end());
        Trelmar::DRect bounds;
        for (const HostSegmentData& s : segments) {
            // Everything is checked before the first write to the path. Returning here with `done`
            // false lets the point reading take over from a clean start.
            if (!s.from.IsFinite() || !s.to.IsFinite() ||
                (s.curved && (!s.c1.IsFinite() || !s.c2.IsFinite())))
                return S_OK;
            s.ExtendBounds(bounds);
        }
        if (segments.empty())
            return S_OK;
        *done = true;
        // A ring's closing line is drawn by closing the figure.
        if (closed && !segments.back().curved && segments.back().to == segments.front().from &&
            segments.size() > 1)
            segments.pop_back();
        // The clip is a rectangle, so if it contains two opposite corners of the bounds it
        // contains all of them and no cutting is needed.
        const bool cut = m_clip && !(m_clip->Contains({bounds.xmin, bounds.ymin}) &&
                                     m_clip->Contains({bounds.xmax, bounds.ymax}));
        if (cut) {
            const double tolerance = zolt::engine::EffectiveTolerance(0.0, bounds);
            // Seeded with the start of the first segment; after that a straight segment adds only
            // its end, since its start is already in the list.
            std::vector<Trelmar::DPoint> points{segments.front().from};
            for (const HostSegmentData& s : segments) {
                if (s.curved)
                    zolt::engine::AppendFlattenedBezier(points, s.from, s.c1, s.c2, s.to,
                                                        tolerance);
                else
                    points.push_back(s.to);
            }
            // EmitRing does the clipping for closed parts, while open ones are clipped segment by
            // segment in LineFigures below.
            if (closed)
                return EmitRing(std::move(points), path, any);
            LineFigures figures(path, m_clip, any);
            for (const Trelmar::DPoint& p : points) {
                hr = figures.Add(p);
                if (FAILED(hr))
                    return hr;
            }
            return S_OK;
        }
        hr = path->MoveTo(&segments.front().from);
        for (size_t i = 0; SUCCEEDED(hr) && i < segments.size(); ++i)
            hr = segments[i].curved
                     ? path->BezierTo(&segments[i].c1, &segments[i].c2, &segments[i].to)
                     : path->LineTo(&segments[i].to);
        // For a ring made of one curve and a straight closing line, the calls are MoveTo, BezierTo
        // and CloseFigure; the closing line was removed from the list above.
        if (SUCCEEDED(hr) && closed)
            hr = path->CloseFigure();
        if (SUCCEEDED(hr))
            *any = true;
        return hr;
    }

    // One part as a closed figure, cut to the clip; fewer than three points
    // left make no figure.
    HRESULT AddRing(IHostPointCollection* part, IZKRPath* path, bool* any) {
        // The complete ring is collected first, because ClipRing works on the whole outline and
        // not on single segments.
        std::vector<Trelmar::DPoint> ring;
        HRESULT hr = ReadPoints(part, false, [&](const Trelmar::DPoint& p, double) -> HRESULT {
            ring.push_back(p);
            return S_OK;
        });
        if (FAILED(hr))
            return hr;
        return EmitRing(std::move(ring), path, any);
    }

    HRESULT EmitRing(std::vector<Trelmar::DPoint> ring, IZKRPath* path, bool* any) {
        HRESULT hr = S_OK;
        // Clipping comes before the count, since it can reduce the ring: a triangle wholly outside
        // the clip has no points left and adds no figure, which is still a success.
        if (m_clip)
            ring = ClipRing(ring, *m_clip);
        if (ring.size() < 3)
            return S_OK;
        hr = path->MoveTo(&ring[0]);
        for (size_t i = 1; SUCCEEDED(hr) && i < ring.size(); ++i)
            hr = path->LineTo(&ring[i]);
        if (SUCCEEDED(hr))
            hr = path->CloseFigure();
        // Set only after the figure is closed; on failure the caller discards the path anyway.
        if (SUCCEEDED(hr))
            *any = true;
        return hr;
    }

    HRESULT AddEnvelope(IGeometry* geometry, IZKRPath* path, bool* any) {
        ComPtr<IHostEnvelope> envelope = QueryAs<IHostEnvelope>(geometry);
        if (!envelope)
            return E_NOINTERFACE;
        VARIANT_BOOL empty = VARIANT_TRUE;
        HRESULT hr = envelope->get_IsEmpty(&empty);
        // An empty envelope returns the success code without a figure, and its coordinates are not
        // queried.
        if (FAILED(hr) || empty)
            return hr;
        double x0, y0, x1, y1;
        hr = envelope->QueryCoords(&x0, &y0, &x1, &y1);
        if (FAILED(hr))
            return hr;
        // The corners may come in either order: x0 = 10 and x1 = 2 give xmin 2 and xmax 10.
        Trelmar::DRect rect(x0 < x1 ? x0 : x1, y0 < y1 ? y0 : y1, x0 < x1 ? x1 : x0,
                            y0 < y1 ? y1 : y0);
        rect.Normalize();  // a NaN or infinite corner leaves nothing
        if (rect.IsEmpty() || !Trelmar::DPoint(rect.xmin, rect.ymin).IsFinite() ||
            !Trelmar::DPoint(rect.xmax, rect.ymax).IsFinite())
            return S_OK;
        if (m_clip) {
            // Without an overlap nothing is drawn; otherwise the rectangle is reduced to the
            // shared area, so it stays a plain rectangle after clipping.
            if (!rect.IsIntersectingEx(*m_clip))
                return S_OK;
            rect.Intersect(*m_clip);
        }
        hr = path->Query74(&rect);
        // Only S_OK counts as a drawn figure. Another success code leaves *any unset and is
        // returned as S_OK.
        if (hr == S_OK)
            *any = true;
        return FAILED(hr) ? hr : S_OK;
    }

    IZKREngine* m_engine;
    // Null means no clipping, which Keeps and the Add methods test for.
    const Trelmar::DRect* m_clip = nullptr;
    LONG m_fillRule;
    // Null when the lent buffer is not used; ReadPoints then takes its local arrays. When set,
    // m_batchZ and m_batchSize are valid too.
    Trelmar::DPoint* m_batch = nullptr;
    double* m_batchZ = nullptr;
    LONG m_batchSize = 0;
    ComPtr<IZKRMultiPoint> m_points;
};

}  // namespace

// The variant without a fill mode uses the alternate rule.
HRESULT ABConverter::PlexorGeometryToZKR(IZKREngine* engine, IGeometry* geometry,
                                         const Trelmar::DRect* clip, BYTE* buffer, LONG bufferSize,
                                         IZKRGeometry** result) const {
    return PlexorGeometryToZKR(engine, geometry, clip, buffer, bufferSize, zoltZKRFillModeAlternate,
                               result);
}

HRESULT ABConverter::PlexorGeometryToZKR(IZKREngine* engine, IGeometry* geometry,
                                         const Trelmar::DRect* clip, BYTE* buffer, LONG bufferSize,
                                         zoltZKRFillMode fillMode, IZKRGeometry** result) const {
    // The result pointer is checked and cleared before the other arguments, so every later failure
    // leaves the caller with null.
    ZOLT_CHECK_POINTER(result);
    *result = nullptr;
    ZOLT_CHECK_POINTER(geometry);
    if (fillMode != zoltZKRFillModeAlternate && fillMode != zoltZKRFillModeWinding)
        return E_INVALIDARG;
    // A null engine is accepted only when the converter was set to use the process engine;
    // otherwise it is an invalid argument.
    if (!engine) {
        if (!m_useProcessEngine)
            return E_INVALIDARG;
        engine = zolt::engine::ProcessEngine();
        if (!engine)
            return E_OUTOFMEMORY;
    }
    const LONG fillRule =
        fillMode == zoltZKRFillModeWinding ? zoltZKRFillRuleWinding : zoltZKRFillRuleAlternate;
    // The vectors used inside can throw when memory runs out, so the whole conversion runs under
    // CallAtBoundary, whose return value is the method's result.
    return Qon::CallAtBoundary([&]() -> HRESULT {
        Conversion conversion(engine, clip, buffer, bufferSize, fillRule);
        LONG type = zoltGeometryNull;
        HRESULT hr = geometry->get_GeometryType(&type);
        if (FAILED(hr))
            return hr;
        // A line or area passed directly gives a plain path. The same geometry inside a bag gives
        // a multipath, even if it is the only element.
        if (IsPathLike(type)) {
            ComPtr<IZKRPath> path;
            hr = conversion.ConvertPathLike(geometry, type, &path);
            if (SUCCEEDED(hr) && path)
                *result = ComPtr<IZKRGeometry>(path.Get()).Detach();
            return FAILED(hr) ? hr : S_OK;
        }
        std::vector<ComPtr<IZKRPath>> paths;
        hr = conversion.Collect(geometry, 0, &paths);
        if (FAILED(hr))
            return hr;
        // One result cannot hold both kinds, so a mix is refused. Only what survived counts: a
        // line plus a point outside the clip still gives a multipath.
        if (!paths.empty() && conversion.Points())
            return ZKR_E_UNSUPPORTEDGEOMETRY;
        if (conversion.Points()) {
            *result = ComPtr<IZKRGeometry>(conversion.Points()).Detach();
            return S_OK;
        }
        if (paths.empty())
            return S_OK;
        ComPtr<IZKRMultiPath> multiPath;
        hr = zolt::engine::CreateMultiPath(engine, multiPath.Put());
        // The paths keep the order in which Collect found them; if one insertion fails, the
        // multipath is released and the result stays null.
        for (size_t i = 0; SUCCEEDED(hr) && i < paths.size(); ++i)
            hr = multiPath->InsertPath(-1, paths[i].Get());
        if (FAILED(hr))
            return hr;
        *result = ComPtr<IZKRGeometry>(multiPath.Get()).Detach();
        return S_OK;
    });
}

}  // namespace ZKR
