// The registry functions over the process-wide tree. Every call takes the
// registry mutex for its whole run; the tree is loaded from ZOLT_REGISTRY at
// first use and saved after every change. A change that cannot be saved is
// undone and reported, so the file and the tree never disagree.
#include "com/Registry.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <new>
#include <unordered_map>

#include "com/RegistryFile.h"
#include "com/RegistryTree.h"

namespace zolt::registry {

using detail::KeyNode;
using detail::Roots;
using detail::ValueEntry;

namespace {

// What an open handle stands for. Sharing ownership keeps a deleted key's node in memory while a
// handle refers to it, so that Resolve can still read its deleted flag. The access mask is stored
// as requested, and AccessOf reads it back.
struct Handle {
    std::shared_ptr<KeyNode> key;
    REGSAM access = 0;
};

// Everything the registry calls share. The mutex guards all the other members, so the helpers that
// take a State& expect the caller to hold it.
struct State {
    std::mutex mutex;
    bool loaded = false;
    std::string path;  // empty: kept in memory only
    Roots roots = detail::MakeEmptyRoots();
    std::unordered_map<uintptr_t, Handle> handles;
    // The last number given out. Numbers rise in steps of 4, so the first handle is 0x1004.
    uintptr_t lastHandle = 0x1000;
};

// Never destroyed, so that registry calls made while other static objects
// are torn down still find it.
State& GetState() {
    // A local static is initialised once, even when several threads arrive here together.
    static State* state = new State;
    return *state;
}

void Report(const std::string& path, const std::string& what) {
    std::fprintf(stderr, "zolt registry: %s: %s\n", path.c_str(), what.c_str());
}

void EnsureLoaded(State& s) {
    if (s.loaded)
        return;
    // Set before the file is read, so a file that fails to load is reported once and not read
    // again by each later call.
    s.loaded = true;
    s.roots = detail::MakeEmptyRoots();
    const char* path = std::getenv("ZOLT_REGISTRY");
    s.path = path ? path : "";
    if (s.path.empty())
        return;
    std::string error;
    if (!detail::LoadRegistryFile(s.path, &s.roots, &error)) {
        Report(s.path, error + "; the registry starts empty");
        // Drops whatever the failed load may already have put into the tree.
        s.roots = detail::MakeEmptyRoots();
    }
}

// Saves the tree after a change; when that fails the change is undone.
LONG Commit(State& s, const std::function<void()>& undo) {
    // Without a file there is nothing that can fail, so the change stands and undo is not called.
    if (s.path.empty())
        return ERROR_SUCCESS;
    std::string error;
    if (detail::SaveRegistryFile(s.path, s.roots, &error))
        return ERROR_SUCCESS;
    // The caller has already changed the tree, and undo must put back exactly that change. It runs
    // before the mutex is released, so no other thread sees a change that was not saved.
    undo();
    Report(s.path, error + "; the change is not made");
    return ERROR_WRITE_FAULT;
}

// The numbers are positions in State::roots and must match its order; -1 means that the key is not
// a predefined root.
int RootIndex(HKEY key) {
    if (key == HKEY_CLASSES_ROOT)
        return 0;
    if (key == HKEY_CURRENT_USER)
        return 1;
    if (key == HKEY_LOCAL_MACHINE)
        return 2;
    return -1;
}

// Turns a handle into its node. Roots are tried first because they have no entry in the handle
// table. A handle whose key was deleted stays in the table and gives ERROR_KEY_DELETED until it is
// closed.
LONG Resolve(State& s, HKEY key, std::shared_ptr<KeyNode>* node) {
    const int root = RootIndex(key);
    if (root >= 0) {
        *node = s.roots[root];
        return ERROR_SUCCESS;
    }
    const auto it = s.handles.find(reinterpret_cast<uintptr_t>(key));
    if (it == s.handles.end())
        return ERROR_INVALID_HANDLE;
    if (it->second.key->deleted)
        return ERROR_KEY_DELETED;
    *node = it->second.key;
    return ERROR_SUCCESS;
}

// Splits a "\"-separated path; empty parts (a leading, doubled or trailing
// separator) are skipped.
LONG SplitPath(LPCWSTR path, std::vector<std::u16string_view>* parts) {
    // The parts are views into the caller's text, so they are valid only as long as that text is.
    // A null or empty path gives no parts, which the callers that create or open take as the key
    // itself.
    parts->clear();
    if (!path)
        return ERROR_SUCCESS;
    const std::u16string_view text(path);
    size_t start = 0;
    // For two names A and B with a doubled separator (size 4), the ends found are 1, 2 and 4. The
    // part from 2 to 2 is empty and skipped, and start then becomes 5, which ends the loop.
    while (start <= text.size()) {
        size_t end = text.find(u'\\', start);
        if (end == std::u16string_view::npos)
            end = text.size();
        if (end > start) {
            // One name over the limit refuses the whole path, before the caller has touched the
            // tree.
            if (end - start > detail::kMaxKeyNameLength)
                return ERROR_INVALID_PARAMETER;
            parts->push_back(text.substr(start, end - start));
        }
        start = end + 1;
    }
    return ERROR_SUCCESS;
}

// Children are stored under their folded name, so the lookup must fold as well; the node's own
// name keeps the spelling it was created with.
std::shared_ptr<KeyNode> FindChild(const KeyNode& key, std::u16string_view name) {
    const auto it = key.children.find(detail::FoldName(name));
    return it == key.children.end() ? nullptr : it->second;
}

// A null name and an empty one select the same value, the one stored under the empty name. The
// pointer leads into the vector and is good only until values are added or removed.
ValueEntry* FindValue(KeyNode& key, LPCWSTR name) {
    const std::u16string_view wanted = name ? std::u16string_view(name) : std::u16string_view();
    for (ValueEntry& value : key.values)
        if (detail::SameName(value.name, wanted))
            return &value;
    return nullptr;
}

// Numbers are not taken from closed handles, so a stale handle does not soon come to mean another
// key. After 0x7FFFFFFC the next number would be 0x80000000, which is moved up to 0x80001000.
HKEY NewHandle(State& s, std::shared_ptr<KeyNode> key, REGSAM access) {
    uintptr_t id = s.lastHandle + 4;
    // Stay clear of the predefined root handles.
    if (id >= 0x80000000u && id < 0x80001000u)
        id = 0x80001000u;
    s.lastHandle = id;
    s.handles.emplace(id, Handle{std::move(key), access});
    return reinterpret_cast<HKEY>(id);
}

// Runs a registry call under the mutex with the tree loaded; memory
// exhaustion becomes ERROR_OUTOFMEMORY.
template <class F>
LONG Locked(F&& body) {
    // The mutex is not recursive: a body that called another registry function or AccessOf would
    // deadlock. The lock is taken inside the try block, so it is released before a handler returns
    // its code.
    State& s = GetState();
    try {
        std::lock_guard lock(s.mutex);
        EnsureLoaded(s);
        return body(s);
    } catch (const std::bad_alloc&) {
        return ERROR_OUTOFMEMORY;
    } catch (...) {
        return ERROR_INVALID_PARAMETER;
    }
}

}  // namespace

// Forgets the tree and the handles but leaves the file alone; the next call reads ZOLT_REGISTRY
// afresh. lastHandle carries on, so handles from before the reset are not given out again straight
// away.
void ResetForTests() {
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    s.handles.clear();
    s.roots = detail::MakeEmptyRoots();
    s.loaded = false;
}

// Takes the mutex itself instead of using Locked, since its result is an access mask and not a
// status. An unknown handle gives 0, while one to a deleted key still reports its mask.
REGSAM AccessOf(HKEY key) {
    if (RootIndex(key) >= 0)
        return KEY_ALL_ACCESS;
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    const auto it = s.handles.find(reinterpret_cast<uintptr_t>(key));
    return it == s.handles.end() ? 0 : it->second.access;
}

}  // namespace zolt::registry

