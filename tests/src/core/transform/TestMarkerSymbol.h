// A marker as the marker symbols build one: a marker transformation and the
// transformation helper, whose hooks fill the chain's record from the frame.
#pragma once

#include <functional>

#include "TestMarker.h"
#include "core/transform/ZKRMarkerTransformationHelper.h"

namespace ZKRTest {

class TestMarkerSymbol : public TestMarker, public ZKR::ZKRMarkerTransformationHelper {
public:
    void PreUpdateLocalTransformation(IZKRCanvas* canvas,
                                      ZKRMarkerLocalTransformationInfo* record) override {
        if (beforeFill)
            beforeFill(canvas);
        Trelmar::DRect frame;
        QueryFrame(&frame);
        CalculateLocalTransformation(&frame, record);
    }
    void PostUpdateLocalTransformation(ZKRMarkerLocalTransformationInfo* record) override {
        record->modeWord = GetTransformationFlag() ? -1 : 0;
        record->optionWord = optionWord;
    }

    // The option word the marker asks for (-1: multiply into the canvas's
    // main transformations).
    SHORT optionWord = -1;
    // Runs at the start of the fill hook (to fail or throw from inside it).
    std::function<void(IZKRCanvas*)> beforeFill;
};

}  // namespace ZKRTest
