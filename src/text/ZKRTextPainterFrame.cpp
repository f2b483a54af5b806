// The text painter's frame (the realised text's extent), its size and
// anchor for the marker transformation, and its inflate coefficients.
#include <algorithm>
#include <cmath>

#include "engine/text/IZKRFont.h"
#include "engine/text/IZKRParagraphFormat.h"
#include "qoncore/Assert.h"
#include "text/ZKRTextPainter.h"

namespace ZKR {

namespace {

// Stands in for width and height when the text has an empty frame, so those callers get a non-zero
// size.
constexpr double c_DefaultSize = 10.0;
// Extents up to this size are not divided by in GetAnchorPointImpl.
constexpr double c_TinyExtent = 1e-10;
constexpr double c_DegreesPerRadian = 57.29577951308232;

}  // namespace

HRESULT ZKRTextPainter::InternalQueryFrame(Trelmar::DRect* frame) {
    ZOLT_CHECK_POINTER(frame);
    Trelmar::DRect extent;
    // Only the extent is asked for; the null arguments are outputs this caller does without.
    const HRESULT hr =
        RealizeText(nullptr, &extent, nullptr, nullptr, nullptr, 0, nullptr, 0, true);
    if (FAILED(hr)) {
        ZOLT_REPORT("RealizeText");
        // Callers that ignore the result, such as GetAnchorPoint, then see an empty frame and not
        // stale bounds.
        frame->SetEmpty();
        return hr;
    }
    *frame = extent;
    return S_OK;
}

HRESULT ZKRTextPainter::QueryFrame(Trelmar::DRect* pFrame) {
    ZOLT_CHECK_POINTER(pFrame);
    return InternalQueryFrame(pFrame);
}

// Works on the frame it is given and does not realise the text. A frame with x from -5 to 15 and y
// from 0 to 8 gives 20 by 8; an empty one gives 10 by 10.
HRESULT ZKRTextPainter::QuerySizeForFrame(const Trelmar::DRect* frame, double* width,
                                          double* height) {
    if (!frame || !width || !height)
        return E_POINTER;
    if (frame->IsEmpty()) {
        *width = c_DefaultSize;
        *height = c_DefaultSize;
    } else {
        *width = frame->xmax - frame->xmin;
        *height = frame->ymax - frame->ymin;
    }
    return S_OK;
}

HRESULT ZKRTextPainter::get_Height(double* pValue) {
    ZOLT_REPORT("get_Height");
    ZOLT_CHECK_POINTER(pValue);
    *pValue = c_DefaultSize;
    // The output already holds the default, so an empty frame returns 10 with S_OK, while a
    // failure returns its code with 10 left in place.
    Trelmar::DRect frame;
    const HRESULT hr = QueryFrame(&frame);
    if (FAILED(hr))
        return hr;
    if (!frame.IsEmpty())
        *pValue = frame.ymax - frame.ymin;
    return S_OK;
}

HRESULT ZKRTextPainter::get_Width(double* pValue) {
    ZOLT_REPORT("get_Width");
    ZOLT_CHECK_POINTER(pValue);
    *pValue = c_DefaultSize;
    Trelmar::DRect frame;
    const HRESULT hr = QueryFrame(&frame);
    if (FAILED(hr))
        return hr;
    if (!frame.IsEmpty())
        *pValue = frame.xmax - frame.xmin;
    return S_OK;
}

HRESULT ZKRTextPainter::GetAnchorPoint(Trelmar::DPoint* pPoint, zoltZKRUnits* pUnits) {
    ZOLT_REPORT("GetAnchorPoint");
    if (!pPoint)
        return E_POINTER;
    Trelmar::DRect frame;
    // A failure is not passed on: the frame is then empty, the anchor is still worked out and the
    // caller gets S_OK.
    QueryFrame(&frame);
    zoltZKRUnits units = zoltZKRUnitsRelative;
    GetAnchorPointImpl(&frame, pPoint, &units);
    if (pUnits)
        *pUnits = units;
    return S_OK;
}

// The anchor is a fraction of the frame, with (0,0) as its neutral value. When the text cannot be
// realised or has no paragraph, that value is returned with S_OK.
HRESULT ZKRTextPainter::GetAnchorPointImpl(const Trelmar::DRect* frame, Trelmar::DPoint* anchor,
                                           zoltZKRUnits* units) {
    if (!frame || !anchor)
        return E_POINTER;
    *anchor = Trelmar::DPoint(0.0, 0.0);
    if (units)
        *units = zoltZKRUnitsRelative;
    ComPtr<IZKRFormattedText> text;
    double m1 = 0.0;
    double m2 = 0.0;
    bool shift = false;
    if (FAILED(RealizeText(text.Put(), nullptr, &m1, &m2, &shift, 0, nullptr, 0, true)) || !text)
        return S_OK;
    LONG paragraphs = 0;
    if (FAILED(text->Query13(&paragraphs)) || paragraphs < 1)
        return S_OK;
    LONG h = 0;
    LONG v = 0;
    LONG start = 0;
    ComPtr<IZKRParagraphFormat> format;
    // The first paragraph's alignment decides for the whole text. If it cannot be read, both
    // alignments stay 0.
    if (SUCCEEDED(text->QueryRun14(0, &start, format.Put())) && format) {
        format->get_Alignment(&h);
        format->get_VerticalAlignment(&v);
    }
    LONG verticalWord = 0;
    m_ipTextFormatting->get_Vertical(&verticalWord);
    // Vertical text swaps the axes at the end: ax 0.5 and ay 0.25 become the point (0.25, -0.5).
    const bool vertical = verticalWord == 1;

    const double ax = h == 1 ? 0.5 : h == 2 ? 0.0 : -0.5;
    double d = frame->ymax - frame->ymin;
    double ay = 0.0;
    // RealizeText reports which way to measure: without the shift, ay comes from its m1 and m2,
    // with it from the font's metrics.
    if (!shift) {
        // The cast drops the fraction, so rotations below a tenth of a degree count as none: 0.001
        // rad gives 0.57 and becomes 0, 0.002 rad gives 1.15 and becomes 1.
        const auto tenths = static_cast<long long>(TextRotation() * c_DegreesPerRadian * 10.0);
        const double s =
            (m_bLegacyLayout && tenths != 0 && std::fabs(d) > c_TinyExtent) ? m2 / d : 0.0;
        // With d 20 and m2 2, s is 0.1 in rotated legacy text, so v 0 gives 0.6 and v 3 gives
        // -0.6. The last branch uses m1 instead: 15 over 20 gives -0.25.
        if (v == 0) {
            ay = s + 0.5;
        } else if (v == 1) {
            ay = 0.0;
        } else if (v == 3) {
            ay = -0.5 - s;
        } else {
            if (vertical)
                d = frame->xmax - frame->xmin;
            ay = std::fabs(d) > c_TinyExtent ? 0.5 - m1 / d : 0.0;
        }
    } else {
        if (vertical)
            d = frame->xmax - frame->xmin;
        ComPtr<IZKRFont> font;
        double size = 0.0;
        ZKRFontMetrics metrics;
        m_ipTextFormatting->get_Font(font.Put());
        // If the font or its metrics are missing, or a divisor is zero or tiny, ay stays 0.
        if (font && SUCCEEDED(font->get_Size(&size)) && SUCCEEDED(font->QueryMetrics(&metrics)) &&
            metrics.unitsPerEm != 0 && std::fabs(d) > c_TinyExtent) {
            // Turns font units into text size. With size 10, unitsPerEm 1000, ascent 900, descent
            // 200 and d 20, k is 0.01: v 0 gives 0.35 - 0.5 = -0.15, v 3 gives 0.15, and the last
            // branch 0.5 - 0.45 = 0.05.
            const double k = size / metrics.unitsPerEm;
            const double a = metrics.ascent;
            const double b = metrics.descent;
            if (v == 0)
                ay = (a - b) * k / d - 0.5;
            else if (v == 1)
                ay = 0.0;
            else if (v == 3)
                ay = 0.5 - (a - b) * k / d;
            else
                ay = 0.5 - a * k / d;
        }
    }
    *anchor = vertical ? Trelmar::DPoint(ay, -ax) : Trelmar::DPoint(ax, ay);
    return S_OK;
}

// Draw uses the result to widen its clip. *factor stays 1.0, so the whole margin is in *pValue:
// corner distance, the text's own value, halo and glyph shadow, added up.
HRESULT ZKRTextPainter::QueryInflateCoefs(double* factor, double* pValue) {
    ZOLT_CHECK_POINTER(pValue);
    if (!factor)
        return E_POINTER;
    *factor = 1.0;
    *pValue = 0.0;
    ComPtr<IZKRFormattedText> text;
    Trelmar::DRect extent;
    HRESULT hr = RealizeText(text.Put(), &extent, nullptr, nullptr, nullptr, 0, nullptr, 0, true);
    if (FAILED(hr))
        return hr;
    double value = 0.0;
    if (!extent.IsEmpty() && text) {
        Trelmar::Transformation2D local;
        CalculateLocalMatrix(&extent, &local);
        for (const Trelmar::DPoint& corner :
             {Trelmar::DPoint(extent.xmin, extent.ymin), Trelmar::DPoint(extent.xmax, extent.ymin),
              Trelmar::DPoint(extent.xmax, extent.ymax),
              Trelmar::DPoint(extent.xmin, extent.ymax)}) {
            // The distance from the origin to the farthest transformed corner is a radius, so it
            // covers the text in whatever direction it lies. Corners at (±30, ±40) after the
            // transformation give 50.
            const Trelmar::DPoint p = local.Apply(corner);
            value = std::max(value, std::hypot(p.x, p.y));
        }
    }
    if (text) {
        double f = 1.0;
        double own = 0.0;
        if (SUCCEEDED(text->QueryInflateCoefs(&f, &own)))
            value += own;
    }
    // These add to the radius: from 50, a halo of 2 and a shadow offset of (3,4) lead to 57.
    if (HasHalo())
        value += m_haloSize;
    if (HasGlyphShadow())
        value += std::hypot(m_glyphShadowOffsetX, m_glyphShadowOffsetY);
    *pValue = value;
    return S_OK;
}

}  // namespace ZKR
