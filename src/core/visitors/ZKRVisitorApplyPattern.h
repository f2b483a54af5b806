// Applies one colour to every painting op, pattern and marker of a symbol
// tree that takes part. Which painting ops take part is steered by the apply
// type, which the tree refines on the way down (a character marker's glyph
// is filled, a closed marker-graphics path is filled and an open one
// stroked, a pattern's own strokes all take part); every change holds for
// the subtree of the object that made it.
#pragma once

#include <cstdint>
#include <deque>

#include "com/ComPtr.h"
#include "core/visitors/ZKRVisitorBaseImpl.h"
#include "engine/color/ColorInterfaces.h"
#include "ostrivel/IZKRPattern.h"

namespace ZKR {

// Which painting ops take part in a pattern walk.
enum ZKRApplyType : uint32_t {
    c_ApplyToStrokes = 0,
    c_ApplyToFills = 1,
    c_ApplyToAll = 2,
};

class ZKRVisitorApplyPattern : public ZKRVisitorBaseImpl {
public:
    // `color` may be null: solid patterns are then removed from the ops.
    ZKRVisitorApplyPattern(IZKRColor* color, ZKRApplyType applyType);
    ~ZKRVisitorApplyPattern() override;

    const OLECHAR* GetClassName() override { return u"ZKRVisitorApplyPattern"; }

    HRESULT VisitPattern(IZKRPattern* pattern, short* pbVisitChildren, short* pbStop) override;
    HRESULT VisitPaintingOp(IZKRPaintingOp* op, short* pbVisitChildren, short* pbStop) override;
    HRESULT VisitMarkerSymbol(IZKRBasicMarkerSymbol* marker, short* pbVisitChildren,
                              short* pbStop) override;
    HRESULT VisitMarkerGraphics(IZKRMarkerGraphics* graphics, short* pbVisitChildren,
                                short* pbStop) override;
    // The walk enters neither geometric effects nor marker placements.
    HRESULT VisitGeometricEffect(IZKRGeometricEffect* effect, short* pbVisitChildren,
                                 short* pbStop) override;
    HRESULT VisitMarkerPlacement(IZKRMarkerPlacement* placement, short* pbVisitChildren,
                                 short* pbStop) override;
    // Restores the apply type saved by the matching Enter; E_FAIL (reported)
    // when nothing was saved.
    HRESULT Leave() override;

    // The colour field: what is applied, or what a query found.
    const ComPtr<IZKRColor>& Color() const noexcept { return m_ipColor; }
    ZKRApplyType ApplyType() const noexcept { return m_applyType; }
    // Apply types saved and not yet restored: 0 after a balanced walk.
    size_t SavedApplyTypes() const noexcept { return m_applyTypes.size() + m_lostEnters; }

protected:
    ZKRVisitorApplyPattern(IZKRColor* color, ZKRApplyType applyType, bool query);

    // Saves the current apply type for the matching Leave.
    void Enter() override;

    ComPtr<IZKRColor> m_ipColor;
    ZKRApplyType m_applyType;
    bool m_bQuery;
    std::deque<uint32_t> m_applyTypes;

private:
    template <class Op>
    void PatternStep(Op* op, short* pbVisitChildren, short* pbStop);
    void ApplyToMarker(IZKRBasicMarkerSymbol* marker, short* pbVisitChildren);

    // Enters whose apply type could not be saved (memory ran out); their
    // Leave restores nothing rather than another object's apply type.
    size_t m_lostEnters = 0;
};

}  // namespace ZKR
