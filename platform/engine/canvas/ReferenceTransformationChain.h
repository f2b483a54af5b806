// The reference canvas's transformation chain: the stack of marker-local
// records, the two save stacks of Push5/Pop6 (test mapping and query
// record) and Push21/Pop22 (additional scale, location and rotation
// words), each call recorded ("Chain." lines) and its brackets checked.
#pragma once

#include <memory>
#include <vector>

#include "com/ComObject.h"
#include "engine/canvas/BracketChecker.h"
#include "engine/canvas/CanvasCallRecord.h"
#include "engine/canvas/IZKRTransformationChain.h"

namespace ZKR {

// Interface calls implemented in the .cpp go through m_record, while the plain accessors at the
// top touch the same state without leaving a line, so a test can prepare and inspect the chain
// without disturbing the record it checks.
class ReferenceTransformationChain
    : public ComObject<ReferenceTransformationChain, IZKRTransformationChain> {
public:
    // The record must not be null, as the recorded calls use it without a check. It is shared, so
    // other holders can write to the same record.
    explicit ReferenceTransformationChain(std::shared_ptr<CanvasCallRecord> record)
        : m_record(std::move(record)) {}

    // --- what tests set and read ---
    void SetLocationWord(SHORT word) { m_location.locationWord = word; }
    // Sets the same field as put_Rotation19 but leaves no recorded line; a later Pop22 overwrites
    // it all the same.
    void SetRotationWord(SHORT word) { m_location.rotationWord = word; }
    SHORT RotationWord() const { return m_location.rotationWord; }
    SHORT LocationWord() const { return m_location.locationWord; }
    void SetAdditionalScale(const Trelmar::Transformation2D& scale) { m_location.scale = scale; }
    SHORT Mode() const { return m_mode; }
    SHORT Option() const { return m_option; }
    size_t LocalTransformationCount() const { return m_entries.size(); }
    // Commits and Call15 finishes of the current entry (0 without one).
    int CommitCount() const;
    bool IsCurrentEntryApplied() const;
    // Refers to the live mapping, which Query7, ApplyTransformation9 and Pop6 change; copy it to
    // compare before and after.
    const Trelmar::Transformation2D& TestMapping() const { return m_test.mapping; }
    BracketChecker& Brackets() { return m_brackets; }
    const BracketChecker& Brackets() const { return m_brackets; }

    HRESULT BeginLocalTransformation() override;
    HRESULT QueryTransformation4(SHORT* rotationWord) override;
    HRESULT Push5() override;
    HRESULT Pop6() override;
    HRESULT Query7(const ZKRChainQueryRecord* record) override;
    HRESULT QueryTransformation8(ZKRChainQueryRecord* record) override;
    HRESULT ApplyTransformation9(const Trelmar::Transformation2D* transformation) override;
    HRESULT Commit10() override;
    HRESULT put_Mode11(SHORT mode) override;
    HRESULT EndLocalTransformation() override;
    HRESULT get_LocalTransformationCount(LONG* count) override;
    HRESULT get_CurrentEntry(ZKRMarkerLocalTransformationInfo** entry) override;
    HRESULT Call15() override;
    HRESULT put_CurrentEntry(const ZKRMarkerLocalTransformationInfo* entry) override;
    HRESULT get_LocalTransformation(SHORT* locationWord) override;
    HRESULT get_Entry18(ZKRMarkerLocalTransformationInfo** entry) override;
    HRESULT put_Rotation19(SHORT rotationWord) override;
    // Fails without leaving a recorded line, as does Reserved25.
    HRESULT Reserved20() override { return E_NOTIMPL; }
    HRESULT Push21() override;
    HRESULT Pop22() override;
    HRESULT Call23(const Trelmar::Transformation2D* transformation) override;
    HRESULT QueryTransformation24(Trelmar::Transformation2D* transformation) override;
    HRESULT Reserved25() override { return E_NOTIMPL; }
    HRESULT get_Option26(SHORT* option) override;
    HRESULT put_Option27(SHORT option) override;

private:
    // The flag and the count sit beside info, not in it, because the layout of info is fixed and
    // callers get a pointer to it.
    struct Entry {
        ZKRMarkerLocalTransformationInfo info;
        bool applied = false;
        int commits = 0;
    };
    // The query stays as Query7 received it and the mapping gathers separately; the two are
    // combined only when QueryTransformation8 asks.
    struct TestState {
        Trelmar::Transformation2D mapping;
        ZKRChainQueryRecord query;
    };
    struct LocationState {
        Trelmar::Transformation2D scale;
        // Reported by get_LocalTransformation until SetLocationWord changes it; no interface call
        // sets a new value, though Pop22 restores a saved one.
        SHORT locationWord = -1;
        SHORT rotationWord = 0;
    };

    // Records nothing itself, so that each of its two callers can record its own name.
    HRESULT CurrentEntry(ZKRMarkerLocalTransformationInfo** entry);

    std::shared_ptr<CanvasCallRecord> m_record;
    BracketChecker m_brackets;
    // Entries are held by pointer so that handed-out records stay put.
    std::vector<std::unique_ptr<Entry>> m_entries;
    SHORT m_mode = 0;
    SHORT m_option = 0;
    TestState m_test;
    // Holds one saved state per open Push5, independent of m_locationStack, so the two kinds of
    // bracket may interleave without mixing their states.
    std::vector<TestState> m_testStack;
    LocationState m_location;
    std::vector<LocationState> m_locationStack;
};

}  // namespace ZKR
