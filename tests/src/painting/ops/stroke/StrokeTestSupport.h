// The stroke tests' fixture: a reference canvas, a stroke op built with the
// constructor, a red solid pattern, and small geometries.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "com/ComPtr.h"
#include "com/OleAuto.h"
#include "engine/canvas/ReferenceCanvas.h"
#include "engine/color/ColorCreation.h"
#include "engine/geometry/Engine.h"
#include "painting/ops/ZKRSimpleStrokeOp.h"
#include "painting/patterns/ZKRSolidPattern.h"
#include "support/ModuleTest.h"

namespace ZKRTest {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A one-dimensional VT_R8 array of the values (lower bound `lowerBound`).
inline zolt::SafeArrayPtr Doubles(const std::vector<double>& values, LONG lowerBound = 0) {
    // A null array, from a failed creation, skips the copy and is returned as it is, so callers
    // that care must check it.
    zolt::SafeArrayPtr array(SafeArrayCreateVector(VT_R8, lowerBound, ULONG(values.size())));
    void* data = nullptr;
    if (array.Get() && SUCCEEDED(SafeArrayAccessData(array.Get(), &data))) {
        std::copy(values.begin(), values.end(), static_cast<double*>(data));
        // Each successful access locks the array and needs this matching call; a locked array
        // cannot be destroyed.
        SafeArrayUnaccessData(array.Get());
    }
    return array;
}

// The reference canvas never looks into the text it is given.
inline IZKRFormattedText* SomeText() {
    // Static, so that the address is non-null and stays valid for the whole run. Only the address
    // may be used: there is no object behind it to call.
    static int placeholder;
    return reinterpret_cast<IZKRFormattedText*>(&placeholder);
}

// Gives each test its own canvas, op and pattern. The op starts without a pattern and paints
// nothing in that state, so tests that want it to paint call UseSolid first.
class StrokeOpTest : public zolt::test::ModuleTest {
protected:
    void SetUp() override {
        ModuleTest::SetUp();
        canvas = ZKR::ReferenceCanvas::Create();
        ASSERT_TRUE(canvas);
        // Attach takes over the reference the new object starts with instead of adding one, so
        // that releasing the pointer in TearDown is enough.
        op = ComPtr<ZKR::ZKRSimpleStrokeOp>::Attach(new ZKR::ZKRSimpleStrokeOp());
        solid = ComPtr<ZKR::ZKRSolidPattern>::Attach(new ZKR::ZKRSolidPattern());
        ComPtr<IZKRColor> red;
        ASSERT_EQ(ZKR::CreateRGBColor8(255, 0, 0, 255, red.Put()), S_OK);
        ASSERT_EQ(solid->SetColor(red.Get()), S_OK);
        // The pattern holds its own copy: name the one it hands out.
        ComPtr<IZKRColor> held;
        ASSERT_EQ(solid->GetColor(held.Put()), S_OK);
        // Lets a record read Pen.putref_Color(red), which the tests can compare as plain text.
        canvas->Name(held.Get(), "red");
    }

    void TearDown() override {
        // Tests may leave the text from SetText current, so it is taken off before the brackets
        // are checked.
        if (canvas->HasCurrentText())
            canvas->ClearCurrentText();
        // Runs after each test of the derived fixtures: what the op opened on the canvas must be
        // closed again, also when a call was made to fail.
        EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
        // The fixture lets go of its objects before the base is torn down. A derived TearDown that
        // still needs the canvas must do its work before calling this one.
        op = nullptr;
        solid = nullptr;
        canvas = nullptr;
        ModuleTest::TearDown();
    }

    IZKRSimpleStrokeOp* Op() { return static_cast<IZKRSimpleStrokeOp*>(op.Get()); }
    IZKRPattern* Solid() { return static_cast<IZKRSolidPattern*>(solid.Get()); }
    // A failed ASSERT in a helper leaves only the helper; the test itself goes on.
    void UseSolid() { ASSERT_EQ(Op()->putref_Pattern(Solid()), S_OK); }

