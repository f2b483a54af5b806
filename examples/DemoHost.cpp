// The example host: loads libzoltOstrivel.so the way a host application
// does, registers its classes in a registry file under the build folder,
// asks it for class factories, creates the objects that are available and
// reports what it did at every step.
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

#include "com/ComPtr.h"
#include "com/OleAuto.h"
#include "com/Registry.h"
#include "com/RegistryKey.h"
#include "engine/ClassFactory.h"
#include "engine/background/ReferenceBackground.h"
#include "engine/canvas/ReferenceCanvas.h"
#include "engine/color/ColorCreation.h"
#include "engine/geometry/Engine.h"
#include "engine/persist/MemoryStream.h"
#include "engine/raster/EngineImage.h"
#include "engine/text/IZKRFont.h"
#include "engine/text/IZKRFormattedText.h"
#include "engine/text/IZKRParagraphFormat.h"
#include "engine/text/IZKRTextFormatting.h"
#include "engine/text/ReferenceFont.h"
#include "engine/text/ReferenceFormattedText.h"
#include "engine/text/ReferenceParagraphFormat.h"
#include "ostrivel/ClassIds.h"
#include "ostrivel/Collections.h"
#include "ostrivel/ColorRamps.h"
#include "ostrivel/IClassID.h"
#include "ostrivel/IZKRCharacterMarkerSymbol.h"
#include "ostrivel/IZKRGraphic.h"
#include "ostrivel/IZKRMarkerGraphics.h"
#include "ostrivel/IZKRMarkerSymbol.h"
#include "ostrivel/IZKRMultilayerMarkerSymbol.h"
#include "ostrivel/IZKRPaintSymbol.h"
#include "ostrivel/IZKRPattern.h"
#include "ostrivel/IZKRPictureMarkerSymbol.h"
#include "ostrivel/IZKRSimpleFillOp.h"
#include "ostrivel/IZKRSimpleMarkerSymbol.h"
#include "ostrivel/IZKRSimpleStrokeOp.h"
#include "ostrivel/IZKRSymbolProfiler.h"
#include "ostrivel/IZKRTagTextConverter.h"
#include "ostrivel/IZKRTagTextConverterBA.h"
#include "ostrivel/IZKRTextDraw.h"
#include "ostrivel/IZKRTextMarkerSymbol.h"
#include "ostrivel/IZKRTextPainter.h"
#include "ostrivel/IZKRTextProperties.h"
#include "ostrivel/Module.h"

