// The registry file parser on hand-altered files: sibling names that differ
// only in case are one name, so a file holding both is refused whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "com/RegistryFile.h"

namespace {

using namespace zolt::registry::detail;

std::shared_ptr<KeyNode> Key(std::u16string name, size_t depth) {
    auto key = std::make_shared<KeyNode>();
    key->name = std::move(name);
    key->depth = depth;
    return key;
}

// Replaces the one occurrence of `from` (UTF-16 bytes) by `to`, of the same length.
void Respell(std::vector<uint8_t>* bytes, std::u16string_view from, std::u16string_view to) {
    ASSERT_EQ(from.size(), to.size());
    const auto* f = reinterpret_cast<const uint8_t*>(from.data());
    const auto it = std::search(bytes->begin(), bytes->end(), f, f + from.size() * 2);
    ASSERT_NE(it, bytes->end());
    ASSERT_EQ(std::search(it + 1, bytes->end(), f, f + from.size() * 2), bytes->end());
    std::memcpy(&*it, to.data(), to.size() * 2);
}

struct Case {
    const char* name;
    std::u16string_view from, to;
    const char* error;
};

TEST(RegistryFile, SiblingsDifferingOnlyInCaseAreRefused) {
    // HKCR holds two keys "Abc" and "Abd", and "Abc" holds values "Xa" and "Xb".
    Roots roots = MakeEmptyRoots();
    auto abc = Key(u"Abc", 1);
    abc->values.push_back({u"Xa", 1, {}});
    abc->values.push_back({u"Xb", 1, {}});
    roots[0]->children.emplace(u"abc", abc);
    roots[0]->children.emplace(u"abd", Key(u"Abd", 1));
    const std::vector<uint8_t> sound = SerializeRegistry(roots);

    const Case cases[] = {
        {"keys", u"Abd", u"aBC", "duplicate key name"},
        {"values", u"Xb", u"xA", "duplicate value name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = sound;
        Respell(&bytes, c.from, c.to);
        Roots loaded = MakeEmptyRoots();
        const std::shared_ptr<KeyNode> before = loaded[0];
        std::string error;
        EXPECT_FALSE(ParseRegistry(bytes.data(), bytes.size(), &loaded, &error));
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(loaded[0], before);
        EXPECT_TRUE(loaded[0]->children.empty());
    }

    // The file as written loads with both keys.
    Roots loaded = MakeEmptyRoots();
    std::string error;
    ASSERT_TRUE(ParseRegistry(sound.data(), sound.size(), &loaded, &error)) << error;
    EXPECT_EQ(loaded[0]->children.size(), 2u);
}

}  // namespace
