/*
 * Builds paint symbols from a new symbol's op collection, filled with one solid fill op and, for
 * the second kind, a solid stroke op. Each step runs only while the result so far is a success,
 * and the first failure code goes back to the caller. Everything is held in smart pointers until
 * the end, so a failed build releases its parts and leaves the caller's pointer null.
 */
#include "symbols/SolidFillSymbols.h"

#include "com/ComPtr.h"
#include "engine/color/ColorCreation.h"
#include "ostrivel/ClassIds.h"
#include "ostrivel/IZKRSimpleFillOp.h"
#include "ostrivel/IZKRSimpleStrokeOp.h"
#include "qoncore/Stream.h"

namespace ZKR {

namespace {

constexpr DWORD c_ClassContext = 23;

// Makes an object by class identifier and asks for T's interface. A success code that comes with a
// null object is turned into E_OUTOFMEMORY, so callers may use the object after checking the
// result alone.
template <class T>
HRESULT Create(REFCLSID clsid, ComPtr<T>* object) {
    const HRESULT hr =
        QonCreateInstance(clsid, nullptr, c_ClassContext, iid_of<T>(), object->PutVoid());
    if (SUCCEEDED(hr) && !*object)
        return E_OUTOFMEMORY;
    return hr;
}

// Writes the output only once the colour is set; on failure the caller's pointer stays as it was.
HRESULT SolidPattern(IZKRColor* color, ComPtr<IZKRPattern>* pattern) {
    ComPtr<IZKRSolidPattern> solid;
    HRESULT hr = Create(CLSID_ZKRSolidPattern, &solid);
    if (SUCCEEDED(hr))
        hr = solid->SetColor(color);
    if (SUCCEEDED(hr))
        *pattern = solid;
    return hr;
}

// The op joins the collection last, when its pattern is set, so a failure on the way adds no
// half-configured op.
HRESULT AddFill(IZKRPaintingOpCollection* ops, IZKRColor* color) {
    ComPtr<IZKRSimpleFillOp> fill;
    ComPtr<IZKRPattern> pattern;
    HRESULT hr = Create(CLSID_ZKRSimpleFillOp, &fill);
    if (SUCCEEDED(hr))
        hr = SolidPattern(color, &pattern);
    if (SUCCEEDED(hr))
        hr = fill->putref_Pattern(pattern.Get());
    if (SUCCEEDED(hr))
        hr = ops->Add(fill.Get());
    return hr;
}

// Makes its own pattern rather than sharing the fill's, and like AddFill adds the op only after
// every property was accepted.
HRESULT AddStroke(IZKRPaintingOpCollection* ops, IZKRColor* color, double width, zoltZKRCaps caps,
                  zoltZKRJoins joins) {
    ComPtr<IZKRSimpleStrokeOp> stroke;
    ComPtr<IZKRPattern> pattern;
    HRESULT hr = Create(CLSID_ZKRSimpleStrokeOp, &stroke);
    if (SUCCEEDED(hr))
        hr = SolidPattern(color, &pattern);
    if (SUCCEEDED(hr))
        hr = stroke->putref_Pattern(pattern.Get());
    if (SUCCEEDED(hr))
        hr = stroke->put_Width(width);
    if (SUCCEEDED(hr))
        hr = stroke->put_Caps(caps);
    if (SUCCEEDED(hr))
        hr = stroke->put_Joins(joins);
    if (SUCCEEDED(hr))
        hr = ops->Add(stroke.Get());
    return hr;
}

// The collection belongs to the new symbol, so ops added to it become part of that symbol without
// a further call. A symbol that reports success but has no collection counts as E_FAIL.
HRESULT NewSymbol(ComPtr<IZKRPaintSymbol>* symbol, ComPtr<IZKRPaintingOpCollection>* ops) {
    HRESULT hr = Create(CLSID_ZKRPaintSymbol, symbol);
    if (SUCCEEDED(hr))
        hr = (*symbol)->get_PaintingOpCollection(ops->Put());
    if (SUCCEEDED(hr) && !*ops)
        hr = E_FAIL;
    return hr;
}

}  // namespace

HRESULT CreateSolidFillSymbol8(BYTE red, BYTE green, BYTE blue, BYTE alpha,
                               IZKRPaintSymbol** symbol) {
    if (!symbol)
        return E_POINTER;
    *symbol = nullptr;
    ComPtr<IZKRColor> color;
    HRESULT hr = CreateRGBColor8(red, green, blue, alpha, color.Put());
    if (FAILED(hr))
        return hr;
    ComPtr<IZKRPaintSymbol> made;
    ComPtr<IZKRPaintingOpCollection> ops;
    hr = NewSymbol(&made, &ops);
    if (SUCCEEDED(hr))
        hr = AddFill(ops.Get(), color.Get());
    // Returning here releases the unfinished symbol; past this point Detach hands the single
    // reference to the caller, who must release it.
    if (FAILED(hr))
        return hr;
    *symbol = made.Detach();
    return S_OK;
}

HRESULT CreateSolidFillAndStrokeSymbol(IZKRColor* fillColor, IZKRColor* strokeColor, double width,
                                       zoltZKRCaps caps, zoltZKRJoins joins,
                                       IZKRPaintSymbol** symbol) {
    if (!symbol)
        return E_POINTER;
    *symbol = nullptr;
    // Checked after the output is cleared and before any object is made.
    if (!fillColor || !strokeColor)
        return E_POINTER;
    ComPtr<IZKRPaintSymbol> made;
    ComPtr<IZKRPaintingOpCollection> ops;
    HRESULT hr = NewSymbol(&made, &ops);
    // The order matters: the fill op must come first in the collection and the stroke op second.
    if (SUCCEEDED(hr))
        hr = AddFill(ops.Get(), fillColor);
    if (SUCCEEDED(hr))
        hr = AddStroke(ops.Get(), strokeColor, width, caps, joins);
    if (FAILED(hr))
        return hr;
    *symbol = made.Detach();
    return S_OK;
}

}  // namespace ZKR
