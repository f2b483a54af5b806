// The paint symbol tests' fixture: a paint symbol made by class identifier,
// a reference canvas, test ops that log into the canvas's record, real fill
// and stroke ops with solid patterns, and small geometries.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "com/Instance.h"
#include "engine/canvas/ReferenceCanvas.h"
#include "engine/color/ColorCreation.h"
#include "engine/geometry/Engine.h"
#include "ostrivel/ClassIds.h"
#include "ostrivel/IZKRPaintSymbol.h"
#include "ostrivel/IZKRSimpleFillOp.h"
#include "ostrivel/IZKRSimpleStrokeOp.h"
#include "ostrivel/IZKRTextDraw.h"
#include "support/ModuleTest.h"
#include "support/painting/TestPaintOp.h"

namespace ZKRTest {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// A polygon through the points (closed) or a polyline (open).
inline ComPtr<IZKRPath> MakePath(std::initializer_list<Trelmar::DPoint> points,
                                 bool closed = true) {
    ComPtr<IZKRPath> path;
    EXPECT_EQ(zolt::engine::CreatePath(nullptr, path.Put()), S_OK);
    bool first = true;
    // The first point starts the figure and the others add lines to it. An empty list adds no
    // points.
    for (const Trelmar::DPoint& p : points) {
        if (first)
            path->MoveToXY(p.x, p.y);
        else
            path->LineToXY(p.x, p.y);
        first = false;
    }
    if (closed)
        path->CloseFigure();
    return path;
}

inline ComPtr<IZKRPath> MakeSquare(double x0, double y0, double side) {
    // The corners run from (x0, y0) along x first: MakeSquare(0, 0, 10) gives (0, 0), (10, 0),
    // (10, 10), (0, 10), and MakePath closes the last edge.
    return MakePath({{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}});
}

// Takes plain pointers, so a caller may pass a temporary's Get(): the temporary lives until the
// end of the full expression that contains the call.
inline ComPtr<IZKRMultiPath> MakeMultiPath(std::initializer_list<IZKRPath*> paths) {
    ComPtr<IZKRMultiPath> multiPath;
    EXPECT_EQ(zolt::engine::CreateMultiPath(nullptr, multiPath.Put()), S_OK);
    for (IZKRPath* path : paths)
        multiPath->InsertPath(-1, path);
    return multiPath;
}

// Opaque colours throughout: alpha is fixed at 255, which is the leading byte in the tests'
// expected values.
inline ComPtr<IZKRColor> Rgb(BYTE r, BYTE g, BYTE b) {
    ComPtr<IZKRColor> color;
    EXPECT_EQ(ZKR::CreateRGBColor8(r, g, b, 255, color.Put()), S_OK);
    return color;
}

inline ComPtr<IZKRSolidPattern> Solid(IZKRColor* color) {
    ComPtr<IZKRSolidPattern> solid;
    EXPECT_EQ(CreateInstanceAs(CLSID_ZKRSolidPattern, solid.Put()), S_OK);
    EXPECT_EQ(solid->SetColor(color), S_OK);
    return solid;
}

inline ComPtr<IZKRSimpleFillOp> RealFill(const ComPtr<IZKRColor>& color) {
    ComPtr<IZKRSimpleFillOp> fill;
    EXPECT_EQ(CreateInstanceAs(CLSID_ZKRSimpleFillOp, fill.Put()), S_OK);
    // The temporary pattern is released at the end of this statement; from then on the op's own
    // reference keeps it alive.
    EXPECT_EQ(fill->putref_Pattern(Solid(color.Get()).Get()), S_OK);
    return fill;
}

inline ComPtr<IZKRSimpleStrokeOp> RealStroke(const ComPtr<IZKRColor>& color, double width) {
    ComPtr<IZKRSimpleStrokeOp> stroke;
    EXPECT_EQ(CreateInstanceAs(CLSID_ZKRSimpleStrokeOp, stroke.Put()), S_OK);
    EXPECT_EQ(stroke->putref_Pattern(Solid(color.Get()).Get()), S_OK);
    // The width may be changed later through the returned interface; the tests do so to see how
    // the symbol reacts.
    EXPECT_EQ(stroke->put_Width(width), S_OK);
    return stroke;
}

// Holds the symbol under test with an empty op collection, which each test or derived fixture
// fills. The canvas records the calls it receives, and the tests compare that record as text.
class PaintSymbolTest : public zolt::test::ModuleTest {
protected:
    void SetUp() override {
        ModuleTest::SetUp();
        ASSERT_TRUE(canvas);
        ASSERT_EQ(CreateInstanceAs(CLSID_ZKRPaintSymbol, symbol.Put()), S_OK);
        // The collection belongs to the symbol, so an op added through it is painted by the symbol
        // without a further step.
        ASSERT_EQ(symbol->get_PaintingOpCollection(ops.Put()), S_OK);
        // The names stand for the geometries in the record, as in "DrawPath(square, 3)". Without
        // them the expected lines could not be written down.
        canvas->Name(square.Get(), "square");
        canvas->Name(area.Get(), "area");
    }
    void TearDown() override {
        // A text that SetText left current is cleared before the brackets are checked.
        if (canvas->HasCurrentText())
            canvas->ClearCurrentText();
        // Checked after every test: whatever was begun on the canvas must have been ended.
        EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
        // The test ops stop logging into the canvas before they are let go, so one that is still
        // held elsewhere does not write into it later.
        for (const ComPtr<TestPaintOp>& op : doubles)
            op->LogTo(nullptr);
        doubles.clear();
        // This is a second interface of the symbol and would keep it alive, so it is released
        // along with the collection and the symbol before the module test ends.
        m_textDraw = nullptr;
        ops = nullptr;
        symbol = nullptr;
        ModuleTest::TearDown();
    }

