/*
 * Converts the three registry roots to a flat byte image and back, and moves that image to and
 * from disk. Saving walks the tree through WriteKey into one buffer, which goes to a temporary
 * file that then takes the target's place. Loading reads the whole file first and hands it to
 * ParseRegistry, which builds a separate tree and passes it on only once the last byte is
 * accounted for. WriteKey and ReadKey must agree on field order, since the image holds no tags to
 * tell fields apart.
 */
#include "com/RegistryFile.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace zolt::registry::detail {

namespace {

// "ZREG" read as a little-endian 32-bit word.
constexpr uint32_t kSignature = 0x4745525Au;
constexpr uint32_t kVersion = 1;
// Far beyond any registry this platform keeps; a larger file is refused
// rather than read into memory.
constexpr long kMaxFileSize = 256L * 1024 * 1024;
// The fewest bytes a value (name length, type, size) or a sub-key (name
// length, one character, value count, sub-key count) occupies.
constexpr size_t kMinValueBytes = 12;
constexpr size_t kMinKeyBytes = 14;

class Writer {
public:
    void U32(uint32_t v) {
        for (int i = 0; i < 4; ++i)
            m_bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    // The length counts 16-bit units, not bytes, and each unit goes low byte first: "A" becomes 01
    // 00 00 00 41 00.
    void Text(const std::u16string& text) {
        U32(static_cast<uint32_t>(text.size()));
        for (char16_t c : text) {
            m_bytes.push_back(static_cast<uint8_t>(c));
            m_bytes.push_back(static_cast<uint8_t>(c >> 8));
        }
    }
    void Bytes(const std::vector<BYTE>& data) {
        U32(static_cast<uint32_t>(data.size()));
        m_bytes.insert(m_bytes.end(), data.begin(), data.end());
    }
    std::vector<uint8_t> Take() { return std::move(m_bytes); }

private:
    std::vector<uint8_t> m_bytes;
};

// Writes the key's values and then recurses into its sub-keys. The key's own name is left to the
// caller, so a root's name is not stored and ParseRegistry tells the roots apart by position.
// Sub-keys are written with their original spelling; the folded map key is rebuilt on reading.
void WriteKey(Writer& w, const KeyNode& key) {
    w.U32(static_cast<uint32_t>(key.values.size()));
    for (const ValueEntry& value : key.values) {
        w.Text(value.name);
        w.U32(value.type);
        w.Bytes(value.data);
    }
    w.U32(static_cast<uint32_t>(key.children.size()));
    for (const auto& [folded, child] : key.children) {
        w.Text(child->name);
        WriteKey(w, *child);
    }
}

// Reads with every length checked against the bytes that remain.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : m_p(data), m_left(size) {}
    size_t Left() const { return m_left; }

