/*
 * Makes a memory stream and reserves its first block by setting its size twice, first to the
 * wanted bytes and then to zero; a failed growth becomes E_OUTOFMEMORY, while other failures are
 * returned unchanged.
 */
#include "symbols/CreateZKRMemoryStream.h"

#include "com/ComPtr.h"
#include "engine/persist/MemoryStream.h"

namespace ZKR {

HRESULT CreateZKRMemoryStream(ULONG initialSize, IStream** stream) {
    if (!stream)
        return E_POINTER;
    *stream = nullptr;
    ComPtr<IStream> made;
    HRESULT hr = CreateMemoryStream(made.Put());
    if (FAILED(hr))
        return hr;
    // Growing and emptying it again keeps the room.
    ULARGE_INTEGER size{};
    size.QuadPart = initialSize;
    if (FAILED(made->SetSize(size)))
        return E_OUTOFMEMORY;
    size.QuadPart = 0;
    hr = made->SetSize(size);
    if (FAILED(hr))
        return hr;
    *stream = made.Detach();
    return S_OK;
}

}  // namespace ZKR
