/*
 * Creates an engine image through the class factory and fills it from the encoded stream; the
 * caller's pointer is cleared first and set only after the load succeeded, so a failure never
 * hands out a half-loaded image.
 */
#include "painting/ops/EncodedImage.h"

#include <utility>

namespace ZKR {

HRESULT LoadEncodedImage(IZKRClassFactory* factory, IStream* stream, ULONGLONG size,
                         ComPtr<IZKRImage>& image) {
    image = nullptr;
    if (factory == nullptr)
        return E_FAIL;
    ComPtr<IZKRImage> made;
    HRESULT hr = factory->CreateImageLoader(made.Put());
    if (FAILED(hr))
        return hr;
    if (!made)
        return E_FAIL;
    hr = made->LoadFromStream(u"zkrb", stream, size, VARIANT_TRUE);
    if (FAILED(hr))
        return hr;
    image = std::move(made);
    return S_OK;
}

}  // namespace ZKR