    bool U32(uint32_t* v) {
        if (m_left < 4)
            return false;
        *v = uint32_t{m_p[0]} | uint32_t{m_p[1]} << 8 | uint32_t{m_p[2]} << 16 |
             uint32_t{m_p[3]} << 24;
        Skip(4);
        return true;
    }
    // The length is compared with half the bytes left, so 7 bytes left allow at most 3 characters,
    // and a huge length is refused before the string is resized.
    bool Text(std::u16string* text, size_t maxLength) {
        uint32_t length = 0;
        if (!U32(&length) || length > maxLength || length > m_left / 2)
            return false;
        text->resize(length);
        for (uint32_t i = 0; i < length; ++i)
            (*text)[i] = static_cast<char16_t>(m_p[2 * i] | (m_p[2 * i + 1] << 8));
        Skip(size_t{length} * 2);
        return true;
    }
    bool Bytes(std::vector<BYTE>* data) {
        uint32_t size = 0;
        if (!U32(&size) || size > m_left)
            return false;
        data->assign(m_p, m_p + size);
        Skip(size);
        return true;
    }

private:
    void Skip(size_t n) {
        m_p += n;
        m_left -= n;
    }
    const uint8_t* m_p;
    size_t m_left;
};

// Fills a key whose depth the caller has already set. On failure the key may be partly filled;
// ParseRegistry then discards the whole tree.
bool ReadKey(Reader& r, KeyNode* key, std::string* error) {
    uint32_t valueCount = 0;
    // A count is accepted only if that many entries of the smallest size could fit: 120 bytes left
    // admit at most 10 values. This keeps a corrupt count from driving a huge reserve.
    if (!r.U32(&valueCount) || valueCount > r.Left() / kMinValueBytes) {
        *error = "bad value count";
        return false;
    }
    key->values.reserve(valueCount);
    for (uint32_t i = 0; i < valueCount; ++i) {
        ValueEntry value;
        if (!r.Text(&value.name, r.Left()) || !r.U32(&value.type) || !r.Bytes(&value.data)) {
            *error = "truncated value";
            return false;
        }
        for (const ValueEntry& other : key->values) {
            if (SameName(other.name, value.name)) {
                *error = "duplicate value name";
                return false;
            }
        }
        key->values.push_back(std::move(value));
    }
    uint32_t childCount = 0;
    if (!r.U32(&childCount) || childCount > r.Left() / kMinKeyBytes) {
        *error = "bad sub-key count";
        return false;
    }
    // Checked before recursing, so the nesting in the data cannot drive the recursion past
    // kMaxDepth. A key at depth 512 may exist but may not have sub-keys.
    if (childCount > 0 && key->depth >= kMaxDepth) {
        *error = "keys nested too deep";
        return false;
    }
    for (uint32_t i = 0; i < childCount; ++i) {
        auto child = std::make_shared<KeyNode>();
        child->depth = key->depth + 1;
        if (!r.Text(&child->name, kMaxKeyNameLength) || child->name.empty() ||
            child->name.find(u'\\') != std::u16string::npos) {
            *error = "bad key name";
            return false;
        }
        // The map is keyed by folded name, so "Abc" and "ABC" under one parent count as
        // duplicates.
        std::u16string folded = FoldName(child->name);
        if (key->children.count(folded)) {
            *error = "duplicate key name";
            return false;
        }
        if (!ReadKey(r, child.get(), error))
            return false;
        key->children.emplace(std::move(folded), std::move(child));
    }
    return true;
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

std::string SystemError(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

}  // namespace

std::vector<uint8_t> SerializeRegistry(const Roots& roots) {
    Writer w;
    w.U32(kSignature);
    w.U32(kVersion);
    for (const auto& root : roots)
        WriteKey(w, *root);
    return w.Take();
}

bool ParseRegistry(const uint8_t* data, size_t size, Roots* roots, std::string* error) {
    Reader r(data, size);
    uint32_t signature = 0;
    uint32_t version = 0;
    if (!r.U32(&signature) || signature != kSignature) {
        *error = "not a registry file";
        return false;
    }
    if (!r.U32(&version) || version != kVersion) {
        *error = "unknown registry file version";
        return false;
    }
    Roots parsed = MakeEmptyRoots();
    for (auto& root : parsed)
        if (!ReadKey(r, root.get(), error))
            return false;
    if (r.Left() != 0) {
        *error = "trailing bytes";
        return false;
    }
    *roots = std::move(parsed);
    return true;
}

bool LoadRegistryFile(const std::string& path, Roots* roots, std::string* error) {
    File f(std::fopen(path.c_str(), "rb"));
    if (!f) {
        // Other open errors, such as a denied permission, must not pass for an empty registry, or
        // a later save could replace the real contents.
        if (errno == ENOENT) {
            *roots = MakeEmptyRoots();
            return true;
        }
        *error = SystemError("cannot open");
        return false;
    }
    if (std::fseek(f.get(), 0, SEEK_END) != 0) {
        *error = SystemError("cannot read");
        return false;
    }
    const long size = std::ftell(f.get());
    if (size < 0 || size > kMaxFileSize) {
        *error = size < 0 ? SystemError("cannot read") : "file too large";
        return false;
    }
    std::rewind(f.get());
    std::vector<uint8_t> data(static_cast<size_t>(size));
    // A zero-length file passes this check with nothing read and is then refused by ParseRegistry
    // for lack of a signature.
    if (std::fread(data.data(), 1, data.size(), f.get()) != data.size()) {
        *error = "cannot read the whole file";
        return false;
    }
    return ParseRegistry(data.data(), data.size(), roots, error);
}

bool SaveRegistryFile(const std::string& path, const Roots& roots, std::string* error) {
    const std::vector<uint8_t> data = SerializeRegistry(roots);
    // The same directory keeps both names on one file system, which rename needs; the process id
    // keeps two processes from writing the same temporary file.
    const std::string temporary = path + ".tmp." + std::to_string(::getpid());
    {
        File f(std::fopen(temporary.c_str(), "wb"));
        if (!f) {
            *error = SystemError("cannot create the temporary file");
            return false;
        }
        const bool written = std::fwrite(data.data(), 1, data.size(), f.get()) == data.size() &&
                             std::fflush(f.get()) == 0;
        // The message is built before the file is closed and removed, because those calls may
        // change errno.
        if (!written) {
            *error = SystemError("cannot write the temporary file");
            f.reset();
            std::remove(temporary.c_str());
            return false;
        }
        // Closing can still report a write error, which FileCloser would ignore, so the handle is
        // released and closed by hand before the rename.
        if (std::fclose(f.release()) != 0) {
            *error = SystemError("cannot write the temporary file");
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        *error = SystemError("cannot replace the file");
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace zolt::registry::detail
