// Writes the seed corpora and the dictionary of the fuzz targets:
//   make_corpus <loader corpus dir> <registry corpus dir> <dictionary file>
// Loader seeds are each persistent class's default block and a few rich
// objects, each behind the byte that picks its class; the dictionary holds
// every class identifier as it stands in a stream.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "FuzzClasses.h"
#include "com/Instance.h"
#include "com/OleAuto.h"
#include "com/RegistryFile.h"
#include "engine/color/ColorCreation.h"
#include "engine/color/ColorManagement.h"
#include "engine/color/ColorMap.h"
#include "engine/effects/ReferenceGeometricEffect.h"
#include "engine/raster/EngineImage.h"
#include "engine/text/IZKRFont.h"
#include "engine/text/IZKRParagraphFormat.h"
#include "engine/text/ReferenceFormattedText.h"
#include "engine/text/TextCreation.h"
#include "ostrivel/ClassIds.h"
#include "ostrivel/Collections.h"
#include "ostrivel/ColorRamps.h"
#include "ostrivel/IZKRPaintSymbol.h"
#include "ostrivel/IZKRPattern.h"
#include "ostrivel/IZKRSimpleFillOp.h"
#include "ostrivel/IZKRSimpleStrokeOp.h"
#include "ostrivel/IZKRTextProperties.h"

namespace {

using zolt::fuzz::PersistentClasses;

// Overwrites an existing file. A path that cannot be opened needs no separate test: the stream is
// then already in a failed state, the write does nothing and the result is false.
bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

// The index found here is what the loader fuzzer recovers from an input's first byte. -1 means the
// class is not in the list, and WriteSeed then refuses the object.
int IndexOf(const CLSID& clsid) {
    const auto& classes = PersistentClasses();
    for (size_t i = 0; i < classes.size(); ++i)
        if (classes[i].clsid == clsid)
            return int(i);
    return -1;
}

// One loader seed: the class byte, then the object's block.
bool WriteSeed(const std::string& dir, const std::string& name, IUnknown* object) {
    ComPtr<IPersistStream> persist = QueryAs<IPersistStream>(object);
    CLSID clsid{};
    // The class is read from the object itself, so the rich builders hand over only an IUnknown
    // and never name the class whose index goes in front.
    if (!persist || FAILED(persist->GetClassID(&clsid)) || IndexOf(clsid) < 0)
        return false;
    std::vector<uint8_t> block;
    if (FAILED(zolt::fuzz::SaveBlock(persist.Get(), &block)))
        return false;
    // LoaderFuzzer takes this byte modulo the class count, so an index that fits in a byte comes
    // back unchanged: with 40 classes, index 7 is stored as 7, and 7 % 40 is 7. Seeds depend on
    // the list's order and must be written again when a class joins or leaves it.
    block.insert(block.begin(), uint8_t(IndexOf(clsid)));
    return WriteFile(dir + "/" + name, block);
}

template <class T>
ComPtr<T> Make(const CLSID& clsid) {
    ComPtr<T> object;
    // The result code is dropped, so a failure reaches the caller only as a null pointer, which
    // has to be tested before use.
    CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid_of<T>(), object.PutVoid());
    return object;
}

ComPtr<IZKRPattern> Solid(BYTE r, BYTE g, BYTE b) {
    ComPtr<IZKRColor> color;
    ComPtr<IZKRSolidPattern> solid = Make<IZKRSolidPattern>(CLSID_ZKRSolidPattern);
    if (!solid || FAILED(ZKR::CreateRGBColor8(r, g, b, 255, color.Put())) ||
        FAILED(solid->SetColor(color.Get())))
        return nullptr;
    return solid;
}

