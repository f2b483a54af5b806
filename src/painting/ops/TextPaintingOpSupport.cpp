/*
 * Carries out the work that text painting ops have in common, on fields the caller passes in;
 * apart from the halo bracket nothing here keeps state. For copying, saving and loading, an op
 * hands over its flags, effect and text block as a bundle of pointers, so these functions act
 * directly on its members. Saving and loading must keep the same field order, because no field
 * names are written. Reading the modified state and the clipping takes a nesting guard first,
 * since the text can lead back to the op.
 */
#include "painting/ops/TextPaintingOpSupport.h"

#include "core/nesting/NestingGuard.h"
#include "core/request/GetOutlineRequestArgs.h"
#include "core/request/HitTestRequestArgs.h"
#include "core/request/IntersectTestRequestArgs.h"
#include "core/request/QueryBoundsRequestArgs.h"
#include "core/symbol/ZKRSymbol.h"
#include "engine/persist/BlockVersion.h"
#include "qoncore/Stream.h"

namespace ZKR::TextOpSupport {

namespace {

constexpr int16_t c_Version = 3;

// Any nonzero flag is stored as 1, so 5 and 1 give the same byte.
HRESULT WriteFlag(IStream* stream, uint8_t flag) {
    return Qon::QonStreamWrite(stream, uint8_t(flag ? 1 : 0));
}

}  // namespace

// The request kind decides the downcast, so a kind that does not match the request's real type
// would read the wrong object. Answers go straight into the result pointers or outline that the
// request carries.
HRESULT GlyphQuery(ZKRTextPropertiesImpl& block, IZKRCanvas* canvas, PaintOpRequestArgs* request) {
    switch (request->m_kind) {
        case kHitTestRequest: {
            auto* hit = static_cast<HitTestRequestArgs*>(request);
            return block.HitTestGlyphs(hit->m_point, hit->m_tolerance, canvas, hit->m_pResult);
        }
        case kGetOutlineRequest:
            return block.CollectGlyphOutlines(
                static_cast<GetOutlineRequestArgs*>(request)->m_ipOutline.Get(), canvas);
        case kIntersectTestRequest: {
            // The glyphs are converted with the canvas's tolerance, not the request's.
            auto* test = static_cast<IntersectTestRequestArgs*>(request);
            return block.IntersectTestGlyphs(test->m_ipTest.Get(), 0.0, canvas, test->m_option,
                                             test->m_pResult);
        }
        case kQueryBoundsRequest: {
            auto* bounds = static_cast<QueryBoundsRequestArgs*>(request);
            return block.CollectGlyphBounds(canvas, zoltZKRBoundsType(bounds->m_boundsType),
                                            bounds->m_pBounds);
        }
        default:
            ZOLT_REPORT("RETURN_ERROR");
            return E_NOTIMPL;
    }
}

void ReportOtherOutput(OtherOutputReport report) {
    if (report == OtherOutputReport::Zero)
        ZOLT_REPORT("0");
    else
        ZOLT_REPORT("RETURN_ERROR");
}

// An open halo is closed before the next one begins, so the guard holds one cookie at a time.
// Canvas and cookie are kept only when the call succeeded; after a failure End has nothing to
// restore.
HRESULT HaloGuard::Begin(IZKRCanvas* canvas, double size, IZKRColor* color) {
    End();
    LONG cookie = -1;
    const HRESULT hr = canvas->BeginHalo(size, color, &cookie);
    if (SUCCEEDED(hr)) {
        m_canvas = canvas;
        m_cookie = cookie;
    }
    return hr;
}

// The pointer is cleared before the restore, so a second call, or the destructor after an explicit
// End, does nothing. The canvas is not counted and must outlive the open halo.
void HaloGuard::End() {
    if (IZKRCanvas* canvas = m_canvas) {
        m_canvas = nullptr;
        canvas->RestoreState(m_cookie);
    }
}

HRESULT ModifiedGSFlags(uint8_t enabled, IZKRFormattedText* text, bool glyphShadow, LONG* mask) {
    ZOLT_CHECK_POINTER(mask);
    *mask = 0;
    if (!enabled || !text)
        return S_OK;
    // The text's draws may hold this op.
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    LONG flags = 0;
    // When the text cannot answer, its share counts as no flags and the call still succeeds; with
    // a glyph shadow the mask is then the brush flag alone.
    if (FAILED(text->QueryModifiedGSFlags(&flags)))
        flags = 0;
    if (glyphShadow)
        flags |= zoltZKRGraphicStateBrush;
    *mask = flags;
    return S_OK;
}

HRESULT TextClipping(IZKRFormattedText* text, VARIANT_BOOL* clips) {
    ZOLT_CHECK_POINTER(clips);
    if (!text) {
        *clips = VARIANT_FALSE;
        return S_FALSE;
    }
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    return text->HasClipping(clips);
}

HRESULT TextVisible(uint8_t enabled, IZKRFormattedText* text, VARIANT_BOOL* visible) {
    if (enabled && text)
        return text->IsVisible(visible);
    return AnswerFlag(0, visible);
}

HRESULT ScaleTextOp(IZKRGeometricEffect* effect, IZKRFormattedText* text, double factor) {
    if (effect)
        effect->Scale(factor);
    if (text)
        text->Scale(factor, factor, -1);
    return S_OK;
}

// The first failure ends the copy with the target partly filled: if cloning the effect fails, the
// flags are already written and the text block is not yet copied.
HRESULT CopyTextOp(const TextOpFields& from, const TextOpFields& to) {
    *to.enabled = *from.enabled;
    *to.saveCanvasState = *from.saveCanvasState;
    *to.colorLock = *from.colorLock;
    const HRESULT hr = CloneGeometricEffect(*from.effect, to.effect->Put());
    if (FAILED(hr))
        return hr;
    return from.block->CopyTo(to.block);
}

HRESULT AcceptTextOp(IZKRPaintingOp* op, IZKRGeometricEffect* effect, ZKRTextPropertiesImpl& block,
                     IZKRVisitor* visitor, short* stop) {
    ZOLT_CHECK_POINTER(stop);
    ZOLT_CHECK_POINTER(visitor);
    *stop = VARIANT_FALSE;
    short descend = VARIANT_FALSE;
    // The visitor steers the walk with two flags: descend opens the effect and the text block, and
    // stop ends the walk. Leave is called in either case, so each visit of the op is matched by
    // one Leave.
    visitor->VisitPaintingOp(op, &descend, stop);
    if (!*stop && descend) {
        // An effect that does not offer the visitable interface is passed over, and the walk goes
        // on to the text block.
        if (ComPtr<IZKRVisitable> visitable = QueryAs<IZKRVisitable>(effect))
            visitable->Accept(visitor, stop);
        if (!*stop)
            block.Accept(visitor, stop);
    }
    visitor->Leave();
    return S_OK;
}

// Each write runs only while the earlier ones succeeded, and the first failing code is returned. A
// new field has to go in at the same place in LoadTextOp, behind a version check.
HRESULT SaveTextOp(IStream* stream, BOOL clearDirty, const TextOpFields& fields) {
    HRESULT hr = Qon::QonStreamWrite(stream, c_Version);
    if (SUCCEEDED(hr))
        hr = WriteFlag(stream, *fields.enabled);
    if (SUCCEEDED(hr))
        hr = WriteFlag(stream, *fields.saveCanvasState);
    if (SUCCEEDED(hr))
        hr = WriteFlag(stream, *fields.colorLock);
    if (SUCCEEDED(hr))
        hr = Qon::SaveObject(stream, fields.effect->Get(), clearDirty);
    if (SUCCEEDED(hr))
        hr = fields.block->Save(stream, clearDirty ? VARIANT_TRUE : VARIANT_FALSE);
    return hr;
}

// The version decides which flags are read: a version 1 block has only the enabled flag, version 2
// adds the canvas state flag and version 3 the colour lock. Reading a flag the block lacks would
// eat into the bytes of the effect that follows.
HRESULT LoadTextOp(IStream* stream, const TextOpFields& fields) {
    int16_t version = 0;
    HRESULT hr = ReadBlockVersion(stream, c_Version, &version);
    if (FAILED(hr))
        return hr;
    // Flags an older block lacks keep their current values.
    hr = Qon::QonStreamReadFlag(stream, fields.enabled);
    if (SUCCEEDED(hr) && version >= 2)
        hr = Qon::QonStreamReadFlag(stream, fields.saveCanvasState);
    if (SUCCEEDED(hr) && version >= 3)
        hr = Qon::QonStreamReadFlag(stream, fields.colorLock);
    if (FAILED(hr))
        return hr;
    *fields.effect = nullptr;
    // The old effect is released before this read, so it does not survive a failing load.
    hr = Qon::LoadObjectAs<IZKRGeometricEffect>(stream, fields.effect->Put());
    if (FAILED(hr))
        return hr;
    return fields.block->Load(stream);
}

}  // namespace ZKR::TextOpSupport
