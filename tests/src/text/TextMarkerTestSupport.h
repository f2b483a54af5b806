// The text marker symbol's tests: a marker whose cached text extent a test
// may set, texts with a paragraph format, multipoints, a background marker
// and the fixture that checks the canvas's brackets.
#pragma once

#include "TextPropertiesTestSupport.h"

#include <string>
#include <vector>

#include "com/Instance.h"
#include "engine/text/ReferenceParagraphFormat.h"
#include "ostrivel/IZKRSimpleMarkerSymbol.h"
#include "text/ZKRTextMarkerSymbol.h"

namespace ZKRTest {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// The marker with its cached metrics open to the tests.
class OpenTextMarker : public ZKR::ZKRTextMarkerSymbol {
public:
    static ComPtr<OpenTextMarker> Create() {
        // Attach takes over the reference that the new object is born with; adding another would
        // keep the marker alive for ever.
        return ComPtr<OpenTextMarker>::Attach(new OpenTextMarker());
    }
    // Makes the cache answer `extent` until the text changes again.
    void SetCachedExtent(const Trelmar::DRect& extent, double metric = 0.0) {
        m_Extent = extent;
        m_Metric = metric;
        // Both marks have to be cleared, the marker's own and the text's, because either one makes
        // the next query measure again and overwrite the extent set here. A text must already be
        // attached, since its pointer is used without a test.
        m_bMetricsDirty = 0;
        m_ipFormattedText->put_Modified(VARIANT_FALSE);
    }
    bool Dirty() const { return m_bMetricsDirty != 0; }
    // This and the next three accessors each pick one interface base of the marker. They add no
    // reference, so the pointer is good only while the marker lives.
    IZKRTextMarkerSymbol* Itf() { return this; }
    IZKRTextProperties* Props() { return this; }
    IZKRMarkerTransformation* Transformation() { return this; }
    IZKRMarkerBackground* Background() { return this; }
    double ReferenceWidth() const { return m_dReferenceWidth; }
    double ReferenceHeight() const { return m_dReferenceHeight; }
};

inline ZKR::ReferenceFormattedText* Reference(IZKRFormattedText* text) {
    // The cast is not checked at run time. It holds only for texts made by ReferenceFormattedText,
    // as those in these tests are.
    return static_cast<ZKR::ReferenceFormattedText*>(text);
}

// A text in the reference font (size 10) whose first paragraph has the alignments.
inline ComPtr<IZKRFormattedText> AlignedText(const char16_t* characters, LONG horizontal,
                                             LONG vertical) {
    ComPtr<ZKR::ReferenceParagraphFormat> format = ZKR::ReferenceParagraphFormat::Create();
    format->put_Alignment(horizontal);
    format->put_VerticalAlignment(vertical);
    ComPtr<ZKR::ReferenceFormattedText> text = ZKR::ReferenceFormattedText::Create();
    // The interface pointer keeps a reference of its own, because the temporary that Create
    // returns is gone at the end of this line.
    ComPtr<IZKRFont> font(ZKR::ReferenceFont::Create().Get());
    EXPECT_EQ(text->SetPlainText(zolt::Bstr(characters).Get(), font.Get(), format.Get(), nullptr),
              S_OK);
    return ComPtr<IZKRFormattedText>(text.Get());
}

inline ComPtr<IZKRMultiPoint> Points(const std::vector<Trelmar::DPoint>& points) {
    ComPtr<IZKRMultiPoint> multi;
    EXPECT_EQ(zolt::engine::CreateMultiPoint(nullptr, multi.Put()), S_OK);
    // An empty list gives a multipoint without points. The call is skipped then, as the vector's
    // data pointer may be null.
    if (!points.empty()) {
        EXPECT_EQ(multi->Query26(points.data(), LONG(points.size())), S_OK);
    }
    return multi;
}

// A visible square simple marker of the side.
inline ComPtr<IZKRBasicMarkerSymbol> SquareBackground(double side) {
    ComPtr<IZKRSimpleMarkerSymbol> marker;
    EXPECT_EQ(CreateInstanceAs(CLSID_ZKRSimpleMarkerSymbol, marker.Put()), S_OK);
    marker->putref_Color(Rgb(9, 9, 9).Get());
    marker->put_Type(static_cast<zoltZKRSimpleMarkerSymbolType>(1));
    ComPtr<IZKRMarkerTransformation> size = QueryAs<IZKRMarkerTransformation>(marker.Get());
    // Width and height belong to the transformation interface, so the marker is queried for it
    // before the side can be set.
    size->put_Width(side);
    size->put_Height(side);
    return ComPtr<IZKRBasicMarkerSymbol>(marker.Get());
}

// Counts whole lines only; a line that merely contains the text does not add to the result.
inline size_t Count(const std::vector<std::string>& lines, const std::string& line) {
    size_t n = 0;
    for (const auto& l : lines)
        n += l == line ? 1 : 0;
    return n;
}

// Gives each test its own canvas and marker and checks on the way out that the canvas's brackets
// were closed. A test that wants a text attaches it through SetText or SetHello.
class TextMarkerTest : public zolt::test::ModuleTest {
protected:
    void SetUp() override {
        ModuleTest::SetUp();
        ASSERT_TRUE(canvas);
        marker = OpenTextMarker::Create();
        ASSERT_TRUE(marker);
    }
    void TearDown() override {
        // A test may leave a current text on the canvas, so it is cleared before the brackets are
        // judged.
        if (canvas->HasCurrentText())
            canvas->ClearCurrentText();
        EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
        // Marker and text are released before the base teardown, not later when the fixture's
        // members are destroyed.
        marker = nullptr;
        text = nullptr;
        ModuleTest::TearDown();
    }