namespace {

// Makes UTF-16 text printable with printf by keeping units below 0x80 and turning each other unit
// into '?'. It works per unit, not per character: a character stored as a surrogate pair comes out
// as two question marks. The result is lossy, so it suits messages and nothing that must be read
// back.
std::string Narrow(std::u16string_view text) {
    std::string out;
    for (char16_t c : text)
        out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

std::string Hex(HRESULT hr) {
    // The text needs 11 bytes: "0x", eight digits and the terminating zero, so 16 leave room to
    // spare. The cast to unsigned matches %X, because an HRESULT is signed and failure codes are
    // negative. S_FALSE, for example, prints as 0x00000001.
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%08X", static_cast<unsigned>(hr));
    return buffer;
}

// Carries what the demo's steps share: the module's entry points and the failure count. main must
// fill getClassObject before it calls TryClass or a drawing method, since TryClass and Make call
// it without a null test. The drawing methods keep their objects in local smart pointers, so
// nothing passes from one scene to the next except the count, and main can see at the end whether
// the module has let go of everything.
struct Demo {
    DllGetClassObjectFn getClassObject = nullptr;
    DllCanUnloadNowFn canUnloadNow = nullptr;
    DllRegisterServerFn registerServer = nullptr;
    DllRegisterServerFn unregisterServer = nullptr;
    // Raised by Check and, for failures that print their own message, directly by TryClass. main
    // turns a non-zero count into exit code 1.
    int failures = 0;

    // Prints on failure alone and does not stop the caller. A caller whose next step depends on
    // the tested condition therefore has to return by itself, as the scenes do after a failed
    // set-up.
    void Check(bool ok, const char* what) {
        if (!ok) {
            std::printf("  FAILED: %s\n", what);
            ++failures;
        }
    }

    // Asks the module for one class's factory and, when it has one, makes an
    // object and prints what the object says about its class.
    void TryClass(const char* label, REFCLSID clsid) {
        ComPtr<IClassFactory> factory;
        const HRESULT hr = getClassObject(clsid, iid_of<IClassFactory>(), factory.PutVoid());
        // This test has to come before the general one. CLASS_E_CLASSNOTAVAILABLE is itself a
        // failure code, so FAILED would catch it and count it, whereas here a class without a
        // factory is reported and leaves the failure count as it was.
        if (hr == CLASS_E_CLASSNOTAVAILABLE) {
            std::printf("  %-26s no factory yet (CLASS_E_CLASSNOTAVAILABLE)\n", label);
            return;
        }
        if (FAILED(hr)) {
            std::printf("  %-26s DllGetClassObject failed: %s\n", label, Hex(hr).c_str());
            ++failures;
            return;
        }
        // The object is asked for as IUnknown, which every COM class supports, so the same code
        // serves all classes whatever else they implement. The null first argument of
        // CreateInstance means that the object is not aggregated into an outer one.
        ComPtr<IUnknown> object;
        const HRESULT created =
            factory->CreateInstance(nullptr, iid_of<IUnknown>(), object.PutVoid());
        if (FAILED(created)) {
            std::printf("  %-26s CreateInstance failed: %s\n", label, Hex(created).c_str());
            ++failures;
            return;
        }
        // Asks the new object for its identity interface. A class that does not offer it gives a
        // null pointer, which the condition below tests first, so that the two getters run on a
        // real object only.
        ComPtr<IClassID> classId = object.As<IClassID>();
        CLSID reported{};
        zolt::Bstr progId;
        // Evaluated left to right: interface, class identifier, programmatic name. One missing
        // answer counts as one failure and ends the method before the incomplete values are
        // printed.
        if (!classId || FAILED(classId->GetCLSID(&reported)) ||
            FAILED(classId->GetProgID(progId.Put()))) {
            std::printf("  %-26s created, but its class identity could not be read\n", label);
            ++failures;
            return;
        }
        std::printf("  %-26s created: class identifier %s, programmatic name %s\n", label,
                    zolt::FormatGuid(reported).c_str(), Narrow(progId.View()).c_str());
        // Compares after printing, so that on a mismatch the identifier the object reported
        // already stands in the line above the failure message.
        Check(reported == clsid, "the object reports its own class identifier");
    }

    // Makes an object of the module through its class factory.
    template <class T>
    HRESULT Make(REFCLSID clsid, ComPtr<T>* object) {
        // The interface type T supplies the identifier passed to CreateInstance, so a class that
        // lacks T yields a failure code instead of a pointer of the wrong type. The factory is a
        // local and is released on return; the object does not need it any longer.
        ComPtr<IClassFactory> factory;
        HRESULT hr = getClassObject(clsid, iid_of<IClassFactory>(), factory.PutVoid());
        // The factory is used only if it was obtained. Otherwise the first error code is returned
        // as it is and CreateInstance is not reached.
        if (SUCCEEDED(hr))
            hr = factory->CreateInstance(nullptr, iid_of<T>(), object->PutVoid());
        return hr;
    }

    // A solid pattern of the module holding a copy of the colour.
    ComPtr<IZKRPattern> Solid(BYTE r, BYTE g, BYTE b) {
        // The three steps run in the order of the condition: make the colour, make the pattern
        // through the module's factory, put the colour in. If one fails the result is null, and
        // callers test for that together with their other objects rather than here.
        ComPtr<IZKRColor> color;
        ComPtr<IZKRSolidPattern> solid;
        if (FAILED(ZKR::CreateRGBColor8(r, g, b, 255, color.Put())) ||
            FAILED(Make(CLSID_ZKRSolidPattern, &solid)) || FAILED(solid->SetColor(color.Get())))
            return nullptr;
        return solid;
    }

    // A paint symbol of a yellow fill and a dark dashed stroke, drawn on a
    // polygon and a multipath on the reference canvas, then hit-tested and
    // bounded.
    void DrawGraphic() {
        // Two squares share one paint symbol, so the symbol, its fill and its pattern are set up
        // once. Shadow and halo belong to the graphic and not to the symbol, which is why they are
        // set on the graphic after the squares have been inserted.
        std::printf("drawing a graphic of two primitives with a shadow and a halo:\n");
        ComPtr<IZKRGraphic> graphic;
        ComPtr<IZKRPaintSymbol> symbol;
        ComPtr<IZKRSimpleFillOp> fill;
        if (FAILED(Make(CLSID_ZKRGraphic, &graphic)) ||
            FAILED(Make(CLSID_ZKRPaintSymbol, &symbol)) ||
            FAILED(Make(CLSID_ZKRSimpleFillOp, &fill))) {
            Check(false, "creating the graphic and its symbol");
            return;
        }
        ComPtr<IZKRPattern> green = Solid(40, 160, 60);
        ComPtr<IZKRPaintingOpCollection> ops;
        ComPtr<IZKRPath> left, right;
        // The results of these creation calls are not looked at one by one. A failed call shows as
        // a null pointer, and the first terms of the condition below test all of them.
        zolt::engine::CreatePath(nullptr, left.Put());
        zolt::engine::CreatePath(nullptr, right.Put());
        ComPtr<IZKRColor> shadow, halo;
        ZKR::CreateRGBColor8(60, 60, 60, 255, shadow.Put());
        ZKR::CreateRGBColor8(255, 255, 255, 255, halo.Put());
        // Two squares of 20 by 20, with a gap of 10 between x 20 and x 30. That both are the same
        // size and use the same symbol makes the expected number of draws simply twice that of one
        // square.
        const Trelmar::DRect a(0, 0, 20, 20), b(30, 0, 50, 20);
        // The chain relies on left-to-right evaluation. The pointers are tested before the calls
        // that use them, and get_PaintingOpCollection fills ops before ops->Add needs it. The
        // first failure skips the rest, so true means that each setter here succeeded.
        const bool built = green && left && right && shadow && halo &&
                           SUCCEEDED(fill->putref_Pattern(green.Get())) &&
                           SUCCEEDED(symbol->get_PaintingOpCollection(ops.Put())) &&
                           SUCCEEDED(ops->Add(fill.Get())) && SUCCEEDED(left->Query74(&a)) &&
                           SUCCEEDED(right->Query74(&b)) &&
                           SUCCEEDED(graphic->InsertPrimitive(-1, left.Get(), zoltGeometryPolygon,
                                                              symbol.Get(), -1)) &&
                           SUCCEEDED(graphic->InsertPrimitive(-1, right.Get(), zoltGeometryPolygon,
                                                              symbol.Get(), -1)) &&
                           SUCCEEDED(graphic->putref_ShadowColor(shadow.Get())) &&
                           SUCCEEDED(graphic->put_ShadowOffsetX(2)) &&
                           SUCCEEDED(graphic->put_ShadowOffsetY(-2)) &&
                           SUCCEEDED(graphic->putref_HaloColor(halo.Get())) &&
                           SUCCEEDED(graphic->put_HaloSize(1.5));
        Check(built, "building the graphic");
        if (!built)
            return;
        // The reference canvas records its calls as text, and this is what the scenes check in
        // place of pixels. It is made after the graphic is complete, so its list holds nothing but
        // the drawing itself.
        ComPtr<ZKR::ReferenceCanvas> canvas = ZKR::ReferenceCanvas::Create();
        if (!canvas) {
            Check(false, "making the reference canvas");
            return;
        }
        // A named object appears under that name in the recorded calls. The expected strings of
        // other scenes depend on this, for example "DrawPath(polygon, 3)" for a path named
        // "polygon", while an unnamed path is listed as "path".
        canvas->Name(shadow.Get(), "shadow grey");
        canvas->Name(halo.Get(), "halo white");
        const HRESULT hr = graphic->Draw(canvas.Get());
        Check(hr == S_OK, "drawing the graphic");
        std::printf("  canvas calls:\n");
        for (const std::string& call : canvas->Calls())
            std::printf("    %s\n", call.c_str());
        // Shadow (with the halo's shape), halo pass and plain pass: three
        // fills of each square.
        Check(canvas->CallsOf({"DrawPath"}).size() == 6, "each square is drawn three times");
        // Asked last, once drawing is over, because a state that was pushed or a block that was
        // begun is rightly open in the middle of a draw. An empty list means that each opening
        // call found its closing one.
        Check(canvas->BracketProblems().empty(), "every canvas bracket is closed");
    }

    // Builds a paint symbol of a yellow fill and a dark dashed stroke 2 wide, then takes it
    // through its whole use on one canvas: set-up, drawing a polygon and a multipath, comparing
    // the recorded calls, hit-testing four points and asking for bounds. The later parts reuse the
    // same symbol, geometries and canvas, so an early return skips them all.
    void DrawPaintSymbol() {
        std::printf("drawing a paint symbol (fill + dashed stroke):\n");
        ComPtr<IZKRPaintSymbol> symbol;
        ComPtr<IZKRSimpleFillOp> fill;
        ComPtr<IZKRSimpleStrokeOp> stroke;
        if (FAILED(Make(CLSID_ZKRPaintSymbol, &symbol)) ||
            FAILED(Make(CLSID_ZKRSimpleFillOp, &fill)) ||
            FAILED(Make(CLSID_ZKRSimpleStrokeOp, &stroke))) {
            Check(false, "creating the paint symbol and its ops");
            return;
        }
        ComPtr<IZKRPattern> yellow = Solid(230, 200, 40);
        ComPtr<IZKRPattern> dark = Solid(30, 30, 60);
        // A vector of two doubles with lower bound 0, the form in which the dash template is
        // handed over. Creation can fail and give null, which the condition below tests before the
        // data is accessed.
        zolt::SafeArrayPtr dashes(SafeArrayCreateVector(VT_R8, 0, 2));
        void* data = nullptr;
        // SafeArrayAccessData locks the array, so it stands last in the condition. If an earlier
        // term fails, no lock has been taken, and if the lock succeeds, control goes on to the
        // matching unaccess call. No return lies between the two.
        if (!yellow || !dark || !dashes.Get() || FAILED(SafeArrayAccessData(dashes.Get(), &data))) {
            Check(false, "making the patterns and the dash template");
            return;
        }
        static_cast<double*>(data)[0] = 4.0;  // dash
        static_cast<double*>(data)[1] = 2.0;  // gap
        // Releases the lock before the array is passed on and later destroyed. SafeArrayDestroy
        // refuses an array that is still locked, so leaving this out would leak it. The data
        // pointer must not be used after this call.
        SafeArrayUnaccessData(dashes.Get());
        ComPtr<IZKRPaintingOpCollection> ops;
        // The dash template is stored before its use is switched on, and each op is complete
        // before it joins the collection. With a dash of 4 and a gap of 2, the pattern repeats
        // every 6 units along the outline.
        const bool built = SUCCEEDED(fill->putref_Pattern(yellow.Get())) &&
                           SUCCEEDED(stroke->putref_Pattern(dark.Get())) &&
                           SUCCEEDED(stroke->put_Width(2.0)) &&
                           SUCCEEDED(stroke->SetDashTemplate(
                               dashes.Get(), 0.0, 0.0, zoltZKRTemplateOffsetResetOption(0), 0)) &&
                           SUCCEEDED(stroke->put_UseDashTemplate(VARIANT_TRUE)) &&
                           SUCCEEDED(symbol->get_PaintingOpCollection(ops.Put())) &&
                           SUCCEEDED(ops->Add(fill.Get())) && SUCCEEDED(ops->Add(stroke.Get()));
        Check(built, "putting the fill and the dashed stroke into the symbol");
        if (!built)
            return;

        // A pentagon-like polygon and a multipath of two squares.
        ComPtr<IZKRPath> polygon, left, right;
        ComPtr<IZKRMultiPath> squares;
        zolt::engine::CreatePath(nullptr, polygon.Put());
        zolt::engine::CreatePath(nullptr, left.Put());
        zolt::engine::CreatePath(nullptr, right.Put());
        zolt::engine::CreateMultiPath(nullptr, squares.Put());
        // Tested before the points are put in, since the calls below use the four pointers without
        // further tests and do not look at return codes.
        if (!polygon || !left || !right || !squares) {
            Check(false, "making the geometries");
            return;
        }
        // The points run round a five-sided figure with bounds (-10, 0) to (50, 50). Its lower
        // edge lies on y 0 from x 0 to 40, and the right edge climbs from (40, 0) to (50, 30); the
        // probes further down are placed by these edges.
        const Trelmar::DPoint corners[] = {{0, 0}, {40, 0}, {50, 30}, {20, 50}, {-10, 30}};
        polygon->Query72(corners, LONG(std::size(corners)));
        // Adds the edge from (-10, 30) back to (0, 0). The five points alone give four edges, and
        // the stroke would have none to follow on the left side.
        polygon->CloseFigure();
        // Two squares of 20 by 20 with a gap from x 120 to 130. The gap is wide enough for the
        // probe at (125, 10) to lie 5 units from either square, well beyond stroke and tolerance.
        const Trelmar::DRect a(100, 0, 120, 20), b(130, 0, 150, 20);
        left->Query74(&a);
        right->Query74(&b);
        squares->InsertPath(-1, left.Get());
        squares->InsertPath(-1, right.Get());

        ComPtr<ZKR::ReferenceCanvas> canvas = ZKR::ReferenceCanvas::Create();
        if (!canvas) {
            Check(false, "making the reference canvas");
            return;
        }
        canvas->Name(polygon.Get(), "polygon");
        canvas->Name(squares.Get(), "squares");
        // One set-up serves both draws, which go to the same canvas straight after it.
        HRESULT hr = symbol->SetupCanvas(canvas.Get());
        Check(hr == S_OK, "SetupCanvas");
        hr = symbol->DrawZKRPath(canvas.Get(), polygon.Get(), -1);
        Check(hr == S_OK, "drawing the polygon");
        hr = symbol->DrawZKRMultiPath(canvas.Get(), squares.Get(), -1);
        Check(hr == S_OK, "drawing the multipath");
        std::printf("  canvas calls:\n");
        for (const std::string& call : canvas->Calls())
            std::printf("    %s\n", call.c_str());
        // CallsOf picks the calls with the given names and leaves out state changes, so the
        // comparison does not depend on them. The number in each call is a set of flags: a fill
        // alone is recorded with 1 and a stroke alone with 2 in other scenes, so 3 stands for both
        // in one call. Had fill and stroke been drawn separately, there would be four entries
        // instead of two.
        const std::vector<std::string> draws = canvas->CallsOf({"DrawPath", "DrawMultiPath"});
        Check(
            draws == std::vector<std::string>{"DrawPath(polygon, 3)", "DrawMultiPath(squares, 3)"},
            "each geometry is filled and stroked by one combined call");
        Check(canvas->BracketProblems().empty(), "every canvas bracket is closed");

        // One row per tested point: a label for the log, the point, and whether the symbol drawn
        // on either geometry should be hit there.
        struct Probe {
            const char* what;
            Trelmar::DPoint point;
            bool hit;
        };
        // The second point is the delicate one. At y 0.5 the right edge is at x 40.17, so (40.5,
        // 0.5) lies about 0.32 outside the polygon, measured at right angles to the edge. It
        // counts as a hit through the stroke, which reaches 1 outwards, or through the tolerance
        // of 0.5. The third is 5 units from the nearest square, more than the 1.5 that both make
        // together.
        const Probe probes[] = {{"inside the polygon", {20, 20}, true},
                                {"on the polygon's outline", {40.5, 0.5}, true},
                                {"between the squares", {125, 10}, false},
                                {"inside a square", {140, 10}, true}};
        for (const Probe& probe : probes) {
            Trelmar::DPoint point = probe.point;
            // Both answers start at 0, so an answer that is not written counts as no hit instead
            // of being read uninitialised. Each geometry gets a variable of its own, because a hit
            // on one must not be overwritten by a miss on the other.
            SHORT hitPolygon = 0, hitSquares = 0;
            symbol->HitTest(&point, 0.5, canvas.Get(), polygon.Get(), -1, &hitPolygon);
            symbol->HitTest(&point, 0.5, canvas.Get(), squares.Get(), -1, &hitSquares);
            // The probe asks about the drawing as a whole, so a hit on either geometry is enough.
            // The point in the gap has to miss both.
            const bool hit = hitPolygon != 0 || hitSquares != 0;
            std::printf("  hit test %s (%g, %g): %s\n", probe.what, probe.point.x, probe.point.y,
                        hit ? "hit" : "no hit");
            Check(hit == probe.hit, "hit test answer");
        }
        // The two bounds are asked for with the same symbol and canvas that drew the geometries,
        // so the stroke's width is part of them. The polygon's are printed for the reader; the
        // multipath's, whose edges are parallel to the axes, are easy to state exactly: 100 - 1, 0
        // - 1, 150 + 1 and 20 + 1.
        Trelmar::DRect polygonBounds, squaresBounds;
        symbol->QueryBounds(canvas.Get(), polygon.Get(), zoltZKRBoundsType(0), -1, &polygonBounds);
        symbol->QueryBounds(canvas.Get(), squares.Get(), zoltZKRBoundsType(0), -1, &squaresBounds);
        std::printf("  bounds of the polygon: (%g, %g) - (%g, %g)\n", polygonBounds.xmin,
                    polygonBounds.ymin, polygonBounds.xmax, polygonBounds.ymax);
        std::printf("  bounds of the multipath: (%g, %g) - (%g, %g)\n", squaresBounds.xmin,
                    squaresBounds.ymin, squaresBounds.xmax, squaresBounds.ymax);
        // The stroke reaches half its width beyond the geometry.
        Check(squaresBounds == Trelmar::DRect(99, -1, 151, 21), "the multipath's bounds");
    }

    // A paint symbol of a yellow fill and an area text op on the polygon of
    // DrawPaintSymbol: the text is laid into the polygon's top line and its
    // glyphs are painted by the text's own text draw (a dark fill); then a
    // curve text op lays the same text along a line, 10 units in.
    void DrawTextOps() {
        std::printf("drawing area text in a polygon and curve text along a line:\n");
        // The symbols have different parts: the first holds the yellow fill and the area text op,
        // and "glyphs" is not drawn on a geometry at all but serves as the text's own text draw,
        // which paints the letters.
        ComPtr<IZKRPaintSymbol> symbol, glyphs, line;
        ComPtr<IZKRSimpleFillOp> fill, glyphFill;
        ComPtr<IZKRPaintingOp> area, curve;
        if (FAILED(Make(CLSID_ZKRPaintSymbol, &symbol)) ||
            FAILED(Make(CLSID_ZKRPaintSymbol, &glyphs)) ||
            FAILED(Make(CLSID_ZKRPaintSymbol, &line)) ||
            FAILED(Make(CLSID_ZKRSimpleFillOp, &fill)) ||
            FAILED(Make(CLSID_ZKRSimpleFillOp, &glyphFill)) ||
            FAILED(Make(CLSID_ZKRAreaTextPaintingOp, &area)) ||
            FAILED(Make(CLSID_ZKRCurveTextPaintingOp, &curve))) {
            Check(false, "creating the symbols and the text ops");
            return;
        }
        ComPtr<ZKR::ReferenceFormattedText> text = ZKR::ReferenceFormattedText::Create();
        // The temporary that Create returns is destroyed at the end of this statement. font then
        // keeps the object alive under its interface type, with a null pointer if creation failed.
        ComPtr<IZKRFont> font(ZKR::ReferenceFont::Create().Get());
        // These are further interfaces of objects that already exist, not new objects. A null
        // result means that the class does not support the interface, and the condition below
        // tests for it before use.
        ComPtr<IZKRTextDraw> draw = glyphs.As<IZKRTextDraw>();
        ComPtr<IZKRTextProperties> areaText = area.As<IZKRTextProperties>();
        ComPtr<IZKRTextProperties> curveText = curve.As<IZKRTextProperties>();
        ComPtr<IZKRPaintingOpCollection> ops, glyphOps, lineOps;
        ComPtr<IZKRPattern> yellow = Solid(230, 200, 40);
        ComPtr<IZKRPattern> dark = Solid(30, 30, 60);
        // The glyph symbol receives its dark fill before the text is built with it as text draw,
        // and the text is complete before both ops refer to it. Sharing one text object between
        // the ops is intended: the scene shows the same "AB" laid out in two ways.
        const bool built = text && font && draw && areaText && curveText && yellow && dark &&
                           SUCCEEDED(glyphFill->putref_Pattern(dark.Get())) &&
                           SUCCEEDED(glyphs->get_PaintingOpCollection(glyphOps.Put())) &&
                           SUCCEEDED(glyphOps->Add(glyphFill.Get())) &&
                           SUCCEEDED(text->SetPlainText(zolt::Bstr(u"AB").Get(), font.Get(),
                                                        nullptr, draw.Get())) &&
                           SUCCEEDED(areaText->putref_FormattedText(text.Get())) &&
                           SUCCEEDED(curveText->putref_FormattedText(text.Get())) &&
                           SUCCEEDED(fill->putref_Pattern(yellow.Get())) &&
                           SUCCEEDED(symbol->get_PaintingOpCollection(ops.Put())) &&
                           SUCCEEDED(ops->Add(fill.Get())) && SUCCEEDED(ops->Add(area.Get())) &&
                           SUCCEEDED(line->get_PaintingOpCollection(lineOps.Put())) &&
                           SUCCEEDED(lineOps->Add(curve.Get()));
        Check(built, "putting the text into the ops and the ops into the symbols");
        if (!built)
            return;

        ComPtr<IZKRPath> polygon, path;
        zolt::engine::CreatePath(nullptr, polygon.Put());
        zolt::engine::CreatePath(nullptr, path.Put());
        ComPtr<ZKR::ReferenceCanvas> canvas = ZKR::ReferenceCanvas::Create();
        if (!polygon || !path || !canvas) {
            Check(false, "making the geometries and the reference canvas");
            return;
        }
        const Trelmar::DPoint corners[] = {{0, 0}, {40, 0}, {50, 30}, {20, 50}, {-10, 30}};
        polygon->Query72(corners, LONG(std::size(corners)));
        polygon->CloseFigure();
        path->MoveToXY(0, 80);
        path->LineToXY(60, 80);
        canvas->Name(polygon.Get(), "polygon");
        canvas->Name(path.Get(), "line");

        // The polygon goes through the paint symbol, so its fill and its text are both painted.
        // The line goes straight to the curve op, whose last argument, 10, is the distance along
        // the line; it comes back as the first argument of the recorded DrawTextAt(10, 0, 0, 0).
        Check(symbol->DrawZKRPath(canvas.Get(), polygon.Get(), -1) == S_OK,
              "drawing the polygon with its text");
        Check(curve->PaintPath(canvas.Get(), path.Get(), nullptr, 10.0) == S_OK,
              "drawing the text along the line");
        // Six call names are enough to show who calls whom. For the polygon: the fill's DrawPath,
        // the layout by SetTextInArea, then DrawCurrentText, which hands over to the text draw and
        // so leads to DrawText(1), the fill of the letters. The line repeats this with
        // SetCharacterText and DrawTextAt. The order is compared too, so text painted under the
        // fill would fail.
        const std::vector<std::string> calls =
            canvas->CallsOf({"DrawPath", "SetTextInArea", "SetCharacterText", "DrawCurrentText",
                             "DrawTextAt", "DrawText"});
        std::printf("  text calls:\n");
        for (const std::string& call : calls)
            std::printf("    %s\n", call.c_str());
        Check(
            calls == std::vector<std::string>{"DrawPath(polygon, 1)",
                                              "SetTextInArea(text, multipath, [1 0 0; 0 1 0], 0)",
                                              "DrawCurrentText(0)", "DrawText(1)",
                                              "SetCharacterText(text, line, [1 0 0; 0 1 0], 0, 0)",
                                              "DrawTextAt(10, 0, 0, 0)", "DrawText(1)"},
            "the fill, then the text in the polygon and along the line through its text draw");
        Check(canvas->BracketProblems().empty(), "every canvas bracket is closed");
        Trelmar::DRect bounds;
        // Asks the area op itself, so the polygon's fill does not widen the answer. At y 45 the
        // slanting edges are at x 12.5 and 27.5. The text starts at the left one and is 12 wide,
        // giving 12.5 to 24.5; one unit more on each side makes 11.5 to 25.5, and y 40 to 50
        // becomes 39 to 51.
        area->QueryPathBounds(canvas.Get(), polygon.Get(), zoltZKRBoundsType(1), &bounds);
        std::printf("  cells of the text in the polygon: (%g, %g) - (%g, %g)\n", bounds.xmin,
                    bounds.ymin, bounds.xmax, bounds.ymax);
        // The top line (y 40 to 50) spans x 12.5 to 27.5 at its middle; the
        // cells grow by one device unit.
        Check(bounds == Trelmar::DRect(11.5, 39, 25.5, 51), "the text sits in the top line");
    }

    // A simple marker (red fill, dark outline, size 6) at each point of a
    // five-point multipoint and at the centre of a polygon's bounds.
    void DrawSimpleMarkers() {
        std::printf("drawing a simple marker (fill + outline, size 6):\n");
        ComPtr<IZKRSimpleMarkerSymbol> marker;
        ComPtr<IZKRColor> red, dark;
        if (FAILED(Make(CLSID_ZKRSimpleMarkerSymbol, &marker)) ||
            FAILED(ZKR::CreateRGBColor8(220, 40, 40, 255, red.Put())) ||
            FAILED(ZKR::CreateRGBColor8(30, 30, 60, 255, dark.Put()))) {
            Check(false, "creating the simple marker and its colours");
            return;
        }
        // The marker's size is set through a second interface of the same object. Without that
        // interface the pointer is null, and the chain below stops at its first term.
        ComPtr<IZKRMarkerTransformation> size = marker.As<IZKRMarkerTransformation>();
        // The height of 6 returns as a half size of 3 in the recorded calls, and the stroke width
        // of 1 and the two colours appear there as well, so these values and the expected string
        // further down have to change together.
        const bool built = size && SUCCEEDED(marker->putref_Color(red.Get())) &&
                           SUCCEEDED(marker->putref_StrokeColor(dark.Get())) &&
                           SUCCEEDED(marker->put_StrokeWidth(1.0)) &&
                           SUCCEEDED(size->put_Height(6.0));
        Check(built, "setting the marker's colours and size");
        ComPtr<IZKRMultiPoint> points;
        ComPtr<IZKRPath> polygon;
        zolt::engine::CreateMultiPoint(nullptr, points.Put());
        zolt::engine::CreatePath(nullptr, polygon.Put());
        ComPtr<ZKR::ReferenceCanvas> canvas = ZKR::ReferenceCanvas::Create();
        if (!built || !points || !polygon || !canvas) {
            Check(false, "making the geometries and the canvas");
            return;
        }
        const Trelmar::DPoint at[] = {{0, 0}, {10, 5}, {20, 0}, {30, 5}, {40, 0}};
        points->Query26(at, LONG(std::size(at)));
        // The pentagon of the other scenes, moved right by 100. Its bounds are (90, 0) to (150,
        // 50), so their centre is ((90 + 150) / 2, (0 + 50) / 2) = (120, 25), the place where the
        // polygon's marker is expected.
        const Trelmar::DPoint corners[] = {{100, 0}, {140, 0}, {150, 30}, {120, 50}, {90, 30}};
        polygon->Query72(corners, LONG(std::size(corners)));
        polygon->CloseFigure();
        canvas->Name(red.Get(), "red");
        canvas->Name(dark.Get(), "dark");
        // Both draws go to the same canvas and their calls add up: five from the multipoint and
        // one from the polygon make the six that are checked. The polygon is drawn second, so its
        // marker is the last entry of the list.
        HRESULT hr = marker->DrawZKRMultiPoint(canvas.Get(), points.Get(), -1);
        Check(hr == S_OK, "drawing the multipoint");
        hr = marker->DrawZKRPath(canvas.Get(), polygon.Get(), -1);
        Check(hr == S_OK, "drawing the polygon");
        const std::vector<std::string> draws = canvas->CallsOf({"DrawSimpleMarker"});
        std::printf(
            "  DrawSimpleMarker calls (position, shape, half size, fill, stroke width, "
            "stroke):\n");
        for (const std::string& call : draws)
            std::printf("    %s\n", call.c_str());
        Check(draws.size() == 6, "one marker per point and one for the polygon");
        // The test for an empty list comes first, because back() on an empty vector is undefined.
        // Reading the expected text from the left: centre (120, 25), shape 0, half of 6, the fill
        // colour, the stroke width and the stroke colour.
        Check(!draws.empty() && draws.back() == "DrawSimpleMarker((120 25), 0, 3, red, 1, dark)",
              "the polygon's marker sits at the centre of its bounds");
    }

    // A picture marker made from a 4 x 2 pixel PNG, drawn at three points:
    // the canvas makes its texture once and draws it once per point.
    void DrawPictureMarkers() {
        std::printf("drawing a picture marker from a 4 x 2 PNG at three points:\n");
        // Static storage keeps the bytes in place for the whole run, so it makes no difference
        // whether the stream reads them where they lie or holds its own copy.
        static constexpr BYTE kPng[] = {
            0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48,
            0x44, 0x52, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06, 0x00, 0x00,
            0x00, 0x7F, 0xA8, 0x7D, 0x63, 0x00, 0x00, 0x00, 0x19, 0x49, 0x44, 0x41, 0x54, 0x78,
            0xDA, 0x63, 0x38, 0xC1, 0xA0, 0xF1, 0xFF, 0x84, 0x06, 0x10, 0x07, 0x00, 0x71, 0x85,
            0xC6, 0x7F, 0x06, 0x74, 0x01, 0x00, 0x1E, 0x85, 0x11, 0x59, 0x0D, 0xBD, 0x9A, 0x2B,
            0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
        ComPtr<IZKRPictureMarkerSymbol> marker;
        ComPtr<ZKR::EngineImage> image = ZKR::EngineImage::Create();
        ComPtr<IStream> bytes;
        // The stream's creation is judged by its pointer in the condition below. There the marker,
        // the image and the stream are tested in turn, and the decoding comes last because it
        // needs both the image and the stream.
        ZKR::CreateMemoryStreamOnBytes(kPng, sizeof kPng, bytes.Put());
        if (FAILED(Make(CLSID_ZKRPictureMarkerSymbol, &marker)) || !image || !bytes ||
            FAILED(image->LoadFromStream(u"png", bytes.Get(), sizeof kPng, VARIANT_FALSE))) {
            Check(false, "creating the picture marker and decoding its PNG");
            return;
        }
        Check(SUCCEEDED(marker->SetupPicture(image.Get(), nullptr, nullptr, VARIANT_TRUE)),
              "setting up the picture, sized from its pixels");
        ComPtr<IZKRMultiPoint> points;
        zolt::engine::CreateMultiPoint(nullptr, points.Put());
        ComPtr<ZKR::ReferenceCanvas> canvas = ZKR::ReferenceCanvas::Create();
        if (!points || !canvas) {
            Check(false, "making the multipoint and the canvas");
            return;
        }
        const Trelmar::DPoint at[] = {{0, 0}, {10, 5}, {20, 0}};
        points->Query26(at, LONG(std::size(at)));
        // Gives the image a name through its IZKRImage interface, so that the printed calls show
        // "png" for it.
        canvas->Name(static_cast<IZKRImage*>(image.Get()), "png");
        const HRESULT hr = marker->DrawZKRMultiPoint(canvas.Get(), points.Get(), -1);
        Check(hr == S_OK, "drawing the multipoint");
        // Looks at the two calls that tell sharing from repetition. Three points need three
        // DrawImage calls, but a texture made anew for each point would show as three CreateImage
        // calls instead of one.
        const std::vector<std::string> calls = canvas->CallsOf({"CreateImage", "DrawImage"});
        std::printf(
            "  CreateImage (image, colour map, tint, flag) and DrawImage (texture, x, y, "
            "width, height, frame, filter) calls:\n");
        for (const std::string& call : calls)
            std::printf("    %s\n", call.c_str());
        Check(canvas->CallsOf({"CreateImage"}).size() == 1, "one texture for the three markers");
        Check(canvas->CallsOf({"DrawImage"}).size() == 3, "one DrawImage per point");
        Check(canvas->BracketProblems().empty(), "the canvas is left tidy");
    }

    // A text marker "Hi" (12 by 10 in the reference font), centred on each of
    // the simple markers' five points: one layout for the multipoint, then
    // per point only the text transformation moves.
    // A text painter with a one-colour halo and a glyph shadow, drawn in a
    // the demo polygon, along a line and at a point.
    void DrawTextPainter() {
        std::printf(
            "drawing a label with halo and shadow in a polygon, along a line and at a point:\n");
        ComPtr<IZKRTextPainter> painter;
        ComPtr<IZKRPaintSymbol> halo;
        ComPtr<IZKRSimpleFillOp> fill;
        if (FAILED(Make(CLSID_ZKRTextPainter, &painter)) ||
            FAILED(Make(CLSID_ZKRPaintSymbol, &halo)) ||
            FAILED(Make(CLSID_ZKRSimpleFillOp, &fill))) {
            Check(false, "creating the text painter and its halo symbol");
            return;
        }
        // The halo is painted by a paint symbol of its own with a white fill, separate from the
        // colour of the letters. Its reach is set on the painter as 1.5, and the glyph shadow is a
        // plain colour with an offset of one unit in x and minus one in y.
        ComPtr<IZKRPattern> white = Solid(255, 255, 255);
        ComPtr<IZKRPaintingOpCollection> ops;
        ComPtr<IZKRColor> shadow;
        ZKR::CreateRGBColor8(60, 60, 60, 255, shadow.Put());
        const bool built = white && shadow && SUCCEEDED(fill->putref_Pattern(white.Get())) &&
                           SUCCEEDED(halo->get_PaintingOpCollection(ops.Put())) &&
                           SUCCEEDED(ops->Add(fill.Get())) &&
                           SUCCEEDED(painter->put_Text(zolt::Bstr(u"Label").Get(), -1)) &&
                           SUCCEEDED(painter->putref_HaloSymbol(halo.Get())) &&
                           SUCCEEDED(painter->put_HaloSize(1.5)) &&
                           SUCCEEDED(painter->putref_GlyphShadowColor(shadow.Get())) &&
                           SUCCEEDED(painter->put_GlyphShadowOffsetX(1)) &&
                           SUCCEEDED(painter->put_GlyphShadowOffsetY(-1));
        Check(built, "setting the label, its halo and its shadow");
        // The polygon and the line are both path objects. What makes one an area and the other a
        // line for the painter is the geometry type handed over with it, not the class of the
        // object.
        ComPtr<IZKRPath> polygon, line;
        ComPtr<IZKRMultiPoint> point;
        zolt::engine::CreatePath(nullptr, polygon.Put());
        zolt::engine::CreatePath(nullptr, line.Put());
        zolt::engine::CreateMultiPoint(nullptr, point.Put());
        if (!built || !polygon || !line || !point)
            return;
        const Trelmar::DPoint corners[] = {{0, 0}, {40, 0}, {50, 30}, {20, 50}, {-10, 30}};
        polygon->Query72(corners, LONG(std::size(corners)));
        polygon->CloseFigure();
        // Three points make a line that rises from (0, 60) to (30, 70) and falls again to (60,
        // 60), so the text on it has to cope with a bend. The figure is not closed, unlike the
        // polygon's.
        const Trelmar::DPoint along[] = {{0, 60}, {30, 70}, {60, 60}};
        line->Query72(along, LONG(std::size(along)));
        // A single place is passed as a multipoint with one entry, together with the type for a
        // point.
        const Trelmar::DPoint at{80, 20};
        point->Query26(&at, 1);
        // The geometry pointer is borrowed. The smart pointers declared above own the objects and
        // outlive the table, so a row must not release what it points to.
        struct Road {
            const char* what;
            IZKRGeometry* geometry;
            zoltGeometryType type;
        };
        const Road roads[] = {{"in the polygon", polygon.Get(), zoltGeometryPolygon},
                              {"along the line", line.Get(), zoltGeometryPolyline},
                              {"at the point", point.Get(), zoltGeometryPoint}};
        // The painter is the same for all three geometries while the canvas is new each time. The
        // counts below therefore belong to one draw, and a painter that carried something over
        // from the previous geometry would show up as a wrong count.
        for (const Road& road : roads) {
            ComPtr<ZKR::ReferenceCanvas> canvas = ZKR::ReferenceCanvas::Create();
            if (!canvas)
                return;
            const HRESULT hr = painter->DrawZKRGeometry(canvas.Get(), road.geometry, road.type);
            std::printf("  %s: %s\n", road.what, Hex(hr).c_str());
            for (const std::string& call :
                 canvas->CallsOf({"SetTextInBox", "SetTextOnPath", "SetTextInArea", "BeginHalo",
                                  "DrawTextAt", "RestoreState", "ClearCurrentText"}))
                std::printf("    %s\n", call.c_str());
            Check(hr == S_OK, road.what);
            // The shadow and the text are drawn once inside the halo block and once more after it,
            // 2 x 2 = 4 calls. The count is the same for the polygon, the line and the point,
            // although each of them is laid out by a different call.
            Check(canvas->CallsOf({"DrawTextAt"}).size() == 4,
                  "shadow and text drawn in the halo block and after it");
            Check(canvas->BracketProblems().empty(), "the canvas is left tidy");
        }
    }

    void DrawTextMarkers() {
        std::printf("drawing a text marker \"Hi\" centred on five points:\n");
        ComPtr<IZKRTextMarkerSymbol> marker;
        ComPtr<ZKR::ReferenceFormattedText> text = ZKR::ReferenceFormattedText::Create();
        ComPtr<ZKR::ReferenceParagraphFormat> centred = ZKR::ReferenceParagraphFormat::Create();
        ComPtr<IZKRFont> font(ZKR::ReferenceFont::Create().Get());
        if (FAILED(Make(CLSID_ZKRTextMarkerSymbol, &marker)) || !text || !centred || !font) {
            Check(false, "creating the text marker and its text");
            return;
        }
        // The centring is a property of the paragraph format, not of the marker. "Hi" takes 12 by
        // 10, so centring moves the text by half of that: the matrix for the point (0, 0) has the
        // offsets 0 - 6 = -6 and 0 - 5 = -5.
        centred->put_Alignment(ZKRAlignmentCenter);
        centred->put_VerticalAlignment(ZKRVerticalAlignmentCenter);
        ComPtr<IZKRTextProperties> props = marker.As<IZKRTextProperties>();
        // The text gets its font and the centred format in one call and only then goes into the
        // marker. The marker takes it through IZKRTextProperties, another interface of the same
        // object, which is tested before its use.
        const bool built = props &&
                           SUCCEEDED(text->SetPlainText(zolt::Bstr(u"Hi").Get(), font.Get(),
                                                        centred.Get(), nullptr)) &&
                           SUCCEEDED(props->putref_FormattedText(text.Get()));
        Check(built, "setting the marker's centred text");
        ComPtr<IZKRMultiPoint> points;
        zolt::engine::CreateMultiPoint(nullptr, points.Put());
        ComPtr<ZKR::ReferenceCanvas> canvas = ZKR::ReferenceCanvas::Create();
        if (!built || !points || !canvas) {
            Check(false, "making the multipoint and the canvas");
            return;
        }
        // The five places of the simple markers. They differ in both x and y, but the text is the
        // same at each of them, which is what allows a single layout.
        const Trelmar::DPoint at[] = {{0, 0}, {10, 5}, {20, 0}, {30, 5}, {40, 0}};
        points->Query26(at, LONG(std::size(at)));
        Check(marker->DrawZKRMultiPoint(canvas.Get(), points.Get(), -1) == S_OK,
              "drawing the multipoint");
        const std::vector<std::string> calls =
            canvas->CallsOf({"put_TextTransformation", "SetTextInBox", "DrawCurrentText"});
        std::printf("  text calls:\n");
        for (const std::string& call : calls)
            std::printf("    %s\n", call.c_str());
        // Compares the whole list with a list of one entry, so this checks two things at once:
        // that the box is 12 by 10, and that the text was laid out once and not five times.
        Check(canvas->CallsOf({"SetTextInBox"}) ==
                  std::vector<std::string>{"SetTextInBox(text, 12, 10, 0)"},
              "one layout for the five markers");
        Check(canvas->CallsOf({"DrawCurrentText"}).size() == 5, "one text draw per point");
        Check(!calls.empty() && calls[1] == "SetTextInBox(text, 12, 10, 0)" &&
                  calls[0] == "put_TextTransformation([1 0 -6; 0 1 -5])",
              "the first text is centred on (0, 0)");
        Check(canvas->BracketProblems().empty(), "the canvas is left tidy");
    }

    // A generic marker whose content holds a paint symbol on a square path
    // and a simple marker on a two-point multipoint, drawn with a halo at
    // three points: each point draws the content inside its halo block and
    // then plainly.
    void DrawGenericMarker() {
        std::printf("drawing a generic marker (paint symbol square + two simple markers, halo):\n");
        ComPtr<IZKRMarkerSymbol> marker;
        ComPtr<IZKRPaintSymbol> paint;
        ComPtr<IZKRSimpleFillOp> fill;
        ComPtr<IZKRSimpleMarkerSymbol> dot;
        ComPtr<IZKRSymbolMarkerGraphics> square, dots;
        if (FAILED(Make(CLSID_ZKRMarkerSymbol, &marker)) ||
            FAILED(Make(CLSID_ZKRPaintSymbol, &paint)) ||
            FAILED(Make(CLSID_ZKRSimpleFillOp, &fill)) ||
            FAILED(Make(CLSID_ZKRSimpleMarkerSymbol, &dot)) ||
            FAILED(Make(CLSID_ZKRSymbolMarkerGraphics, &square)) ||
            FAILED(Make(CLSID_ZKRSymbolMarkerGraphics, &dots))) {
            Check(false, "creating the generic marker and its content");
            return;
        }
        // The patterns, colours and geometries are created here and tested together below, before
        // the first of them is used.
        ComPtr<IZKRPattern> blue = Solid(40, 80, 200);
        ComPtr<IZKRColor> red, white;
        ZKR::CreateRGBColor8(220, 40, 40, 255, red.Put());
        ZKR::CreateRGBColor8(255, 255, 255, 255, white.Put());
        ComPtr<IZKRPath> path;
        ComPtr<IZKRMultiPoint> pair, points;
        zolt::engine::CreatePath(nullptr, path.Put());
        zolt::engine::CreateMultiPoint(nullptr, pair.Put());
        zolt::engine::CreateMultiPoint(nullptr, points.Put());
        ComPtr<ZKR::ReferenceCanvas> canvas = ZKR::ReferenceCanvas::Create();
        if (!blue || !red || !white || !path || !pair || !points || !canvas) {
            Check(false, "making the patterns, colours, geometries and the canvas");
            return;
        }
        // The content is drawn in the marker's own coordinates: a square of 8 by 8 and, at its
        // opposite corners (0, 0) and (8, 8), the two dots. The places where the marker is drawn
        // are a separate multipoint, 50 apart, so neighbouring markers do not overlap.
        const Trelmar::DRect box(0, 0, 8, 8);
        path->Query74(&box);
        const Trelmar::DPoint ends[] = {{0, 0}, {8, 8}};
        pair->Query26(ends, LONG(std::size(ends)));
        const Trelmar::DPoint at[] = {{0, 0}, {50, 0}, {100, 0}};
        points->Query26(at, LONG(std::size(at)));
        ComPtr<IZKRPaintingOpCollection> ops;
        ComPtr<IZKRMarker> content;
        ComPtr<IZKRMarkerGraphicsCollection> collection;
        // One term is an assignment used as a condition: it queries the collection from the
        // marker's content and stops the chain if the result is null. It has to stand after
        // get_Marker, which fills content, and before the two Add calls. Each content symbol is
        // paired with its geometry before the pair is added.
        const bool built =
            SUCCEEDED(fill->putref_Pattern(blue.Get())) &&
            SUCCEEDED(paint->get_PaintingOpCollection(ops.Put())) &&
            SUCCEEDED(ops->Add(fill.Get())) && SUCCEEDED(dot->putref_Color(red.Get())) &&
            SUCCEEDED(square->putref_Content(paint.Get())) &&
            SUCCEEDED(square->putref_Geometry(path.Get())) &&
            SUCCEEDED(dots->putref_Content(dot.Get())) &&
            SUCCEEDED(dots->putref_Geometry(pair.Get())) &&
            SUCCEEDED(marker->get_Marker(content.Put())) &&
            (collection = content.As<IZKRMarkerGraphicsCollection>()) &&
            SUCCEEDED(collection->Add(square.Get())) && SUCCEEDED(collection->Add(dots.Get())) &&
            SUCCEEDED(marker->put_HaloSize(1.5)) &&
            SUCCEEDED(marker->putref_HaloColor(white.Get()));
        Check(built, "filling the generic marker's collection and setting its halo");
        if (!built)
            return;
        canvas->Name(white.Get(), "white");
        canvas->Name(red.Get(), "red");
        const HRESULT hr = marker->DrawZKRMultiPoint(canvas.Get(), points.Get(), -1);
        Check(hr == S_OK, "drawing the generic marker at three points");
        // Per point the content is drawn twice, in the halo block and plainly. With two dots in
        // the content this gives 3 points x 2 dots x 2 passes = 12 simple markers, against three
        // halo blocks.
        const std::vector<std::string> calls =
            canvas->CallsOf({"BeginHalo", "RestoreState", "DrawPath", "DrawSimpleMarker"});
        std::printf("  halo blocks and drawing calls:\n");
        for (const std::string& call : calls)
            std::printf("    %s\n", call.c_str());
        Check(canvas->CallsOf({"BeginHalo"}).size() == 3, "one halo block per point");
        Check(canvas->CallsOf({"DrawSimpleMarker"}).size() == 12,
              "two simple markers, in the halo and plainly, at each point");
        Check(canvas->BracketProblems().empty(), "every canvas bracket is closed");
    }

    // A multilayer marker: a background, a clipping layer, a halo and two
    // simple-marker layers, at three points on the screen canvas and on an
    // export canvas that keeps marker objects; then a single-layer one with
    // marker options 2, which the exporter gets as one marker object per point.
    void DrawMultilayerMarker() {
        std::printf(
            "drawing a multilayer marker (background, clipping layer, halo, two layers):\n");
        // "marker" receives two layers, a clipping layer, a background and a halo. "single" has
        // one layer and none of the rest, so that the marker objects on the export canvas can be
        // told apart from the output of the first.
        ComPtr<IZKRMultilayerMarkerSymbol> marker, single;
        ComPtr<IZKRSimpleMarkerSymbol> big, small, clip, only;
        if (FAILED(Make(CLSID_ZKRMultilayerMarkerSymbol, &marker)) ||
            FAILED(Make(CLSID_ZKRMultilayerMarkerSymbol, &single)) ||
            FAILED(Make(CLSID_ZKRSimpleMarkerSymbol, &big)) ||
            FAILED(Make(CLSID_ZKRSimpleMarkerSymbol, &small)) ||
            FAILED(Make(CLSID_ZKRSimpleMarkerSymbol, &clip)) ||
            FAILED(Make(CLSID_ZKRSimpleMarkerSymbol, &only))) {
            Check(false, "creating the multilayer markers and their layers");
            return;
        }
        ComPtr<IZKRColor> red, white;
        ZKR::CreateRGBColor8(220, 40, 40, 255, red.Put());
        ZKR::CreateRGBColor8(255, 255, 255, 255, white.Put());
        ComPtr<ZKR::ReferenceBackground> background = ZKR::ReferenceBackground::Create();
        ComPtr<IZKRMultiPoint> points;
        zolt::engine::CreateMultiPoint(nullptr, points.Put());
        if (!red || !white || !background || !points) {
            Check(false, "making the colours, the background and the points");
            return;
        }
        const Trelmar::DPoint at[] = {{20, 20}, {60, 20}, {100, 20}};
        points->Query26(at, LONG(std::size(at)));
        background->SetMargins(1, 1, 1, 1);
        ComPtr<IZKRMarkerSymbolCollection> layers, singleLayers;
        // The clipping layers are reached through a C++ interface of the marker and not through
        // the one used for its other settings. The pointer is null if the object does not offer
        // it, which the chain below tests first.
        ComPtr<Ostrivel::ICPPZKRMultilayerMarkerSymbol> native =
            QueryAs<Ostrivel::ICPPZKRMultilayerMarkerSymbol>(marker.Get());
        ComPtr<IZKRMarkerSymbolCollection> clipping;
        // Attach takes over the pointer that GetClippingCollection returns without adding a
        // reference, so the smart pointer's release is the one that balances that call. Plain
        // construction in its place would risk counting the reference twice and keeping the module
        // from unloading.
        if (native)
            clipping = ComPtr<IZKRMarkerSymbolCollection>::Attach(native->GetClippingCollection());
        // Sets the size through the transformation interface, as in DrawSimpleMarkers, and answers
        // with a bool so that it fits into the chain below. The queried pointer is a temporary
        // that lives until the setter has returned.
        auto sized = [](IZKRSimpleMarkerSymbol* m, double size) {
            return SUCCEEDED(QueryAs<IZKRMarkerTransformation>(m)->put_Height(size));
        };
        // The four dots are coloured and sized before they are added: 10 and 4 for the two visible
        // layers, 8 for the clipping layer and 6 for the layer of the single marker. The smaller
        // white layer is added after the larger red one.
        const bool built =
            native && clipping && SUCCEEDED(big->putref_Color(red.Get())) && sized(big.Get(), 10) &&
            SUCCEEDED(small->putref_Color(white.Get())) && sized(small.Get(), 4) &&
            SUCCEEDED(clip->putref_Color(white.Get())) && sized(clip.Get(), 8) &&
            SUCCEEDED(only->putref_Color(red.Get())) && sized(only.Get(), 6) &&
            SUCCEEDED(marker->get_Collection(layers.Put())) && SUCCEEDED(layers->Add(big.Get())) &&
            SUCCEEDED(layers->Add(small.Get())) && SUCCEEDED(clipping->Add(clip.Get())) &&
            SUCCEEDED(marker->putref_Background(background.Get())) &&
            SUCCEEDED(marker->put_HaloSize(1)) &&
            SUCCEEDED(marker->putref_HaloColor(white.Get())) &&
            SUCCEEDED(single->get_Collection(singleLayers.Put())) &&
            SUCCEEDED(singleLayers->Add(only.Get())) &&
            SUCCEEDED(single->put_MarkerOptions(zoltZKRMarkerOpts(2)));
        Check(built, "filling the multilayer markers");
        if (!built)
            return;
        // Comes after the test of built, because native is known not to be null from there on.
        native->SetClippingType(zoltZKRSymbolClippingInside);
        // The same two markers are drawn first for the screen and then for export, each time on a
        // new canvas. The first pass provides the contrast: the marker objects expected on the
        // exporter must be absent from it.
        for (const bool exporting : {false, true}) {
            ComPtr<ZKR::ReferenceCanvas> canvas = ZKR::ReferenceCanvas::Create();
            if (!canvas) {
                Check(false, "making the canvas");
                return;
            }
            canvas->Name(white.Get(), "white");
            canvas->Name(red.Get(), "red");
            // Export with vector shapes, marker fills and marker objects kept.
            if (exporting)
                canvas->DeviceSettings().deviceKind = 0xF00;
            // The single-layer marker is drawn only if the first draw succeeded, so hr keeps the
            // first error. Both draws are recorded on one canvas, and the counts below cover the
            // two together.
            HRESULT hr = marker->DrawZKRMultiPoint(canvas.Get(), points.Get(), -1);
            if (SUCCEEDED(hr))
                hr = single->DrawZKRMultiPoint(canvas.Get(), points.Get(), -1);
            Check(hr == S_OK, exporting ? "drawing the multilayer markers on the export canvas"
                                        : "drawing the multilayer markers on the screen canvas");
            std::printf("  %s canvas: background, clip, halo, layers and marker objects:\n",
                        exporting ? "export" : "screen");
            for (const std::string& call :
                 canvas->CallsOf({"DrawPath", "BeginClip", "BeginHalo", "DrawSimpleMarker",
                                  "Export.BeginMarker", "Export.EndMarker", "Export.BeginGroup",
                                  "Export.EndGroup"}))
                std::printf("    %s\n", call.c_str());
            // Three and not six, although two markers are drawn at three points each, because a
            // halo is set on the first marker alone.
            Check(canvas->CallsOf({"BeginHalo"}).size() == 3, "one halo block per point");
            // The literals are unsigned so that the conditional has an unsigned type, like the
            // size it is compared with. With three points and one object per point the exporter
            // should record 3, and the screen canvas 0.
            Check(canvas->CallsOf({"Export.BeginMarker"}).size() == (exporting ? 3u : 0u),
                  "a marker object per point of the single-layer marker on the exporter only");
            Check(canvas->BracketProblems().empty(), "every canvas bracket is closed");
        }
    }

    // A paint symbol whose fill paints a 45 degree hatch of thin dark lines
    // 6 apart into the same polygon: the fill clips to the polygon and the
    // hatch strokes each line across the polygon's bounds.
    void DrawHatchedPolygon() {
        std::printf("drawing a polygon filled with a 45 degree hatch:\n");
        ComPtr<IZKRPaintSymbol> symbol;
        ComPtr<IZKRSimpleFillOp> fill;
        ComPtr<IZKRHatchPattern> hatch;
        ComPtr<IZKRSimpleStrokeOp> line;
        if (FAILED(Make(CLSID_ZKRPaintSymbol, &symbol)) ||
            FAILED(Make(CLSID_ZKRSimpleFillOp, &fill)) ||
            FAILED(Make(CLSID_ZKRHatchPattern, &hatch)) ||
            FAILED(Make(CLSID_ZKRSimpleStrokeOp, &line))) {
            Check(false, "creating the paint symbol, the fill, the hatch and its stroke");
            return;
        }
        ComPtr<IZKRPattern> dark = Solid(30, 30, 60);
        ComPtr<IZKRSimplePaintingOpCollection> strokes;
        ComPtr<IZKRPaintingOpCollection> ops;
        // The parts are nested from the inside out: the dark pattern colours the stroke, the
        // stroke goes into the hatch, the hatch is the pattern of the fill, and the fill goes into
        // the symbol. The rotation is in radians, so pi / 4 is 45 degrees.
        const bool built = dark && SUCCEEDED(line->putref_Pattern(dark.Get())) &&
                           SUCCEEDED(line->put_Width(1.0)) &&
                           SUCCEEDED(hatch->put_Rotation(std::numbers::pi / 4)) &&
                           SUCCEEDED(hatch->put_Separation(6.0)) &&
                           SUCCEEDED(hatch->get_StrokeCollection(strokes.Put())) &&
                           SUCCEEDED(strokes->Add(line.Get())) &&
                           SUCCEEDED(fill->putref_Pattern(hatch.Get())) &&
                           SUCCEEDED(symbol->get_PaintingOpCollection(ops.Put())) &&
                           SUCCEEDED(ops->Add(fill.Get()));
        Check(built, "putting the hatched fill into the symbol");
        if (!built)
            return;

        ComPtr<IZKRPath> polygon;
        zolt::engine::CreatePath(nullptr, polygon.Put());
        ComPtr<ZKR::ReferenceCanvas> canvas = ZKR::ReferenceCanvas::Create();
        if (!polygon || !canvas) {
            Check(false, "making the polygon and the reference canvas");
            return;
        }
        const Trelmar::DPoint corners[] = {{0, 0}, {40, 0}, {50, 30}, {20, 50}, {-10, 30}};
        polygon->Query72(corners, LONG(std::size(corners)));
        polygon->CloseFigure();
        canvas->Name(polygon.Get(), "polygon");
        Check(symbol->SetupCanvas(canvas.Get()) == S_OK, "SetupCanvas");
        Check(symbol->DrawZKRPath(canvas.Get(), polygon.Get(), -1) == S_OK,
              "drawing the hatched polygon");

        // Lists the calls that surround the hatch lines: the clip to the polygon, the pushed state
        // with the turned coordinate space, and their ends. They are printed for the reader; the
        // checks below look at the lines and the polygon.
        const std::vector<std::string> outline =
            canvas->CallsOf({"BeginClip", "PushGraphicState", "put_Transformation",
                             "PopGraphicState", "RestoreState"});
        std::printf("  clip and hatch space:\n");
        for (const std::string& call : outline)
            std::printf("    %s\n", call.c_str());
        // The hatch lines are unnamed paths that are only stroked, so they read "DrawPath(path,
        // 2)" and do not mix with the named polygon. Their number follows from the turned bounds:
        // the grown corner (50.5, -0.5) gives -51 x 0.7071 / 6 = -6.01, and (-10.5, 50.5) gives 61
        // x 0.7071 / 6 = 7.19.
        const std::vector<std::string> lines = canvas->CallsOf({"DrawPath"});
        const auto stroked = std::count(lines.begin(), lines.end(), "DrawPath(path, 2)");
        // std::count returns the iterator's difference type, whose width depends on the platform;
        // the cast makes it match %ld.
        std::printf("  hatch lines stroked: %ld\n", long(stroked));
        // The bounds (-10 0 50 50), grown by the stroke's half width, span
        // hatch y from -6.01 to 7.19: lines -7 to 7.
        Check(stroked == 15, "fifteen hatch lines cross the polygon's bounds");
        Check(std::find(lines.begin(), lines.end(), "DrawPath(polygon, 1)") != lines.end(),
              "the polygon is drawn into the clip");
        Check(canvas->BracketProblems().empty(), "every canvas bracket is closed");
    }

    // Fills of the polygon with a gradient from blue to yellow: four
    // straight bands (type 0), which paint the polygon's bounds inside the
    // fill's clip, and a continuous circular gradient (type 6), which puts a
    // texture rendered from the ramp on the brush and needs no clip.
    void DrawGradientPolygons() {
        std::printf("drawing a polygon filled with gradients:\n");
        // The ramp is made once, outside the loop, and shared by both gradients. It has a single
        // part that runs from blue to yellow in RGB.
        ComPtr<IZKRContinuousColorRamp> ramp;
        ComPtr<IZKRColor> blue, yellow;
        if (FAILED(Make(CLSID_ZKRContinuousColorRamp, &ramp)) ||
            FAILED(ZKR::CreateRGBColor8(40, 80, 200, 255, blue.Put())) ||
            FAILED(ZKR::CreateRGBColor8(230, 200, 40, 255, yellow.Put())) ||
            FAILED(ramp->AppendPart(nullptr, blue.Get(), yellow.Get(), 0.0, 0, zoltZKRColorSpaceRGB,
                                    zoltZKRPolarShorter))) {
            Check(false, "making the colour ramp");
            return;
        }
        struct Kind {
            const char* name;
            zoltZKRGradientType type;
        };
        // Each kind gets its own fill, gradient, polygon and canvas. This matters for the checks,
        // since a texture left on the brush by one kind would otherwise be seen in the other.
        for (const Kind kind : {Kind{"four straight bands (type 0)", zoltZKRGradientLinearBands},
                                Kind{"a continuous circle (type 6)", zoltZKRGradientCircular}}) {
            ComPtr<IZKRSimpleFillOp> fill;
            ComPtr<IZKRGradientPattern> gradient;
            ComPtr<IZKRPath> polygon;
            zolt::engine::CreatePath(nullptr, polygon.Put());
            ComPtr<ZKR::ReferenceCanvas> canvas = ZKR::ReferenceCanvas::Create();
            // Creation and set-up share one chain here. The polygon and the canvas were made above
            // and are tested first; each Make then fills the pointer that the next terms use. The
            // interval count of 4 is set for both kinds, and in the banded one it appears as four
            // rectangles.
            const bool built = polygon && canvas && SUCCEEDED(Make(CLSID_ZKRSimpleFillOp, &fill)) &&
                               SUCCEEDED(Make(CLSID_ZKRGradientPattern, &gradient)) &&
                               SUCCEEDED(gradient->put_GradientType(kind.type)) &&
                               SUCCEEDED(gradient->put_IntervalCount(4)) &&
                               SUCCEEDED(gradient->SetGradientSize(1.0, zoltZKRUnitsRelative)) &&
                               SUCCEEDED(gradient->putref_ColorRamp(ramp.Get())) &&
                               SUCCEEDED(fill->putref_Pattern(gradient.Get()));
            Check(built, "setting up the gradient fill");
            if (!built)
                return;
            const Trelmar::DPoint corners[] = {{0, 0}, {40, 0}, {50, 30}, {20, 50}, {-10, 30}};
            polygon->Query72(corners, LONG(std::size(corners)));
            polygon->CloseFigure();
            canvas->Name(polygon.Get(), "polygon");
            // The fill is used directly, without a paint symbol around it, so the scene has to
            // call SetupCanvas itself before PaintPath.
            Check(fill->SetupCanvas(canvas.Get()) == S_OK, "SetupCanvas");
            Check(fill->PaintPath(canvas.Get(), polygon.Get(), nullptr, 0.0) == S_OK,
                  "filling the polygon with the gradient");
            std::printf("  %s:\n", kind.name);
            for (const std::string& call : canvas->CallsOf(
                     {"BeginClip", "DrawRect", "DrawPath", "Brush.putref_Texture", "RestoreState"}))
                std::printf("    %s\n", call.c_str());
            // The two kinds leave different traces. Bands are rectangles that cover more than the
            // polygon, so they need one clip and give one DrawRect per interval, 4 in all. The
            // circular gradient is carried by the brush, so the polygon is filled as it is, with
            // flag 1 for a fill.
            if (kind.type == zoltZKRGradientLinearBands) {
                Check(canvas->CallsOf({"BeginClip"}).size() == 1, "the bands are clipped");
                Check(canvas->CallsOf({"DrawRect"}).size() == 4, "one rectangle per band");
            } else {
                // Reads the brush after PaintPath has returned: the texture is still set on it at
                // that point. Comparing the full DrawPath list also shows that the polygon was
                // filled once.
                Check(canvas->Brush().State().texture != nullptr,
                      "the brush paints with the gradient texture");
                Check(canvas->CallsOf({"DrawPath"}) ==
                          std::vector<std::string>{"DrawPath(polygon, 1)"},
                      "the polygon itself is filled");
            }
            Check(canvas->BracketProblems().empty(), "every canvas bracket is closed");
        }
    }

    // A fill whose pattern tiles an 8 x 4 pixel image over a polygon: the
    // tile follows the image's aspect (height 6, so width 12) and is turned
    // by 30 degrees; the canvas brush paints with the texture brush.
    void DrawTiledPolygon() {
        std::printf("drawing a polygon filled with a tiled image:\n");
        ComPtr<IZKRSimpleFillOp> fill;
        ComPtr<IZKRTiledPattern> tiled;
        ComPtr<ZKR::EngineImage> image = ZKR::EngineImage::Create();
        // Holds the pixels until the image takes them over. MakeRasterPixels stands last in the
        // condition below, and the loops may write through At only after it has succeeded.
        ZKR::RasterPixels raster;
        if (FAILED(Make(CLSID_ZKRSimpleFillOp, &fill)) ||
            FAILED(Make(CLSID_ZKRTiledPattern, &tiled)) || !image ||
            FAILED(ZKR::MakeRasterPixels(8, 4, &raster))) {
            Check(false, "creating the fill, the tiled pattern and its image");
            return;
        }
        // Fills the image with a simple pattern that varies in both directions. x goes up to 7 and
        // y up to 3, so the largest products are 7 x 32 = 224 and 3 x 64 = 192, and both fit into
        // a byte. A larger image would need smaller factors, or the values would wrap round.
        for (uint32_t y = 0; y < raster.height; ++y) {
            for (uint32_t x = 0; x < raster.width; ++x) {
                BYTE* pixel = raster.At(x, y);
                pixel[0] = BYTE(x * 32);
                pixel[1] = BYTE(y * 64);
                pixel[2] = 128;
                pixel[3] = 255;
            }
        }
        // The move gives the pixel data to the image, so raster must not be used after this line
        // and has to be completely filled before it. The height of 6 is set before the picture,
        // and the width is left to follow from the image.
        const bool built = SUCCEEDED(image->AssignPixels(std::move(raster))) &&
                           SUCCEEDED(tiled->put_Height(6.0)) &&
                           SUCCEEDED(tiled->SetupPicture(image.Get(), nullptr, nullptr, 1)) &&
                           SUCCEEDED(tiled->put_Rotation(std::numbers::pi / 6)) &&
                           SUCCEEDED(fill->putref_Pattern(tiled.Get()));
        Check(built, "setting up the tiled picture and the fill");
        if (!built)
            return;
        // Starts at 0, so a getter that writes nothing leads to a failed check. The expected value
        // is 6 x 8 / 4 = 12; these numbers have exact binary forms, so comparing with == is sound
        // here.
        double width = 0.0;
        tiled->get_Width(&width);
        std::printf("  tile: %g x 6\n", width);
        Check(width == 12.0, "the tile's width follows the image's aspect");

        ComPtr<IZKRPath> polygon;
        zolt::engine::CreatePath(nullptr, polygon.Put());
        ComPtr<ZKR::ReferenceCanvas> canvas = ZKR::ReferenceCanvas::Create();
        if (!polygon || !canvas) {
            Check(false, "making the polygon and the reference canvas");
            return;
        }
        const Trelmar::DPoint corners[] = {{0, 0}, {40, 0}, {50, 30}, {20, 50}, {-10, 30}};
        polygon->Query72(corners, LONG(std::size(corners)));
        polygon->CloseFigure();
        canvas->Name(polygon.Get(), "polygon");
        canvas->Name(static_cast<IZKRImage*>(image.Get()), "tile");
        // As in the gradient scene the fill works without a paint symbol, so it needs its own
        // set-up call on the canvas before it paints the polygon.
        Check(fill->SetupCanvas(canvas.Get()) == S_OK, "SetupCanvas");
        Check(fill->PaintPath(canvas.Get(), polygon.Get(), nullptr, 0.0) == S_OK,
              "filling the polygon");
        for (const std::string& call : canvas->CallsOf({"Brush.putref_Texture", "DrawPath"}))
            std::printf("    %s\n", call.c_str());
        Check(canvas->Brush().State().texture != nullptr, "the brush paints with the texture");
        Check(canvas->BracketProblems().empty(), "every canvas bracket is closed");
    }

    // Converts a tagged label through the first-generation converter's class
    // factory, with a font and a paragraph format from the engine class
    // factory and a solid paint symbol as text draw, and prints the plain
    // text with its font, colour and paragraph runs.
    void ConvertTaggedLabel() {
        std::printf("converting a tagged label:\n");
        ComPtr<IZKRTagTextConverter> converter;
        ComPtr<IZKRClassFactory> engine;
        ComPtr<IZKRFont> font;
        ComPtr<IZKRParagraphFormat> format;
        ComPtr<IZKRPaintSymbol> ink;
        ComPtr<IZKRSimpleFillOp> fill;
        ComPtr<IZKRPattern> black = Solid(0, 0, 0);
        ComPtr<IZKRPaintingOpCollection> ops;
        // The objects come from two sources: the converter, the ink and its fill from the module's
        // factory, the font and the paragraph format from the engine's. The order of the terms
        // matters, since engine has to be filled before its two Create calls and black has to be
        // tested before it goes into the fill.
        if (FAILED(Make(CLSID_ZKRTagTextConverterAB, &converter)) ||
            FAILED(ZKR::GetZKRClassFactory(engine.Put())) ||
            FAILED(engine->CreateFont(font.Put())) ||
            FAILED(engine->CreateParagraphFormat(format.Put())) ||
            FAILED(Make(CLSID_ZKRPaintSymbol, &ink)) ||
            FAILED(Make(CLSID_ZKRSimpleFillOp, &fill)) || !black ||
            FAILED(fill->putref_Pattern(black.Get())) ||
            FAILED(ink->get_PaintingOpCollection(ops.Put())) || FAILED(ops->Add(fill.Get()))) {
            Check(false, "making the converter, the font, the paragraph format and the ink");
            return;
        }
        // Three lines, each with a different job: a font with a size and bold, then a colour
        // followed by italic, then alignment with leading. The line breaks are part of the text
        // and not of the markup, so they have to survive the conversion.
        zolt::Bstr label(
            u"<FNT name=\"Sans\" size=\"11\"><BOL>Harbour Road</BOL></FNT>\n"
            u"<CLR red=\"200\" green=\"20\" blue=\"20\">Bridge 4</CLR> <ITA>closed</ITA>\n"
            u"<ALIGN horizontal=\"center\"><LIN leading=\"2\">km 4.5</LIN></ALIGN>");
        ComPtr<IZKRFormattedText> text;
        // The font, the paragraph format and the ink are the starting values that the tags change.
        // The text draw interface queried from the ink is a temporary, which lives until Convert
        // has returned.
        const HRESULT hr = converter->Convert(label.Get(), font.Get(), format.Get(),
                                              QueryAs<IZKRTextDraw>(ink.Get()).Get(),
                                              zoltZKRBlockProgression(0), 0, 0, text.Put());
        if (FAILED(hr) || !text) {
            Check(false, "converting the label");
            return;
        }
        zolt::Bstr plain;
        text->get_Text(plain.Put());
        std::string shown;
        // Shows a line break as the two characters \n, so that the label stays on one line of the
        // log. Units outside ASCII become '?', as in Narrow.
        for (char16_t c : plain.View())
            shown += c == u'\n' ? std::string("\\n") : std::string(1, c < 0x80 ? char(c) : '?');
        std::printf("  text \"%s\"\n", shown.c_str());
        // One counter serves the three lists below, fonts, text draws and paragraphs. Each count
        // call overwrites it just before its loop, so the loops cannot be merged or moved apart
        // from their calls.
        LONG count = 0;
        text->Query16(&count);
        // A run is known by the position where it starts, and it applies up to the start of the
        // next one. Each pass uses new smart pointers and strings, so nothing from the previous
        // run is left in them.
        for (LONG i = 0; i < count; ++i) {
            LONG start = 0;
            ComPtr<IZKRFont> run;
            text->QueryRun17(i, &start, run.Put());
            zolt::Bstr name;
            zolt::Bstr style;
            double size = 0.0;
            VARIANT_BOOL underline = VARIANT_FALSE;
            run->get_Name(name.Put());
            run->get_Style(style.Put());
            run->get_Size(&size);
            run->get_Underline(&underline);
            std::printf("  font from %2d: %s %s %g%s\n", int(start), Narrow(name.View()).c_str(),
                        Narrow(style.View()).c_str(), size, underline ? " underlined" : "");
        }
        text->get_TextDrawCount(&count);
        for (LONG i = 0; i < count; ++i) {
            LONG start = 0;
            ComPtr<IZKRTextDraw> draw;
            text->get_TextDraw(i, &start, draw.Put());
            ComPtr<IZKRColor> color;
            // Starts as zeros, so a text draw without a readable colour prints as 0,0,0. The
            // element at index 0 is left out of the message, which shows indices 1 to 3 as red,
            // green and blue.
            BYTE argb[4] = {};
            // A text draw need not be a symbol. The query decides this, and if it gives null the
            // colour stays null too and the next step is skipped.
            if (ComPtr<IZKRSymbol> symbol = QueryAs<IZKRSymbol>(draw.Get()))
                symbol->QueryColor(color.Put());
            if (color)
                color->Query8(argb);
            std::printf("  colour from %2d: rgb %d,%d,%d\n", int(start), argb[1], argb[2], argb[3]);
        }
        text->Query13(&count);
        for (LONG i = 0; i < count; ++i) {
            LONG start = 0;
            ComPtr<IZKRParagraphFormat> paragraph;
            text->QueryRun14(i, &start, paragraph.Put());
            LONG alignment = 0;
            double leading = 0.0;
            paragraph->get_Alignment(&alignment);
            paragraph->get_Leading(&leading);
            // Indexed by the alignment value, so the order of the words has to match the
            // numbering, with "center" at 2. The message below tests the range 0 to 3 first and
            // prints "?" for anything else.
            static const char* const kAlignments[] = {"left", "right", "center", "justify"};
            std::printf("  paragraph from %2d: %s, leading %g\n", int(start),
                        alignment >= 0 && alignment < 4 ? kAlignments[alignment] : "?", leading);
        }
        // The tags are gone while the two line breaks and the blank between "Bridge 4" and
        // "closed" remain. That blank stands between two tags in the markup, so it is the part
        // that would go missing if text between elements were dropped.
        Check(plain.View() == u"Harbour Road\nBridge 4 closed\nkm 4.5", "the label's plain text");
        WriteLabelBack(text.Get(), font.Get(), format.Get(),
                       QueryAs<IZKRTextDraw>(ink.Get()).Get());
    }

    // Writes the converted label back as markup through the back
    // converter's class factory, against the label's base font, paragraph
    // format and ink, and prints it.
    void WriteLabelBack(IZKRFormattedText* text, IZKRFont* font, IZKRParagraphFormat* format,
                        IZKRTextDraw* ink) {
        std::printf("writing the label back as markup:\n");
        ComPtr<IZKRTagTextConverterBA> back;
        ComPtr<IZKRClassFactory> engine;
        ComPtr<IZKRTextFormatting> formatting;
        // The base values are gathered in one formatting object, and all three must be in it
        // before Convert runs. The font, format and ink are borrowed from the caller, whose smart
        // pointers keep them alive during this call.
        if (FAILED(Make(CLSID_ZKRTagTextConverterBA, &back)) ||
            FAILED(ZKR::GetZKRClassFactory(engine.Put())) ||
            FAILED(engine->CreateTextFormatting(formatting.Put())) ||
            FAILED(formatting->putref_Font(font)) ||
            FAILED(formatting->putref_ParagraphFormat(format)) ||
            FAILED(formatting->putref_TextDraw(ink))) {
            Check(false, "making the back converter and the text formatting");
            return;
        }
        zolt::Bstr markup;
        const HRESULT hr = back->Convert(text, formatting.Get(), markup.Put(), nullptr);
        // Success needs both a good return code and a string, since the markup is read straight
        // after this.
        if (FAILED(hr) || !markup.Get()) {
            Check(false, "writing the label back");
            return;
        }
        std::string shown;
        for (char16_t c : markup.View())
            shown += c == u'\n' ? std::string("\\n") : std::string(1, c < 0x80 ? char(c) : '?');
        std::printf("  %s\n", shown.c_str());
        // Looks for one fragment and not for the whole label, because the same text can be marked
        // up in more than one way. The fragment ties the closing colour tag directly to the end of
        // "Bridge 4", so a colour that ran on over the next word would fail.
        Check(markup.View().find(u"Bridge 4</CLR>") != std::u16string_view::npos,
              "the written label keeps its colour");
    }

    // A character marker: the glyph "A" filled by a paint symbol at three
    // points, prepared once and drawn once per point; the paint symbol's
    // fill draws the canvas's current text.
    void DrawCharacterMarkers() {
        std::printf("drawing a character marker (\"A\" filled by a paint symbol, 3 points):\n");
        ComPtr<IZKRCharacterMarkerSymbol> marker;
        ComPtr<IZKRPaintSymbol> paint;
        ComPtr<IZKRSimpleFillOp> fill;
        if (FAILED(Make(CLSID_ZKRCharacterMarkerSymbol, &marker)) ||
            FAILED(Make(CLSID_ZKRPaintSymbol, &paint)) ||
            FAILED(Make(CLSID_ZKRSimpleFillOp, &fill))) {
            Check(false, "creating the character marker and its paint symbol");
            return;
        }
        ComPtr<IZKRPattern> green = Solid(30, 160, 60);
        ComPtr<IZKRMultiPoint> points;
        zolt::engine::CreateMultiPoint(nullptr, points.Put());
        ComPtr<ZKR::ReferenceCanvas> canvas = ZKR::ReferenceCanvas::Create();
        if (!green || !points || !canvas) {
            Check(false, "making the pattern, the points and the canvas");
            return;
        }
        const Trelmar::DPoint at[] = {{0, 0}, {20, 0}, {40, 10}};
        points->Query26(at, LONG(std::size(at)));
        canvas->SetFlipY(VARIANT_TRUE);
        ComPtr<IZKRPaintingOpCollection> ops;
        // The glyph is chosen by its character code, 'A', and the paint symbol that fills it is
        // given to the marker after it has received its own fill.
        const bool built = SUCCEEDED(fill->putref_Pattern(green.Get())) &&
                           SUCCEEDED(paint->get_PaintingOpCollection(ops.Put())) &&
                           SUCCEEDED(ops->Add(fill.Get())) &&
                           SUCCEEDED(marker->put_CharacterCode(short(u'A'))) &&
                           SUCCEEDED(marker->putref_Symbol(paint.Get()));
        Check(built, "setting up the glyph and its fill");
        if (!built)
            return;
        // Both start at 0, so outputs that are not written fail the check below. The second is the
        // distance from the marker's origin to the farthest corner of the ink. As 29 = 2 x 2 + 5 x
        // 5, it is the length of a diagonal of 2 by 5, about 5.3852.
        double factor = 0.0;
        double value = 0.0;
        marker->QueryInflateCoefs(&factor, &value);
        std::printf("  inflate value: %.4f (the farthest ink corner, sqrt(29))\n", value);
        // Compared with a small tolerance, because a square root is rounded and two ways of
        // computing it may differ in the last digits.
        Check(std::abs(value - std::sqrt(29.0)) < 1e-12, "the inflate value of \"A\"");
        Check(marker->DrawZKRGeometry(canvas.Get(), points.Get(), -1) == S_OK,
              "drawing the character markers");
        for (const std::string& call :
             canvas->CallsOf({"SetCharacterText", "MultiplyTextTransformation", "DrawCurrentText",
                              "Brush.putref_Color", "DrawText", "ClearCurrentText"}))
            std::printf("    %s\n", call.c_str());
        // One preparation against three draws shows that the work on the glyph does not grow with
        // the number of points. A marker that set its text again at each point would record 3
        // here.
        Check(canvas->CallsOf({"SetCharacterText"}).size() == 1, "the glyph is prepared once");
        Check(canvas->CallsOf({"DrawCurrentText"}).size() == 3, "one glyph per point");
        Check(canvas->BracketProblems().empty(), "every canvas bracket is closed");
    }
};

}  // namespace

// Runs the steps in an order that they depend on: name the registry file, load the module, find
// its exports, register, create objects, draw, release, unload. Loading problems end the run at
// once with 1, because nothing else could work; later failures are counted, so one run reports
// them all, and the count decides the exit code.
int main() {
    // The registry file must be named before the platform first reads it.
    setenv("ZOLT_REGISTRY", ZOLT_DEMO_REGISTRY, 1);
    std::printf("zoltOstrivel example host\n");
    std::printf("registry file: %s\n", ZOLT_DEMO_REGISTRY);

    // RTLD_NOW resolves the module's symbols while loading, so a missing one is reported here by
    // dlerror instead of stopping the program in the middle of a draw. RTLD_LOCAL keeps its
    // symbols out of the global scope, and the entry points have to be fetched with dlsym.
    void* module = dlopen(ZOLT_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        std::printf("could not load %s: %s\n", ZOLT_MODULE_PATH, dlerror());
        return 1;
    }
    std::printf("loaded %s\n", ZOLT_MODULE_PATH);

    Demo demo;
    // dlsym returns an untyped address, and the cast has to name the export's real signature,
    // since nothing checks it. A name that is not found gives null; the four results are tested
    // together below, before the first call.
    demo.getClassObject = reinterpret_cast<DllGetClassObjectFn>(dlsym(module, "DllGetClassObject"));
    demo.canUnloadNow = reinterpret_cast<DllCanUnloadNowFn>(dlsym(module, "DllCanUnloadNow"));
    demo.registerServer =
        reinterpret_cast<DllRegisterServerFn>(dlsym(module, "zoltDllRegisterServer"));
    demo.unregisterServer =
        reinterpret_cast<DllRegisterServerFn>(dlsym(module, "zoltDllUnregisterServer"));
    if (!demo.getClassObject || !demo.canUnloadNow || !demo.registerServer ||
        !demo.unregisterServer) {
        std::printf("the module lacks one of its exports\n");
        return 1;
    }

    // Registration comes before the lookup that follows, which reads back what this call has
    // written.
    const HRESULT registered = demo.registerServer();
    std::printf("zoltDllRegisterServer: %s\n",
                registered == S_OK ? "S_OK" : Hex(registered).c_str());
    demo.Check(registered == S_OK, "registration");
    {
        // Reads one class back as a sample of the registration. The path is built from the class
        // identifier, CLSID\{...}\ProgID.
        zolt::RegistryKey key;
        std::u16string progId;
        const std::u16string path =
            u"CLSID\\" + zolt::FormatGuidW(CLSID_ZKRSymbolProfiler) + u"\\ProgID";
        // The key is opened before it is read, and the && keeps a failed open from being followed
        // by a read. The null value name asks for the key's default value, which is where COM
        // keeps a programmatic name.
        if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, key.Put()) ==
                ERROR_SUCCESS &&
            zolt::registry::ReadString(key.Get(), nullptr, &progId) == ERROR_SUCCESS)
            std::printf("  HKCR\\%s = %s\n", Narrow(path).c_str(), Narrow(progId).c_str());
        else
            demo.Check(false, "the profiler's programmatic name is registered");
    }

