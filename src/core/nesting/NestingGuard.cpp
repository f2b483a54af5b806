#include "core/nesting/NestingGuard.h"

#include "qoncore/Assert.h"

namespace ZKR {

namespace {
thread_local int t_depth = 0;
thread_local unsigned t_refusals = 0;
// Whether this call from outside (depth above 0) has reported already.
thread_local bool t_reported = false;
}  // namespace

NestingGuard::NestingGuard() noexcept : m_entered(t_depth < kMaxNestingDepth) {
    if (m_entered) {
        ++t_depth;
    } else {
        ++t_refusals;
        // One report per call from outside: a cycle is refused again on
        // each branch that leads into it, and says nothing new there.
        if (!t_reported)
            ZOLT_REPORT("nesting depth");
        t_reported = true;
    }
}

NestingGuard::~NestingGuard() {
    if (m_entered && --t_depth == 0)
        t_reported = false;
}

int NestingGuard::Depth() noexcept {
    return t_depth;
}

unsigned NestingGuard::Refusals() noexcept {
    return t_refusals;
}

}  // namespace ZKR
