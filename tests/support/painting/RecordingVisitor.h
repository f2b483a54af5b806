// A visitor that records the walk, shared by the painting tests.
#pragma once

#include <string>
#include <vector>

#include "com/ComObject.h"
#include "ostrivel/IZKRVisitor.h"

namespace ZKRTest {

// A visitor that writes what it is shown: "op", "pattern", "effect",
// "leave"; it asks for the children unless told not to and raises the stop
// at the visit named in `stopAt`.
class RecordingVisitor : public ComObject<RecordingVisitor, IZKRVisitor> {
public:
    std::vector<std::string> seen;
    bool descend = true;
    std::string stopAt;

    HRESULT VisitPattern(IZKRPattern*, short* c, short* s) override {
        return Visit("pattern", c, s);
    }
    HRESULT VisitPaintingOp(IZKRPaintingOp*, short* c, short* s) override {
        return Visit("op", c, s);
    }
    HRESULT VisitPaintSymbol(IZKRBasicPaintSymbol*, short* c, short* s) override {
        return Visit("paint symbol", c, s);
    }
    HRESULT VisitMarkerSymbol(IZKRBasicMarkerSymbol*, short* c, short* s) override {
        return Visit("marker symbol", c, s);
    }
    HRESULT VisitMarkerGraphics(IZKRMarkerGraphics*, short* c, short* s) override {
        return Visit("marker graphics", c, s);
    }
    HRESULT VisitTextMarkerGraphics(IZKRTextMarkerGraphics*, short* c, short* s) override {
        return Visit("text marker graphics", c, s);
    }
    HRESULT VisitMarker(IZKRMarker*, short* c, short* s) override { return Visit("marker", c, s); }
    HRESULT VisitGeometricEffect(IZKRGeometricEffect*, short* c, short* s) override {
        return Visit("effect", c, s);
    }
    HRESULT VisitMarkerPlacement(IZKRMarkerPlacement*, short* c, short* s) override {
        return Visit("placement", c, s);
    }
    HRESULT VisitFormattedText(IZKRFormattedText*, short* c, short* s) override {
        return Visit("text", c, s);
    }
    HRESULT VisitTextPainter(IZKRTextPainter*, short* c, short* s) override {
        return Visit("painter", c, s);
    }
    HRESULT Default(IUnknown*, short* c, short* s) override { return Visit("other", c, s); }
    HRESULT Leave() override {
        seen.push_back("leave");
        return S_OK;
    }

private:
    HRESULT Visit(const char* what, short* children, short* stop) {
        seen.push_back(what);
        *children = descend ? VARIANT_TRUE : VARIANT_FALSE;
        *stop = stopAt == what ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
};

}  // namespace ZKRTest
