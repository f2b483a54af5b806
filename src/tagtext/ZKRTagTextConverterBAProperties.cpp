// The base format of a conversion handed to the caller as named properties.
#include "com/OleAuto.h"
#include "engine/text/IZKRParagraphFormat.h"
#include "engine/text/IZKRTextFormatting.h"
#include "host/IHostPropertySet.h"
#include "symbols/CreateZKRMemoryStream.h"
#include "tagtext/MarkupNumbers.h"
#include "tagtext/ZKRTagTextConverterBA.h"

namespace ZKR {

namespace {

// Sets one property from a variant made for the call and cleared after it;
// the set's answer is not looked at.
void Put(IHostPropertySet* properties, const char16_t* name, zolt::Variant& value) {
    // The variant must own what it holds, because clearing it frees a string or an array and
    // releases an interface.
    const Qon::BString key(name);
    properties->SetProperty(key, value);
    VariantClear(&value);
}

void PutText(IHostPropertySet* properties, const char16_t* name, const Qon::BString& text) {
    zolt::Variant value;
    value.vt = VT_BSTR;
    // A copy is handed over, since Put clears the variant while the base format still needs its
    // own string.
    value.bstrVal = text.Copy();
    Put(properties, name, value);
}

void PutDouble(IHostPropertySet* properties, const char16_t* name, double number) {
    zolt::Variant value;
    value.vt = VT_R8;
    value.dblVal = number;
    Put(properties, name, value);
}

void PutLong(IHostPropertySet* properties, const char16_t* name, LONG number) {
    zolt::Variant value;
    value.vt = VT_I4;
    value.lVal = number;
    Put(properties, name, value);
}

void PutBool(IHostPropertySet* properties, const char16_t* name, bool flag) {
    zolt::Variant value;
    value.vt = VT_BOOL;
    // VARIANT_TRUE is -1, so the flag cannot simply be assigned.
    value.boolVal = flag ? VARIANT_TRUE : VARIANT_FALSE;
    Put(properties, name, value);
}

// A one-dimensional array of strings from 0, or VT_I4 0 when there are no
// strings or the array cannot be made.
template <class Text>
void PutTexts(IHostPropertySet* properties, const char16_t* name, size_t count, Text text) {
    zolt::Variant value;
    zolt::SafeArrayPtr array;
    if (count > 0)
        array = zolt::SafeArrayPtr(SafeArrayCreateVector(VT_BSTR, 0, static_cast<ULONG>(count)));
    // Stays false for a count of 0 as well, which leads to the VT_I4 answer below.
    bool filled = array.Get() != nullptr;
    for (size_t i = 0; filled && i < count; ++i) {
        LONG index = static_cast<LONG>(i);
        const Qon::BString element = text(i);
        // The array stores its own copy of the string, so the element may go at the end of the
        // turn. The first failure ends the loop, and the partly filled array is dropped by its
        // holder.
        filled = SUCCEEDED(SafeArrayPutElement(array.Get(), &index, element.Get()));
    }
    if (filled) {
        value.vt = VT_ARRAY | VT_BSTR;
        // Ownership passes to the variant, and Put destroys the array with it.
        value.parray = array.Detach();
    } else {
        value.vt = VT_I4;
        value.lVal = 0;
    }
    Put(properties, name, value);
}

// The colour saved into a new memory stream moved back to its start, or
// null when any step fails.
ComPtr<IStream> SavedColor(IZKRColor* color) {
    ComPtr<IStream> stream;
    if (FAILED(CreateZKRMemoryStream(4096, stream.Put())) || !stream)
        return nullptr;
    auto persist = QueryAs<IPersistStream>(color);
    if (!persist || FAILED(persist->Save(stream.Get(), FALSE)))
        return nullptr;
    // Saving leaves the position behind the written data; a reader has to begin at the first byte.
    LARGE_INTEGER start{};
    if (FAILED(stream->Seek(start, STREAM_SEEK_SET, nullptr)))
        return nullptr;
    return stream;
}

}  // namespace

void ZKRTagTextConverterBA::WriteBaseProperties(IHostPropertySet* properties, const CharInfo& base,
                                                IZKRTextFormatting* formatting) {
    if (properties == nullptr)
        return;
    PutText(properties, u"[TEXT_FNT_NAME]", base.fontName);
    PutText(properties, u"[TEXT_FNT_STYLE]", base.fontStyle);
    PutDouble(properties, u"[TEXT_FNT_SIZE]", base.fontSize);
    // Names and coordinates are reported as pairs. If their counts differ or there are none, both
    // properties get the number 0 instead of arrays.
    const bool axesWithCoordinates =
        !base.variationAxes.empty() && base.variationAxes.size() == base.variationCoords.size();
    const size_t axes = axesWithCoordinates ? base.variationAxes.size() : 0;
    PutTexts(properties, u"[TEXT_FNT_VAR_AXIS]", axes,
             [&](size_t i) { return base.variationAxes[i]; });
    PutTexts(properties, u"[TEXT_FNT_VAR_COORD]", axes,
             [&](size_t i) { return Qon::BString(FixedText(base.variationCoords[i])); });

    if (base.color) {
        // The kind and the stream are set together or not at all, so a colour that cannot be saved
        // leaves neither property.
        if (ComPtr<IStream> stream = SavedColor(base.color.Get())) {
            // The value reported if the colour does not fill in its kind.
            LONG kind = 1;
            base.color->get_Kind(&kind);
            PutLong(properties, u"[TEXT_CLR_SPACE]", kind);
            zolt::Variant value;
            value.vt = VT_UNKNOWN;
            // The detached reference belongs to the variant and is released when Put clears it.
            value.punkVal = QueryAs<IUnknown>(stream.Get()).Detach();
            Put(properties, u"[TEXT_CLR_STREAM]", value);
        }
    }

    PutBool(properties, u"[TEXT_UND]", base.underline);
    PutLong(properties, u"[TEXT_CASE]", base.allCaps ? 2 : 0);
    PutBool(properties, u"[TEXT_SCP]", base.smallCaps);
    // A sum of flags: 1 for superscript, 2 for subscript, 3 for both.
    PutLong(properties, u"[TEXT_EFFECTS]", (base.superscript ? 1 : 0) + (base.subscript ? 2 : 0));
    // Turns a fraction into a percentage: 0.05 is handed over as 5.
    PutDouble(properties, u"[TEXT_CHR_SPACING]", base.charSpacing * 100.0);
    PutDouble(properties, u"[TEXT_CHR_WIDTH]", base.charWidth);
    // The stored value is the departure from normal spacing, so 0 gives 100 and 0.25 gives 125.
    PutDouble(properties, u"[TEXT_WRD]", (base.wordSpacing + 1.0) * 100.0);
    PutDouble(properties, u"[TEXT_LIN]", base.leading);
    PutLong(properties, u"[TEXT_LIN_TYPE]", static_cast<LONG>(base.leadingType));

    // Stays null without a text formatting or a paragraph format, and then neither alignment
    // property is set.
    ComPtr<IZKRParagraphFormat> format;
    if (formatting != nullptr)
        formatting->get_ParagraphFormat(format.Put());
    if (format) {
        LONG horizontal = 0;
        format->get_Alignment(&horizontal);
        // The values 3, 4 and 5 are reported as 3; others pass unchanged.
        PutLong(properties, u"[TEXT_ALIGN_H]", horizontal >= 3 && horizontal <= 5 ? 3 : horizontal);
        LONG vertical = 0;
        format->get_VerticalAlignment(&vertical);
        PutLong(properties, u"[TEXT_ALIGN_V]", vertical);
    }
}

}  // namespace ZKR
