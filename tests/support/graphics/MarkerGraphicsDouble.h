// Marker graphics doubles for the class identifiers of the symbol and the
// text marker graphics, put there through a ScopedClassOverride. Each object
// logs "<label>.AssignGeometry(<geometry>)", "<label>.SetGeometry(<geometry>,
// <type>)", "<label>.putref_Content" and "<label>.QueryBoundsEstimateEx" into
// the shared log and answers the estimates its script holds, in call order
// (past the end: an S_OK with nothing). The script counts the objects made.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "com/ComObject.h"
#include "ostrivel/IZKRMarkerGraphics.h"
#include "support/ScopedClassOverride.h"
#include "support/graphics/GraphicLog.h"
#include "support/painting/DoubleLog.h"

namespace ZKRTest {

// One script serves all the objects its creator makes, so they share the answers and the position
// in them: with answers A and B, a first object's estimate gets A and a second object's gets B.
struct MarkerGraphicsScript {
    struct Answer {
        HRESULT code = S_OK;
        Trelmar::DRect rect;  // written only with a success code
    };
    std::string label;
    std::shared_ptr<GraphicLog> log;
    std::vector<Answer> answers;
    // Index of the answer to give next; it stops at the size of the list.
    size_t next = 0;
    int made = 0;
    std::vector<ComPtr<IUnknown>> contents;  // every putref_Content argument

    void Add(const std::string& line) {
        if (log)
            log->Add(label + "." + line);
    }
    // The call is logged even when no answer is left. A failing answer uses up its place too: with
    // E_FAIL and then a rectangle, the first call fails and leaves rect alone, the second writes
    // it, and a third returns S_OK with rect untouched.
    HRESULT Estimate(Trelmar::DRect* rect) {
        Add("QueryBoundsEstimateEx");
        if (next >= answers.size())
            return S_OK;
        const Answer answer = answers[next++];
        if (SUCCEEDED(answer.code))
            *rect = answer.rect;
        return answer.code;
    }
};

// The object's own state is just the shared script, so a test can still read what happened after
// the object is released.
template <class Itf>
class MarkerGraphicsDouble final : public ComObject<MarkerGraphicsDouble<Itf>, Itf> {
public:
    explicit MarkerGraphicsDouble(std::shared_ptr<MarkerGraphicsScript> script)
        : m_script(std::move(script)) {}

    // The creator behind the class identifier.
    static zolt::test::ScopedClassOverride::Creator Creator(
        std::shared_ptr<MarkerGraphicsScript> script) {
        // The lambda holds its own share of the script, which keeps it alive as long as the
        // creator or one of its objects exists.
        return [script](REFIID iid, void** ppv) {
            // Counted before the interface is asked for, so a request for an unsupported
            // identifier adds to the count as well.
            ++script->made;
            ComPtr<MarkerGraphicsDouble> object = MakeComObject<MarkerGraphicsDouble>(script);
            // The local pointer lets go on return, leaving the caller with the reference from
            // QueryInterface; if that call fails, the object is destroyed here.
            return object->QueryInterface(iid, ppv);
        };
    }

    HRESULT SetupCanvas(IZKRCanvas*) override { return E_NOTIMPL; }
    HRESULT Draw(IZKRCanvas*, const Trelmar::Transformation2D*) override { return E_NOTIMPL; }
    HRESULT IsVisible(short*) override { return E_NOTIMPL; }
    HRESULT QueryFrame(Trelmar::DRect*) override { return E_NOTIMPL; }
    HRESULT QueryModifiedGSFlags(LONG*) override { return E_NOTIMPL; }
    HRESULT HasClipping(short*) override { return E_NOTIMPL; }
    HRESULT QueryBoundsEstimateEx(zoltZKRBoundEstimate, const Trelmar::Transformation2D*,
                                  Trelmar::DRect* rect) override {
        // The kind of estimate and the transformation do not affect the answer and are not logged.
        return m_script->Estimate(rect);
    }
    HRESULT QueryBounds(IZKRCanvas*, zoltZKRBoundsType, const Trelmar::Transformation2D*,
                        Trelmar::DRect*) override {
        return E_NOTIMPL;
    }
    HRESULT QueryOutline(IZKRMultiPath*, IZKRCanvas*, const Trelmar::Transformation2D*) override {
        return E_NOTIMPL;
    }
    HRESULT HitTest(Trelmar::DPoint*, double, IZKRCanvas*, const Trelmar::Transformation2D*,
                    short*) override {
        return E_NOTIMPL;
    }
    HRESULT IntersectTest(IFiguronWrapper*, double, IZKRCanvas*, const Trelmar::Transformation2D*,
                          short, short*) override {
        return E_NOTIMPL;
    }
    HRESULT putref_Geometry(IZKRGeometry*) override { return E_NOTIMPL; }
    HRESULT AssignGeometry(IUnknown* geometry) override {
        // Only the description is kept, taken at the time of the call, so later changes to the
        // geometry do not alter the log.
        m_script->Add("AssignGeometry(" + DescribeGeometry(QueryAs<IZKRGeometry>(geometry).Get()) +
                      ")");
        return S_OK;
    }
    HRESULT get_Geometry(IZKRGeometry**) override { return E_NOTIMPL; }
    HRESULT Duplicate(IZKRMarkerGraphics**) override { return E_NOTIMPL; }
    HRESULT ApplyMarkerOptions(zoltZKRMarkerOpts) override { return E_NOTIMPL; }
    HRESULT put_MarkerAsFill(short) override { return E_NOTIMPL; }
    HRESULT get_MarkerAsFill(short*) override { return E_NOTIMPL; }
    HRESULT putref_Content(IUnknown* content) override {
        m_script->Add("putref_Content");
        // The script holds a reference, so the content outlives the marker object for as long as
        // the script keeps the list.
        m_script->contents.emplace_back(content);
        return S_OK;
    }
    // IZKRSymbolMarkerGraphics
    HRESULT get_Symbol(IZKRSymbol**) { return E_NOTIMPL; }
    // IZKRTextMarkerGraphics
    HRESULT get_TextPainter(IZKRTextPainter**) { return E_NOTIMPL; }
    // Written without override because one template serves both interfaces: the method overrides a
    // matching virtual of Itf anyway, while the keyword would break the build for an interface
    // that lacks it.
    HRESULT SetGeometry(IUnknown* geometry, zoltGeometryType type) {
        m_script->Add("SetGeometry(" + DescribeGeometry(QueryAs<IZKRGeometry>(geometry).Get()) +
                      ", " + std::to_string(type) + ")");
        return S_OK;
    }

private:
    std::shared_ptr<MarkerGraphicsScript> m_script;
};

using SymbolMarkerGraphicsDouble = MarkerGraphicsDouble<IZKRSymbolMarkerGraphics>;
using TextMarkerGraphicsDouble = MarkerGraphicsDouble<IZKRTextMarkerGraphics>;

}  // namespace ZKRTest
