// GUIDs in the 16-byte Windows layout, their text form, and the trait that
// ties an interface to its identifier.
#pragma once

#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "com/Types.h"

struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];

    friend constexpr bool operator==(const GUID& a, const GUID& b) {
        if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3)
            return false;
        for (int i = 0; i < 8; ++i)
            if (a.Data4[i] != b.Data4[i])
                return false;
        return true;
    }
};
static_assert(sizeof(GUID) == 16);

using IID = GUID;
using CLSID = GUID;
using CATID = GUID;
using REFIID = const IID&;
using REFCLSID = const CLSID&;
using REFGUID = const GUID&;

inline constexpr GUID GUID_NULL{};

namespace zolt::detail {
constexpr int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Parses "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX", with or without braces.
template <class Char>
constexpr std::optional<GUID> ParseGuid(std::basic_string_view<Char> text) {
    if (text.size() == 38) {
        if (text.front() != Char('{') || text.back() != Char('}'))
            return std::nullopt;
        text = text.substr(1, 36);
    }
    if (text.size() != 36)
        return std::nullopt;
    uint8_t bytes[16]{};
    int nibble = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const Char c = text[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != Char('-'))
                return std::nullopt;
            continue;
        }
        if (c > Char(0x7F))
            return std::nullopt;
        const int v = HexValue(static_cast<char>(c));
        if (v < 0)
            return std::nullopt;
        bytes[nibble / 2] = static_cast<uint8_t>(bytes[nibble / 2] * 16 + v);
        ++nibble;
    }
    GUID g{};
    g.Data1 = (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) |
              bytes[3];
    g.Data2 = static_cast<uint16_t>((bytes[4] << 8) | bytes[5]);
    g.Data3 = static_cast<uint16_t>((bytes[6] << 8) | bytes[7]);
    for (int i = 0; i < 8; ++i)
        g.Data4[i] = bytes[8 + i];
    return g;
}
}  // namespace zolt::detail

// A GUID from its text at compile time; a malformed literal does not compile.
consteval GUID MakeGuid(const char* text) {
    size_t n = 0;
    while (text[n] != 0)
        ++n;
    const auto g = zolt::detail::ParseGuid(std::string_view(text, n));
    if (!g)
        throw "malformed GUID literal";
    return *g;
}

namespace zolt {
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper-case hex.
std::string FormatGuid(const GUID& g);
std::u16string FormatGuidW(const GUID& g);
std::optional<GUID> ParseGuid(std::string_view text);
std::optional<GUID> ParseGuid(std::u16string_view text);
}  // namespace zolt

template <class... T>
struct TypeList {};

// Interface identifier trait: ZOLT_DECLARE_IID(IFoo, "...", IParent...) after
// the interface's declaration; iid_of<IFoo>() then yields it, and the listed
// parents (every base interface except IUnknown) are answered through it by
// the object helpers. An interface without a declaration does not compile
// where its identifier is asked for.
template <class Itf>
struct InterfaceId;

template <class Itf>
constexpr const IID& iid_of() {
    return InterfaceId<Itf>::value;
}

#define ZOLT_DECLARE_IID(Itf, text, ...)             \
    template <>                                      \
    struct InterfaceId<Itf> {                        \
        static constexpr IID value = MakeGuid(text); \
        using parents = TypeList<__VA_ARGS__>;       \
    }

// Class identifiers are plain constants: ZOLT_DEFINE_GUID(CLSID_Foo, "...").
#define ZOLT_DEFINE_GUID(name, text) inline constexpr GUID name = MakeGuid(text)
