// Multipart text: the baseline the canvas lays the text along, one figure
// per part, reordered into the characters' order (bidirectional text).
#include <algorithm>
#include <vector>

#include "engine/text/IZKRFont.h"
#include "engine/text/IZKRParagraphFormat.h"
#include "engine/text/ZKRGlyphLayoutRecord.h"
#include "qoncore/Assert.h"
#include "qoncore/Boundary.h"
#include "text/ZKRTextPainter.h"

namespace ZKR {

namespace {

// Character flags of the formatted text.
constexpr ULONG c_ClusterStart = 0x10;
// RearrangeGeometries sets this on the character that opens a copied figure, except for the first
// one, so three copied figures give two marks.
constexpr ULONG c_PartStart = 0x4;
// RearrangeGeometries sets this on characters in the gaps before, between and after the words.
constexpr ULONG c_OutsideWords = 0x1000;
// A path vertex that starts a figure.
constexpr LONG c_FigureStart = 0x08;

}  // namespace

// Splits the text into words, reads its character flags, lets RearrangeGeometries reorder the
// baseline and edit the flags, then writes the flags back. The new path is handed over only at the
// very end and belongs to the caller, so a failure on the way leaves *baselineOut null.
HRESULT ZKRTextPainter::PrepareMultipartText(IZKRFormattedText* pFormattedText,
                                             const LabelTextMapper::TextParts* wordOrGlyphIn,
                                             IZKRPath* pBaselineIn, IZKRPath** baselineOut) {
    if (baselineOut)
        *baselineOut = nullptr;
    ZOLT_CHECK(wordOrGlyphIn, E_POINTER);
    // An empty list is answered like a null one, because element 0 is read below to choose how
    // words are split.
    if (wordOrGlyphIn->Count() == 0) {
        ZOLT_REPORT("wordOrGlyphIn->Size()");
        return E_POINTER;
    }
    ZOLT_CHECK_POINTER(pBaselineIn);
    ZOLT_CHECK_POINTER(pFormattedText);
    if (!baselineOut)
        return E_POINTER;
    // The flags, the layout calls and the runs are all reached through this wider interface, so a
    // text without it cannot be handled.
    const ComPtr<IZKRFormattedTextEx> text = QueryAs<IZKRFormattedTextEx>(pFormattedText);
    if (!text)
        return E_NOINTERFACE;
    return Qon::CallAtBoundary([&]() -> HRESULT {
        const LabelTextMapper::textPart first = (*wordOrGlyphIn)[0];
        // The buffer's last unit is its terminator and is not counted: 5 units give a length of 4.
        const LONG length = static_cast<LONG>(m_SimplifiedTextString.Count() - 1);
        LabelTextMapper::Ranges words;
        // Bit 0 of the first part alone picks the splitting mode for the whole text: set passes
        // FALSE, clear passes TRUE. Later parts are not consulted.
        HRESULT hr = LabelTextMapper::GetWords(m_SimplifiedTextString.Data(), length,
                                               (first & 0x1) ? FALSE : TRUE, words);
        if (FAILED(hr))
            return hr;
        hr = text->put_Option76(-1);
        if (FAILED(hr))
            return hr;

        Trelmar::FastArray<ULONG, 128> charFlags;
        if (!charFlags.Resize(static_cast<size_t>(length)))
            return E_OUTOFMEMORY;
        hr = text->GetCharacterFlags(length, charFlags.Data());
        if (FAILED(hr))
            return hr;

        Trelmar::FastArray<ZKRGlyphLayoutRecord, 64> records;
        // The first call offers room for 64 records. If it needs 100 and is not complete, the
        // array is resized to 100 and the same call is repeated; a complete first call is not
        // repeated.
        records.Resize(64);
        const Trelmar::Transformation2D identity;
        LONG needed = 0;
        VARIANT_BOOL complete = VARIANT_FALSE;
        hr = text->Call69(-1, &identity, nullptr, static_cast<LONG>(records.Count()),
                          records.Data(), &needed, &complete);
        if (FAILED(hr))
            return hr;
        if (needed > 0 && !records.Resize(static_cast<size_t>(needed)))
            return E_OUTOFMEMORY;
        if (!complete) {
            hr = text->Call69(-1, &identity, nullptr, static_cast<LONG>(records.Count()),
                              records.Data(), &needed, &complete);
            if (FAILED(hr))
                return hr;
            // A second incomplete answer is only reported, since nothing further down reads the
            // records.
            if (!complete)
                ZOLT_REPORT("vbRes");
        }

        // RearrangeGeometries points `used` at this local list, so the pointer must not leave the
        // lambda.
        LabelTextMapper::TextParts parts;
        const LabelTextMapper::TextParts* used = nullptr;
        ComPtr<IZKRPath> baseline;
        hr = RearrangeGeometries(charFlags.Data(), wordOrGlyphIn, parts, words, pBaselineIn, &used,
                                 baseline.Put());
        if (FAILED(hr))
            return hr;
        // Stored only after the rearrangement succeeded, so a failed one leaves the text without
        // half-made marks.
        hr = text->SetCharacterFlags(length, charFlags.Data());
        if (FAILED(hr))
            return hr;

        VARIANT_BOOL curves = VARIANT_FALSE;
        baseline->HasCurves(&curves);
        text->Call65(curves ? FALSE : TRUE);
        // Applies to a straight baseline whose first copied part opens a word. A run that yields
        // no font is passed over and the others are still treated.
        if (!curves && used && used->Count() > 0 &&
            (*used)[0] == LabelTextMapper::textPartFirstWord) {
            LONG fonts = 0;
            text->Query16(&fonts);
            for (LONG i = 0; i < fonts; ++i) {
                LONG start = 0;
                ComPtr<IZKRFont> font;
                if (SUCCEEDED(text->QueryRun17(i, &start, font.Put())) && font)
                    font->Call26(0.0);
            }
        }
        *baselineOut = baseline.Detach();
        return S_OK;
    });
}

// Sorts the character map, then walks it and copies a figure of the baseline whenever the part
// changes, adding one entry to partsOut per figure copied. The flags are edited in place even if a
// later step fails, while the points of baselineIn are only read.
HRESULT ZKRTextPainter::RearrangeGeometries(
    ULONG* charFlags, const LabelTextMapper::TextParts* partsIn,
    LabelTextMapper::TextParts& partsOut, const LabelTextMapper::Ranges& words,
    IZKRPath* baselineIn, const LabelTextMapper::TextParts** partsUsed, IZKRPath** baselineOut) {
    if (!charFlags || !partsIn || !baselineIn || !partsUsed || !baselineOut)
        return E_POINTER;
    *baselineOut = nullptr;
    if (!partsOut.Reserve(partsIn->Capacity()))
        return E_OUTOFMEMORY;
    *partsUsed = &partsOut;
    return Qon::CallAtBoundary([&]() -> HRESULT {
        const LONG length = static_cast<LONG>(m_SimplifiedTextString.Count() - 1);
        // Stays 0 when the formatting has no paragraph format.
        LONG direction = 0;
        ComPtr<IZKRParagraphFormat> format;
        if (SUCCEEDED(m_ipTextFormatting->get_ParagraphFormat(format.Put())) && format)
            format->get_TextDirection(&direction);
        LabelTextMapper::CharacterMap map;
        HRESULT hr = LabelTextMapper::CalculateCharacterMap(m_SimplifiedTextString.Data(), length,
                                                            direction, charFlags, words, *partsIn,
                                                            m_bLegacyLayout != 0, map);
        if (FAILED(hr))
            return hr;
        // The walk below compares an entry only with the part copied last, so entries of one part
        // must end up side by side. Parts 0, 0, 1 copy two figures; 0, 1, 0 would copy figure 0
        // twice.
        std::sort(map.begin(), map.end());

        LONG pointCount = 0;
        hr = baselineIn->get_PointCount(&pointCount);
        if (FAILED(hr))
            return hr;
        // A negative count is raised to 0 first, since as a size_t it would become huge.
        std::vector<Trelmar::DPoint> points(static_cast<size_t>(std::max<LONG>(pointCount, 0)));
        std::vector<LONG> pointFlags(points.size());
        if (pointCount > 0) {
            hr = baselineIn->QueryPoints(points.data(), pointFlags.data(), pointCount);
            if (FAILED(hr))
                return hr;
        }
        std::vector<size_t> figureStarts;
        for (size_t i = 0; i < pointFlags.size(); ++i) {
            if (pointFlags[i] & c_FigureStart)
                figureStarts.push_back(i);
        }
        const auto figures = static_cast<LONG>(figureStarts.size());

        // The characters between the words carry no part.
        const auto mark = [&](LONG from, LONG to) {
            // Both ends are clamped, so a word range reaching past the text cannot write outside
            // the flags. `to` itself is not marked.
            for (LONG c = std::max<LONG>(from, 0); c < std::min(to, length); ++c)
                charFlags[c] |= c_OutsideWords;
        };
        LONG previousEnd = 0;
        // A word without a figure does not take part here. For words 0-3 and 4-7 (ends excluded),
        // two figures and a length of 8, the loop marks character 3 and the call after it marks
        // character 7.
        const LONG counted = std::min<LONG>(static_cast<LONG>(words.Count()), figures);
        for (LONG w = 0; w < counted; ++w) {
            mark(previousEnd, words[w].start);
            previousEnd = words[w].end;
        }
        if (words.Count() > 0)
            mark(words[words.Count() - 1].end, length);

        ComPtr<IZKREngine> engine;
        hr = baselineIn->get_Engine(engine.Put());
        if (FAILED(hr))
            return hr;
        if (!engine)
            return E_FAIL;
        ComPtr<IZKRPath> rearranged;
        hr = engine->CreatePath(rearranged.Put());
        if (FAILED(hr))
            return hr;

        std::vector<Trelmar::DPoint> copiedPoints;
        std::vector<LONG> copiedFlags;
        // A figure runs from its start vertex to the next start, or to the last point. Flags 8, 0,
        // 8, 0, 0 give starts 0 and 2, so figure 0 has two points and figure 1 has three.
        const auto copyFigure = [&](LONG figure) {
            const size_t from = figureStarts[static_cast<size_t>(figure)];
            const size_t to = static_cast<size_t>(figure) + 1 < figureStarts.size()
                                  ? figureStarts[static_cast<size_t>(figure) + 1]
                                  : points.size();
            copiedPoints.insert(copiedPoints.end(), points.begin() + from, points.begin() + to);
            copiedFlags.insert(copiedFlags.end(), pointFlags.begin() + from,
                               pointFlags.begin() + to);
        };
        LONG previousPart = -1;
        LONG previousWord = -1;
        bool firstCopied = true;
        bool newGroup = false;
        for (const LabelTextMapper::char_map& entry : map) {
            const LONG index = entry.logicalIndex;
            if (index < 0 || index >= length)
                continue;
            // A part numbered beyond the figures has nothing to copy and is not fresh.
            const bool fresh = entry.partIndex < figures && entry.partIndex != previousPart;
            // Entries of kind 1 copy their figure even without the cluster flag, which is only
            // reported; the other kinds are ignored without it.
            if (entry.kind == 1 && fresh) {
                if (!(charFlags[index] & c_ClusterStart))
                    ZOLT_REPORT(
                        "charFlags[bidiCharacterMap[i].logicalIndex] & "
                        "zoltZKRCharFlagsClusterStart");
                if (!firstCopied)
                    charFlags[index] |= c_PartStart;
                firstCopied = false;
                if (!partsOut.PushBack(LabelTextMapper::textPartGlyph))
                    return E_OUTOFMEMORY;
                copyFigure(entry.partIndex);
                previousPart = entry.partIndex;
            } else if (entry.kind != 1 && (charFlags[index] & c_ClusterStart)) {
                // newGroup stays set until a figure is really copied, so a word whose first
                // cluster brings no fresh part still gets its first-word entry later. Word 0 with
                // parts 0 and 1, then word 1 with part 2, gives first word, word, first word.
                if (entry.wordIndex != previousWord) {
                    newGroup = true;
                    previousWord = entry.wordIndex;
                }
                if (fresh) {
                    if (!firstCopied)
                        charFlags[index] |= c_PartStart;
                    firstCopied = false;
                    if (!partsOut.PushBack(newGroup ? LabelTextMapper::textPartFirstWord
                                                    : LabelTextMapper::textPartWord))
                        return E_OUTOFMEMORY;
                    newGroup = false;
                    copyFigure(entry.partIndex);
                    previousPart = entry.partIndex;
                }
            }
        }
        hr = rearranged->Call84(copiedPoints.data(), copiedFlags.data(),
                                static_cast<LONG>(copiedPoints.size()));
        // The caller receives the path only if it took the points.
        if (SUCCEEDED(hr))
            *baselineOut = rearranged.Detach();
        return hr;
    });
}

// Uses the mode PrepareMultipartText picks when bit 0 of the first part is set. An empty buffer
// counts as length 0, so the subtraction cannot go below zero.
HRESULT ZKRTextPainter::SimplifiedTextWords(LabelTextMapper::Ranges& words) const {
    const TextBuffer& text = m_SimplifiedTextString;
    const LONG length = text.Count() > 0 ? static_cast<LONG>(text.Count() - 1) : 0;
    return LabelTextMapper::GetWords(text.Data(), length, FALSE, words);
}

}  // namespace ZKR
