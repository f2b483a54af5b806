// Side-by-side installation lookup: which installation this process belongs
// to, for the registry paths mapped under "SOFTWARE\ZOLT".
#pragma once

#include <string>

#include "com/Types.h"

namespace ZOLTSxS {

// The current installation. With versioned registry keys its key is `name`
// alone; otherwise `name` directly followed by `version`.
struct InstallationRecord {
    std::u16string name;
    std::u16string version;
};

// Fills *record with the current installation. Null: E_POINTER.
HRESULT GetCurrentInstallation(InstallationRecord* record);
bool InstallUsesVersionedRegKeys();

// Replaces the installation the lookup answers (tests); Reset restores the
// default: name "Ostrivel", version "1.0", versioned keys.
void SetCurrentInstallation(const InstallationRecord& record, bool versionedRegKeys);
void ResetCurrentInstallation();

}  // namespace ZOLTSxS
