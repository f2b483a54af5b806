// A custom-family pattern double (the gradient's type word unless set
// otherwise): it paints geometries itself. Every fill and stroke, every
// transformation set and every clipping question is recorded and logged
// ("CustomPattern.FillPath(path {bounds})"); the fills answer a scripted
// result and QueryClippingRequired a settable flag.
#pragma once

#include <optional>

#include "support/painting/TestPatternBase.h"

namespace ZKRTest {

class TestCustomPattern : public TestPatternBase<TestCustomPattern, IZKRCustomPattern> {
public:
    struct Settings {
        bool clippingRequired = false;
        HRESULT fillResult = S_OK;
    };

    static ComPtr<TestCustomPattern> Create(zoltZKRPatternType type = zoltZKRPatternGradient);
    static const CLSID& ClassId() { return CLSID_TestCustomPattern; }
    explicit TestCustomPattern(zoltZKRPatternType type) : TestPatternBase(type) {}

    void SetClippingRequired(bool required) { m_own.clippingRequired = required; }
    void ScriptFill(HRESULT code) { m_own.fillResult = code; }
    // The painting-op kinds QueryClippingRequired was asked with.
    const std::vector<LONG>& ClippingQueries() const { return m_clippingQueries; }
    // The transformation last set (none until SetTransformation).
    const std::optional<Trelmar::Transformation2D>& Transformation() const {
        return m_transformation;
    }

    // IZKRCustomPattern
    HRESULT FillPath(IZKRCanvas* piCanvas, IZKRPath* piPath) override;
    HRESULT FillMultiPath(IZKRCanvas* piCanvas, IZKRMultiPath* piMultiPath) override;
    HRESULT StrokePath(IZKRCanvas* piCanvas, IZKRPath* piPath) override;
    HRESULT StrokeMultiPath(IZKRCanvas* piCanvas, IZKRMultiPath* piMultiPath) override;
    HRESULT QueryClippingRequired(IZKRCanvas* piCanvas, zoltZKRPaintingOp op,
                                  VARIANT_BOOL* pbRequired) override;
    HRESULT SetTransformation(const Trelmar::Transformation2D* transformation) override;

    HRESULT SaveOwn(IStream* stream);
    HRESULT LoadOwn(IStream* stream);

    Settings m_own;

private:
    HRESULT Paint(const char* name, IZKRCanvas* canvas, IZKRGeometry* geometry);

    std::vector<LONG> m_clippingQueries;
    std::optional<Trelmar::Transformation2D> m_transformation;
};

}  // namespace ZKRTest
