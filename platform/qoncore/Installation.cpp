/*
 * Keeps one process-wide installation record and its key-style flag behind a single mutex. Both
 * sit in one function-local static, built on first use, so callers running during static
 * initialization find it ready. Readers get copies, and a setter replaces record and flag together
 * under the lock.
 */
#include "qoncore/Installation.h"

#include <mutex>

#include "qoncore/Assert.h"
#include "qoncore/Boundary.h"

namespace ZOLTSxS {

namespace {

struct Installation {
    InstallationRecord record{u"Ostrivel", u"1.0"};
    bool versioned = true;
};

std::mutex& InstallationMutex() {
    static std::mutex mutex;
    return mutex;
}

Installation& Current() {
    static Installation installation;
    return installation;
}

}  // namespace

HRESULT GetCurrentInstallation(InstallationRecord* record) {
    ZOLT_CHECK_POINTER(record);
    return Qon::CallAtBoundary([&] {
        // Copying the strings may throw; the guard then unlocks before the boundary turns the
        // exception into a code.
        std::lock_guard lock(InstallationMutex());
        *record = Current().record;
        return S_OK;
    });
}

bool InstallUsesVersionedRegKeys() {
    std::lock_guard lock(InstallationMutex());
    return Current().versioned;
}

void SetCurrentInstallation(const InstallationRecord& record, bool versionedRegKeys) {
    std::lock_guard lock(InstallationMutex());
    Current() = Installation{record, versionedRegKeys};
}

void ResetCurrentInstallation() {
    std::lock_guard lock(InstallationMutex());
    Current() = Installation{};
}

}  // namespace ZOLTSxS