using namespace zolt::registry;
using zolt::registry::detail::KeyNode;
using zolt::registry::detail::ValueEntry;

LONG RegCreateKeyExW(HKEY parent, LPCWSTR subKey, DWORD reserved, LPWSTR, DWORD, REGSAM access,
                     void*, PHKEY result, DWORD* disposition) {
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    if (reserved != 0)
        return ERROR_INVALID_PARAMETER;
    return Locked([&](State& s) -> LONG {
        std::shared_ptr<KeyNode> node;
        LONG status = Resolve(s, parent, &node);
        if (status != ERROR_SUCCESS)
            return status;
        std::vector<std::u16string_view> parts;
        status = SplitPath(subKey, &parts);
        if (status != ERROR_SUCCESS)
            return status;
        // Checked before any key is made, so a path that is too deep leaves the tree unchanged.
        if (node->depth + parts.size() > detail::kMaxDepth)
            return ERROR_INVALID_PARAMETER;

        // The first key made, and the key it was made under, for the undo.
        std::shared_ptr<KeyNode> firstParent;
        std::u16string firstFolded;
        for (const std::u16string_view part : parts) {
            std::shared_ptr<KeyNode> child = FindChild(*node, part);
            if (!child) {
                child = std::make_shared<KeyNode>();
                child->name = std::u16string(part);
                child->depth = node->depth + 1;
                std::u16string folded = detail::FoldName(part);
                // Only the topmost new key needs noting, because erasing it drops everything
                // below. If A exists and the path asks for B under A and C under B, firstParent is
                // A and firstFolded is the folded B.
                if (!firstParent) {
                    firstParent = node;
                    firstFolded = folded;
                }
                node->children.emplace(std::move(folded), child);
            }
            node = std::move(child);
        }
        // When every part already existed nothing has changed, and the file is not written.
        if (firstParent) {
            status = Commit(s, [&] { firstParent->children.erase(firstFolded); });
            if (status != ERROR_SUCCESS)
                return status;
        }
        *result = NewHandle(s, node, access);
        // Written only on success; a single new key anywhere along the path counts as created.
        if (disposition)
            *disposition = firstParent ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
        return ERROR_SUCCESS;
    });
}

