// A tag converter double for the text painter's tests: it records each
// Convert with its arguments and hands out the formatted text it was given
// (or fails with the code it was given). TagConverterSeamScope puts it in
// place of both generations' converters for the scope's lifetime and
// records which generation each conversion asked for.
//
//   ZKRTest::TagConverterSeamScope seam;
//   seam.converter->result = someFormattedText;
//   painter->...;  // converts tags
//   EXPECT_THAT(seam.generations, ElementsAre(ZKR::TagParserGeneration::Second));
#pragma once

#include <string>
#include <vector>

#include "com/ComObject.h"
#include "ostrivel/IZKRTagTextConverter.h"
#include "text/TagConverterSeam.h"

namespace ZKRTest {

class TagConverterDouble : public ComObject<TagConverterDouble, IZKRTagTextConverter> {
public:
    struct Call {
        std::u16string text;
        IZKRFont* font = nullptr;
        IZKRParagraphFormat* format = nullptr;
        IZKRTextDraw* draw = nullptr;
        LONG progression = 0;
        LONG option = 0;
        SHORT textLinks = 0;
    };

    HRESULT Convert(BSTR text, IZKRFont* font, IZKRParagraphFormat* format, IZKRTextDraw* draw,
                    zoltZKRBlockProgression progression, LONG option, SHORT textLinks,
                    IZKRFormattedText** formattedText) override {
        calls.push_back({text ? std::u16string(text, SysStringLen(text)) : std::u16string(), font,
                         format, draw, static_cast<LONG>(progression), option, textLinks});
        if (FAILED(failure))
            return failure;
        return result.CopyTo(formattedText);
    }

    std::vector<Call> calls;
    ComPtr<IZKRFormattedText> result;
    HRESULT failure = S_OK;
};

class TagConverterSeamScope {
public:
    // `makeNone`: the makers make no converter (as when none can be allocated).
    explicit TagConverterSeamScope(bool makeNone = false) {
        for (const auto generation :
             {ZKR::TagParserGeneration::First, ZKR::TagParserGeneration::Second}) {
            ZKR::ReplaceTagConverterMaker(generation, [this, generation, makeNone] {
                generations.push_back(generation);
                return makeNone ? ComPtr<IZKRTagTextConverter>()
                                : ComPtr<IZKRTagTextConverter>(converter.Get());
            });
        }
    }
    ~TagConverterSeamScope() {
        ZKR::ReplaceTagConverterMaker(ZKR::TagParserGeneration::First, {});
        ZKR::ReplaceTagConverterMaker(ZKR::TagParserGeneration::Second, {});
    }
    TagConverterSeamScope(const TagConverterSeamScope&) = delete;
    TagConverterSeamScope& operator=(const TagConverterSeamScope&) = delete;

    ComPtr<TagConverterDouble> converter = MakeComObject<TagConverterDouble>();
    std::vector<ZKR::TagParserGeneration> generations;
};

}  // namespace ZKRTest
