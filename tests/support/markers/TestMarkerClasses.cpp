/*
 * Supplies the creation function that lets the square marker be made by class identifier, and
 * registers it through a class table.
 */
#include "support/markers/TestMarkerClasses.h"

#include "com/ClassProvider.h"
#include "support/markers/SquareMarker.h"

namespace ZKRTest {

namespace {

// The query takes the caller's reference; an unsupported interface leaves the marker to be freed
// here.
HRESULT CreateSquare(REFIID iid, void** ppv) {
    ComPtr<SquareMarker> marker = SquareMarker::Create();
    if (!marker)
        return E_OUTOFMEMORY;
    return marker->QueryInterface(iid, ppv);
}

constexpr zolt::PlatformClass c_Classes[] = {
    {&CLSID_SquareMarker, &CreateSquare},
};

}  // namespace

void RegisterTestMarkerClasses() {
    // A function-local static runs the registration once, however often this is called.
    static const HRESULT registered =
        zolt::RegisterClassProvider(&zolt::ClassObjectFrom<c_Classes>);
    (void)registered;
}

}  // namespace ZKRTest
