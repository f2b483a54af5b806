// The text painter's area fit: how far an area must stretch vertically to
// hold its text, found by laying the text out on stretched copies of it.
#include "qoncore/Assert.h"
#include "qoncore/Boundary.h"
#include "text/TextQueryScope.h"
#include "text/ZKRTextPainter.h"

namespace ZKR {

namespace {

constexpr double c_FirstProbe = 1.5;
constexpr double c_FirstStep = 0.5;
// The search stops once halving the step would go below this.
constexpr double c_SmallestHalfStep = 0.025;
// Text wider than its area never fits however far the area stretches: the
// upward probing ends here.
constexpr double c_LargestStretch = 100.0;
constexpr double c_NoFit = -1.0;

// Tells the canvas that trial layouts are under way while it lives.
class TrialLayouts {
public:
    explicit TrialLayouts(IZKRCanvas* canvas) noexcept : m_canvas(canvas) {
        m_canvas->put_Flag135(VARIANT_TRUE);
    }
    ~TrialLayouts() { m_canvas->put_Flag135(VARIANT_FALSE); }
    TrialLayouts(const TrialLayouts&) = delete;
    TrialLayouts& operator=(const TrialLayouts&) = delete;

private:
    IZKRCanvas* m_canvas;
};

// The trials draw, and drawing stores the canvas's answer in the painter's
// (persisted) TextDrawn value; a query leaves the painter as it was.
class TextDrawnKeeper {
public:
    explicit TextDrawnKeeper(SHORT& value) noexcept : m_value(value), m_saved(value) {}
    ~TextDrawnKeeper() { m_value = m_saved; }
    TextDrawnKeeper(const TextDrawnKeeper&) = delete;
    TextDrawnKeeper& operator=(const TextDrawnKeeper&) = delete;

private:
    SHORT& m_value;
    SHORT m_saved;
};

}  // namespace

HRESULT ZKRTextPainter::QueryAreaFitFactor(IZKRCanvas* canvas, IZKRGeometry* geometry,
                                           zoltGeometryType type, double* factor) {
    if (!geometry || type == zoltGeometryNull)
        return S_FALSE;
    if (!canvas) {
        ZOLT_REPORT("piCanvas");
        return E_POINTER;
    }
    ZOLT_CHECK_POINTER(factor);
    *factor = 0.0;
    return Qon::CallAtBoundary([&]() -> HRESULT {
        TextQueryScope scope(*this, canvas);
        HRESULT hr = scope.Prepare(geometry, type, m_painterFlagB);
        if (FAILED(hr))
            return hr;
        if (!scope.HasText())
            return S_OK;
        if (scope.Record().kind != c_KindArea)
            return E_NOTIMPL;
        // Every trial lays the text out again inside a state of its own.
        scope.ClearText();

        *factor = 1.0;
        const TextDrawnKeeper keepTextDrawn(m_textDrawn);
        const TrialLayouts trials(canvas);
        VARIANT_BOOL drawn = VARIANT_FALSE;
        {
            KeptText kept;
            hr = DrawZKRGeometryImpl(canvas, geometry, type, LayoutFlags(), &TextParts(), &kept);
            if (FAILED(hr))
                return hr;
            canvas->get_TextDrawn(&drawn);
        }
        if (drawn)
            return S_OK;

        ComPtr<IZKRGeometry> copy;
        hr = geometry->Clone(copy.Put());
        if (FAILED(hr))
            return hr;
        if (!copy)
            return E_FAIL;
        m_fitList.clear();
        *factor = SearchAreaFit(canvas, copy.Get(), type, c_FirstProbe, c_FirstStep, c_FirstProbe);
        return *factor == c_NoFit ? S_FALSE : S_OK;
    });
}

double ZKRTextPainter::SearchAreaFit(IZKRCanvas* canvas, IZKRGeometry* area, zoltGeometryType type,
                                     double stretch, double step, double probe) {
    for (;;) {
        // The copy's total stretch becomes the probe.
        const Trelmar::Transformation2D by(1.0, 0.0, 0.0, 0.0, stretch, 0.0);
        if (FAILED(area->Transform(&by)))
            return c_NoFit;
        VARIANT_BOOL drawn = VARIANT_FALSE;
        {
            KeptText kept;
            if (FAILED(DrawZKRGeometryImpl(canvas, area, type, LayoutFlags(), &TextParts(), &kept)))
                return c_NoFit;
            canvas->get_TextDrawn(&drawn);
        }

        double next = probe;
        if (drawn) {
            // Fits: bisect downwards, towards the highest stretch that did not.
            const double half = step / 2.0;
            if (half < c_SmallestHalfStep)
                return probe;
            m_fitList.push_back(probe);
            next = probe - half;
            step = half;
        } else if (m_fitList.empty()) {
            // Nothing fitted yet: go on up by whole steps.
            next = probe + step;
            if (next > c_LargestStretch)
                return c_NoFit;
        } else {
            // Bisect upwards, towards the lowest stretch that fitted.
            const double half = step / 2.0;
            const double last = m_fitList.back();
            if (half < c_SmallestHalfStep || probe + half >= last)
                return last;
            next = probe + half;
            step = half;
        }
        stretch = next / probe;
        probe = next;
    }
}

}  // namespace ZKR
