/*
 * Gives every visit operation the same answer, so a deriving visitor replaces only those it needs.
 * The visit operations ignore the object they are given and forward the two flag pointers to
 * DefaultVisit, which calls the virtual Enter before writing them. An override that calls neither
 * DefaultVisit nor DummyVisitNoChildren must call Enter itself if it relies on it.
 */
#include "symbols/VisitorBase.h"

namespace ZKR {

// A hook for work common to all visits; it returns nothing, so it cannot fail or stop a visit.
void ZKRVisitorBase::Enter() {}

// Not virtual: a class that declares its own version does not change what the operations below do.
// Flags are written after Enter, so values set there through the same pointers would be
// overwritten.
HRESULT ZKRVisitorBase::DefaultVisit(short* pbVisitChildren, short* pbStop) {
    Enter();
    SetVisitFlag(pbVisitChildren, true);
    SetVisitFlag(pbStop, false);
    return S_OK;
}

// For overrides that handle an object completely and want its children left out, while the
// traversal goes on elsewhere.
HRESULT ZKRVisitorBase::DummyVisitNoChildren(short* pbVisitChildren, short* pbStop) {
    Enter();
    SetVisitFlag(pbVisitChildren, false);
    SetVisitFlag(pbStop, false);
    return S_OK;
}

HRESULT ZKRVisitorBase::VisitPattern(IZKRPattern*, short* pbVisitChildren, short* pbStop) {
    return DefaultVisit(pbVisitChildren, pbStop);
}

HRESULT ZKRVisitorBase::VisitPaintingOp(IZKRPaintingOp*, short* pbVisitChildren, short* pbStop) {
    return DefaultVisit(pbVisitChildren, pbStop);
}

HRESULT ZKRVisitorBase::VisitPaintSymbol(IZKRBasicPaintSymbol*, short* pbVisitChildren,
                                         short* pbStop) {
    return DefaultVisit(pbVisitChildren, pbStop);
}

HRESULT ZKRVisitorBase::VisitMarkerSymbol(IZKRBasicMarkerSymbol*, short* pbVisitChildren,
                                          short* pbStop) {
    return DefaultVisit(pbVisitChildren, pbStop);
}

HRESULT ZKRVisitorBase::VisitMarkerGraphics(IZKRMarkerGraphics*, short* pbVisitChildren,
                                            short* pbStop) {
    return DefaultVisit(pbVisitChildren, pbStop);
}

HRESULT ZKRVisitorBase::VisitTextMarkerGraphics(IZKRTextMarkerGraphics*, short* pbVisitChildren,
                                                short* pbStop) {
    return DefaultVisit(pbVisitChildren, pbStop);
}

HRESULT ZKRVisitorBase::VisitMarker(IZKRMarker*, short* pbVisitChildren, short* pbStop) {
    return DefaultVisit(pbVisitChildren, pbStop);
}

HRESULT ZKRVisitorBase::VisitGeometricEffect(IZKRGeometricEffect*, short* pbVisitChildren,
                                             short* pbStop) {
    return DefaultVisit(pbVisitChildren, pbStop);
}

HRESULT ZKRVisitorBase::VisitMarkerPlacement(IZKRMarkerPlacement*, short* pbVisitChildren,
                                             short* pbStop) {
    return DefaultVisit(pbVisitChildren, pbStop);
}

HRESULT ZKRVisitorBase::VisitFormattedText(IZKRFormattedText*, short* pbVisitChildren,
                                           short* pbStop) {
    return DefaultVisit(pbVisitChildren, pbStop);
}

HRESULT ZKRVisitorBase::VisitTextPainter(IZKRTextPainter*, short* pbVisitChildren, short* pbStop) {
    return DefaultVisit(pbVisitChildren, pbStop);
}

// Takes any object as IUnknown and treats it like the specific kinds, without looking at its type.
HRESULT ZKRVisitorBase::Default(IUnknown*, short* pbVisitChildren, short* pbStop) {
    return DefaultVisit(pbVisitChildren, pbStop);
}

// Does not undo Enter or keep count of it; a visitor that tracks depth must override both.
HRESULT ZKRVisitorBase::Leave() {
    return S_OK;
}

}  // namespace ZKR
