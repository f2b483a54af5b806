// Process-wide state of text painting, set up once when the module loads:
// the text lock and the three text settings read from the current user's
// registry. No operation reads the registry again.
#pragma once

#include "engine/thread/ZKRThreadLocker.h"

namespace ZKR {

struct TextSettings {
    // New painters start with font fallback on (-1) or off (0).
    bool fontFallback = true;
    // New painters start with text links on (-1) or off (0).
    bool enableTextLinks = false;
    // On: tags are converted by the second-generation converter.
    bool enableNewTagParser = true;
};

// The settings in force. Written at load (and by tests that rerun
// ReadTextSettings), read as they stand afterwards.
TextSettings& CurrentTextSettings();

// Reads HKCU "Software\ZOLT\Settings" (mapped for the installation): each
// REG_DWORD value FontFallback, EnableTextLinks, EnableNewTagParser turns
// its setting on for any non-zero number and off for 0. A missing key,
// value or another type leaves that setting as it is; nothing is reported.
void ReadTextSettings();

// The lock serialising the text marker symbol's metrics refresh; it lives
// from load to unload.
ZKRThreadLocker& TextLock();

}  // namespace ZKR
