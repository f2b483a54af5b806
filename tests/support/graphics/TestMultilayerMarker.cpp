/*
 * Records how a caller drives a multilayer marker through its halo passes and layers. SetHaloPass
 * and the draw calls write to the same log, so a test can check which pass was set before which
 * draw. Drawing puts nothing on the canvas; it only describes the geometry, layer and, for cached
 * draws, the size limit.
 */
#include "support/graphics/TestMultilayerMarker.h"

#include <new>

#include "qoncore/Assert.h"
#include "support/painting/DoubleLog.h"

namespace ZKRTest {

ComPtr<TestMultilayerMarker> TestMultilayerMarker::Create(std::string name,
                                                          std::shared_ptr<GraphicLog> log) {
    ComPtr<TestMultilayerMarker> marker = ComPtr<TestMultilayerMarker>::Attach(
        new (std::nothrow) TestMultilayerMarker(std::move(name)));
    if (marker)
        marker->log = std::move(log);
    return marker;
}

HRESULT TestMultilayerMarker::SetupCanvas(IZKRCanvas*) {
    return Called("SetupCanvas").value_or(S_OK);
}

// Fixed answers that leave the size unchanged, a factor of 1 and an addition of 0. The call is not
// logged, so it does not appear between the draws.
HRESULT TestMultilayerMarker::QueryInflateCoefs(double* factor, double* value) {
    ZOLT_CHECK_POINTER(factor);
    ZOLT_CHECK_POINTER(value);
    *factor = 1.0;
    *value = 0.0;
    return S_OK;
}

HRESULT TestMultilayerMarker::IsVisible(SHORT* visible) {
    if (visible != nullptr)
        *visible = VARIANT_TRUE;
    return S_OK;
}

HRESULT TestMultilayerMarker::DrawZKRGeometry(IZKRCanvas*, IZKRGeometry* geometry, LONG layer) {
    return Called("DrawZKRGeometry", DescribeGeometry(geometry) + ", " + std::to_string(layer))
        .value_or(S_OK);
}

HRESULT TestMultilayerMarker::CachedDrawZKRGeometry(IZKRCanvas*, IZKRGeometry* geometry,
                                                    LONG maxCachedImageSize, LONG layer) {
    // The size comes before the layer in the entry: a size of 32 and layer 0 end it with ", 32,
    // 0".
    return Called("CachedDrawZKRGeometry", DescribeGeometry(geometry) + ", " +
                                               std::to_string(maxCachedImageSize) + ", " +
                                               std::to_string(layer))
        .value_or(S_OK);
}

// Returns void, so the result of Called is dropped: the pass is stored and logged, but no failure
// can reach the caller.
void TestMultilayerMarker::SetHaloPass(LONG pass) {
    haloPass = pass;
    Called("SetHaloPass", std::to_string(pass));
}

}  // namespace ZKRTest
