// Exceptions never cross an interface: a body that may throw runs through
// CallAtBoundary, which turns an allocation failure into E_OUTOFMEMORY and
// anything else into E_FAIL.
#pragma once

#include <new>

#include "com/Types.h"

namespace Qon {

template <class Body>
HRESULT CallAtBoundary(Body&& body) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}

}  // namespace Qon
