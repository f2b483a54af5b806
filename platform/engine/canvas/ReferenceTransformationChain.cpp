/*
 * Keeps a stack of marker-local records and two further states, each with a save stack of its own,
 * behind calls that run through the shared call record. BeginLocalTransformation adds an entry,
 * put_CurrentEntry or a handed-out pointer fills it, Commit10 and Call15 switch its applied flag,
 * and EndLocalTransformation drops it. Push5 and Push21 save a copy of the current test or
 * location state and leave that state in force; Pop6 and Pop22 bring the copy back. An opening
 * call must be matched by its own closing call, which the bracket checker follows alongside the
 * stacks.
 */
#include "engine/canvas/ReferenceTransformationChain.h"

#include <cmath>

namespace ZKR {

using CanvasFormat::Args;

namespace {
// The closing calls hand these same names to CloseInnermost, so both sides must use the constants.
// The opening calls are also recorded under them, so a changed name changes the recorded lines.
constexpr const char* c_LocalBracket = "Chain.BeginLocalTransformation";
constexpr const char* c_TestBracket = "Chain.Push5";
constexpr const char* c_LocationBracket = "Chain.Push21";
}  // namespace

int ReferenceTransformationChain::CommitCount() const {
    // The count belongs to the entry: a nested entry starts at 0, and closing it brings back the
    // outer entry's count.
    return m_entries.empty() ? 0 : m_entries.back()->commits;
}

bool ReferenceTransformationChain::IsCurrentEntryApplied() const {
    return !m_entries.empty() && m_entries.back()->applied;
}

HRESULT ReferenceTransformationChain::BeginLocalTransformation() {
    return m_record->Run(c_LocalBracket, {}, [&] {
        m_entries.push_back(std::make_unique<Entry>());
        m_brackets.Open(c_LocalBracket, -1, false, m_record->CurrentCall());
        return S_OK;
    });
}

HRESULT ReferenceTransformationChain::EndLocalTransformation() {
    return m_record->Run("Chain.EndLocalTransformation", {}, [&] {
        // An extra close is reported and fails with the stack unchanged; back() and pop_back() on
        // an empty vector would be undefined.
        if (m_entries.empty()) {
            m_brackets.Report("nothing to close: " + m_record->CurrentCall());
            return E_UNEXPECTED;
        }
        m_brackets.CloseInnermost(c_LocalBracket, m_record->CurrentCall());
        // This destroys the record, so a pointer from get_CurrentEntry or get_Entry18 must not be
        // used once its entry is closed.
        m_entries.pop_back();
        return S_OK;
    });
}

HRESULT ReferenceTransformationChain::QueryTransformation4(SHORT* rotationWord) {
    return m_record->Run("Chain.QueryTransformation4", {}, [&] {
        if (!rotationWord)
            return E_POINTER;
        *rotationWord = m_location.rotationWord;
        return S_OK;
    });
}

HRESULT ReferenceTransformationChain::get_LocalTransformation(SHORT* locationWord) {
    return m_record->Run("Chain.get_LocalTransformation", {}, [&] {
        if (!locationWord)
            return E_POINTER;
        *locationWord = m_location.locationWord;
        return S_OK;
    });
}

HRESULT ReferenceTransformationChain::Push5() {
    return m_record->Run(c_TestBracket, {}, [&] {
        // Query and mapping are saved as a pair and also stay current, so ApplyTransformation9
        // right after this goes on from the outer mapping until Query7 starts a new one.
        m_testStack.push_back(m_test);
        m_brackets.Open(c_TestBracket, -1, false, m_record->CurrentCall());
        return S_OK;
    });
}

HRESULT ReferenceTransformationChain::Pop6() {
    return m_record->Run("Chain.Pop6", {}, [&] {
        if (m_testStack.empty()) {
            m_brackets.Report("nothing to close: " + m_record->CurrentCall());
            return E_UNEXPECTED;
        }
        m_brackets.CloseInnermost(c_TestBracket, m_record->CurrentCall());
        // Undoes what Query7 and ApplyTransformation9 did since the matching Push5. The copy has
        // to be taken before pop_back destroys its source.
        m_test = m_testStack.back();
        m_testStack.pop_back();
        return S_OK;
    });
}

HRESULT ReferenceTransformationChain::put_Rotation19(SHORT rotationWord) {
    return m_record->Run("Chain.put_Rotation19", Args(rotationWord), [&] {
        m_location.rotationWord = rotationWord;
        return S_OK;
    });
}

HRESULT ReferenceTransformationChain::Push21() {
    return m_record->Run(c_LocationBracket, {}, [&] {
        // The scale and both words travel together. The mode and the option are not part of this
        // state, so put_Mode11 and put_Option27 outlast Pop22.
        m_locationStack.push_back(m_location);
        m_brackets.Open(c_LocationBracket, -1, false, m_record->CurrentCall());
        return S_OK;
    });
}

HRESULT ReferenceTransformationChain::Pop22() {
    return m_record->Run("Chain.Pop22", {}, [&] {
        if (m_locationStack.empty()) {
            m_brackets.Report("nothing to close: " + m_record->CurrentCall());
            return E_UNEXPECTED;
        }
        m_brackets.CloseInnermost(c_LocationBracket, m_record->CurrentCall());
        m_location = m_locationStack.back();
        m_locationStack.pop_back();
        return S_OK;
    });
}

HRESULT ReferenceTransformationChain::Query7(const ZKRChainQueryRecord* record) {
    // The argument text is built before the null check inside Run, so a null record must be caught
    // here too; the failing call then still has its arguments given as null.
    std::string args = "null";
    if (record) {
        args = Args(static_cast<LONG>(record->kind), &record->point, record->tolerance);
    }
    return m_record->Run("Chain.Query7", args, [&] {
        if (!record)
            return E_POINTER;
        m_test.query = *record;
        // The mapping belongs to one query. Without the reset, the new point would be moved by
        // transformations appended for the previous one.
        m_test.mapping.SetIdentity();
        return S_OK;
    });
}

HRESULT ReferenceTransformationChain::QueryTransformation8(ZKRChainQueryRecord* record) {
    return m_record->Run("Chain.QueryTransformation8", {}, [&] {
        if (!record)
            return E_POINTER;
        *record = m_test.query;
        // Only the caller's copy is mapped and the stored query stays as given, so asking twice
        // does not apply the mapping twice.
        const Trelmar::DPoint p = m_test.query.point;
        // A point with a NaN coordinate goes back as stored. Mapping it could spoil the other
        // coordinate as well, since NaN times 0 is still NaN.
        if (!std::isnan(p.x) && !std::isnan(p.y))
            record->point = m_test.mapping.Apply(p);
        // The tolerance is a length and takes only the scale: 2 under a mapping with a LengthScale
        // of 3 gives 6. This happens even when the point was left unmapped.
        record->tolerance = m_test.query.tolerance * m_test.mapping.LengthScale();
        return S_OK;
    });
}

HRESULT ReferenceTransformationChain::ApplyTransformation9(
    const Trelmar::Transformation2D* transformation) {
    return m_record->Run("Chain.ApplyTransformation9", Args(transformation), [&] {
        if (!transformation)
            return E_POINTER;
        m_test.mapping.Append(*transformation);
        return S_OK;
    });
}

HRESULT ReferenceTransformationChain::Commit10() {
    return m_record->Run("Chain.Commit10", {}, [&] {
        // A commit without an entry fails but is not reported to the bracket checker, since no
        // bracket is being closed.
        if (m_entries.empty())
            return E_UNEXPECTED;
        m_entries.back()->applied = true;
        // Repeated commits each count, while Call15 clears the flag and leaves the count:
        // Commit10, Call15, Commit10 ends with applied true and commits 2.
        ++m_entries.back()->commits;
        return S_OK;
    });
}

HRESULT ReferenceTransformationChain::Call15() {
    return m_record->Run("Chain.Call15", {}, [&] {
        if (m_entries.empty())
            return E_UNEXPECTED;
        m_entries.back()->applied = false;
        return S_OK;
    });
}

HRESULT ReferenceTransformationChain::put_Mode11(SHORT mode) {
    return m_record->Run("Chain.put_Mode11", Args(mode), [&] {
        m_mode = mode;
        return S_OK;
    });
}

HRESULT ReferenceTransformationChain::get_Option26(SHORT* option) {
    return m_record->Run("Chain.get_Option26", {}, [&] {
        if (!option)
            return E_POINTER;
        *option = m_option;
        return S_OK;
    });
}

HRESULT ReferenceTransformationChain::put_Option27(SHORT option) {
    return m_record->Run("Chain.put_Option27", Args(option), [&] {
        m_option = option;
        return S_OK;
    });
}

HRESULT ReferenceTransformationChain::get_LocalTransformationCount(LONG* count) {
    return m_record->Run("Chain.get_LocalTransformationCount", {}, [&] {
        if (!count)
            return E_POINTER;
        *count = static_cast<LONG>(m_entries.size());
        return S_OK;
    });
}

HRESULT ReferenceTransformationChain::CurrentEntry(ZKRMarkerLocalTransformationInfo** entry) {
    if (!entry)
        return E_POINTER;
    // An empty stack is not a failure: S_FALSE passes a SUCCEEDED test, so callers must check for
    // S_OK or a non-null entry.
    if (m_entries.empty()) {
        *entry = nullptr;
        return S_FALSE;
    }
    *entry = &m_entries.back()->info;
    return S_OK;
}

HRESULT ReferenceTransformationChain::get_CurrentEntry(ZKRMarkerLocalTransformationInfo** entry) {
    return m_record->Run("Chain.get_CurrentEntry", {}, [&] { return CurrentEntry(entry); });
}

// Hands out the same pointer as get_CurrentEntry; the two differ only in the recorded name.
HRESULT ReferenceTransformationChain::get_Entry18(ZKRMarkerLocalTransformationInfo** entry) {
    return m_record->Run("Chain.get_Entry18", {}, [&] { return CurrentEntry(entry); });
}

HRESULT ReferenceTransformationChain::put_CurrentEntry(
    const ZKRMarkerLocalTransformationInfo* entry) {
    return m_record->Run("Chain.put_CurrentEntry", {}, [&] {
        if (!entry)
            return E_POINTER;
        if (m_entries.empty())
            return E_UNEXPECTED;
        ZKRMarkerLocalTransformationInfo& current = m_entries.back()->info;
        // A caller may have edited the record in place and pass the same pointer back, which
        // leaves nothing to copy. Only info is replaced; the applied flag and the commit count
        // stay.
        if (entry != &current)
            current = *entry;
        return S_OK;
    });
}

HRESULT ReferenceTransformationChain::Call23(const Trelmar::Transformation2D* transformation) {
    return m_record->Run("Chain.Call23", Args(transformation), [&] {
        if (!transformation)
            return E_POINTER;
        // Replaces the scale rather than multiplying into it.
        m_location.scale = *transformation;
        return S_OK;
    });
}

HRESULT ReferenceTransformationChain::QueryTransformation24(
    Trelmar::Transformation2D* transformation) {
    return m_record->Run("Chain.QueryTransformation24", {}, [&] {
        if (!transformation)
            return E_POINTER;
        *transformation = m_location.scale;
        return S_OK;
    });
}

}  // namespace ZKR
