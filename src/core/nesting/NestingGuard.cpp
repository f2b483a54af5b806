#include "core/nesting/NestingGuard.h"

#include "qoncore/Assert.h"

namespace ZKR {

namespace {
thread_local int t_depth = 0;
thread_local unsigned t_refusals = 0;
}

NestingGuard::NestingGuard() noexcept : m_entered(t_depth < kMaxNestingDepth) {
    if (m_entered) {
        ++t_depth;
    } else {
        ++t_refusals;
        ZOLT_REPORT("nesting depth");
    }
}

NestingGuard::~NestingGuard() {
    if (m_entered)
        --t_depth;
}

int NestingGuard::Depth() noexcept {
    return t_depth;
}

unsigned NestingGuard::Refusals() noexcept {
    return t_refusals;
}

}  // namespace ZKR