// A paint symbol of a fill and a dashed stroke.
ComPtr<IUnknown> RichPaintSymbol() {
    auto symbol = Make<IZKRPaintSymbol>(CLSID_ZKRPaintSymbol);
    auto fill = Make<IZKRSimpleFillOp>(CLSID_ZKRSimpleFillOp);
    auto stroke = Make<IZKRSimpleStrokeOp>(CLSID_ZKRSimpleStrokeOp);
    zolt::SafeArrayPtr dashes(SafeArrayCreateVector(VT_R8, 0, 2));
    void* data = nullptr;
    if (!symbol || !fill || !stroke || !dashes.Get() ||
        FAILED(SafeArrayAccessData(dashes.Get(), &data)))
        return nullptr;
    static_cast<double*>(data)[0] = 4.0;
    static_cast<double*>(data)[1] = 2.0;
    SafeArrayUnaccessData(dashes.Get());
    ComPtr<IZKRPaintingOpCollection> ops;
    // The order in this chain matters: get_PaintingOpCollection fills ops before the two Add calls
    // use it, and && stops at the first failure, so no step runs on the result of a failed one.
    // The fill is added before the stroke.
    const bool built = SUCCEEDED(fill->putref_Pattern(Solid(230, 200, 40).Get())) &&
                       SUCCEEDED(stroke->putref_Pattern(Solid(30, 30, 60).Get())) &&
                       SUCCEEDED(stroke->put_Width(2.0)) &&
                       SUCCEEDED(stroke->SetDashTemplate(dashes.Get(), 1.0, 0.0,
                                                         zoltZKRTemplateOffsetResetOption(0), 0)) &&
                       SUCCEEDED(stroke->put_UseDashTemplate(VARIANT_TRUE)) &&
                       SUCCEEDED(symbol->get_PaintingOpCollection(ops.Put())) &&
                       SUCCEEDED(ops->Add(fill.Get())) && SUCCEEDED(ops->Add(stroke.Get()));
    return built ? QueryAs<IUnknown>(symbol.Get()) : nullptr;
}

// A continuous ramp of four polar Lab parts in a Lab space.
ComPtr<IUnknown> RichContinuousRamp() {
    auto ramp = Make<IZKRContinuousColorRamp>(CLSID_ZKRContinuousColorRamp);
    if (!ramp)
        return nullptr;
    ramp->putref_ColorSpace(ZKR::ColorManagement::Engine().Space(zoltZKRColorSpaceLab).Get());
    // Five colours give four parts: part i runs from colour i to colour i + 1, so neighbours meet
    // in the same RGB value. Only the alpha differs there, 200 at the end of one part and 255 at
    // the start of the next.
    const BYTE rgb[5][3] = {{255, 0, 0}, {255, 255, 0}, {0, 255, 0}, {0, 0, 255}, {255, 0, 255}};
    for (int i = 0; i < 4; ++i) {
        ComPtr<IZKRColor> a, b;
        ZKR::CreateRGBColor8(rgb[i][0], rgb[i][1], rgb[i][2], 255, a.Put());
        ZKR::CreateRGBColor8(rgb[i + 1][0], rgb[i + 1][1], rgb[i + 1][2], 200, b.Put());
        // i / 4.0 passes 0, 0.25, 0.5 and 0.75. Even parts use the decreasing polar direction and
        // odd parts the increasing one, so a single seed carries both.
        if (FAILED(ramp->AppendPart(nullptr, a.Get(), b.Get(), i / 4.0, 1, zoltZKRColorSpaceLab,
                                    i % 2 ? zoltZKRPolarIncreasing : zoltZKRPolarDecreasing)))
            return nullptr;
    }
    return QueryAs<IUnknown>(ramp.Get());
}

// A tiled pattern with an image, a colour map and a tint, sheared and turned.
ComPtr<IUnknown> RichTiledPattern() {
    auto tiled = Make<IZKRTiledPattern>(CLSID_ZKRTiledPattern);
    const ComPtr<ZKR::EngineImage> image = ZKR::EngineImage::Create();
    const ComPtr<ZKR::ColorMap> map = ZKR::ColorMap::Create();
    ZKR::RasterPixels raster;
    // The raster is moved into the image and must not be read afterwards. The tests run left to
    // right, so AssignPixels is reached only with an image that exists and pixels that were made.
    if (!tiled || !image || !map || FAILED(ZKR::MakeRasterPixels(3, 2, &raster)) ||
        FAILED(image->AssignPixels(std::move(raster))))
        return nullptr;
    ComPtr<IZKRColor> tint;
    ZKR::CreateRGBColor8(200, 100, 50, 255, tint.Put());
    if (FAILED(tiled->SetupPicture(image.Get(), map.Get(), tint.Get(), 1)) ||
        FAILED(tiled->put_ShearX(0.25)) || FAILED(tiled->put_Rotation(0.5)) ||
        FAILED(tiled->put_WrapModeY(zoltZKRWrapMode(1))))
        return nullptr;
    return QueryAs<IUnknown>(tiled.Get());
}

