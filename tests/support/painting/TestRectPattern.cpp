/*
 * Each fill is recorded and logged before the scripted result is returned, and the clipping flag
 * alone goes through the stream.
 */
#include "support/painting/TestRectPattern.h"

namespace ZKRTest {

ComPtr<TestRectPattern> TestRectPattern::Create(zoltZKRPatternType type) {
    RegisterTestPaintingClasses();
    return MakeComObject<TestRectPattern>(type);
}

HRESULT TestRectPattern::FillRect(IZKRCanvas* piCanvas, Trelmar::DRect* pRectInPageUnits,
                                  IZKRGeometry* geometry) {
    // A null canvas or rectangle leaves no record; the geometry may be null.
    if (!piCanvas || !pRectInPageUnits)
        return E_POINTER;
    m_fillRects.push_back({*pRectInPageUnits, DescribeGeometry(geometry)});
    Log("RectPattern.FillRect(" + ZKR::CanvasFormat::Rect(pRectInPageUnits) + ", " +
        DescribeGeometry(geometry) + ")");
    return m_own.fillResult;
}

HRESULT TestRectPattern::HasClipping(short* pbClipping) {
    if (!pbClipping)
        return E_POINTER;
    *pbClipping = m_own.hasClipping ? VARIANT_TRUE : VARIANT_FALSE;
    // Both codes are successes, so SUCCEEDED cannot tell the two answers apart.
    return m_own.hasClipping ? S_OK : S_FALSE;
}

HRESULT TestRectPattern::SaveOwn(IStream* stream) {
    return Qon::QonStreamWrite(stream, int16_t(m_own.hasClipping ? -1 : 0));
}

HRESULT TestRectPattern::LoadOwn(IStream* stream) {
    int16_t clipping = 0;
    const HRESULT hr = Qon::QonStreamReadExact(stream, &clipping);
    // A short read keeps the old flag; any non-zero word, such as the -1 SaveOwn writes, means
    // true.
    if (SUCCEEDED(hr))
        m_own.hasClipping = clipping != 0;
    return hr;
}

}  // namespace ZKRTest
