// The graphic collection tests' fixture: a collection, the shared log, a
// reference canvas, and scripted graphic doubles added to the collection.
#pragma once

#include <string>

#include "GraphicTestSupport.h"
#include "engine/canvas/ReferenceCanvas.h"
#include "graphics/ZKRGraphicCollection.h"
#include "support/graphics/ScriptedGraphic.h"

namespace ZKRTest {

// Gives the graphic collection tests a fresh collection, a reference canvas and doubles that write
// to the common log. Both objects are made after the base fixture is set up and dropped before it
// is torn down. Tests reach the one collection through C as a graphic and through List as a list.
inline ComPtr<ZKR::ZKRGraphicCollection> NewCollection() {
    return ComPtr<ZKR::ZKRGraphicCollection>::Attach(new ZKR::ZKRGraphicCollection());
}

// The element has to offer the internal item interface, which is used without a check. The flag
// starts false, so true can only come from the element.
inline bool IsInCollection(IUnknown* element) {
    VARIANT_BOOL in = VARIANT_FALSE;
    QueryAs<IZKRCollectionItemInternal>(element)->get_IsInCollection(&in);
    return in != VARIANT_FALSE;
}

class GraphicCollectionTest : public GraphicTest {
protected:
    void SetUp() override {
        GraphicTest::SetUp();
        collection = NewCollection();
        canvas = ZKR::ReferenceCanvas::Create();
    }
    void TearDown() override {
        collection = nullptr;
        canvas = nullptr;
        GraphicTest::TearDown();
    }
    IZKRGraphic* C() { return collection.Get(); }
    IZKRGraphicCollection* List() { return collection.Get(); }
    IZKRCanvas* Canvas() { return canvas.Get(); }

    // A double appended to the collection.
    ComPtr<ScriptedGraphic> Add(const std::string& name) {
        ComPtr<ScriptedGraphic> element = ScriptedGraphic::Create(name, log);
        EXPECT_EQ(List()->Add(static_cast<IZKRGraphic*>(element.Get())), S_OK);
        return element;
    }
    void AddEmptySlot() { EXPECT_EQ(List()->Add(nullptr), S_OK); }

    ComPtr<ZKR::ZKRGraphicCollection> collection;
    ComPtr<ZKR::ReferenceCanvas> canvas;
};

}  // namespace ZKRTest
