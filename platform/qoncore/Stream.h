// Typed little-endian stream reads and writes, object save and load.
#pragma once

#include <cstdint>
#include <type_traits>

#include "com/OleAuto.h"
#include "com/Unknown.h"

namespace Qon {

// Writes exactly `size` bytes: S_OK, the stream's failure, E_FAIL for a
// short write, E_POINTER for a null stream or null data.
HRESULT StreamWriteBytes(IStream* stream, const void* data, ULONG size);
// Reads `size` bytes; `*read` (optional) receives the count delivered.
// A short read returns S_FALSE with the count; the value then holds the
// bytes that arrived, the rest zero. A failing stream's code is returned
// (the count still says what arrived). Null stream or data: E_POINTER.
HRESULT StreamReadBytes(IStream* stream, void* data, ULONG size, ULONG* read = nullptr);

template <class T>
requires(std::is_arithmetic_v<T> || std::is_enum_v<T> || std::is_same_v<T, GUID>) HRESULT
    QonStreamWrite(IStream* stream, const T& value) {
    return StreamWriteBytes(stream, &value, sizeof(T));
}

template <class T>
requires(std::is_arithmetic_v<T> || std::is_enum_v<T> || std::is_same_v<T, GUID>) HRESULT
    QonStreamRead(IStream* stream, T* value, ULONG* read = nullptr) {
    if (!value)
        return E_POINTER;
    return StreamReadBytes(stream, value, sizeof(T), read);
}

// Reads exactly sizeof(T) bytes: a short read is E_FAIL (the rule for
// enumeration fields and other fixed-size values that must be complete).
template <class T>
HRESULT QonStreamReadExact(IStream* stream, T* value) {
    ULONG read = 0;
    HRESULT hr = QonStreamRead(stream, value, &read);
    if (FAILED(hr))
        return hr;
    return read == sizeof(T) ? S_OK : E_FAIL;
}

// A flag byte: any non-zero byte reads as 1. A short read is E_FAIL and
// leaves the flag as it was.
inline HRESULT QonStreamReadFlag(IStream* stream, uint8_t* flag) {
    uint8_t byte = 0;
    const HRESULT hr = QonStreamReadExact(stream, &byte);
    if (SUCCEEDED(hr))
        *flag = byte != 0 ? 1 : 0;
    return hr;
}

// BSTR: u32 character count (0xFFFFFFFF for a null BSTR), then the UTF-16
// characters. Reading checks the count against the bytes the stream still
// holds (IStream::Stat and Seek) before it allocates, and reads in bounded
// chunks where the stream cannot tell; a count the stream cannot deliver, a
// short read or a truncated count is E_FAIL with *text null.
HRESULT QonStreamWriteBstr(IStream* stream, BSTR text);
HRESULT QonStreamReadBstr(IStream* stream, BSTR* text);

// Objects: the class identifier (16 bytes), then the object's own
// IPersistStream block, saved with clear-dirty; GUID_NULL stands for a null
// object. An object without IPersistStream is E_NOINTERFACE (reported).
// Nested saves are bounded as nested loads are (64 deep per thread): the
// object beyond the bound writes nothing and fails with E_FAIL and the
// report "nesting depth", and so does every save around it.
HRESULT SaveObject(IStream* stream, IUnknown* object);
// The same with the caller's clear-dirty flag handed to the object's Save.
HRESULT SaveObject(IStream* stream, IUnknown* object, BOOL clearDirty);
// Creates the class through instance creation, loads it and queries `iid`.
// A null object gives S_OK with *ppv null. Nested loads are bounded (64 deep
// per thread): deeper gives E_FAIL with a report.
HRESULT LoadObject(IStream* stream, REFIID iid, void** ppv);

template <class T>
HRESULT LoadObjectAs(IStream* stream, T** ppv) {
    return LoadObject(stream, iid_of<T>(), reinterpret_cast<void**>(ppv));
}

}  // namespace Qon

// Instance creation by class identifier through the framework.
HRESULT QonCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** ppv);