// Creates nothing: the first missing part ends the walk. An empty path gives a second handle to
// the same key, with its own access mask and its own need to be closed.
LONG RegOpenKeyExW(HKEY parent, LPCWSTR subKey, DWORD, REGSAM access, PHKEY result) {
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    return Locked([&](State& s) -> LONG {
        std::shared_ptr<KeyNode> node;
        LONG status = Resolve(s, parent, &node);
        if (status != ERROR_SUCCESS)
            return status;
        std::vector<std::u16string_view> parts;
        status = SplitPath(subKey, &parts);
        if (status != ERROR_SUCCESS)
            return status;
        for (const std::u16string_view part : parts) {
            node = FindChild(*node, part);
            if (!node)
                return ERROR_FILE_NOT_FOUND;
        }
        *result = NewHandle(s, node, access);
        return ERROR_SUCCESS;
    });
}

LONG RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD reserved, DWORD type, const BYTE* data,
                    DWORD size) {
    if (reserved != 0 || (!data && size != 0))
        return ERROR_INVALID_PARAMETER;
    return Locked([&](State& s) -> LONG {
        std::shared_ptr<KeyNode> node;
        const LONG status = Resolve(s, key, &node);
        if (status != ERROR_SUCCESS)
            return status;
        // The data is copied before the tree is touched, so running out of memory here changes
        // nothing. Null data with size 0 gives an empty value.
        std::vector<BYTE> bytes(data, data + size);
        if (ValueEntry* existing = FindValue(*node, valueName)) {
            // The undo finds the entry by position; the old type and data are kept until the save
            // has succeeded.
            const size_t index = static_cast<size_t>(existing - node->values.data());
            ValueEntry old = *existing;
            existing->type = type;
            existing->data = std::move(bytes);
            return Commit(s, [&] { node->values[index] = std::move(old); });
        }
        node->values.push_back(ValueEntry{valueName ? std::u16string(valueName) : std::u16string(),
                                          type, std::move(bytes)});
        // The new value was appended, so removing the last one undoes it.
        return Commit(s, [&] { node->values.pop_back(); });
    });
}

LONG RegQueryValueExW(HKEY key, LPCWSTR valueName, DWORD* reserved, DWORD* type, BYTE* data,
                      DWORD* size) {
    if (reserved || (data && !size))
        return ERROR_INVALID_PARAMETER;
    return Locked([&](State& s) -> LONG {
        std::shared_ptr<KeyNode> node;
        const LONG status = Resolve(s, key, &node);
        if (status != ERROR_SUCCESS)
            return status;
        const ValueEntry* value = FindValue(*node, valueName);
        if (!value)
            return ERROR_FILE_NOT_FOUND;
        const DWORD stored = static_cast<DWORD>(value->data.size());
        if (type)
            *type = value->type;
        // Without a buffer the call only reports the type and the size, so that the caller can
        // allocate and ask again.
        if (!data) {
            if (size)
                *size = stored;
            return ERROR_SUCCESS;
        }
        // Nothing is copied in part. With 12 bytes stored and room for 8, *size becomes 12 and the
        // buffer stays as it was; the type has already been written.
        if (*size < stored) {
            *size = stored;
            return ERROR_MORE_DATA;
        }
        std::copy(value->data.begin(), value->data.end(), data);
        *size = stored;
        return ERROR_SUCCESS;
    });
}

