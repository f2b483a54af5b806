// The text painter's stream block (version 8; the field list is in
// ZKRTextPainter.h). Counts read from the stream are checked against the
// bytes it still holds before anything is allocated.
#include <algorithm>

#include "engine/geometry/GeometryStream.h"
#include "engine/persist/BlockVersion.h"
#include "qoncore/Assert.h"
#include "qoncore/Boundary.h"
#include "qoncore/Stream.h"
#include "text/ZKRTextPainter.h"

namespace ZKR {

namespace {

// Save writes this number. A field added at the end of the block needs a higher one, plus a
// version test in LoadBlock so that older blocks still load.
constexpr int16_t c_Version = 8;
// Texts longer than this carry a check of their length.
constexpr uint32_t c_CheckedLength = 16384;
// Mixed into the length of a long text by XOR: the check field.
constexpr uint32_t c_LengthCheckValue = 0x5A3C96E1u;
// Where the stream cannot tell how much it holds, no count may pass this.
constexpr uint64_t c_MaxUnknownCount = uint64_t{1} << 24;
// The most columns a loaded block may ask for.
constexpr LONG c_MaxAreaCount = 65536;

// The versions that add fields.
constexpr int16_t c_OverflowMarkerVersion = 2;
constexpr int16_t c_FontFallbackVersion = 3;
constexpr int16_t c_PainterFlagCVersion = 4;
// Guards four fields at once, which were stored together.
constexpr int16_t c_SwitchesVersion = 5;
constexpr int16_t c_CanvasTextOptionVersion = 6;
// No field is tied to version 7, so such a block is read just like one of version 6.
constexpr int16_t c_PainterModeVersion = 8;

// Save stores each switch as one byte, so a 16-bit -1 in memory becomes 1 in the stream.
uint8_t AsByte(bool value) {
    return value ? 1 : 0;
}

// The variable's type decides what is read, so it must agree with what Save wrote: the column
// count, for example, passes through int32_t both ways.
template <class T>
HRESULT Read(IStream* stream, T* value) {
    return Qon::QonStreamReadExact(stream, value);
}

// A switch byte: any non-zero byte is set.
HRESULT ReadSwitch(IStream* stream, uint8_t* value) {
    // Read into a local first, so a failed read leaves the caller's switch as it was.
    uint8_t byte = 0;
    const HRESULT hr = Read(stream, &byte);
    if (SUCCEEDED(hr))
        *value = AsByte(byte != 0);
    return hr;
}

// A 16-bit boolean stored as a byte: -1 or 0.
HRESULT ReadBool16(IStream* stream, SHORT* value) {
    uint8_t byte = 0;
    const HRESULT hr = Read(stream, &byte);
    // Restores the 16-bit form that AsByte flattened: -1 is saved as 1 and comes back as -1.
    if (SUCCEEDED(hr))
        *value = byte != 0 ? SHORT(-1) : SHORT(0);
    return hr;
}

// Whether `count` elements of `elementBytes` can still come from the stream.
bool CountFits(IStream* stream, uint64_t count, uint64_t elementBytes) {
    uint64_t remaining = 0;
    if (!zolt::engine::BytesRemaining(stream, &remaining))
        return count <= c_MaxUnknownCount;
    // Dividing the bytes left avoids the overflow that multiplying the count could cause. With 11
    // bytes left and 4-byte elements, 2 fit and 3 are refused.
    return count <= remaining / elementBytes;
}

// Exactly `size` bytes; a short read is E_FAIL.
HRESULT ReadBytes(IStream* stream, void* data, ULONG size) {
    if (size == 0)
        return S_OK;
    ULONG read = 0;
    const HRESULT hr = Qon::StreamReadBytes(stream, data, size, &read);
    if (FAILED(hr))
        return hr;
    // A stream may report success after delivering fewer bytes, so the amount is compared as well.
    return read == size ? S_OK : E_FAIL;
}

}  // namespace

// Writes the fields in exactly the order LoadBlock reads them; nothing in the stream names a
// field, so a change to one method must be matched in the other.
HRESULT ZKRTextPainter::Save(IStream* stream, BOOL clearDirty) {
    ZOLT_CHECK_POINTER(stream);
    return Qon::CallAtBoundary([&] {
        HRESULT hr = Qon::QonStreamWrite(stream, c_Version);
        if (SUCCEEDED(hr))
            hr = Qon::SaveObject(stream, m_ipTextFormatting.Get(), clearDirty);
        if (FAILED(hr))
            return hr;

        const OLECHAR nul = u'\0';
        // The count includes the terminator, and an empty text is written as a single NUL, because
        // LoadBlock refuses a count of 0.
        const uint64_t count = m_text.Count() > 0 ? m_text.Count() : 1;
        if (count > 0xFFFFFFFFu)
            return E_FAIL;
        const auto n = static_cast<uint32_t>(count);
        hr = Qon::QonStreamWrite(stream, n);
        // LoadBlock repeats this test on the count. 16384 units carry no check field and 16385 do;
        // if the two tests differed, all later fields would be read from the wrong place.
        if (SUCCEEDED(hr) && n > c_CheckedLength)
            hr = Qon::QonStreamWrite(stream, n ^ c_LengthCheckValue);
        if (SUCCEEDED(hr)) {
            const OLECHAR* units = m_text.Count() > 0 ? m_text.Data() : &nul;
            hr = Qon::StreamWriteBytes(stream, units, n * ULONG{sizeof(OLECHAR)});
        }

        // The shared hr makes each later write do nothing once one has failed, so the long list
        // below needs no tests and SaveCompleted gets the first error.
        const auto write = [&](const auto& value) {
            if (SUCCEEDED(hr))
                hr = Qon::QonStreamWrite(stream, value);
        };
        const auto writeObject = [&](IUnknown* object) {
            if (SUCCEEDED(hr))
                hr = Qon::SaveObject(stream, object, clearDirty);
        };
        write(TextOffsetX());
        write(TextOffsetY());
        writeObject(m_ipGlyphShadowColor.Get());
        write(m_glyphShadowOffsetX);
        write(m_glyphShadowOffsetY);
        write(m_haloSize);
        write(m_flipAngle);
        write(TextRotation());
        writeObject(m_ipBackground.Get());
        writeObject(m_ipHaloSymbol.Get());
        // These five switches are read back by the pointer list in LoadBlock, which must keep the
        // same order.
        write(AsByte(m_bDrawGlyphsAsGeometry != 0));
        write(AsByte(m_bWrap != 0));
        write(AsByte(m_bExtrapolateCurveBaselines != 0));
        write(AsByte(m_bPlainText != 0));
        write(AsByte(m_bLegacyLayout != 0));
        write(static_cast<int32_t>(m_areaCount));
        // Value 2 comes before value 1 in the stream, and LoadBlock reads them in that order.
        write(m_areaValue2);
        write(m_areaValue1);
        write(AsByte(m_bAreaFlag != 0));
        write(m_geometryRotation);
        write(AsByte(m_bOwnRotation != 0));
        // Each part takes four bytes, the element size LoadBlock uses to judge this count.
        write(static_cast<uint32_t>(m_textParts.Count()));
        for (const LabelTextMapper::textPart part : m_textParts)
            write(static_cast<uint32_t>(part));
        write(static_cast<int32_t>(m_layoutFlags));
        write(AsByte(m_bShowOverflowMarker != 0));
        write(AsByte(m_fontFallback != 0));
        write(AsByte(m_bPainterFlagC != 0));
        write(AsByte(m_painterFlagB != 0));
        write(AsByte(m_textDrawn != 0));
        write(AsByte(m_bPainterFlagA != 0));
        write(AsByte(m_enableTextLinks != 0));
        write(AsByte(m_canvasTextOption != 0));
        write(m_painterMode);
        return SaveCompleted(hr, clearDirty);
    });
}

HRESULT ZKRTextPainter::Load(IStream* stream) {
    ZOLT_CHECK_POINTER(stream);
    return Qon::CallAtBoundary([&] {
        int16_t version = 0;
        const HRESULT hr = ReadBlockVersion(stream, c_Version, &version);
        if (FAILED(hr))
            return hr;
        return LoadBlock(stream, version);
    });
}

// Values are stored in the painter as they are read, so a load that fails midway keeps those
// already taken in. The version decides only which of the fields at the end are present.
HRESULT ZKRTextPainter::LoadBlock(IStream* stream, int16_t version) {
    // Done before the first read, so the old formatted text is gone and the painter is marked even
    // if the load stops early.
    DropFormattedText();
    MarkStale();
    SetDirty();

    // The held formatting is replaced only by one that loaded, so the
    // painter always has one.
    ComPtr<IZKRTextFormatting> formatting;
    HRESULT hr = Qon::LoadObjectAs<IZKRTextFormatting>(stream, formatting.Put());
    if (FAILED(hr))
        return hr;
    if (!formatting)
        return E_FAIL;
    m_ipTextFormatting = formatting;

    uint32_t n = 0;
    hr = Qon::QonStreamRead(stream, &n);
    if (FAILED(hr))
        return hr;
    // Any success code other than S_OK is refused too, as is a count of 0, since a stored text has
    // at least its terminator.
    if (hr != S_OK || n == 0)
        return E_FAIL;
    if (n > c_CheckedLength) {
        uint32_t check = 0;
        hr = Read(stream, &check);
        if (FAILED(hr))
            return hr;
        if (check != (n ^ c_LengthCheckValue))
            return E_FAIL;
    }
    // Tested before the buffer is sized, so a false count fails without a large allocation.
    if (!CountFits(stream, n, sizeof(OLECHAR)))
        return E_FAIL;
    TextBuffer text;
    if (!text.Resize(n))
        return E_OUTOFMEMORY;
    hr = ReadBytes(stream, text.Data(), n * ULONG{sizeof(OLECHAR)});
    if (FAILED(hr))
        return hr;
    // The last unit is forced to NUL whatever the stream held, and n - 1 characters are assigned.
    // A count of 1 therefore gives an empty text.
    text[n - 1] = u'\0';
    if (!AssignText(&m_text, text.Data(), n - 1))
        return E_OUTOFMEMORY;

    double offsetX = 0.0;
    double offsetY = 0.0;
    if (FAILED(hr = Read(stream, &offsetX)) || FAILED(hr = Read(stream, &offsetY)))
        return hr;
    SetTextOffsets(offsetX, offsetY);
    // Emptied beforehand, so a failed load does not leave the old colour behind.
    m_ipGlyphShadowColor = nullptr;
    if (FAILED(hr = Qon::LoadObjectAs<IZKRColor>(stream, m_ipGlyphShadowColor.Put())))
        return hr;
    if (FAILED(hr = Read(stream, &m_glyphShadowOffsetX)) ||
        FAILED(hr = Read(stream, &m_glyphShadowOffsetY)))
        return hr;
    if (FAILED(hr = Read(stream, &m_haloSize)) || FAILED(hr = Read(stream, &m_flipAngle)))
        return hr;
    double rotation = 0.0;
    if (FAILED(hr = Read(stream, &rotation)))
        return hr;
    SetTextRotation(rotation);
    m_ipBackground = nullptr;
    if (FAILED(hr = Qon::LoadObjectAs<IZKRBackground>(stream, m_ipBackground.Put())))
        return hr;
    m_ipHaloSymbol = nullptr;
    if (FAILED(hr = Qon::LoadObjectAs<IZKRPaintSymbol>(stream, m_ipHaloSymbol.Put())))
        return hr;
    for (uint8_t* flag : {&m_bDrawGlyphsAsGeometry, &m_bWrap, &m_bExtrapolateCurveBaselines,
                          &m_bPlainText, &m_bLegacyLayout}) {
        if (FAILED(hr = ReadSwitch(stream, flag)))
            return hr;
    }
    int32_t areaCount = 0;
    if (FAILED(hr = Read(stream, &areaCount)))
        return hr;
    // Each column is laid out in turn: a count beyond any real layout is
    // refused rather than looped over.
    if (areaCount > c_MaxAreaCount)
        return E_FAIL;
    // Zero and negative counts become one column, while 65536 is still accepted.
    m_areaCount = std::max<LONG>(areaCount, 1);
    if (FAILED(hr = Read(stream, &m_areaValue2)) || FAILED(hr = Read(stream, &m_areaValue1)) ||
        FAILED(hr = ReadSwitch(stream, &m_bAreaFlag)) ||
        FAILED(hr = Read(stream, &m_geometryRotation)) ||
        FAILED(hr = ReadSwitch(stream, &m_bOwnRotation)))
        return hr;

    uint32_t m = 0;
    if (FAILED(hr = Read(stream, &m)))
        return hr;
    if (!CountFits(stream, m, sizeof(uint32_t)))
        return E_FAIL;
    m_textParts.Clear();
    if (!m_textParts.Reserve(m))
        return E_OUTOFMEMORY;
    for (uint32_t i = 0; i < m; ++i) {
        uint32_t part = 0;
        if (FAILED(hr = Read(stream, &part)))
            return hr;
        // The result is not tested because Reserve has already made room for all m parts.
        m_textParts.PushBack(static_cast<LabelTextMapper::textPart>(part));
    }
    int32_t layoutFlags = 0;
    if (FAILED(hr = Read(stream, &layoutFlags)))
        return hr;
    // The signed detour mirrors Save and keeps the bits: flags with the top bit set are stored as
    // a negative number and come back unchanged.
    m_layoutFlags = static_cast<uint32_t>(layoutFlags);

    // A field newer than the block is not read and its member keeps its present value. A version 3
    // block supplies this switch and the font fallback, and nothing after them.
    if (version >= c_OverflowMarkerVersion &&
        FAILED(hr = ReadSwitch(stream, &m_bShowOverflowMarker)))
        return hr;
    // Runs for blocks of every version, and must follow the switch list above, which loads the
    // plain text switch.
    DetectParserKind(m_bPlainText != 0);
    if (version >= c_FontFallbackVersion && FAILED(hr = ReadBool16(stream, &m_fontFallback)))
        return hr;
    if (version >= c_PainterFlagCVersion && FAILED(hr = ReadSwitch(stream, &m_bPainterFlagC)))
        return hr;
    if (version >= c_SwitchesVersion) {
        if (FAILED(hr = ReadBool16(stream, &m_painterFlagB)) ||
            FAILED(hr = ReadBool16(stream, &m_textDrawn)) ||
            FAILED(hr = ReadSwitch(stream, &m_bPainterFlagA)) ||
            FAILED(hr = ReadBool16(stream, &m_enableTextLinks)))
            return hr;
    }
    if (version >= c_CanvasTextOptionVersion &&
        FAILED(hr = ReadBool16(stream, &m_canvasTextOption)))
        return hr;
    // QueryBoundary takes its boundary mode from this value; an older block leaves the mode the
    // painter already had.
    if (version >= c_PainterModeVersion && FAILED(hr = Read(stream, &m_painterMode)))
        return hr;
    return S_OK;
}

}  // namespace ZKR
