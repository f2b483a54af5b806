// A brush-family pattern double with the tiled pattern's interface (the
// tiled type word unless set otherwise). Its settings are stored as given;
// QueryBrush hands out its texture (the engine's texture brush, made on
// first use from the image, colour map and tint, or the brush a test put in
// with UseTexture) and is logged
// ("TiledPattern.QueryBrush"); SetupBrushParameters places the tile on the
// texture brush with the given display rotation taken off its own.
#pragma once

#include "engine/raster/IZKRImage.h"
#include "engine/raster/TextureBrush.h"
#include "ostrivel/IZKRColorMap.h"
#include "support/painting/TestPatternBase.h"

namespace ZKRTest {

class TestTiledPattern : public TestPatternBase<TestTiledPattern, IZKRTiledPattern> {
public:
    struct Settings {
        ComPtr<IZKRImage> image;
        ComPtr<IZKRColorMap> colorMap;
        ComPtr<IZKRColor> tint;
        double width = 10.0;
        double height = 10.0;
        double rotation = 0.0;
        double shearX = 0.0;
        double shearY = 0.0;
        double offsetX = 0.0;
        double offsetY = 0.0;
        uint32_t filter = 0;
        uint32_t wrapX = 0;
        uint32_t wrapY = 0;
        HRESULT queryBrushResult = S_OK;
    };

    static ComPtr<TestTiledPattern> Create(zoltZKRPatternType type = zoltZKRPatternTiled);
    static const CLSID& ClassId() { return CLSID_TestTiledPattern; }
    explicit TestTiledPattern(zoltZKRPatternType type) : TestPatternBase(type) {}

    // The brush QueryBrush hands out from now on (null: make one again).
    void UseTexture(IZKRBrush* texture) { m_texture = texture; }
    void ScriptQueryBrush(HRESULT code) { m_own.queryBrushResult = code; }
    // The angles SetupBrushParameters was given.
    const std::vector<double>& SetupAngles() const { return m_setupAngles; }

    // IZKRBrushPattern
    HRESULT QueryBrush(IZKRBrush** ppiBrush) override;
    // IZKRTiledPattern
    HRESULT SetupPicture(IZKRImage* image, IZKRColorMap* colorMap, IZKRColor* tint,
                         short adapt) override;
    HRESULT get_Image(IZKRImage** ppiImage) override;
    HRESULT get_ColorMap(IZKRColorMap** ppiColorMap) override;
    HRESULT get_ColorTint(IZKRColor** ppiColorTint) override;
    HRESULT Resize(double height) override;
    HRESULT put_Height(double height) override { return Store(&m_own.height, height); }
    HRESULT get_Height(double* pY) override { return Read(m_own.height, pY); }
    HRESULT put_Width(double width) override { return Store(&m_own.width, width); }
    HRESULT get_Width(double* pX) override { return Read(m_own.width, pX); }
    HRESULT put_Rotation(double radians) override { return Store(&m_own.rotation, radians); }
    HRESULT get_Rotation(double* pRad) override { return Read(m_own.rotation, pRad); }
    HRESULT put_ShearX(double tangent) override { return Store(&m_own.shearX, tangent); }
    HRESULT get_ShearX(double* pTangent) override { return Read(m_own.shearX, pTangent); }
    HRESULT put_ShearY(double tangent) override { return Store(&m_own.shearY, tangent); }
    HRESULT get_ShearY(double* pTangent) override { return Read(m_own.shearY, pTangent); }
    HRESULT put_OffsetX(double offset) override { return Store(&m_own.offsetX, offset); }
    HRESULT get_OffsetX(double* pOffset) override { return Read(m_own.offsetX, pOffset); }
    HRESULT put_OffsetY(double offset) override { return Store(&m_own.offsetY, offset); }
    HRESULT get_OffsetY(double* pOffset) override { return Read(m_own.offsetY, pOffset); }
    HRESULT put_TextureFilter(zoltZKRTextureFilter mode) override;
    HRESULT get_TextureFilter(zoltZKRTextureFilter* mode) override;
    HRESULT put_WrapModeX(zoltZKRWrapMode mode) override;
    HRESULT get_WrapModeX(zoltZKRWrapMode* mode) override;
    HRESULT put_WrapModeY(zoltZKRWrapMode mode) override;
    HRESULT get_WrapModeY(zoltZKRWrapMode* mode) override;
    HRESULT SetupBrushParameters(IZKRTextureBrush* piBrush, double angle) override;
    HRESULT ClearBrushCache() override;

    void ScaleOwn(double factor);
    HRESULT SaveOwn(IStream* stream);
    HRESULT LoadOwn(IStream* stream);

    Settings m_own;

private:
    HRESULT Store(double* field, double value) {
        *field = value;
        SetDirty();
        return S_OK;
    }
    static HRESULT Read(double value, double* out) {
        if (!out)
            return E_POINTER;
        *out = value;
        return S_OK;
    }

    ComPtr<IZKRBrush> m_texture;
    std::vector<double> m_setupAngles;
};

}  // namespace ZKRTest
