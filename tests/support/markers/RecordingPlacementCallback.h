// A marker placement callback that records what a placement strategy tells
// it: every batch of positions, every Skip and EndPlacement, in order
// ("PlaceMarkers(3)", "Skip(2)", "EndPlacement(-1)"), and how many
// references the strategy holds on it. A test can make the nth call of an
// operation set the stop flag or answer a code.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "com/ComObject.h"
#include "ostrivel/IZKRMarkerPlacementCallback.h"
#include "ostrivel/IZKRMarkerPlacementOp.h"

namespace ZKRTest {

class RecordingPlacementCallback final
    : public ComObject<RecordingPlacementCallback, IZKRMarkerPlacementCallback> {
public:
    static ComPtr<RecordingPlacementCallback> Create();

    // --- scripts; operations by name ("PlaceMarkers", "Skip", "EndPlacement") ---
    // The nth call (1-based, from now) of the operation sets the stop flag.
    void StopAt(const std::string& operation, int nth);
    // The nth call (from now) of the operation answers `code`, recorded,
    // without doing anything else.
    void FailAt(const std::string& operation, int nth, HRESULT code);
    // What get_ParentMarkerPlacementOp hands out (null: E_POINTER, reported).
    void SetParent(IZKRMarkerPlacementOp* op) { m_parent = op; }

    // --- what tests read ---
    const std::vector<std::string>& Lines() const { return m_lines; }
    const std::vector<std::vector<Trelmar::Transformation2D>>& Batches() const { return m_batches; }
    // Every position of every batch, in order.
    std::vector<Trelmar::Transformation2D> Positions() const;
    // References taken (AddRef) and not yet given back since creation, and
    // the most held at any time.
    long HeldReferences() const { return m_held; }
    long MostHeldReferences() const { return m_mostHeld; }

    ULONG AddRef() override;
    ULONG Release() override;

    // IZKRMarkerPlacementCallback
    HRESULT PlaceMarkers(const Trelmar::Transformation2D* transformations, LONG count,
                         SHORT* pbStop) override;
    HRESULT Skip(LONG count, SHORT* pbStop) override;
    HRESULT get_ParentMarkerPlacementOp(IZKRMarkerPlacementOp** ppiOp) override;
    HRESULT EndPlacement(SHORT last) override;

private:
    struct Script {
        int stopAt = 0;  // 0: none
        int failAt = 0;
        HRESULT code = S_OK;
    };
    // Counts the call; the code to answer when it is to fail, else S_OK,
    // and whether it is to stop.
    HRESULT Count(const std::string& operation, bool* stop);

    std::map<std::string, int> m_calls;
    std::map<std::string, Script> m_scripts;
    std::vector<std::string> m_lines;
    std::vector<std::vector<Trelmar::Transformation2D>> m_batches;
    ComPtr<IZKRMarkerPlacementOp> m_parent;
    long m_held = 0;
    long m_mostHeld = 0;
};

}  // namespace ZKRTest