    // An open polyline through the points, named for the record.
    ComPtr<IZKRPath> Line(std::vector<Trelmar::DPoint> points, const char* name = "line") {
        ComPtr<IZKRPath> path;
        EXPECT_EQ(zolt::engine::CreatePath(nullptr, path.Put()), S_OK);
        EXPECT_EQ(path->Query72(points.data(), LONG(points.size())), S_OK);
        // Paths without a name appear in the records simply as "path".
        canvas->Name(path.Get(), name);
        return path;
    }
    // A closed rectangle.
    ComPtr<IZKRPath> Box(const Trelmar::DRect& rect, const char* name = "box") {
        ComPtr<IZKRPath> path;
        EXPECT_EQ(zolt::engine::CreatePath(nullptr, path.Put()), S_OK);
        EXPECT_EQ(path->Query74(&rect), S_OK);
        canvas->Name(path.Get(), name);
        return path;
    }
    ComPtr<IZKRMultiPath> Multi(std::vector<ComPtr<IZKRPath>> paths, const char* name = "multi") {
        ComPtr<IZKRMultiPath> multi;
        EXPECT_EQ(zolt::engine::CreateMultiPath(nullptr, multi.Put()), S_OK);
        // Index -1 appends, so the paths keep the order of the vector. An empty vector gives a
        // multipath without paths.
        for (const ComPtr<IZKRPath>& path : paths)
            EXPECT_EQ(multi->InsertPath(-1, path.Get()), S_OK);
        canvas->Name(multi.Get(), name);
        return multi;
    }

    // Makes a current text whose glyph outlines are the paths.
    void SetText(std::vector<ComPtr<IZKRPath>> paths) {
        canvas->SetTextPaths(std::move(paths));
        ASSERT_EQ(canvas->SetTextInBox(SomeText(), 10, 10, 0), S_OK);
        // The set-up calls are dropped, so that a test's record starts with what the op does.
        canvas->ClearCalls();
    }

    // Sets the dash values with the offsets and options, and uses them.
    void UseDashes(const std::vector<double>& values, double offset = 0.0, double offset2 = 0.0,
                   uint32_t reset = 0, short option = VARIANT_FALSE) {
        zolt::SafeArrayPtr array = Doubles(values);
        ASSERT_EQ(Op()->SetDashTemplate(array.Get(), offset, offset2,
                                        zoltZKRTemplateOffsetResetOption(reset), option),
                  S_OK);
        // Setting the values does not switch dashes on; that is a separate property.
        ASSERT_EQ(Op()->put_UseDashTemplate(VARIANT_TRUE), S_OK);
    }
    std::vector<double> DashValues() {
        zolt::SafeArrayPtr array;
        double offset = 0, offset2 = 0;
        zoltZKRTemplateOffsetResetOption reset{};
        short option = 0;
        EXPECT_EQ(Op()->GetDashTemplate(array.Put(), &offset, &offset2, &reset, &option), S_OK);
        std::vector<double> values;
        void* data = nullptr;
        if (array.Get() && SUCCEEDED(SafeArrayAccessData(array.Get(), &data))) {
            const double* d = static_cast<const double*>(data);
            // The count comes from the array's own bound and the data is read from its start, so
            // the lower bound plays no part. A null array gives an empty vector.
            values.assign(d, d + array.Get()->rgsabound[0].cElements);
            SafeArrayUnaccessData(array.Get());
        }
        return values;
    }

    std::vector<std::string> PenCalls() const {
        std::vector<std::string> pen;
        for (const std::string& line : canvas->Calls())
            if (line.rfind("Pen.", 0) == 0)
                pen.push_back(line);
        return pen;
    }

    ComPtr<ZKR::ReferenceCanvas> canvas;
    ComPtr<ZKR::ZKRSimpleStrokeOp> op;
    ComPtr<ZKR::ZKRSolidPattern> solid;
};

}  // namespace ZKRTest
