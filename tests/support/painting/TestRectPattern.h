// A rectangle-family pattern double (the hatch's type word unless set
// otherwise): FillRect records the rectangle and the geometry it was given
// and answers a scripted result; HasClipping answers a settable flag.
#pragma once

#include "support/painting/TestPatternBase.h"

namespace ZKRTest {

struct FillRectCall {
    Trelmar::DRect rect;
    // What the geometry argument was: "none" or "path {bounds}" (DescribeGeometry).
    std::string geometry;
};

class TestRectPattern : public TestPatternBase<TestRectPattern, IZKRRectPattern> {
public:
    struct Settings {
        bool hasClipping = true;
        HRESULT fillResult = S_OK;
    };

    static ComPtr<TestRectPattern> Create(zoltZKRPatternType type = zoltZKRPatternHatch);
    static const CLSID& ClassId() { return CLSID_TestRectPattern; }
    explicit TestRectPattern(zoltZKRPatternType type) : TestPatternBase(type) {}

    void SetHasClipping(bool clipping) { m_own.hasClipping = clipping; }
    void ScriptFillRect(HRESULT code) { m_own.fillResult = code; }
    const std::vector<FillRectCall>& FillRectCalls() const { return m_fillRects; }

    // IZKRRectPattern. Logged as "RectPattern.FillRect({rect}, geometry)".
    HRESULT FillRect(IZKRCanvas* piCanvas, Trelmar::DRect* pRectInPageUnits,
                     IZKRGeometry* geometry) override;
    HRESULT HasClipping(short* pbClipping) override;

    HRESULT SaveOwn(IStream* stream);
    HRESULT LoadOwn(IStream* stream);

    Settings m_own;

private:
    std::vector<FillRectCall> m_fillRects;
};

}  // namespace ZKRTest
