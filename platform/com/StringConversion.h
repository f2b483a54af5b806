// Windows string conversion: UTF-16 to UTF-8 (code page 65001) only, the one
// conversion the system asks for.
#pragma once

#include "com/Types.h"

using UINT = uint32_t;
constexpr UINT CP_UTF8 = 65001;

// Converts `count` UTF-16 units (-1: up to and including the terminating
// zero) to UTF-8. With a null output or a size of 0 it answers the byte count
// the conversion needs. An unpaired surrogate becomes U+FFFD. Answers 0 for
// any other code page, any flag, a null or empty input, or an output too small.
int WideCharToMultiByte(UINT codePage, DWORD flags, const OLECHAR* text, int count, char* output,
                        int outputSize, const char* defaultChar, BOOL* usedDefaultChar);
