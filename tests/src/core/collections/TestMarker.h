// A marker symbol for the marker-symbol collection tests: it answers its
// bounds as set, paints one colour over every pixel of a canvas that has a
// pixel block, and remembers the canvases it was drawn on.
#pragma once

#include <array>
#include <vector>

#include "base/Implements.h"
#include "core/collections/ZKRCollectionItem.h"
#include "support/markers/MarkerSlots.h"

namespace ZKRTest {

class TestMarker : public zolt::Implements<TestMarker, MarkerSlots, ZKR::ZKRCollectionItem> {
public:
    TestMarker(const Trelmar::DRect& bounds, std::array<BYTE, 4> color)
        : m_bounds(bounds), m_color(color) {}
    static ComPtr<TestMarker> Make(const Trelmar::DRect& bounds,
                                   std::array<BYTE, 4> color = {1, 2, 3, 4});

    const OLECHAR* GetClassName() override { return u"TestMarker"; }

    // The bounds as set, at any point; the arguments are recorded.
    HRESULT QueryMarkerBounds(IZKRCanvas* canvas, Trelmar::DPoint* at, zoltZKRBoundsType type,
                              Trelmar::Transformation2D* transform, LONG layer,
                              Trelmar::DRect* rect) override;
    // Paints the colour over the canvas's pixel block, when it has one.
    HRESULT DrawMarker(IZKRCanvas* canvas, double x, double y,
                       const Trelmar::Transformation2D* transform, LONG layer) override;
    HRESULT Duplicate(IZKRSymbol** copy) override;

    IUnknown* Unk() { return static_cast<IZKRBasicMarkerSymbol*>(this); }
    void SetBounds(const Trelmar::DRect& bounds) { m_bounds = bounds; }

    // What the calls received.
    std::vector<ComPtr<IZKRCanvas>> drawnOn;
    ULONG boundsType = 0;
    LONG boundsLayer = 0;
    bool boundsTransformGiven = false;
    LONG drawLayer = 0;
    bool drawTransformGiven = false;

private:
    Trelmar::DRect m_bounds;
    std::array<BYTE, 4> m_color;
};

}  // namespace ZKRTest