    // Printed for comparison with the two later answers, and not checked here.
    std::printf("DllCanUnloadNow before creating objects: %s\n",
                demo.canUnloadNow() == S_OK ? "S_OK" : "S_FALSE");
    std::printf("asking for class factories:\n");
    // Each call creates an object and lets it go again before it returns, so these lines leave no
    // references behind for the unload test at the end.
    demo.TryClass("ZKRSymbolProfiler", CLSID_ZKRSymbolProfiler);
    demo.TryClass("ZKRColorArray", CLSID_ZKRColorArray);
    demo.TryClass("FiguronWrapper", CLSID_FiguronWrapper);
    demo.TryClass("ZKRSimpleFillOp", CLSID_ZKRSimpleFillOp);
    demo.TryClass("ZKRPaintSymbol", CLSID_ZKRPaintSymbol);
    demo.TryClass("ZKRHatchPattern", CLSID_ZKRHatchPattern);
    demo.TryClass("ZKRTiledPattern", CLSID_ZKRTiledPattern);
    demo.TryClass("ZKRSimpleMarkerSymbol", CLSID_ZKRSimpleMarkerSymbol);
    demo.TryClass("ZKRPictureMarkerSymbol", CLSID_ZKRPictureMarkerSymbol);
    demo.TryClass("ZKRMarkerSymbol", CLSID_ZKRMarkerSymbol);
    demo.TryClass("ZKRCharacterMarkerSymbol", CLSID_ZKRCharacterMarkerSymbol);
    demo.TryClass("ZKRMultilayerMarkerSymbol", CLSID_ZKRMultilayerMarkerSymbol);
    demo.TryClass("ZKRTextMarkerSymbol", CLSID_ZKRTextMarkerSymbol);
    demo.TryClass("ZKRTextPainter", CLSID_ZKRTextPainter);
    demo.TryClass("ZKRAreaTextPaintingOp", CLSID_ZKRAreaTextPaintingOp);
    demo.TryClass("ZKRCurveTextPaintingOp", CLSID_ZKRCurveTextPaintingOp);
    // The scenes can be reordered or left out, since each one builds what it needs. What they must
    // not do is keep a module object beyond their own return: the unload check further down would
    // then report S_FALSE.
    demo.DrawPaintSymbol();
    demo.DrawTextOps();
    demo.DrawTextPainter();
    demo.DrawSimpleMarkers();
    demo.DrawPictureMarkers();
    demo.DrawTextMarkers();
    demo.DrawHatchedPolygon();
    demo.DrawTiledPolygon();
    demo.DrawGradientPolygons();
    demo.DrawGenericMarker();
    demo.ConvertTaggedLabel();
    demo.DrawCharacterMarkers();
    demo.DrawMultilayerMarker();
    demo.DrawGraphic();

