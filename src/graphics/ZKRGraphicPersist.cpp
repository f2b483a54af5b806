// The graphic's deep copy and its stream block (version 4; layout in
// ZKRGraphic.h).
#include <new>

#include "core/nesting/NestingGuard.h"
#include "engine/Results.h"
#include "engine/persist/BlockVersion.h"
#include "graphics/ZKRGraphic.h"
#include "qoncore/Assert.h"
#include "qoncore/Boundary.h"
#include "qoncore/Stream.h"

namespace ZKR {

namespace {

// Copies a graphic deeply and moves it to and from a stream. Duplicate builds a new object and has
// CopyInto fill it, handing it out only when every part was copied. Save and LoadFields must keep
// the same field order, since the stream carries no field names, and the version read first
// decides which later fields are present. Both rely on every step checking the result of the one
// before, so the first failure ends the work and is returned.
constexpr int16_t c_Version = 4;

HRESULT CloneInto(IZKRGeometry* source, ComPtr<IZKRGeometry>* target) {
    // An absent geometry is a valid state: the target stays null and the copy goes on.
    return source != nullptr ? source->Clone(target->Put()) : S_OK;
}

}  // namespace

HRESULT ZKRGraphic::Duplicate(IZKRGraphic** ppCopy) {
    ZOLT_CHECK_POINTER(ppCopy);
    *ppCopy = nullptr;
    // Symbols and materials are duplicated through their own calls, so the depth of the whole
    // object tree is bounded from here.
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    return Qon::CallAtBoundary([&] {
        // Attach takes over the reference the new object starts with. Until Detach the pointer
        // owns the copy, so a failure in CopyInto releases it and the caller keeps the null set
        // above.
        ComPtr<ZKRGraphic> copy = ComPtr<ZKRGraphic>::Attach(new (std::nothrow) ZKRGraphic());
        if (!copy)
            return E_OUTOFMEMORY;
        const HRESULT hr = CopyInto(copy.Get());
        if (FAILED(hr))
            return hr;
        *ppCopy = static_cast<IZKRGraphic*>(copy.Detach());
        return S_OK;
    });
}

// Fills a freshly made graphic. Objects are cloned, so later changes to one graphic's symbols or
// colours do not reach the other; plain values are assigned. It assumes an untouched target,
// because absent objects are skipped and not cleared.
HRESULT ZKRGraphic::CopyInto(ZKRGraphic* copy) const {
    HRESULT hr = S_OK;
    if (m_ipMaterial)
        hr = m_ipMaterial->Duplicate(copy->m_ipMaterial.Put());
    if (SUCCEEDED(hr) && m_ipHaloColor)
        hr = m_ipHaloColor->Clone(copy->m_ipHaloColor.Put());
    if (SUCCEEDED(hr) && m_ipShadowColor)
        hr = m_ipShadowColor->Clone(copy->m_ipShadowColor.Put());
    if (FAILED(hr))
        return hr;
    copy->m_haloSize = m_haloSize;
    copy->m_transparency = m_transparency;
    copy->m_referenceScale = m_referenceScale;
    copy->m_shadowOffsetX = m_shadowOffsetX;
    copy->m_shadowOffsetY = m_shadowOffsetY;
    copy->m_alignToMapRotation = m_alignToMapRotation;
    copy->m_fillMode = m_fillMode;
    copy->m_blendingMode = m_blendingMode;
    copy->m_textPainterOption = m_textPainterOption;
    copy->m_haloPrePassMode = m_haloPrePassMode;
    // The list gets its full size first, so the reference taken to each entry below stays valid.
    copy->m_primitives.resize(m_primitives.size());
    const unsigned refusals = NestingGuard::Refusals();
    for (size_t i = 0; i < m_primitives.size(); ++i) {
        const Primitive& from = m_primitives[i];
        Primitive& to = copy->m_primitives[i];
        // A geometry held in both fields becomes two separate clones.
        hr = CloneInto(from.geometry.Get(), &to.geometry);
        if (SUCCEEDED(hr))
            hr = CloneInto(from.textGeometry.Get(), &to.textGeometry);
        if (SUCCEEDED(hr) && from.symbol)
            hr = from.symbol->Duplicate(to.symbol.Put());
        if (SUCCEEDED(hr) && from.textPainter)
            hr = from.textPainter->Duplicate(to.textPainter.Put());
        // A nested copy may report success although something inside it was refused; the changed
        // count turns such an incomplete copy into a failure.
        if (SUCCEEDED(hr) && NestingGuard::Refusals() != refusals)
            hr = NestingGuard::Failure();
        if (FAILED(hr))
            return hr;
        to.layer = from.layer;
        to.geometryType = from.geometryType;
        to.textGeometryType = from.textGeometryType;
    }
    return S_OK;
}

HRESULT ZKRGraphic::GetClassID(CLSID* pClassID) {
    ZOLT_CHECK_POINTER(pClassID);
    *pClassID = CLSID_ZKRGraphic;
    return S_OK;
}

// Writes the block in the order LoadFields reads it. A new field needs a higher version, its place
// in both methods and a version test when loading.
HRESULT ZKRGraphic::Save(IStream* piStream, BOOL fClearDirty) {
    ZOLT_CHECK_POINTER(piStream);
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    return Qon::CallAtBoundary([&] {
        // The current version is always written, so a saved block contains every field that
        // loading makes conditional.
        HRESULT hr = Qon::QonStreamWrite(piStream, c_Version);
        // Absent objects go through SaveObject as well and keep their place in the stream, so no
        // separate presence flags are needed.
        if (SUCCEEDED(hr))
            hr = Qon::SaveObject(piStream, m_ipMaterial.Get(), fClearDirty);
        if (SUCCEEDED(hr))
            hr = Qon::SaveObject(piStream, m_ipHaloColor.Get(), fClearDirty);
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamWrite(piStream, m_haloSize);
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamWrite(piStream, m_transparency);
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamWrite(piStream, m_referenceScale);
        if (SUCCEEDED(hr))
            hr = Qon::SaveObject(piStream, m_ipShadowColor.Get(), fClearDirty);
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamWrite(piStream, m_shadowOffsetX);
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamWrite(piStream, m_shadowOffsetY);
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamWrite(piStream, m_alignToMapRotation);
        // Enumerations are written as fixed 32-bit values, so the layout does not depend on the
        // size the compiler gives them.
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamWrite(piStream, static_cast<uint32_t>(m_fillMode));
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamWrite(piStream, static_cast<uint32_t>(m_blendingMode));
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamWrite(piStream, m_textPainterOption);
        // Only the low byte of the mode is kept.
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamWrite(piStream, static_cast<uint8_t>(m_haloPrePassMode & 0xFF));
        // The count comes before the entries because loading has no end marker and reads exactly
        // this many.
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamWrite(piStream, static_cast<uint32_t>(m_primitives.size()));
        for (const Primitive& entry : m_primitives) {
            // Tested at the top, so a failure in the header fields or in the previous entry stops
            // before another entry is written.
            if (FAILED(hr))
                break;
            hr = Qon::SaveObject(piStream, entry.geometry.Get(), fClearDirty);
            if (SUCCEEDED(hr))
                hr = Qon::SaveObject(piStream, entry.symbol.Get(), fClearDirty);
            if (SUCCEEDED(hr))
                hr = Qon::SaveObject(piStream, entry.textPainter.Get(), fClearDirty);
            if (SUCCEEDED(hr))
                hr = Qon::SaveObject(piStream, entry.textGeometry.Get(), fClearDirty);
            // The text geometry type and the layer come before the geometry type; loading depends
            // on exactly this order.
            if (SUCCEEDED(hr))
                hr = Qon::QonStreamWrite(piStream, static_cast<uint32_t>(entry.textGeometryType));
            if (SUCCEEDED(hr))
                hr = Qon::QonStreamWrite(piStream, static_cast<int32_t>(entry.layer));
            if (SUCCEEDED(hr))
                hr = Qon::QonStreamWrite(piStream, static_cast<uint32_t>(entry.geometryType));
        }
        // The outcome goes through SaveCompleted on success and failure alike, together with the
        // request to clear the dirty state.
        return SaveCompleted(hr, fClearDirty);
    });
}

HRESULT ZKRGraphic::Load(IStream* piStream) {
    ZOLT_CHECK_POINTER(piStream);
    return Qon::CallAtBoundary([&] { return LoadFields(piStream); });
}

// Reads the fields straight into the graphic. A failure partway returns at once, so fields already
// read hold the new values and the later ones the old.
HRESULT ZKRGraphic::LoadFields(IStream* piStream) {
    int16_t version = 0;
    // The version is checked before any member changes, so a refused block leaves the graphic as
    // it was.
    HRESULT hr = ReadBlockVersion(piStream, c_Version, &version);
    if (FAILED(hr))
        return hr;
    // The old object is released first, so that Put receives the loaded one in an empty pointer.
    m_ipMaterial = nullptr;
    hr = Qon::LoadObjectAs<IZKRMaterial>(piStream, m_ipMaterial.Put());
    if (FAILED(hr))
        return hr;
    m_ipHaloColor = nullptr;
    hr = Qon::LoadObjectAs<IZKRColor>(piStream, m_ipHaloColor.Put());
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamReadExact(piStream, &m_haloSize);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamReadExact(piStream, &m_transparency);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamReadExact(piStream, &m_referenceScale);
    if (FAILED(hr))
        return hr;
    m_ipShadowColor = nullptr;
    hr = Qon::LoadObjectAs<IZKRColor>(piStream, m_ipShadowColor.Put());
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamReadExact(piStream, &m_shadowOffsetX);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamReadExact(piStream, &m_shadowOffsetY);
    // A version 1 block goes from the shadow offset straight to the entry count. The alignment
    // flag, fill mode and blending mode then keep the values the object already had.
    if (SUCCEEDED(hr) && version >= 2) {
        hr = Qon::QonStreamReadExact(piStream, &m_alignToMapRotation);
        // One variable serves both enumerations in turn; the fill mode is taken out before the
        // second read overwrites it.
        uint32_t value = 0;
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamReadExact(piStream, &value);
        if (SUCCEEDED(hr)) {
            m_fillMode = static_cast<zoltZKRFillMode>(value);
            hr = Qon::QonStreamReadExact(piStream, &value);
        }
        if (SUCCEEDED(hr))
            m_blendingMode = static_cast<zoltZKRGroupBlendingMode>(value);
    }
    if (SUCCEEDED(hr) && version >= 3)
        hr = Qon::QonStreamReadExact(piStream, &m_textPainterOption);
    if (SUCCEEDED(hr) && version >= 4) {
        // The stream holds one byte, so a mode of 0x102 saved from memory comes back as 2.
        uint8_t mode = 0;
        hr = Qon::QonStreamReadExact(piStream, &mode);
        if (SUCCEEDED(hr))
            m_haloPrePassMode = mode;
    }
    uint32_t count = 0;
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamReadExact(piStream, &count);
    if (FAILED(hr))
        return hr;
    // The old entries are dropped only once the count has been read; a count above the limit
    // therefore leaves an empty list.
    m_primitives.clear();
    // The list holds at most 0x7FFFFFFF entries; entries are appended as they
    // are read, so a count the stream cannot back allocates nothing ahead.
    if (count > c_MaxPrimitives)
        return ZKR_E_OUTOFRANGE;
    for (uint32_t i = 0; i < count; ++i) {
        // The record joins the list before it is filled, and its pointer is used only until the
        // next insertion. If a read fails, the entries so far stay in the list, the last one
        // perhaps only partly filled.
        Primitive* entry = InsertPrimitiveRecord(-1);
        if (entry == nullptr)
            return E_OUTOFMEMORY;
        hr = Qon::LoadObjectAs<IZKRGeometry>(piStream, entry->geometry.Put());
        if (SUCCEEDED(hr))
            hr = Qon::LoadObjectAs<IZKRSymbol>(piStream, entry->symbol.Put());
        if (SUCCEEDED(hr))
            hr = Qon::LoadObjectAs<IZKRTextPainter>(piStream, entry->textPainter.Put());
        if (SUCCEEDED(hr))
            hr = Qon::LoadObjectAs<IZKRGeometry>(piStream, entry->textGeometry.Put());
        // The values are read into fixed-width locals and then converted, matching the widths Save
        // writes whatever the member types are.
        uint32_t textType = 0;
        int32_t layer = 0;
        uint32_t type = 0;
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamReadExact(piStream, &textType);
        if (SUCCEEDED(hr)) {
            entry->textGeometryType = static_cast<zoltGeometryType>(textType);
            hr = Qon::QonStreamReadExact(piStream, &layer);
        }
        if (SUCCEEDED(hr)) {
            entry->layer = layer;
            hr = Qon::QonStreamReadExact(piStream, &type);
        }
        if (FAILED(hr))
            return hr;
        entry->geometryType = static_cast<zoltGeometryType>(type);
    }
    // Reached only after the last entry was read, so a failed load does not mark the graphic as
    // unchanged.
    SetDirty(false);
    return S_OK;
}

}  // namespace ZKR
