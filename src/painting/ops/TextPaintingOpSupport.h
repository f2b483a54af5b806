// What the area and curve text ops share: the geometric-effect road of
// their request routine, the glyph queries by request kind, the halo
// bracket, the visitor walk and the op's stream block around the text
// properties block.
#pragma once

#include <cstdint>

#include "com/ComPtr.h"
#include "core/canvas/GraphicStateGuard.h"
#include "core/request/PaintOpRequestArgs.h"
#include "core/symbol/SymbolSupport.h"
#include "engine/canvas/IZKRCanvas.h"
#include "engine/geometry/Geometry.h"
#include "ostrivel/IZKRGeometricEffect.h"
#include "ostrivel/IZKRPaintingOp.h"
#include "ostrivel/IZKRVisitor.h"
#include "qoncore/Assert.h"
#include "text/ZKRTextPropertiesImpl.h"

namespace ZKR::TextOpSupport {

inline HRESULT Answer(const PaintOpRequestArgs& request) {
    return request.IsResultFalse() ? S_FALSE : S_OK;
}

// A flag's answer: S_OK when set, S_FALSE when not; `out` may be null.
inline HRESULT AnswerFlag(uint8_t flag, VARIANT_BOOL* out) {
    if (out != nullptr)
        *out = flag ? VARIANT_TRUE : VARIANT_FALSE;
    return flag ? S_OK : S_FALSE;
}

inline uint8_t FlagOf(VARIANT_BOOL value) {
    return value != 0 ? 1 : 0;
}

// The graphic state a text op changes: the text's own, with the brush when
// a glyph shadow is drawn; nothing while disabled or without text.
HRESULT ModifiedGSFlags(uint8_t enabled, IZKRFormattedText* text, bool glyphShadow, LONG* mask);
// Whether the op's text clips; no text clips nothing (S_FALSE).
HRESULT TextClipping(IZKRFormattedText* text, VARIANT_BOOL* clips);
// Visible when enabled and the text is.
HRESULT TextVisible(uint8_t enabled, IZKRFormattedText* text, VARIANT_BOOL* visible);
// Scales the effect and the text; their answers do not decide.
HRESULT ScaleTextOp(IZKRGeometricEffect* effect, IZKRFormattedText* text, double factor);

// The glyph queries of the canvas's current text by request kind; a draw
// request is the caller's. An unknown kind is reported, E_NOTIMPL.
HRESULT GlyphQuery(ZKRTextPropertiesImpl& block, IZKRCanvas* canvas, PaintOpRequestArgs* request);

// Closes a halo bracket (BeginHalo's cookie) on every exit.
class HaloGuard {
public:
    HaloGuard() = default;
    ~HaloGuard() { End(); }
    HaloGuard(const HaloGuard&) = delete;
    HaloGuard& operator=(const HaloGuard&) = delete;

    // Opens the halo; its result.
    HRESULT Begin(IZKRCanvas* canvas, double size, IZKRColor* color);
    void End();

private:
    IZKRCanvas* m_canvas = nullptr;  // not counted; null when nothing is open
    LONG m_cookie = -1;
};

// The op's visitor walk: the op, its effect, then the text properties block.
HRESULT AcceptTextOp(IZKRPaintingOp* op, IZKRGeometricEffect* effect, ZKRTextPropertiesImpl& block,
                     IZKRVisitor* visitor, short* stop);

// The op block of both text ops:
//   i16 version (3), u8 enabled, u8 save canvas state (from 2), u8 colour
//   lock (from 3), object geometric effect, the text properties block.
struct TextOpFields {
    uint8_t* enabled;
    uint8_t* saveCanvasState;
    uint8_t* colorLock;
    ComPtr<IZKRGeometricEffect>* effect;
    ZKRTextPropertiesImpl* block;
};
HRESULT SaveTextOp(IStream* stream, BOOL clearDirty, const TextOpFields& fields);
// Duplicate's copy: the flags, a clone of the effect and the text block.
HRESULT CopyTextOp(const TextOpFields& from, const TextOpFields& to);
HRESULT LoadTextOp(IStream* stream, const TextOpFields& fields);

// How the effect road reports an output that is neither path nor multipath.
enum class OtherOutputReport { Zero, ReturnError };
void ReportOtherOutput(OtherOutputReport report);

// The request routine's road through a geometric effect: the effect runs on
// a copy moved into device space (the canvas's transformation reset for the
// call), clipped to the visible bounds grown by the op's pair (with the
// geometry's bounds for the requests that want them); only the first
// output reaches `simple` (geometry, isMultiPath).
template <class Simple>
HRESULT RunThroughEffect(IZKRCanvas* canvas, IZKRGeometry* geometry, bool isMultiPath,
                         double position, PaintOpRequestArgs* request, IZKRGeometricEffect* effect,
                         double factor, double value, OtherOutputReport report, Simple&& simple) {
    ComPtr<IZKRGeometry> copy;
    HRESULT hr = E_FAIL;
    if (isMultiPath) {
        ComPtr<IZKRMultiPath> multi;
        if (ComPtr<IZKRMultiPath> source = QueryAs<IZKRMultiPath>(geometry))
            hr = source->CloneMultiPath(multi.Put());
        copy = multi;
    } else {
        ComPtr<IZKRPath> path;
        if (ComPtr<IZKRPath> source = QueryAs<IZKRPath>(geometry))
            hr = source->ClonePath(path.Put());
        copy = path;
    }
    if (FAILED(hr))
        return hr;
    if (!copy)
        return E_FAIL;

    GraphicStateGuard pushed(canvas, canvas->PushGraphicState(zoltZKRGraphicStateLocal));
    if (FAILED(pushed.PushResult()))
        return pushed.PushResult();
    Trelmar::Transformation2D transformation;
    hr = canvas->get_Transformation(&transformation);
    if (FAILED(hr))
        return hr;
    hr = copy->Transform(&transformation);
    if (FAILED(hr))
        return hr;
    canvas->ResetTransformation();
    const ComPtr<ICancelTracker> tracker = SymbolSupport::CanvasCancelTracker(canvas);

    Trelmar::DRect clip = SymbolSupport::VisibleBounds(canvas);
    if (request->WantsGeometryBounds()) {
        Trelmar::DRect bounds;
        copy->QueryBounds13(&bounds);
        clip.Union(bounds);
    }
    clip.Inflate(factor, value);
    double tolerance = 0.0;
    canvas->get_Tolerance(&tolerance);

    ComPtr<IZKRGeometryEnumerator> outputs;
    hr = effect->Apply(copy.Get(), &clip, tracker.Get(), position, tolerance, outputs.Put());
    if (hr == E_INVALIDARG)
        return S_FALSE;
    if (FAILED(hr) || !outputs)
        return hr;

    request->Reset();
    ComPtr<IZKRGeometry> output;
    VARIANT_BOOL fetched = VARIANT_FALSE;
    hr = outputs->Next(output.Put(), &fetched);
    if (FAILED(hr))
        return hr;
    if (!output)
        return Answer(*request);
    LONG type = zoltZKRGeometryTypeNull;
    output->get_GeometryType(&type);
    if (type == zoltZKRGeometryTypePath)
        hr = simple(output.Get(), false);
    else if (type == zoltZKRGeometryTypeMultiPath)
        hr = simple(output.Get(), true);
    else {
        ReportOtherOutput(report);
        return E_INVALIDARG;
    }
    if (FAILED(hr))
        return hr;
    return Answer(*request);
}

}  // namespace ZKR::TextOpSupport
