// The engine's paragraph format: alignment, leading and direction of the
// paragraphs of a formatted text. Every value is kept as given; what the
// text layout makes of it is said at each pair.
//
// Slot numbers are given in the comments; an operation whose name ends in a
// number sits in that slot. Reserved slots answer E_NOTIMPL.
#pragma once

#include "com/Unknown.h"

// Horizontal alignments (get_Alignment): 3 to 5 are justified kinds, laid
// out as left.
enum : LONG {
    ZKRAlignmentLeft = 0,
    ZKRAlignmentRight = 1,
    ZKRAlignmentCenter = 2,
    ZKRAlignmentJustify = 3,
};

// Vertical alignments (get_VerticalAlignment): any other value is laid out
// as top.
enum : LONG {
    ZKRVerticalAlignmentTop = 0,
    ZKRVerticalAlignmentCenter = 1,
    ZKRVerticalAlignmentBottom = 3,
};

// Leading types (get_LeadingType).
enum : LONG {
    ZKRLeadingExtra = 0,     // added to the line pitch
    ZKRLeadingMultiple = 1,  // times the line pitch
    ZKRLeadingExact = 2,     // the line pitch itself
};

// Text directions (get_TextDirection).
enum : LONG {
    ZKRTextDirectionLeftToRight = 0,
    ZKRTextDirectionRightToLeft = 1,
};

struct IZKRParagraphFormat : IUnknown {
    // The leading and its type, set together.
    virtual HRESULT SetLeading(double leading, LONG type) = 0;   // 3
    virtual HRESULT get_Leading(double* leading) = 0;            // 4
    virtual HRESULT get_LeadingType(LONG* type) = 0;             // 5
    virtual HRESULT get_Alignment(LONG* alignment) = 0;          // 6
    virtual HRESULT get_VerticalAlignment(LONG* alignment) = 0;  // 7
    virtual HRESULT put_VerticalAlignment(LONG alignment) = 0;   // 8
    virtual HRESULT put_Alignment(LONG alignment) = 0;           // 9
    virtual HRESULT get_TextDirection(LONG* direction) = 0;      // 10
    virtual HRESULT put_TextDirection(LONG direction) = 0;       // 11
    virtual HRESULT Reserved12() = 0;                            // 12
    virtual HRESULT Reserved13() = 0;                            // 13
    virtual HRESULT Reserved14() = 0;                            // 14
    virtual HRESULT Reserved15() = 0;                            // 15
    virtual HRESULT Reserved16() = 0;                            // 16
    virtual HRESULT Reserved17() = 0;                            // 17
    // An independent copy.
    virtual HRESULT Clone(IZKRParagraphFormat** copy) = 0;  // 18

    // --- the same operations under their other names ---
    HRESULT SetSpacing3(double leading, LONG type) { return SetLeading(leading, type); }
    HRESULT get_Spacing4(double* leading) { return get_Leading(leading); }
    HRESULT get_SpacingKind5(LONG* type) { return get_LeadingType(type); }
};
ZOLT_DECLARE_IID(IZKRParagraphFormat, "6D13ABA2-1DA4-4358-9CE0-58B6301E6EA9");
