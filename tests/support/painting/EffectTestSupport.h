// What the fill-effect and material tests share: an engine class factory
// that counts the images made (and may refuse them), and the bytes a
// stream holds.
#pragma once

#include <atomic>
#include <vector>

#include "support/ForwardingClassFactory.h"

namespace ZKRTest {

class CountingImageFactory : public zolt::test::ForwardingClassFactory<CountingImageFactory> {
public:
    HRESULT CreateImageLoader(IZKRImage** image) override {
        ++images;
        if (FAILED(fail))
            return fail;
        return ForwardingClassFactory::CreateImageLoader(image);
    }
    std::atomic<int> images{0};
    // A failure here refuses every image.
    HRESULT fail = S_OK;
};

// Every byte of the stream, from its start.
inline std::vector<BYTE> StreamBytes(IStream* s) {
    std::vector<BYTE> bytes(4096);
    s->Seek({}, STREAM_SEEK_SET, nullptr);
    ULONG read = 0;
    s->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read);
    bytes.resize(read);
    return bytes;
}

}  // namespace ZKRTest
