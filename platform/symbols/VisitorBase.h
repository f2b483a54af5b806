// The symbol support library's visitor base: a default for every visit
// operation, so that a visitor overrides only the kinds it cares about.
//
// Every default visit operation and DummyVisitNoChildren call Enter once
// before they return. The defaults ask for the children and do not stop;
// DummyVisitNoChildren answers no children and no stop; Enter and Leave do
// nothing here. All answer S_OK. A null flag pointer is not written.
//
// IUnknown is left to the deriving class.
#pragma once

#include "com/Unknown.h"
#include "ostrivel/IZKRVisitor.h"

namespace ZKR {

class ZKRVisitorBase : public IZKRVisitor {
public:
    // What the base answers, for lookups generated from a class's bases.
    using ZoltInterfaces = TypeList<IZKRVisitor>;

    ZKRVisitorBase(const ZKRVisitorBase&) = delete;
    ZKRVisitorBase& operator=(const ZKRVisitorBase&) = delete;

    HRESULT VisitPattern(IZKRPattern* pattern, short* pbVisitChildren, short* pbStop) override;
    HRESULT VisitPaintingOp(IZKRPaintingOp* op, short* pbVisitChildren, short* pbStop) override;
    HRESULT VisitPaintSymbol(IZKRBasicPaintSymbol* symbol, short* pbVisitChildren,
                             short* pbStop) override;
    HRESULT VisitMarkerSymbol(IZKRBasicMarkerSymbol* marker, short* pbVisitChildren,
                              short* pbStop) override;
    HRESULT VisitMarkerGraphics(IZKRMarkerGraphics* graphics, short* pbVisitChildren,
                                short* pbStop) override;
    HRESULT VisitTextMarkerGraphics(IZKRTextMarkerGraphics* graphics, short* pbVisitChildren,
                                    short* pbStop) override;
    HRESULT VisitMarker(IZKRMarker* marker, short* pbVisitChildren, short* pbStop) override;
    HRESULT VisitGeometricEffect(IZKRGeometricEffect* effect, short* pbVisitChildren,
                                 short* pbStop) override;
    HRESULT VisitMarkerPlacement(IZKRMarkerPlacement* placement, short* pbVisitChildren,
                                 short* pbStop) override;
    HRESULT VisitFormattedText(IZKRFormattedText* text, short* pbVisitChildren,
                               short* pbStop) override;
    HRESULT VisitTextPainter(IZKRTextPainter* painter, short* pbVisitChildren,
                             short* pbStop) override;
    HRESULT Default(IUnknown* object, short* pbVisitChildren, short* pbStop) override;
    HRESULT Leave() override;

protected:
    ZKRVisitorBase() = default;
    // Runs at the start of every visit, before the visit's own work.
    virtual void Enter();
    virtual ~ZKRVisitorBase() = default;

    // Enter, then no children and no stop.
    HRESULT DummyVisitNoChildren(short* pbVisitChildren, short* pbStop);
    // Enter, then children and no stop: what every default visit does.
    HRESULT DefaultVisit(short* pbVisitChildren, short* pbStop);
};

// Writes a visit flag when the pointer is given.
inline void SetVisitFlag(short* flag, bool value) {
    if (flag != nullptr)
        *flag = value ? VARIANT_TRUE : VARIANT_FALSE;
}

}  // namespace ZKR
