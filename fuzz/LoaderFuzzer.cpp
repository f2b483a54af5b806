// Loads crafted bytes into a persistent class: the first byte picks the
// class, the rest is the stream handed to its IPersistStream::Load. A block
// that loads must survive a round trip unchanged (save, load into a fresh
// object, save again: the two saved blocks are equal), and once everything
// is released the module must be free to unload (no reference leaked).
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "FuzzClasses.h"
#include "engine/persist/MemoryStream.h"
#include "module/ModuleEntry.h"

namespace {

[[noreturn]] void Fail(const char* what, const std::string& className) {
    std::fprintf(stderr, "loader fuzz: %s (%s)\n", what, className.c_str());
    std::abort();
}

ComPtr<IStream> StreamOn(const uint8_t* data, size_t size) {
    ComPtr<IStream> stream;
    ZKR::CreateMemoryStreamOnBytes(data, size, stream.Put());
    return stream;
}

void LoadAndRoundTrip(const zolt::fuzz::FuzzClass& cls, const uint8_t* data, size_t size) {
    ComPtr<IPersistStream> object = zolt::fuzz::Create(cls.clsid);
    ComPtr<IStream> input = StreamOn(data, size);
    if (!object || !input)
        return;
    if (FAILED(object->Load(input.Get())))
        return;
    std::vector<uint8_t> first;
    if (FAILED(zolt::fuzz::SaveBlock(object.Get(), &first)))
        return;
    ComPtr<IPersistStream> fresh = zolt::fuzz::Create(cls.clsid);
    ComPtr<IStream> saved = StreamOn(first.data(), first.size());
    if (!fresh || !saved)
        return;
    if (FAILED(fresh->Load(saved.Get())))
        Fail("a block the class saved does not load", cls.name);
    std::vector<uint8_t> second;
    if (FAILED(zolt::fuzz::SaveBlock(fresh.Get(), &second)))
        Fail("an object loaded from its own block does not save", cls.name);
    if (first != second)
        Fail("a round trip changed the saved block", cls.name);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    zolt::fuzz::AttachModule();
    if (zolt::fuzz::PersistentClasses().empty()) {
        std::fprintf(stderr, "loader fuzz: no persistent class\n");
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return -1;  // not worth adding to the corpus
    const auto& classes = zolt::fuzz::PersistentClasses();
    const zolt::fuzz::FuzzClass& cls = classes[data[0] % classes.size()];
    LoadAndRoundTrip(cls, data + 1, size - 1);
    if (zolt::ModuleCanUnloadNow() != S_OK)
        Fail("the module cannot unload after everything was released", cls.name);
    return 0;
}
