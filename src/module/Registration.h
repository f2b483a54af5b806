// Registration of the object table's records in the registry and their
// removal, with the key helpers they share.
#pragma once

#include "com/Module.h"
#include "com/Registry.h"
#include "module/ObjectMapEntry.h"

namespace zolt {

// Writes every record up to the terminating one: S_OK, or the first failure
// (records before it stay registered). `module` gives the server path.
HRESULT RegisterServer(const ObjectMapEntry* entries, HMODULE module);
// Removes every record: S_OK, or the first failure.
HRESULT UnregisterServer(const ObjectMapEntry* entries);

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" into `out` (room for `size`
// characters, at least 39); the characters written, 0 on failure.
int FormatCLSIDString(REFGUID guid, OLECHAR* out, size_t size);

// Removes the class key and both programmatic-name keys of one class,
// under whatever prefix the class was registered. `name` is a programmatic
// name or a bare class name; its part after the first "." is used. True when
// nothing was registered or everything was removed.
bool UnregisterClassKeys(const OLECHAR* name, REFCLSID clsid);
// Deletes `path` under `parent` with all its sub-keys.
bool DeleteKeyTree(HKEY parent, const OLECHAR* path);
// Creates (or opens) the mapped path for reading and writing.
LONG CreateRegistryKey(HKEY parent, const OLECHAR* path, HKEY* key);
// Opens the mapped path with full access.
LONG OpenRegistryKey(HKEY parent, const OLECHAR* path, HKEY* key);

// Enters (removes) one implemented category of a class through the
// component categories manager.
HRESULT RegisterImplementedCategory(REFCLSID clsid, REFGUID category);
HRESULT UnregisterImplementedCategory(REFCLSID clsid, REFGUID category);

}  // namespace zolt
