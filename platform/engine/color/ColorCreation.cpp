/*
 * Makes new colours. The plain-model functions fill a ColorData and pass it to CreateDataColor
 * with the shared space that DefaultSpaceFor picks, while point and spot colours are built as
 * objects here. The out pointer is checked and cleared before other work, so the early error
 * returns leave the caller with null.
 */
#include "engine/color/ColorCreation.h"

#include "engine/color/ColorBase.h"
#include "engine/color/ColorManagement.h"
#include "engine/color/ModelColors.h"
#include "engine/color/SpotColor.h"

namespace ZKR {

using ColorModel::ColorData;

HRESULT CreateColorOfModel(zoltZKRColorSpaceType model, IZKRColor** color) {
    if (!color)
        return E_POINTER;
    *color = nullptr;
    if (!ColorModel::IsDataModel(model))
        return E_INVALIDARG;
    ColorData data;
    data.model = model;
    // Black in CMYK is full black ink, the fourth byte, with no cyan, magenta or yellow.
    if (model == zoltZKRColorSpaceCMYK)
        data.bytes = {0, 0, 0, 255};
    // Zero words would not be neutral in Lab: a and b are stored as (value + 128) x 257, so 128 *
    // 257 = 32896 stands for 0.
    if (model == zoltZKRColorSpaceLab)
        data.words = {0, 128 * 257, 128 * 257, 0xFFFF};
    return CreateDataColor(data, DefaultSpaceFor(model).Get(), color);
}

HRESULT CreateRGBColor8(BYTE red, BYTE green, BYTE blue, BYTE alpha, IZKRColor** color) {
    if (!color)
        return E_POINTER;
    *color = nullptr;
    ColorData data;
    data.model = zoltZKRColorSpaceRGB;
    data.words = {ColorModel::ToWord(red), ColorModel::ToWord(green), ColorModel::ToWord(blue),
                  ColorModel::ToWord(alpha)};
    return CreateDataColor(data, DefaultSpaceFor(data.model).Get(), color);
}

HRESULT CreatePointColor(IZKRObject4** color) {
    if (!color)
        return E_POINTER;
    *color = nullptr;
    ComPtr<PointColor> made = MakeComObject<PointColor>();
    if (!made)
        return E_OUTOFMEMORY;
    ColorData data;
    data.model = zoltZKRColorSpaceRGB;
    made->SetData(data);
    made->SetSpace(DefaultSpaceFor(data.model).Get());
    *color = static_cast<IZKRObject4*>(made.Detach());
    return S_OK;
}

HRESULT CreateCMYKColor8(BYTE cyan, BYTE magenta, BYTE yellow, BYTE black, BYTE alpha,
                         IZKRColor** color) {
    if (!color)
        return E_POINTER;
    *color = nullptr;
    ColorData data;
    data.model = zoltZKRColorSpaceCMYK;
    data.bytes = {cyan, magenta, yellow, black};
    // The inks fill all four bytes, so opacity goes in a field of its own.
    data.cmykAlpha = ColorModel::ToWord(alpha);
    return CreateDataColor(data, DefaultSpaceFor(data.model).Get(), color);
}

HRESULT CreateSpotColor(BSTR name, USHORT tint, USHORT alpha, IZKRColor* alternate,
                        IZKRColor** color) {
    if (!color)
        return E_POINTER;
    *color = nullptr;
    if (!alternate)
        return E_POINTER;
    // The spot is built on a clone, so later changes to the caller's alternate do not reach it.
    ComPtr<IZKRColor> copy;
    HRESULT hr = alternate->Clone(copy.Put());
    if (FAILED(hr))
        return hr;
    ComPtr<SpotColor> spot = MakeComObject<SpotColor>();
    if (!spot)
        return E_OUTOFMEMORY;
    hr = spot->Init(name, tint, alpha, copy.Get());
    if (FAILED(hr))
        return hr;
    // QueryInterface adds the caller's reference; the local one is released on return.
    return spot->QueryInterface(iid_of<IZKRColor>(), reinterpret_cast<void**>(color));
}

}  // namespace ZKR
