// The reference canvas: character text, its glyph paths and drawing it.
#include <utility>

#include "engine/canvas/ReferenceCanvas.h"
#include "ostrivel/IZKRTextDraw.h"

namespace ZKR {

using CanvasFormat::Args;

HRESULT ReferenceCanvas::SetCharacterText(IZKRFormattedText* text, IUnknown* layout,
                                          const Trelmar::Transformation2D* transformation,
                                          VARIANT_BOOL extrapolate, VARIANT_BOOL wrap) {
    return Run("SetCharacterText",
               Args(text ? "text" : "null", m_record->Label(layout, "object"), transformation,
                    extrapolate, wrap),
               [&] {
                   // LayOut decides what a null text or layout answers, as neither is checked
                   // here. The place keeps its TextSetup default, and set text paths do not skip
                   // the layout as they do in SetTextInBox.
                   TextSetup setup;
                   setup.text = text;
                   setup.layout = layout;
                   if (transformation)
                       setup.transformation = *transformation;
                   setup.extrapolate = extrapolate != VARIANT_FALSE;
                   setup.wrap = wrap;
                   std::shared_ptr<ReferenceTextLayout> laidOut;
                   const HRESULT hr = ReferenceTextLayout::LayOut(setup, &laidOut);
                   if (FAILED(hr))
                       return hr;
                   return SetCurrentText(std::move(laidOut));
               });
}

HRESULT ReferenceCanvas::DrawText(LONG paintOp) {
    return Run("DrawText", Args(paintOp), [&] {
        if (paintOp < zoltZKRPaintOpFill || paintOp > zoltZKRPaintOpFillAndStroke)
            return E_INVALIDARG;
        // Checks only that there is a text and runs no text draws. It does not look at
        // m_glyphSelection, so a text draw may call it while DrawLaidOutText is running.
        return HasCurrentText() ? S_OK : E_UNEXPECTED;
    });
}

HRESULT ReferenceCanvas::DrawTextAt(double x, double y, LONG shadow, VARIANT_BOOL asGeometry) {
    return Run("DrawTextAt", Args(x, y, shadow, asGeometry),
               [&] { return DrawLaidOutText(x, y, shadow); });
}

HRESULT ReferenceCanvas::DrawCurrentText(VARIANT_BOOL asPolygons) {
    return Run("DrawCurrentText", Args(asPolygons), [&] { return DrawLaidOutText(0, 0, 0); });
}

// With a shadow the text is drawn as filled outlines, otherwise each run is handed to its own text
// draw. Meanwhile m_glyphSelection carries the character range and offset to TextPaths, and its
// being set marks a draw in progress.
HRESULT ReferenceCanvas::DrawLaidOutText(double x, double y, LONG shadow) {
    // A text draw drawing the text again would never end.
    if (!HasCurrentText() || m_glyphSelection)
        return E_UNEXPECTED;
    // The local shared_ptr keeps the layout alive if a text draw sets another current text while
    // this one is still being drawn.
    const std::shared_ptr<ReferenceTextLayout> text = m_currentText;
    if (!text)
        return S_OK;
    const LONG length = text->Length();
    struct SelectionScope {
        std::optional<GlyphSelection>& selection;
        // Clears the selection on every way out, errors included. If it stayed set, later draws
        // would be refused as nested and TextPaths would stay limited to the old range.
        ~SelectionScope() { selection.reset(); }
    } scope{m_glyphSelection};

    if (shadow != 0) {
        m_glyphSelection = GlyphSelection{0, length, x, y};
        ComPtr<IZKRTextPathEnum> paths;
        HRESULT hr = TextPaths(zoltZKRTextPathOutlines, 0, 0, paths.Put());
        // A success code other than S_OK from Next ends the loop and becomes S_OK below; a failure
        // from Next or DrawPath is returned.
        for (ComPtr<IZKRPath> path; SUCCEEDED(hr);) {
            hr = paths->Next(path.Put(), nullptr);
            if (hr != S_OK)
                break;
            hr = DrawPath(path.Get(), zoltZKRPaintOpFill);
        }
        return FAILED(hr) ? hr : S_OK;
    }

    // Each text-draw run draws its own characters.
    LONG runs = 0;
    HRESULT hr = text->Text()->get_TextDrawCount(&runs);
    for (LONG i = 0; SUCCEEDED(hr) && i < runs; ++i) {
        LONG start = 0, next = length;
        ComPtr<IZKRTextDraw> draw;
        hr = text->Text()->get_TextDraw(i, &start, draw.Put());
        // A run ends where the next one starts, and the last ends at the text's length: with
        // starts 0 and 5 in 12 characters the ranges are 0 to 5 and 5 to 12.
        if (SUCCEEDED(hr) && i + 1 < runs) {
            ComPtr<IZKRTextDraw> following;
            hr = text->Text()->get_TextDraw(i + 1, &next, following.Put());
        }
        if (FAILED(hr) || !draw)
            continue;
        m_glyphSelection = GlyphSelection{start, next, x, y};
        hr = draw->SetupCanvas(this);
        if (SUCCEEDED(hr))
            hr = draw->DrawText(this);
    }
    return FAILED(hr) ? hr : S_OK;
}

HRESULT ReferenceCanvas::TextPaths(LONG kind, double x, double y, IZKRTextPathEnum** paths) {
    if (!paths)
        return E_POINTER;
    *paths = nullptr;
    if (!HasCurrentText())
        return E_UNEXPECTED;
    // Set paths win over the layout and come back whole: kind, offset and selection do not apply
    // to them.
    if (!m_textPaths.empty() || !m_currentText)
        return CreateTextPathEnum(m_textPaths, paths);
    LONG first = 0;
    LONG last = m_currentText->Length();
    if (m_glyphSelection) {
        first = m_glyphSelection->first;
        last = m_glyphSelection->last;
        // Offsets add up: text drawn at 10, 20 whose draw asks for paths at 1, 2 gets them at 11,
        // 22.
        x += m_glyphSelection->x;
        y += m_glyphSelection->y;
    }
    ComPtr<IZKREngine> engine;
    HRESULT hr = GetEngine(&engine);
    if (FAILED(hr))
        return hr;
    std::vector<ComPtr<IZKRPath>> made;
    hr = m_currentText->MakePaths(engine.Get(), kind, x, y, first, last, TextMovedSinceLayout(),
                                  &made);
    if (FAILED(hr))
        return hr;
    return CreateTextPathEnum(std::move(made), paths);
}

HRESULT ReferenceCanvas::GetTextOutlinePaths(IZKRPathEnum** paths) {
    return Run("GetTextOutlinePaths", {}, [&] {
        ComPtr<IZKRTextPathEnum> made;
        // Passing null on lets TextPaths answer E_POINTER, so paths cannot be null once the call
        // has succeeded.
        const HRESULT hr = TextPaths(zoltZKRTextPathOutlines, 0, 0, paths ? made.Put() : nullptr);
        if (SUCCEEDED(hr))
            *paths = made.Detach();
        return hr;
    });
}

HRESULT ReferenceCanvas::GetTextPaths(LONG options, IZKRPathEnum** paths) {
    return Run("GetTextPaths", Args(options), [&] {
        ComPtr<IZKRTextPathEnum> made;
        const HRESULT hr = TextPaths(options, 0, 0, paths ? made.Put() : nullptr);
        if (SUCCEEDED(hr))
            *paths = made.Detach();
        return hr;
    });
}

HRESULT ReferenceCanvas::GetTextPathEnum(double x, double y, LONG options,
                                         IZKRTextPathEnum** paths) {
    return Run("GetTextPathEnum", Args(x, y, options),
               [&] { return TextPaths(options, x, y, paths); });
}

}  // namespace ZKR
