/*
 * Implements a pattern that paints nothing and records what it is asked. The four fill and stroke
 * methods go through one helper, which logs the geometry and returns the scripted result. Clipping
 * questions and the last transformation are kept for tests to read back. Of the settings, only the
 * clipping flag goes through the stream.
 */
#include "support/painting/TestCustomPattern.h"

namespace ZKRTest {

ComPtr<TestCustomPattern> TestCustomPattern::Create(zoltZKRPatternType type) {
    RegisterTestPaintingClasses();
    return MakeComObject<TestCustomPattern>(type);
}

// Null arguments are refused before logging, so a rejected call leaves no line, while a scripted
// failure is still logged.
HRESULT TestCustomPattern::Paint(const char* name, IZKRCanvas* canvas, IZKRGeometry* geometry) {
    if (!canvas || !geometry)
        return E_POINTER;
    Log(std::string("CustomPattern.") + name + "(" + DescribeGeometry(geometry) + ")");
    return m_own.fillResult;
}

HRESULT TestCustomPattern::FillPath(IZKRCanvas* piCanvas, IZKRPath* piPath) {
    return Paint("FillPath", piCanvas, piPath);
}

HRESULT TestCustomPattern::FillMultiPath(IZKRCanvas* piCanvas, IZKRMultiPath* piMultiPath) {
    return Paint("FillMultiPath", piCanvas, piMultiPath);
}

HRESULT TestCustomPattern::StrokePath(IZKRCanvas* piCanvas, IZKRPath* piPath) {
    return Paint("StrokePath", piCanvas, piPath);
}

HRESULT TestCustomPattern::StrokeMultiPath(IZKRCanvas* piCanvas, IZKRMultiPath* piMultiPath) {
    return Paint("StrokeMultiPath", piCanvas, piMultiPath);
}

HRESULT TestCustomPattern::QueryClippingRequired(IZKRCanvas* piCanvas, zoltZKRPaintingOp op,
                                                 VARIANT_BOOL* pbRequired) {
    if (!piCanvas || !pbRequired)
        return E_POINTER;
    m_clippingQueries.push_back(op);
    *pbRequired = m_own.clippingRequired ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT TestCustomPattern::SetTransformation(const Trelmar::Transformation2D* transformation) {
    if (!transformation)
        return E_POINTER;
    // Keeps a copy, so the caller may change or free its matrix afterwards.
    m_transformation = *transformation;
    Log("CustomPattern.SetTransformation(" + ZKR::CanvasFormat::Matrix(transformation) + ")");
    return S_OK;
}

HRESULT TestCustomPattern::SaveOwn(IStream* stream) {
    return Qon::QonStreamWrite(stream, int16_t(m_own.clippingRequired ? -1 : 0));
}

HRESULT TestCustomPattern::LoadOwn(IStream* stream) {
    int16_t required = 0;
    const HRESULT hr = Qon::QonStreamReadExact(stream, &required);
    // Any non-zero word counts as true, and a failed read keeps the earlier flag.
    if (SUCCEEDED(hr))
        m_own.clippingRequired = required != 0;
    return hr;
}

}  // namespace ZKRTest