// A formatted text with an entry of every kind, painted by the rich paint
// symbol.
ComPtr<IUnknown> RichFormattedText() {
    auto text = Make<IZKRFormattedText>(CLSID_ReferenceFormattedText);
    ComPtr<IZKRFont> font;
    ComPtr<IZKRParagraphFormat> format;
    ComPtr<IZKRTextDraw> draw = QueryAs<IZKRTextDraw>(RichPaintSymbol().Get());
    if (!text || !draw || FAILED(ZKR::CreateFont(font.Put())) ||
        FAILED(ZKR::CreateParagraphFormat(format.Put())))
        return nullptr;
    // "Hello" takes indexes 0 to 4 and the line break 5 and 6, so "world" starts at 7, the number
    // passed to several calls below. Changing the text means checking those numbers again.
    const zolt::Bstr content(u"Hello\r\nworld"), url(u"http://a");
    const bool built =
        SUCCEEDED(text->SetText(content.Get(), font.Get(), format.Get(), draw.Get())) &&
        SUCCEEDED(text->SetRange15(7, font.Get())) && SUCCEEDED(text->SetRange25(2, draw.Get())) &&
        SUCCEEDED(text->SetParagraphFormat12(7, format.Get())) &&
        SUCCEEDED(text->SetParagraph38(1, VARIANT_TRUE, url.Get(), 0)) &&
        SUCCEEDED(text->SetList41(7, 1, 0, 20.0, 1)) && SUCCEEDED(text->SetList44(7, -1, 0.0)) &&
        SUCCEEDED(text->SetRange31(2, 1.0, -1.0)) && SUCCEEDED(text->Scale(2.0, 1.0, 0));
    return built ? QueryAs<IUnknown>(text.Get()) : nullptr;
}

// A paint symbol of an area and a curve text op, each holding the rich
// formatted text with a halo, a glyph shadow and a geometric effect.
ComPtr<IUnknown> RichTextOps() {
    auto symbol = Make<IZKRPaintSymbol>(CLSID_ZKRPaintSymbol);
    ComPtr<IZKRPaintingOpCollection> ops;
    if (!symbol || FAILED(symbol->get_PaintingOpCollection(ops.Put())))
        return nullptr;
    // Each pass builds its own op, formatted text, colours and effect, so the two ops share no
    // object made here. A new op is also needed because a collection refuses an element that is
    // already marked as held.
    for (const CLSID* clsid : {&CLSID_ZKRAreaTextPaintingOp, &CLSID_ZKRCurveTextPaintingOp}) {
        auto op = Make<IZKRPaintingOp>(*clsid);
        ComPtr<IZKRTextProperties> props = QueryAs<IZKRTextProperties>(op.Get());
        ComPtr<IZKRFormattedText> text = QueryAs<IZKRFormattedText>(RichFormattedText().Get());
        ComPtr<IZKRColor> halo, shadow;
        ComPtr<IZKRGeometricEffect> effect =
            Make<IZKRGeometricEffect>(CLSID_ReferenceGeometricEffect);
        // The op joins the collection last, once its properties are set. If any step fails, the
        // whole symbol is given up, even when the first op was already added.
        const bool built =
            props && text && effect &&
            SUCCEEDED(ZKR::CreateRGBColor8(255, 255, 255, 255, halo.Put())) &&
            SUCCEEDED(ZKR::CreateRGBColor8(0, 0, 0, 128, shadow.Put())) &&
            SUCCEEDED(props->putref_FormattedText(text.Get())) &&
            SUCCEEDED(props->put_HaloSize(1.5)) && SUCCEEDED(props->putref_HaloColor(halo.Get())) &&
            SUCCEEDED(props->putref_GlyphShadowColor(shadow.Get())) &&
            SUCCEEDED(props->put_GlyphShadowOffsetX(2.0)) &&
            SUCCEEDED(props->put_Wrap(VARIANT_TRUE)) &&
            SUCCEEDED(op->putref_GeometricEffect(effect.Get())) && SUCCEEDED(ops->Add(op.Get()));
        if (!built)
            return nullptr;
    }
    return QueryAs<IUnknown>(symbol.Get());
}