    // "Hello" at size 10 (frame (0, 0, 30, 10)), its calls in the canvas's record.
    void SetHello(double sx = 1.0, double sy = 1.0) { SetText(Text(u"Hello"), sx, sy); }
    void SetText(ComPtr<IZKRFormattedText> t, double sx = 1.0, double sy = 1.0) {
        text = std::move(t);
        // Recording and scaling come before the text is attached, and the record is emptied last,
        // so a test counts only the calls it causes itself.
        Reference(text.Get())->RecordCalls(canvas->SharedRecord());
        if (sx != 1.0 || sy != 1.0) {
            ASSERT_EQ(text->Scale(sx, sy, 0), S_OK);
        }
        ASSERT_EQ(marker->Props()->putref_FormattedText(text.Get()), S_OK);
        canvas->ClearCalls();
    }
    void SetHalo(double size) {
        ASSERT_EQ(marker->Props()->put_HaloSize(size), S_OK);
        ASSERT_EQ(marker->Props()->putref_HaloColor(Rgb(255, 255, 255).Get()), S_OK);
    }
    void SetShadow(double dx, double dy) {
        ComPtr<IZKRColor> shadow = Rgb(0, 0, 0);
        canvas->Name(shadow.Get(), "shadow");
        ASSERT_EQ(marker->Props()->putref_GlyphShadowColor(shadow.Get()), S_OK);
        ASSERT_EQ(marker->Props()->put_GlyphShadowOffsetX(dx), S_OK);
        ASSERT_EQ(marker->Props()->put_GlyphShadowOffsetY(dy), S_OK);
    }
    // Finds calls only after SetText has tied the text to the canvas's record; for a text attached
    // directly the count would stay at zero.
    size_t UpdateMetricsCalls() { return Count(canvas->Calls(), "FormattedText.UpdateMetrics"); }

    ComPtr<ZKR::ReferenceCanvas> canvas = ZKR::ReferenceCanvas::Create();
    ComPtr<OpenTextMarker> marker;
    ComPtr<IZKRFormattedText> text;
};

}  // namespace ZKRTest