LONG RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, DWORD* nameLength, DWORD* reserved,
                   LPWSTR keyClass, DWORD* classLength, FILETIME* lastWrite) {
    if (!name || !nameLength || reserved || (keyClass && !classLength))
        return ERROR_INVALID_PARAMETER;
    return Locked([&](State& s) -> LONG {
        std::shared_ptr<KeyNode> node;
        const LONG status = Resolve(s, key, &node);
        if (status != ERROR_SUCCESS)
            return status;
        // The index is a position among the current children, so creating or deleting keys between
        // calls can shift which key it names.
        if (index >= node->children.size())
            return ERROR_NO_MORE_ITEMS;
        const std::u16string& childName = std::next(node->children.begin(), index)->second->name;
        // The length passed in counts the terminator, the one handed back does not: a 5-character
        // name needs 6 and reports 5. When the room is too small the length is left unchanged.
        if (childName.size() >= *nameLength)
            return ERROR_MORE_DATA;
        std::copy(childName.begin(), childName.end(), name);
        name[childName.size()] = 0;
        *nameLength = static_cast<DWORD>(childName.size());
        if (keyClass) {
            // Keys carry no class text.
            if (*classLength > 0)
                keyClass[0] = 0;
            *classLength = 0;
        }
        if (lastWrite)
            *lastWrite = FILETIME{0, 0};
        return ERROR_SUCCESS;
    });
}

LONG RegDeleteKeyW(HKEY parent, LPCWSTR subKey) {
    if (!subKey)
        return ERROR_INVALID_PARAMETER;
    return Locked([&](State& s) -> LONG {
        std::shared_ptr<KeyNode> node;
        LONG status = Resolve(s, parent, &node);
        if (status != ERROR_SUCCESS)
            return status;
        std::vector<std::u16string_view> parts;
        status = SplitPath(subKey, &parts);
        if (status != ERROR_SUCCESS)
            return status;
        // Without a part the path would name the parent itself, which cannot be deleted this way.
        if (parts.empty())
            return ERROR_INVALID_PARAMETER;
        for (size_t i = 0; i + 1 < parts.size(); ++i) {
            node = FindChild(*node, parts[i]);
            if (!node)
                return ERROR_FILE_NOT_FOUND;
        }
        const std::u16string folded = detail::FoldName(parts.back());
        const auto it = node->children.find(folded);
        if (it == node->children.end())
            return ERROR_FILE_NOT_FOUND;
        // Holds the node past the erase, for setting its flag and for the undo.
        std::shared_ptr<KeyNode> victim = it->second;
        // Only a key without subkeys can go, so a branch must be deleted from the bottom up. Its
        // values do not prevent the deletion.
        if (!victim->children.empty())
            return ERROR_ACCESS_DENIED;
        node->children.erase(it);
        // Handles still open on this key now fail in Resolve. The undo clears the flag as well as
        // relinking the node, which makes those handles work again.
        victim->deleted = true;
        return Commit(s, [&] {
            victim->deleted = false;
            node->children.emplace(folded, victim);
        });
    });
}

LONG RegDeleteValueW(HKEY key, LPCWSTR valueName) {
    return Locked([&](State& s) -> LONG {
        std::shared_ptr<KeyNode> node;
        const LONG status = Resolve(s, key, &node);
        if (status != ERROR_SUCCESS)
            return status;
        ValueEntry* value = FindValue(*node, valueName);
        if (!value)
            return ERROR_FILE_NOT_FOUND;
        // The position is taken first, since erasing invalidates the pointer. The undo puts the
        // value back in the same place, so the order of the values is kept.
        const auto index = value - node->values.data();
        ValueEntry old = std::move(*value);
        node->values.erase(node->values.begin() + index);
        return Commit(s,
                      [&] { node->values.insert(node->values.begin() + index, std::move(old)); });
    });
}

// Roots are never in the handle table, so closing one does nothing and succeeds.
LONG RegCloseKey(HKEY key) {
    if (key == HKEY_CLASSES_ROOT || key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE)
        return ERROR_SUCCESS;
    return Locked([&](State& s) -> LONG {
        // Goes straight to the table and not through Resolve, so that a handle to a deleted key
        // can still be closed. Closing the same handle twice gives ERROR_INVALID_HANDLE.
        return s.handles.erase(reinterpret_cast<uintptr_t>(key)) ? ERROR_SUCCESS
                                                                 : ERROR_INVALID_HANDLE;
    });
}