std::vector<uint8_t> SampleRegistry() {
    using namespace zolt::registry::detail;
    Roots roots = MakeEmptyRoots();
    auto key = std::make_shared<KeyNode>();
    key->name = u"CLSID";
    key->depth = 1;
    // Value data is raw bytes, low byte first: {'a', 0, 0, 0} is the UTF-16 text "a" with its
    // two-byte terminator, and {1, 0, 0, 0} is the 32-bit number 1.
    key->values.push_back({u"", 1, {'a', 0, 0, 0}});
    key->values.push_back({u"Count", 4, {1, 0, 0, 0}});
    auto sub = std::make_shared<KeyNode>();
    sub->name = u"InprocServer32";
    sub->depth = 2;
    sub->values.push_back({u"ThreadingModel", 1, {'B', 0, 'o', 0, 't', 0, 'h', 0, 0, 0}});
    // The map key is the folded name, while the node keeps its own spelling. A node's depth is set
    // by hand and must be one more than its parent's: 1 for CLSID, 2 for InprocServer32.
    key->children[FoldName(sub->name)] = sub;
    roots[0]->children[FoldName(key->name)] = key;
    return SerializeRegistry(roots);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <loader corpus> <registry corpus> <dictionary>\n", argv[0]);
        return 2;
    }
    const std::string loaderDir = argv[1];
    zolt::fuzz::AttachModule();
    const auto& classes = PersistentClasses();
    int failures = 0;
    std::ofstream dictionary(argv[3], std::ios::trunc);
    for (size_t i = 0; i < classes.size(); ++i) {
        ComPtr<IPersistStream> object = zolt::fuzz::Create(classes[i].clsid);
        // The index in the file name keeps two classes of the same name from overwriting each
        // other. A failure is counted and the loop goes on, so one run reports every class without
        // a default block.
        if (!object || !WriteSeed(loaderDir, "class-" + std::to_string(i) + "-" + classes[i].name,
                                  object.Get())) {
            std::fprintf(stderr, "no default block for %s\n", classes[i].name.c_str());
            ++failures;
        }
        // The identifier is dumped as it lies in memory, not in its printed order. On a
        // little-endian machine a first field of 70F3F241 becomes \x41\xF2\xF3\x70.
        const auto* bytes = reinterpret_cast<const uint8_t*>(&classes[i].clsid);
        dictionary << "clsid_" << i << "=\"";
        for (size_t b = 0; b < sizeof(CLSID); ++b) {
            // One escape is four characters and a terminator, so it fits in the eight bytes; a
            // whole entry has sixteen escapes between the quotes.
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", bytes[b]);
            dictionary << hex;
        }
        dictionary << "\"\n";
    }
    // The first seed that fails ends the chain: those after it are not built, and the group adds
    // one failure however many are left.
    if (!WriteSeed(loaderDir, "rich-paint-symbol", RichPaintSymbol().Get()) ||
        !WriteSeed(loaderDir, "rich-continuous-ramp", RichContinuousRamp().Get()) ||
        !WriteSeed(loaderDir, "rich-tiled-pattern", RichTiledPattern().Get()) ||
        !WriteSeed(loaderDir, "rich-formatted-text", RichFormattedText().Get()) ||
        !WriteSeed(loaderDir, "rich-text-ops", RichTextOps().Get())) {
        std::fprintf(stderr, "a rich seed could not be written\n");
        ++failures;
    }
    // No class byte goes in front here, because the registry fuzzer passes its whole input to the
    // parser.
    if (!WriteFile(std::string(argv[2]) + "/sample", SampleRegistry()))
        ++failures;
    std::printf("%zu persistent classes, %d failures\n", classes.size(), failures);
    // The exit code is 0 when everything was written, 1 after any counted failure and 2 for a
    // wrong argument count, so a build step can stop on an incomplete corpus.
    return failures == 0 ? 0 : 1;
}
