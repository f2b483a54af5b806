// The text painter's draw entries: a host geometry drawn in one call, an
// engine geometry drawn as it is or with the set-up a conversion stored,
// and the conversion itself. Text on a straight two-point baseline is drawn
// as point text at an anchor on the line, turned to the line's direction.
#include <cmath>
#include <limits>

#include "core/canvas/ScratchBuffer.h"
#include "core/symbol/SymbolSupport.h"
#include "host/HostGeometry.h"
#include "host/HostGeometryParts.h"
#include "qoncore/Assert.h"
#include "qoncore/Boundary.h"
#include "symbols/ABConverter.h"
#include "symbols/GeometryHelper.h"
#include "text/RotationRestorer.h"
#include "text/ZKRTextPainter.h"

namespace ZKR {

namespace {

// Draw seeds both ends of a straight baseline with this, so a geometry whose ends cannot be read
// yields a NaN anchor and angle instead of a plausible point at the origin. ConvertGeometryAt
// seeds with zeros.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// The same bit as c_StraightBaseline in ZKRTextPainterLabel.cpp, where SetTextGeometry sets it;
// the two values must change together.
constexpr LONG c_StraightBaseline = 0x8;
constexpr zoltGeometryType c_TypePoint = zoltGeometryType{1};
constexpr zoltGeometryType c_TypeMultiPoint = zoltGeometryType{2};
constexpr zoltGeometryType c_TypePolyline = zoltGeometryType{3};
constexpr zoltGeometryType c_TypeBag = zoltGeometryType{17};
// How deep ConvertGeometry follows a standalone background into nested
// bags: the host converter's own bound.
constexpr int c_MaxBagNesting = 32;

// False for a null point or a failed query; callers use p only after true.
bool HostPointCoords(IHostPoint* point, Trelmar::DPoint& p) {
    return point && SUCCEEDED(point->QueryCoords(&p.x, &p.y));
}

// The two end points of a one-segment or one-part geometry; left as they
// are when the geometry cannot tell.
void StraightEndPoints(IGeometry* geometry, zoltGeometryType type, Trelmar::DPoint& first,
                       Trelmar::DPoint& second) {
    const ULONG flags = GeometryHelper::FlagsOf(static_cast<LONG>(type));
    if (flags & GeometryHelper::c_SingleSegment) {
        if (const ComPtr<IHostTransform> segment = QueryAs<IHostTransform>(geometry)) {
            // Working copies, so a query that fails half-way cannot disturb the caller's fallback
            // ends.
            Trelmar::DPoint a = first, b = second;
            if (SUCCEEDED(segment->Query33(&a, &b))) {
                first = a;
                second = b;
            }
        }
        // A single-segment type stops here even when its query failed; the part route below is for
        // types with parts only.
        return;
    }
    if (!(flags & GeometryHelper::c_HasParts))
        return;
    const ComPtr<IHostGeometryParts> parts = QueryAs<IHostGeometryParts>(geometry);
    LONG count = 0;
    // With several parts there is no single pair of ends, so the fallback stays.
    if (!parts || FAILED(parts->get_PartCount(&count)) || count != 1)
        return;
    ComPtr<IGeometry> part;
    parts->get_Part(0, part.Put());
    const ComPtr<IHostSegment> segment = QueryAs<IHostSegment>(part.Get());
    if (!segment)
        return;
    ComPtr<IHostPoint> from, to;
    segment->get_FromPoint(from.Put());
    segment->get_ToPoint(to.Put());
    Trelmar::DPoint a, b;
    // Both ends are taken or neither, so a point that was read is never paired with a fallback
    // one.
    if (HostPointCoords(from.Get(), a) && HostPointCoords(to.Get(), b)) {
        first = a;
        second = b;
    }
}

// The first element of a bag; null (and S_OK) for an empty bag or one that
// cannot list its elements.
HRESULT FirstElement(IGeometry* bag, ComPtr<IGeometry>& element) {
    // Cleared first, so callers can tell an empty bag (S_OK and null) from a failure; they have to
    // test both.
    element = nullptr;
    const ComPtr<IGeometryCollection> collection = QueryAs<IGeometryCollection>(bag);
    LONG count = 0;
    if (!collection || FAILED(collection->get_GeometryCount(&count)) || count <= 0)
        return S_OK;
    return collection->get_Geometry(0, element.Put());
}

// Gives 0 for a null geometry, since type keeps its initial value.
zoltGeometryType HostType(IGeometry* geometry) {
    LONG type = 0;
    if (geometry)
        geometry->get_GeometryType(&type);
    return static_cast<zoltGeometryType>(type);
}

}  // namespace

// The ends passed in by value are the fallback that StraightEndPoints may overwrite. Alignment
// then picks the anchor: for a line from (0,0) to (10,0), 1 gives (10,0), 2 gives (5,0) and any
// other value (0,0).
HRESULT ZKRTextPainter::StraightBaseline(IZKREngine* engine, IGeometry* geometry,
                                         zoltGeometryType type, Trelmar::DPoint first,
                                         Trelmar::DPoint second, ComPtr<IZKRMultiPoint>& anchor,
                                         double& angle) {
    StraightEndPoints(geometry, type, first, second);
    Trelmar::DPoint at = first;
    switch (GetParagraphAlignment()) {
        case 1:
            at = second;
            break;
        case 2:
            at = {(first.x + second.x) * 0.5, (first.y + second.y) * 0.5};
            break;
        default:
            break;
    }
    // In radians, measured from first to second: (0,0) to (10,10) gives pi/4, and vertical text
    // adds a quarter turn to make 3pi/4. Two equal fallback ends at zero give 0.
    angle = std::atan2(second.y - first.y, second.x - first.x);
    if (m_ipTextFormatting) {
        LONG orientation = 0;
        m_ipTextFormatting->get_Vertical(&orientation);
        if (orientation == 1)
            angle += M_PI / 2.0;
    }
    if (!engine)
        return E_POINTER;
    // The anchor may be non-null although Query26 failed, so callers go by the result and not by
    // the pointer.
    HRESULT hr = engine->CreateMultiPoint(anchor.Put());
    if (SUCCEEDED(hr))
        hr = anchor->Query26(&at, 1);
    return hr;
}

HRESULT ZKRTextPainter::Draw(IZKRCanvas* canvas, IGeometry* geometry) {
    if (canvas == nullptr) {
        ZOLT_REPORT("piCanvas");
        return E_POINTER;
    }
    if (geometry == nullptr)
        return S_OK;
    return Qon::CallAtBoundary([&]() -> HRESULT {
        Trelmar::Transformation2D t;
        HRESULT hr = SymbolSupport::CanvasTransformation(canvas, &t);
        if (FAILED(hr))
            return hr;
        // The text reaches beyond its geometry by this much. The clip is widened before MapBack,
        // so the margin goes through the same mapping as the visible bounds and geometry just
        // outside them still gets its text drawn.
        double factor = 1.0, value = 0.0;
        hr = QueryInflateCoefs(&factor, &value);
        if (FAILED(hr))
            return hr;
        Trelmar::DRect clip = SymbolSupport::VisibleBounds(canvas);
        clip.Inflate(factor, value);
        clip = SymbolSupport::MapBack(clip, t);

        ComPtr<IZKREngine> engine;
        hr = canvas->get_Engine(engine.Put());
        if (FAILED(hr))
            return hr;
        LabelTextMapper::TextParts parts;
        ComPtr<IZKRPath> baseline;
        LONG flags = 0;
        hr = SetupLabelText(engine.Get(), geometry, parts, baseline.Put(), flags);
        if (FAILED(hr))
            return hr;
        // S_FALSE is a success code that FAILED does not catch. SetupLabelText returns it when a
        // multipoint has no complete point pair, and then there is nothing to draw.
        if (hr == S_FALSE)
            return S_OK;

        // Declared ahead of the draw calls so that it outlives them; the angle set by Replace has
        // to be in force while the text is drawn.
        RotationRestorer rotation(this);
        // A path comes back only for multipart text. It replaces the geometry altogether, and
        // parts describes its figures, so both go to the draw together.
        if (baseline)
            return DrawZKRGeometryImpl(canvas, baseline.Get(), c_TypePolyline, flags, &parts,
                                       nullptr);

        zoltGeometryType type = HostType(geometry);
        if (flags & c_StraightBaseline) {
            ComPtr<IZKRMultiPoint> anchor;
            double angle = 0.0;
            hr = StraightBaseline(engine.Get(), geometry, type, {kNaN, kNaN}, {kNaN, kNaN}, anchor,
                                  angle);
            if (FAILED(hr))
                return hr;
            rotation.Replace(angle);
            // The anchor object is a multipoint holding one point, but it is drawn under the point
            // type.
            return DrawZKRGeometryImpl(canvas, anchor.Get(), c_TypePoint, flags, &parts, nullptr);
        }

        // Stays in scope until the draw below has returned, as the converter is given its memory
        // to work with.
        ScratchBuffer buffer(canvas);
        // Bags led by a point-like or line-like element have already left through the baseline
        // path. For the rest, the first element's type stands for the whole bag.
        if (type == c_TypeBag) {
            ComPtr<IGeometry> first;
            hr = FirstElement(geometry, first);
            if (FAILED(hr))
                return hr;
            if (!first)
                return S_OK;
            type = HostType(first.Get());  // the bag itself is converted
        }
        ComPtr<IZKRGeometry> converted;
        hr = ABConverter(false).PlexorGeometryToZKR(engine.Get(), geometry, &clip, buffer.Data(),
                                                    buffer.Size(), converted.Put());
        // The conversion can succeed without a geometry; that ends the draw with its success code.
        if (FAILED(hr) || !converted)
            return hr;
        return DrawZKRGeometryImpl(canvas, converted.Get(), type, flags, &parts, nullptr);
    });
}

// Draws with the painter's current rotation and no text parts. The stored layout flags count only
// in legacy layout; otherwise 0 is passed.
HRESULT ZKRTextPainter::DrawZKRGeometry(IZKRCanvas* canvas, IZKRGeometry* geometry,
                                        zoltGeometryType type) {
    return DrawZKRGeometryImpl(canvas, geometry, type,
                               m_bLegacyLayout ? static_cast<LONG>(m_layoutFlags) : 0, nullptr,
                               nullptr);
}

// Depends on the flags, parts and rotation that the last ConvertGeometry left in this painter.
// Convert and draw must therefore be paired: converting another geometry in between replaces that
// set-up.
HRESULT ZKRTextPainter::DrawZKRGeometryEx(IZKRCanvas* canvas, IZKRGeometry* geometry,
                                          zoltGeometryType type) {
    RotationRestorer rotation(this);
    // The flag is 0 only after a straight baseline was turned into an anchor; other conversions
    // keep the painter's own rotation.
    if (!m_bOwnRotation)
        rotation.Replace(m_geometryRotation);
    return DrawZKRGeometryImpl(canvas, geometry, type, static_cast<LONG>(m_layoutFlags),
                               &m_textParts, nullptr);
}

// Success with *converted null means there is nothing to draw, as for a null geometry or an empty
// bag. *type is written only together with a geometry, so read it only then.
HRESULT ZKRTextPainter::ConvertGeometry(IZKREngine* engine, IGeometry* geometry,
                                        IZKRGeometry** converted, zoltGeometryType* type) {
    ZOLT_CHECK_POINTER(converted);
    *converted = nullptr;
    ZOLT_CHECK_POINTER(type);
    return Qon::CallAtBoundary(
        [&]() -> HRESULT { return ConvertGeometryAt(engine, geometry, converted, type, 0); });
}

HRESULT ZKRTextPainter::ConvertGeometryAt(IZKREngine* engine, IGeometry* geometry,
                                          IZKRGeometry** converted, zoltGeometryType* type,
                                          int depth) {
    if (geometry == nullptr)
        return S_OK;
    bool standalone = false;
    if (m_ipBackground) {
        VARIANT_BOOL handlesText = 0;
        // VARIANT_TRUE is -1, so the value is tested for non-zero and not compared with 1. A
        // failed call counts as not standalone.
        standalone = SUCCEEDED(m_ipBackground->get_HandlesText(&handlesText)) && handlesText;
    }
    // A standalone background lays itself out around the first element.
    if (standalone && (QueryAs<IGeometryBag>(geometry) || QueryAs<IHostGeometryGroup>(geometry))) {
        // Depth starts at 0, so 32 nested bags are unwrapped and a further bag at depth 32 is
        // refused, which bounds the recursion.
        if (depth >= c_MaxBagNesting)
            return E_INVALIDARG;
        ComPtr<IGeometry> first;
        HRESULT hr = FirstElement(geometry, first);
        if (FAILED(hr) || !first)
            return hr;
        return ConvertGeometryAt(engine, first.Get(), converted, type, depth + 1);
    }

    m_layoutFlags = 0;
    // SetupLabelText appends to the parts and does not clear them; without this, parts of the
    // previous geometry would stand ahead of the new ones.
    m_textParts.Clear();
    ComPtr<IZKRPath> baseline;
    LONG flags = 0;
    HRESULT hr = SetupLabelText(engine, geometry, m_textParts, baseline.Put(), flags);
    // Stored before the result is tested, so the member matches this geometry even when the set-up
    // failed.
    m_layoutFlags = static_cast<uint32_t>(flags);
    if (FAILED(hr))
        return hr;
    if (hr == S_FALSE)
        return S_OK;

    RotationRestorer rotation(this);
    // The default for DrawZKRGeometryEx is to leave the rotation alone; only the anchor branch
    // below changes that.
    m_geometryRotation = rotation.Saved();
    m_bOwnRotation = 1;

    ComPtr<IZKRGeometry> result;
    zoltGeometryType resultType = c_TypePolyline;
    if (baseline) {
        result = baseline;
    } else if (m_layoutFlags & c_StraightBaseline) {
        const zoltGeometryType hostType = HostType(geometry);
        if (standalone) {
            // A standalone background gets both ends instead of an anchor and angle, so the
            // rotation stays the painter's own.
            Trelmar::DPoint ends[2] = {{0.0, 0.0}, {0.0, 0.0}};
            StraightEndPoints(geometry, hostType, ends[0], ends[1]);
            if (!engine)
                return E_POINTER;
            ComPtr<IZKRMultiPoint> points;
            hr = engine->CreateMultiPoint(points.Put());
            if (SUCCEEDED(hr))
                hr = points->Query26(ends, 2);
            result = points;
            resultType = c_TypeMultiPoint;
        } else {
            ComPtr<IZKRMultiPoint> anchor;
            double angle = 0.0;
            hr =
                StraightBaseline(engine, geometry, hostType, {0.0, 0.0}, {0.0, 0.0}, anchor, angle);
            if (SUCCEEDED(hr)) {
                // The guard lasts only for this call. The angle is also kept in
                // m_geometryRotation, from which DrawZKRGeometryEx applies it again when drawing.
                rotation.Replace(angle);
                m_geometryRotation = angle;
                m_bOwnRotation = 0;
            }
            result = anchor;
            resultType = c_TypePoint;
        }
    } else {
        resultType = HostType(geometry);
        if (resultType == c_TypeBag) {
            ComPtr<IGeometry> first;
            hr = FirstElement(geometry, first);
            if (FAILED(hr) || !first)
                return hr;
            resultType = HostType(first.Get());
        }
        // No clip and no buffer, unlike in Draw: no canvas is known here, so the geometry is
        // converted whole.
        hr = ABConverter(false).PlexorGeometryToZKR(engine, geometry, nullptr, nullptr, 0,
                                                    result.Put());
    }
    // Both outputs are set together and the reference passes to the caller. On failure a
    // half-built result is released with the local pointer.
    if (SUCCEEDED(hr) && result) {
        *converted = result.Detach();
        *type = resultType;
    }
    return hr;
}

}  // namespace ZKR
