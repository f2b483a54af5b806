// The nesting bound shared by every composite (painting ops and patterns,
// markers, text ops and marker graphics, graphics). Each operation that hands
// a call on to its children enters a guard first; a graph nested deeper than
// kMaxNestingDepth on one thread (a cycle built through the API, or a deep
// graph) is refused instead of recursing until the stack overflows.
//
//   ZKR::NestingGuard nesting;
//   if (!nesting) return nesting.Failure();
//
// The bound matches the one of Qon::LoadObject, so every graph that loads
// also draws, measures and saves.
#pragma once

#include "com/Types.h"

namespace ZKR {

inline constexpr int kMaxNestingDepth = 64;

class NestingGuard {
public:
    // Enters one level; beyond the bound the guard is not entered (it then
    // leaves nothing at its end) and reports "nesting depth", once until the
    // outermost guard of the thread ends.
    NestingGuard() noexcept;
    ~NestingGuard();
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;

    explicit operator bool() const noexcept { return m_entered; }
    bool Entered() const noexcept { return m_entered; }
    // The code an operation answers when the guard was refused.
    static constexpr HRESULT Failure() noexcept { return E_FAIL; }

    // The current thread's depth (tests).
    static int Depth() noexcept;
    // How many guards this thread has refused so far. A composite that calls
    // many children compares it before and after a child's call: a change
    // means the bound was hit below, and the composite stops there instead
    // of running every remaining branch down to the bound again.
    static unsigned Refusals() noexcept;

private:
    bool m_entered;
};

}  // namespace ZKR