    // Adds test ops in order; their calls land in the canvas's record.
    void Add(std::initializer_list<ComPtr<TestPaintOp>> added) {
        for (const ComPtr<TestPaintOp>& op : added) {
            // Connected before it is added, so that no call made from the collection onwards is
            // missed.
            op->LogTo(canvas.Get());
            doubles.push_back(op);
            // The cast names the interface through which the op is handed over. A failed assertion
            // leaves this helper, not the test that called it.
            ASSERT_EQ(ops->Add(static_cast<IZKRSimplePaintingOp*>(op.Get())), S_OK);
        }
    }
    void AddOp(IUnknown* op) { ASSERT_EQ(ops->Add(op), S_OK); }
    // The collection accepts null and keeps a slot without an op, which lets tests see how the
    // symbol passes over it.
    void AddEmptySlot() { ASSERT_EQ(ops->Add(nullptr), S_OK); }

    // The record without the mode reads every road begins with.
    std::vector<std::string> Calls() const {
        // Drops lines that are exactly "get_Modes" and keeps the order of the rest.
        std::vector<std::string> calls;
        for (const std::string& line : canvas->Calls())
            if (line != "get_Modes")
                calls.push_back(line);
        return calls;
    }

    IZKRTextDraw* TextDraw() {
        // The member holds the reference, so the returned pointer stays valid until the next call
        // of TextDraw or the end of the test, and callers need not release it.
        m_textDraw = QueryAs<IZKRTextDraw>(symbol.Get());
        return m_textDraw.Get();
    }

    // Makes a current text on the canvas (its glyphs: the square).
    void SetText() {
        canvas->SetTextPaths({square});
        // Static, so that its address is not null and stays valid for as long as the canvas holds
        // it.
        static int placeholder;  // the reference canvas never looks into the text
        ASSERT_EQ(
            canvas->SetTextInBox(reinterpret_cast<IZKRFormattedText*>(&placeholder), 10, 10, 0),
            S_OK);
        // This empties the whole record, including calls made before SetText, so calls to be
        // checked must come after it.
        canvas->ClearCalls();
    }

    ComPtr<ZKR::ReferenceCanvas> canvas = ZKR::ReferenceCanvas::Create();
    ComPtr<IZKRPaintSymbol> symbol;
    ComPtr<IZKRPaintingOpCollection> ops;
    std::vector<ComPtr<TestPaintOp>> doubles;
    // Declared before the area, whose initialiser uses it: members are initialised in the order of
    // their declaration.
    ComPtr<IZKRPath> square = MakeSquare(0, 0, 10);
    // Two separate squares, 0 to 10 and 20 to 25 in x, so that bounds over both differ from those
    // of the first alone.
    ComPtr<IZKRMultiPath> area = MakeMultiPath({square.Get(), MakeSquare(20, 0, 5).Get()});

private:
    ComPtr<IZKRTextDraw> m_textDraw;
};

}  // namespace ZKRTest
