// A brush that paints with a texture: what brush patterns hand out
// (IZKRBrushPattern::QueryBrush) and painting ops put on the canvas brush
// with IZKRBrush::putref_Texture. Its own operations place the texture.
#pragma once

#include "engine/canvas/IZKRBrush.h"
#include "trelmar/Transformation2D.h"

struct IZKRTextureBrush : IZKRBrush {
    // Maps the texture's unit square on to the painted space.
    virtual HRESULT put_Transformation(const Trelmar::Transformation2D* transformation) = 0;  // 6
    virtual HRESULT put_TextureFilter(LONG filter) = 0;                                       // 7
    // How the texture repeats beyond its square, in x and in y.
    virtual HRESULT SetWrapMode(LONG modeX, LONG modeY) = 0;  // 8
};
ZOLT_DECLARE_IID(IZKRTextureBrush, "7017E6D7-B8AB-4E26-AF98-A4EF2EF37E07", IZKRBrush);
