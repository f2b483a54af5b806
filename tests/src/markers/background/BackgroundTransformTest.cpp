// GetTransform: the fit of each scale type against the size the owner had
// when the background was attached, the frame stretch measured through the
// engine, the owner's frameless local matrix after the fit, and the failures.
#include <cmath>

#include "BackgroundTestSupport.h"
#include "engine/Results.h"
#include "engine/geometry/Engine.h"

namespace ZKRTest {
namespace {

using Matrix = Trelmar::Transformation2D;
// Unlike a default Matrix(), which serves as the identity in the cases below, this one sends every
// point to the origin.
constexpr Matrix c_zero{0, 0, 0, 0, 0, 0};

// Adds one call to the shared fixture, so that each test sets up an owner, a size change and a
// scale type and then judges only the returned matrix.
class BackgroundTransformTest : public BackgroundTest {
protected:
    // A wrong result code is noted without ending the test, and the matrix comes back either way.
    // Failure tests can therefore also check what was written on the way out.
    Matrix Transform(IZKRCanvas* on = nullptr, HRESULT expected = S_OK) {
        Matrix t{9, 9, 9, 9, 9, 9};  // garbage: every answer writes it
        EXPECT_EQ(owner->GetTransform(on, t), expected);
        return t;
    }
};

// A ratio is the later size over the attached one: 40 / 20 = 2 across and 10 / 10 = 1 down. Type 2
// keeps both ratios, type 1 applies the smaller magnitude to both axes, and the other values
// listed here give the identity. The sign of each ratio survives in either fit.
TEST_F(BackgroundTransformTest, ScaleTypesFitTheOwnersChangeOfSize) {
    struct Case {
        const char* name;
        double attachedW, attachedH, laterW, laterH;
        LONG type;
        Matrix expected;
    } cases[] = {
        {"independent", 20, 10, 40, 10, 2, Matrix::Scaling(2, 1)},
        {"uniform takes the smaller ratio", 20, 10, 40, 10, 1, Matrix::Scaling(1, 1)},
        {"none", 20, 10, 40, 10, 0, Matrix()},
        {"unknown values fit nothing", 20, 10, 40, 10, 7, Matrix()},
        {"negative unknown value", 20, 10, 40, 10, -1, Matrix()},
        // Mirrored to -20 x 10: ratios (-2, 1), the smaller magnitude 1
        // keeps the sign of the width ratio.
        {"uniform mirrored", 10, 10, -20, 10, 1, Matrix::Scaling(-1, 1)},
        // Ratios (0.5, -3): the height ratio takes 0.5 with its own sign.
        {"uniform, width ratio smaller", 10, 10, 5, -30, 1, Matrix::Scaling(0.5, -0.5)},
        {"independent mirrored", 10, 10, -20, 5, 2, Matrix::Scaling(-2, 0.5)},
        {"unchanged size", 12, 6, 12, 6, 2, Matrix()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first pair is the size at attachment, the reference for the fit; the second is the
        // size the owner has when the matrix is asked for.
        Attach(SimpleMarker().Get(), c.attachedW, c.attachedH, c.laterW, c.laterH, c.type);
        ExpectMatrixNear(Transform(), c.expected);
    }
}

// Dividing 30 by a reference width of 0 has no finite answer, so that axis gets the ratio 1. The
// uniform fit then compares 1 with 20 / 10 = 2 and takes 1 for both axes.
TEST_F(BackgroundTransformTest, AZeroReferenceSizeKeepsThatAxisInsteadOfGoingInfinite) {
    struct Case {
        const char* name;
        double attachedW, attachedH, laterW, laterH;
        LONG type;
        Matrix expected;
    } cases[] = {
        {"zero reference width, independent", 0, 10, 30, 20, 2, Matrix::Scaling(1, 2)},
        {"zero reference width, uniform", 0, 10, 30, 20, 1, Matrix::Scaling(1, 1)},
        {"zero reference height, independent", 10, 0, 30, 20, 2, Matrix::Scaling(3, 1)},
        {"zero reference, owner still zero", 0, 0, 0, 0, 1, Matrix()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Attach(SimpleMarker().Get(), c.attachedW, c.attachedH, c.laterW, c.laterH, c.type);
        const Matrix t = Transform();
        for (double term : {t.m11, t.m12, t.dx, t.m21, t.m22, t.dy})
            EXPECT_TRUE(std::isfinite(term));
        ExpectMatrixNear(t, c.expected);
    }
}

TEST_F(BackgroundTransformTest, TheOwnersPlacementFollowsTheFit) {
    Attach(SimpleMarker().Get(), 20, 10, 40, 10, 2);
    // The offset applies after the fit. In the opposite order the 2 across would also stretch the
    // offset, giving 6 instead of 3.
    owner->Transformation()->put_OffsetX(3.0);
    // Fitted by (2, 1), then moved by 3.
    ExpectMatrixNear(Transform(), {2, 0, 3, 0, 1, 0});

    // With a quarter turn: (1, 0) is fitted to (2, 0), turned to (0, 2) and
    // moved to (3, 2); (0, 1) stays (0, 1), turns to (-1, 0), moves to (2, 0).
    owner->Transformation()->put_Rotation(M_PI / 2);
    const Matrix t = Transform();
    const Trelmar::DPoint x = t.Apply({1, 0});
    const Trelmar::DPoint y = t.Apply({0, 1});
    EXPECT_NEAR(x.x, 3, 1e-12);
    EXPECT_NEAR(x.y, 2, 1e-12);
    EXPECT_NEAR(y.x, 2, 1e-12);
    EXPECT_NEAR(y.y, 0, 1e-12);
}

// The minimum corner stays put and the maximum corner moves by the later size minus the attached
// one. For the frame (2, 4, 6, 8) that gives x scaled by (10 - 2) / (6 - 2) = 2 and moved by -2,
// and y scaled by (10 - 4) / (8 - 4) = 1.5 and moved by -2.
TEST_F(BackgroundTransformTest, FrameStretchMovesTheMaximumCornerByTheOwnersGrowth) {
    struct Case {
        const char* name;
        Trelmar::DRect frame;
        double laterW, laterH;
        Trelmar::DPoint min, max;  // where the frame's corners go
    } cases[] = {
        {"frame at the origin", {0, 0, 10, 10}, 15, 12, {0, 0}, {15, 12}},
        // X = 6 - 10 + 14 = 10, Y = 8 - 10 + 12 = 10.
        {"frame away from the origin", {2, 4, 6, 8}, 14, 12, {2, 4}, {10, 10}},
        // X = 10 - 10 + 6 = 6: shrinking within the frame.
        {"shrinking", {0, 0, 10, 10}, 6, 10, {0, 0}, {6, 10}},
    };
    // Types 3 and 4 must give the same matrix for all of these frames.
    for (LONG type : {3, 4}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(type);
            recorder->SetFrame(c.frame);
            Attach(recorder->Marker(), 10, 10, c.laterW, c.laterH, type);
            // The engine comes from the class factory without a canvas and from the canvas
            // otherwise; the stretch must not depend on which one served.
            for (IZKRCanvas* on :
                 {static_cast<IZKRCanvas*>(nullptr), static_cast<IZKRCanvas*>(canvas.Get())}) {
                const Matrix t = Transform(on);
                const Trelmar::DPoint min = t.Apply({c.frame.xmin, c.frame.ymin});
                const Trelmar::DPoint max = t.Apply({c.frame.xmax, c.frame.ymax});
                EXPECT_NEAR(min.x, c.min.x, 1e-12);
                EXPECT_NEAR(min.y, c.min.y, 1e-12);
                EXPECT_NEAR(max.x, c.max.x, 1e-12);
                EXPECT_NEAR(max.y, c.max.y, 1e-12);
                // Compared exactly: the stretch runs along the axes, so no rounding may leave a
                // trace of turn or shear.
                EXPECT_EQ(t.m12, 0.0);
                EXPECT_EQ(t.m21, 0.0);
            }
        }
    }
}

TEST_F(BackgroundTransformTest, FrameStretchIsPlacedByTheOwnersLocalMatrix) {
    Attach(recorder->Marker(), 10, 10, 15, 12, 3);
    owner->Transformation()->put_OffsetY(-2.0);
    // The factors are 15 / 10 and 12 / 10, which hold for a recorder frame from 0 to 10 on both
    // axes. The offset of -2 arrives unscaled, so it is applied after the stretch.
    ExpectMatrixNear(Transform(), {1.5, 0, 0, 0, 1.2, -2});
}

// A frame without width or height offers nothing to divide by, and a maximum corner pushed past
// the minimum would turn the drawing over. Both end in the zero matrix with S_OK, not in an error.
TEST_F(BackgroundTransformTest, FramesWithoutAFittedMatrixCollapseToAPoint) {
    struct Case {
        const char* name;
        Trelmar::DRect frame;
        double laterW, laterH;
    } cases[] = {
        {"zero width", {5, 0, 5, 10}, 15, 12},
        {"zero height", {0, 5, 10, 5}, 15, 12},
        {"no frame", Trelmar::DRect(), 15, 12},
        // Y = 10 - 10 - 5 = -5 lies below ymin 0.
        {"turned inside out vertically", {0, 0, 10, 10}, 10, -5},
        // X = 10 - 10 - 1 = -1 lies left of xmin 0.
        {"turned inside out horizontally", {0, 0, 10, 10}, -1, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorder->SetFrame(c.frame);
        Attach(recorder->Marker(), 10, 10, c.laterW, c.laterH, 3);
        ExpectMatrixNear(Transform(canvas.Get()), c_zero);
    }
    // The owner's placement still applies: the point lands on the offset.
    owner->Transformation()->put_OffsetX(4.0);
    // The last case of the loop is still attached, so the fit is still zero and the owner's offset
    // is all that remains.
    ExpectMatrixNear(Transform(), {0, 0, 4, 0, 0, 0});
}

TEST_F(BackgroundTransformTest, WithoutACanvasTheEngineComesFromTheClassFactory) {
    ScopedEngineFactory factory;
    Attach(recorder->Marker(), 10, 10, 15, 12, 3);
    ExpectMatrixNear(Transform(), Matrix::Scaling(1.5, 1.2));
    // The counter is the real subject here: it must stay at 1 through the rest of the test, as
    // neither a canvas nor another scale type may ask the factory again.
    EXPECT_EQ(factory->enginesHandedOut, 1);
    // With a canvas the canvas's engine serves.
    ExpectMatrixNear(Transform(canvas.Get()), Matrix::Scaling(1.5, 1.2));
    EXPECT_EQ(factory->enginesHandedOut, 1);
    EXPECT_THAT(canvas->CallsOf({"get_Engine"}), ::testing::ElementsAre("get_Engine"));
    // Other scale types need no engine.
    owner->Background()->put_ScaleType(zoltZKRMarkerBackgroundScaleIndependent);
    // The independent fit gives the same 1.5 and 1.2 as the stretch did, so only the unchanged
    // counter tells that no engine was fetched.
    ExpectMatrixNear(Transform(), Matrix::Scaling(1.5, 1.2));
    EXPECT_EQ(factory->enginesHandedOut, 1);
}

// Walks through the steps in the order they can fail: getting the engine from the factory, getting
// it from the canvas, then creating the path. Each step's own code must reach the caller
// unchanged.
TEST_F(BackgroundTransformTest, FailuresOfTheEngineAndOfThePathAreReturned) {
    Attach(recorder->Marker(), 10, 10, 15, 12, 3);
    {
        // The inner block limits the replaced factory to this one call, so that the canvas cases
        // after it do not run under it.
        ScopedEngineFactory factory;
        factory->engineResult = E_OUTOFMEMORY;
        Transform(nullptr, E_OUTOFMEMORY);
    }
    canvas->FailCall("get_Engine", 1, E_ACCESSDENIED);
    Transform(canvas.Get(), E_ACCESSDENIED);

    // This engine refuses to create a path until pathResult is changed; the next call expects that
    // refusal as E_OUTOFMEMORY.
    ComPtr<PathlessEngine> engine = MakeComObject<PathlessEngine>();
    canvas->SetEngine(engine.Get());
    Transform(canvas.Get(), E_OUTOFMEMORY);
    // A path creation that succeeds without a path.
    engine->pathResult = S_OK;
    // Success with a null path is turned into E_FAIL, so the missing path is caught before the
    // measuring would use it.
    Transform(canvas.Get(), E_FAIL);
    canvas->SetEngine(nullptr);
    {
        ScopedEngineFactory factory;
        factory->engine = engine;
        Transform(nullptr, E_FAIL);
    }
}

TEST_F(BackgroundTransformTest, AFailingOwnerFrameIsReturnedWithTheFitWritten) {
    Attach(SimpleMarker().Get(), 20, 10, 40, 10, 2);
    owner->Transformation()->put_OffsetX(3.0);
    owner->FailQueryFrame(E_ACCESSDENIED);
    // The fit is written before the owner's frame is asked for, so it survives the failure. The
    // offset of 3 is missing because the placement was never reached.
    ExpectMatrixNear(Transform(nullptr, E_ACCESSDENIED), Matrix::Scaling(2, 1));
}

TEST_F(BackgroundTransformTest, WithoutABackgroundMarkerItReportsAndLeavesTheIdentity) {
    ExpectReport("m_ipBackgroundMarker");
    // The helper's nines must be gone: the identity is written even though the call fails.
    EXPECT_TRUE(Transform(nullptr, E_UNEXPECTED).IsIdentity());
}

TEST_F(BackgroundTransformTest, TheEngineClassFactoryHandsOutTheEngine) {
    ComPtr<IZKRClassFactory> factory;
    ASSERT_EQ(ZKR::GetZKRClassFactory(factory.Put()), S_OK);
    ComPtr<IZKREngine> engine;
    ASSERT_EQ(factory->CreateObject17(engine.Put()), S_OK);
    ASSERT_TRUE(engine);
    // The factory hands out the one engine of the process, not a new one for each request.
    EXPECT_EQ(engine.Get(), zolt::engine::ProcessEngine());
    ComPtr<IZKRPath> path;
    EXPECT_EQ(engine->CreatePath(path.Put()), S_OK);
    ASSERT_TRUE(path);
    const Trelmar::DRect square{1, 2, 3, 4};
    // Gives the new path a known shape, so that the bounds read back show it to be a working path
    // and not merely a non-null pointer.
    path->Query74(&square);
    Trelmar::DRect bounds;
    EXPECT_EQ(path->QueryBounds(&bounds), S_OK);
    EXPECT_EQ(bounds.xmin, 1.0);
    EXPECT_EQ(bounds.ymax, 4.0);
    EXPECT_EQ(factory->CreateObject17(nullptr), E_POINTER);
}

}  // namespace
}  // namespace ZKRTest
