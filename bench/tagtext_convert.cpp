// Converting a three-line tagged label (193 characters) to formatted text,
// against the bare parse of the same markup, on the engine stand-ins with
// their call records off.
//
//   BareParse:         a new parser with a handler parses the wrapped UTF-8
//                      buffer from memory and is deleted: the least the
//                      second generation does per conversion.
//   SecondGeneration:  a new second-generation converter per conversion, as
//                      the text painter uses it.
//   FirstGenerationNew:  a new first-generation converter per conversion.
//   FirstGenerationWarm: one first-generation converter kept, its document
//                        made once.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/sax/HandlerBase.hpp>

#include "com/ComPtr.h"
#include "com/OleAuto.h"
#include "engine/text/IZKRFont.h"
#include "engine/text/IZKRParagraphFormat.h"
#include "engine/text/TextCreation.h"
#include "module/ModuleEntry.h"
#include "symbols/SolidFillSymbols.h"
#include "tagtext/TagTextConvert.h"
#include "tagtext/ZKRTagTextConverterAB.h"
#include "tagtext/ZKRTagTextConverterAB2.h"
#include "xmldom/SafeDOMParser.h"

namespace {

constexpr std::u16string_view kLabel =
    u"<FNT name=\"Sans\" size=\"11\"><BOL>Harbour Road</BOL></FNT>\n"
    u"<CLR red=\"200\" green=\"20\" blue=\"20\">Bridge 4</CLR> <ITA>closed</ITA> "
    u"<UND>until May</UND>\n"
    u"<LIN leading=\"2\">km 4.5 <SUP>north</SUP></LIN>";
static_assert(kLabel.size() == 193);

// Attaches the static copy of the module once, as the loader does, so that
// classes made by identifier (the text draws' ops) are found.
void AttachModule() {
    static const bool attached = [] {
        const void* inModule = reinterpret_cast<const void*>(&zolt::ModuleGetClassObject);
        return zolt::DllMain(zolt::ModuleFromAddress(inModule), DLL_PROCESS_ATTACH, nullptr) != 0;
    }();
    (void)attached;
}

struct Inputs {
    ComPtr<IZKRFont> font;
    ComPtr<IZKRParagraphFormat> format;
    ComPtr<IZKRPaintSymbol> draw;
    zolt::Bstr label{kLabel};

    Inputs() {
        AttachModule();
        ZKR::CreateFont(font.Put());
        ZKR::CreateParagraphFormat(format.Put());
        ZKR::CreateSolidFillSymbol8(0, 0, 0, 255, draw.Put());
    }
    bool Ready() const { return font && format && draw && label.Get(); }

    HRESULT Convert(IZKRTagTextConverter* converter) {
        ComPtr<IZKRFormattedText> text;
        const HRESULT hr = converter->Convert(label.Get(), font.Get(), format.Get(),
                                              QueryAs<IZKRTextDraw>(draw.Get()).Get(),
                                              zoltZKRBlockProgression(0), 0, 0, text.Put());
        benchmark::DoNotOptimize(text.Get());
        return hr;
    }
};

void BM_BareParse(benchmark::State& state) {
    std::u16string wrapped(ZKR::tagtext::kRootOpen);
    wrapped += kLabel;
    wrapped += ZKR::tagtext::kRootClose;
    const std::string bytes = ZKR2::ToUtf8(wrapped);
    for (auto _ : state) {
        auto parser = std::make_unique<zolt::xml::SafeDOMParser>();
        xercesc::HandlerBase handler;
        parser->setErrorHandler(&handler);
        xercesc::MemBufInputSource source(reinterpret_cast<const XMLByte*>(bytes.data()),
                                          bytes.size(), "label", false);
        try {
            parser->parse(source);
        } catch (...) {
            state.SkipWithError("the label did not parse");
            return;
        }
        benchmark::DoNotOptimize(parser->getDocument());
    }
}

template <class Converter>
void NewPerConversion(benchmark::State& state) {
    Inputs in;
    if (!in.Ready()) {
        state.SkipWithError("could not build the inputs");
        return;
    }
    for (auto _ : state) {
        ComPtr<IZKRTagTextConverter> converter =
            ComPtr<IZKRTagTextConverter>::Attach(new Converter());
        if (FAILED(in.Convert(converter.Get()))) {
            state.SkipWithError("the conversion failed");
            return;
        }
    }
}

void BM_SecondGeneration(benchmark::State& state) {
    NewPerConversion<ZKR2::ZKRTagTextConverterAB2>(state);
}

void BM_FirstGenerationNew(benchmark::State& state) {
    NewPerConversion<ZKR::ZKRTagTextConverterAB>(state);
}

void BM_FirstGenerationWarm(benchmark::State& state) {
    Inputs in;
    ComPtr<IZKRTagTextConverter> converter =
        ComPtr<IZKRTagTextConverter>::Attach(new ZKR::ZKRTagTextConverterAB());
    if (!in.Ready() || FAILED(in.Convert(converter.Get()))) {
        state.SkipWithError("could not build the inputs");
        return;
    }
    for (auto _ : state)
        if (FAILED(in.Convert(converter.Get()))) {
            state.SkipWithError("the conversion failed");
            return;
        }
}

BENCHMARK(BM_BareParse);
BENCHMARK(BM_SecondGeneration);
BENCHMARK(BM_FirstGenerationNew);
BENCHMARK(BM_FirstGenerationWarm);

}  // namespace
