/*
 * Keeps the size, resolution and format words and returns them unchanged. No setter checks a
 * value, so range checks fall to the reader, as ImageLoader::PrepareBuffers does for the size.
 */
#include "engine/raster/ImageDescription.h"

namespace ZKR {

HRESULT ImageDescription::put_Resolution(double resolution) {
    m_resolution = resolution;
    return S_OK;
}

HRESULT ImageDescription::get_Resolution(double* resolution) {
    if (!resolution)
        return E_POINTER;
    *resolution = m_resolution;
    return S_OK;
}

HRESULT ImageDescription::SetPixelSize(double width, double height) {
    m_width = width;
    m_height = height;
    return S_OK;
}

HRESULT ImageDescription::QueryPixelSize(double* width, double* height) {
    if (!width || !height)
        return E_POINTER;
    *width = m_width;
    *height = m_height;
    return S_OK;
}

HRESULT ImageDescription::SetFormat(LONG format, LONG setting9, LONG setting10, LONG option) {
    m_format[0] = format;
    m_format[1] = setting9;
    m_format[2] = setting10;
    m_format[3] = option;
    return S_OK;
}

HRESULT ImageDescription::QueryFormat(LONG* format, LONG* setting9, LONG* setting10, LONG* option) {
    // Pairs each pointer with the stored word of the same index, in SetFormat's order; a null
    // entry is skipped, so a caller can ask for one word alone.
    LONG* out[4] = {format, setting9, setting10, option};
    for (int i = 0; i < 4; ++i)
        if (out[i])
            *out[i] = m_format[i];
    return S_OK;
}

}  // namespace ZKR
