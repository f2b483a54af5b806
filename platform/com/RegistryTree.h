// The registry's in-memory tree (internal to the registry implementation).
#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "com/Types.h"

namespace zolt::registry::detail {

// Longest key name, and the deepest a key may lie below its root.
constexpr size_t kMaxKeyNameLength = 255;
constexpr size_t kMaxDepth = 512;

struct ValueEntry {
    std::u16string name;  // as first written; empty for the default value
    DWORD type = 0;
    std::vector<BYTE> data;
};

struct KeyNode {
    std::u16string name;  // as first written
    size_t depth = 0;     // 0 for a root
    bool deleted = false;
    std::vector<ValueEntry> values;
    // Sub-keys by folded name, which also gives enumeration its stable order.
    std::map<std::u16string, std::shared_ptr<KeyNode>> children;
};

// HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, in that order.
using Roots = std::array<std::shared_ptr<KeyNode>, 3>;

inline Roots MakeEmptyRoots() {
    return {std::make_shared<KeyNode>(), std::make_shared<KeyNode>(), std::make_shared<KeyNode>()};
}

// Names compare without regard to ASCII case.
inline std::u16string FoldName(std::u16string_view name) {
    std::u16string folded(name);
    for (char16_t& c : folded)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    return folded;
}

inline bool SameName(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i];
        char16_t y = b[i];
        if (x >= u'A' && x <= u'Z')
            x = static_cast<char16_t>(x - u'A' + u'a');
        if (y >= u'A' && y <= u'Z')
            y = static_cast<char16_t>(y - u'A' + u'a');
        if (x != y)
            return false;
    }
    return true;
}

}  // namespace zolt::registry::detail