    {
        // The factory and the profiler live in a block of their own, so that both are released
        // before the module is asked again whether it may go.
        ComPtr<IClassFactory> factory;
        ComPtr<IZKRSymbolProfiler> profiler;
        if (SUCCEEDED(demo.getClassObject(CLSID_ZKRSymbolProfiler, iid_of<IClassFactory>(),
                                          factory.PutVoid())) &&
            SUCCEEDED(factory->CreateInstance(nullptr, iid_of<IZKRSymbolProfiler>(),
                                              profiler.PutVoid()))) {
            const HRESULT hr = profiler->put_DrawEnabled(VARIANT_TRUE);
            std::printf("profiler: draw switch set on (%s)\n",
                        hr == S_OK ? "S_OK" : Hex(hr).c_str());
            // Taken while the profiler is still held, since the point is to see the module refuse.
            // The answer is stored first because it is both printed and checked.
            const HRESULT whileAlive = demo.canUnloadNow();
            std::printf("DllCanUnloadNow while the profiler is alive: %s\n",
                        whileAlive == S_OK ? "S_OK" : "S_FALSE");
            demo.Check(whileAlive == S_FALSE, "the module stays while an object lives");
        } else {
            demo.Check(false, "creating the profiler");
        }
    }
    // The expected answer is S_OK, and it covers the entire run: an object that a scene or
    // TryClass had failed to release would keep it at S_FALSE.
    const HRESULT afterRelease = demo.canUnloadNow();
    std::printf("DllCanUnloadNow after releasing everything: %s\n",
                afterRelease == S_OK ? "S_OK" : "S_FALSE");
    demo.Check(afterRelease == S_OK, "the module may unload once everything is released");

    // Must come after the last release. The code of the module's objects, including their Release,
    // is inside the library, so a pointer still held here would call into memory that is no longer
    // mapped. After this line the function pointers in demo are dead as well, and only the failure
    // count is read.
    dlclose(module);
    std::printf("unloaded the module; the registration stays in %s\n", ZOLT_DEMO_REGISTRY);
    if (demo.failures == 0)
        std::printf("done: every step succeeded\n");
    else
        std::printf("done: %d step(s) failed\n", demo.failures);
    return demo.failures == 0 ? 0 : 1;
}
