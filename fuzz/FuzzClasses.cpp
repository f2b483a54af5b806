/*
 * Builds, once per process, the list of classes that can be created and answer IPersistStream, and
 * turns such an object into plain bytes. The list lives in a function-local static whose
 * initializer attaches the module before creating anything, so callers see the same entries at the
 * same indexes for the whole run. Creating and saving both go through COM interfaces, which lets
 * module and platform classes share one path.
 */
#include "FuzzClasses.h"

#include "com/ClassProvider.h"
#include "com/Guid.h"
#include "com/Instance.h"
#include "com/Module.h"
#include "com/OleAuto.h"
#include "engine/persist/MemoryStream.h"
#include "module/ModuleEntry.h"
#include "module/ObjectTable.h"

namespace zolt::fuzz {

void AttachModule() {
    static const bool attached = [] {
        const void* inModule = reinterpret_cast<const void*>(&zolt::ModuleGetClassObject);
        return zolt::DllMain(zolt::ModuleFromAddress(inModule), DLL_PROCESS_ATTACH, nullptr) != 0;
    }();
    (void)attached;
}

ComPtr<IPersistStream> Create(const CLSID& clsid) {
    ComPtr<IPersistStream> object;
    if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid_of<IPersistStream>(),
                                object.PutVoid())))
        return nullptr;
    return object;
}

const std::vector<FuzzClass>& PersistentClasses() {
    static const std::vector<FuzzClass> classes = [] {
        AttachModule();
        std::vector<FuzzClass> list;
        auto add = [&](const CLSID& clsid, std::string name) {
            // The trial object is released at once; a class that cannot be created is left out, so
            // later entries move down one index.
            if (Create(clsid))
                list.push_back({clsid, std::move(name)});
        };
        for (const ClassRecord& record : ModuleClassRecords()) {
            if (!record.makeFactory)
                continue;
            std::string name;
            for (const OLECHAR* c = record.className; *c; ++c)
                name.push_back(char(*c));
            add(*record.clsid, name);
        }
        for (const CLSID& clsid : RegisteredPlatformClasses())
            add(clsid, "platform-" + FormatGuid(clsid));
        return list;
    }();
    return classes;
}

HRESULT SaveBlock(IPersistStream* object, std::vector<uint8_t>* block) {
    ComPtr<IStream> stream;
    HRESULT hr = ZKR::CreateMemoryStream(stream.Put());
    if (FAILED(hr))
        return hr;
    hr = object->Save(stream.Get(), TRUE);
    if (FAILED(hr))
        return hr;
    STATSTG stat{};
    hr = stream->Stat(&stat, STATFLAG_NONAME);
    if (FAILED(hr))
        return hr;
    LARGE_INTEGER zero{};
    // Save leaves the position behind the bytes it wrote; without the rewind, Read would come up
    // short and the result would be E_FAIL.
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    block->assign(size_t(stat.cbSize.QuadPart), 0);
    ULONG read = 0;
    if (!block->empty())
        hr = stream->Read(block->data(), ULONG(block->size()), &read);
    return SUCCEEDED(hr) && read == block->size() ? S_OK : E_FAIL;
}

}  // namespace zolt::fuzz
