// The canvas's transformation chain: a stack of marker-local transformation
// records on top of the canvas's map and page transformations, the state
// that places markers at their location, and the mapping that carries the
// position under a hit or intersection test into a marker's own frame.
//
// Slot numbers are given in the comments; an operation whose name ends in a
// number sits in that slot. Reserved slots answer E_NOTIMPL.
//
// Test mapping: Query7 hands the chain what is being tested, in the
// coordinates current at that moment. Every ApplyTransformation9(X) after
// it composes X after the mapping so far (X is applied last), and
// QueryTransformation8 hands the record back mapped into the coordinates
// reached that way.
#pragma once

#include <cstddef>
#include <cstdint>

#include "com/Unknown.h"
#include "engine/canvas/ZKRMarkerLocalTransformationInfo.h"
#include "trelmar/DPoint.h"
#include "trelmar/Transformation2D.h"

struct IFiguronWrapper;

// What a hit or intersection test is looking for (40 bytes, natural alignment).
struct ZKRChainQueryRecord {
    uint32_t kind = 0;  // 0: nothing; 1: hit test; 2: intersection test
    uint8_t reserved4[4] = {};
    Trelmar::DPoint point;            // the tested point (NaN, NaN for intersection tests)
    IFiguronWrapper* test = nullptr;  // not counted; the caller keeps it alive
    double tolerance = 0.0;
};
static_assert(offsetof(ZKRChainQueryRecord, point) == 8);
static_assert(offsetof(ZKRChainQueryRecord, test) == 24);
static_assert(offsetof(ZKRChainQueryRecord, tolerance) == 32);
static_assert(sizeof(ZKRChainQueryRecord) == 40);

struct IZKRTransformationChain : IUnknown {
    // Opens a marker-local transformation: a fresh record (identity
    // components, words 0) becomes the current entry.
    virtual HRESULT BeginLocalTransformation() = 0;  // 3
    // The rotation word: 0 turns a marker placed at its location against the
    // canvas rotation.
    virtual HRESULT QueryTransformation4(SHORT* rotationWord) = 0;  // 4
    // Saves / restores the test mapping and the query record.
    virtual HRESULT Push5() = 0;  // 5
    virtual HRESULT Pop6() = 0;   // 6
    // Sets the query record; the test mapping starts again from the identity.
    virtual HRESULT Query7(const ZKRChainQueryRecord* record) = 0;  // 7
    // The query record in the coordinates reached by the test mapping: the
    // point mapped, the tolerance multiplied by the mapping's length scale.
    virtual HRESULT QueryTransformation8(ZKRChainQueryRecord* record) = 0;                      // 8
    virtual HRESULT ApplyTransformation9(const Trelmar::Transformation2D* transformation) = 0;  // 9
    // Marks the current entry applied.
    virtual HRESULT Commit10() = 0;              // 10
    virtual HRESULT put_Mode11(SHORT mode) = 0;  // 11
    // Closes the innermost local transformation; E_UNEXPECTED when none is open.
    virtual HRESULT EndLocalTransformation() = 0;                   // 12
    virtual HRESULT get_LocalTransformationCount(LONG* count) = 0;  // 13
    // The current entry, owned by the chain and valid until its local
    // transformation ends; null (S_FALSE) when none is open.
    virtual HRESULT get_CurrentEntry(ZKRMarkerLocalTransformationInfo** entry) = 0;  // 14
    // Marks the current entry finished (no longer applied).
    virtual HRESULT Call15() = 0;  // 15
    // Copies the record into the current entry (the same record is fine);
    // E_UNEXPECTED when none is open.
    virtual HRESULT put_CurrentEntry(const ZKRMarkerLocalTransformationInfo* entry) = 0;  // 16
    // The location word: any value but -1 places markers at their device location.
    virtual HRESULT get_LocalTransformation(SHORT* locationWord) = 0;  // 17
    // The current entry, as get_CurrentEntry.
    virtual HRESULT get_Entry18(ZKRMarkerLocalTransformationInfo** entry) = 0;  // 18
    // Replaces the rotation word (see QueryTransformation4); -1 lets markers
    // placed at their location turn with the map.
    virtual HRESULT put_Rotation19(SHORT rotationWord) = 0;  // 19
    virtual HRESULT Reserved20() = 0;                        // 20
    // Saves / restores the additional scale and the location and rotation words.
    virtual HRESULT Push21() = 0;  // 21
    virtual HRESULT Pop22() = 0;   // 22
    // Replaces the additional scale.
    virtual HRESULT Call23(const Trelmar::Transformation2D* transformation) = 0;  // 23
    // The additional scale: a transformation the canvas carries on top of
    // what marker placement removes while it works.
    virtual HRESULT QueryTransformation24(Trelmar::Transformation2D* transformation) = 0;  // 24
    virtual HRESULT Reserved25() = 0;                                                      // 25
    // The option word handed over with each local transformation; an
    // off-screen canvas made for marker images takes its drawing canvas's.
    virtual HRESULT get_Option26(SHORT* option) = 0;  // 26
    virtual HRESULT put_Option27(SHORT option) = 0;   // 27
};
ZOLT_DECLARE_IID(IZKRTransformationChain, "67FBE273-7163-4610-B82C-31CC758C4FC2");
