// The graphic: construction, properties, the geometry intake, inserting,
// replacing, reading and removing primitives, and the bulk geometry
// operations.
#include "graphics/ZKRGraphic.h"

#include <new>

#include "engine/ClassFactory.h"
#include "engine/Results.h"
#include "qoncore/Assert.h"
#include "qoncore/Boundary.h"

namespace ZKR {

namespace {

// Stores a counted reference unless it is the one already held.
template <class T>
void Replace(ComPtr<T>& field, T* value) {
    // Setting the object already held changes no reference count. Null clears the field.
    if (field.Get() != value)
        field = value;
}

// A null source is no error: it gives a null clone, so a text primitive may come without a frame.
// The clone is emptied first, so no earlier object outlives a failure.
HRESULT CloneGeometry(IZKRGeometry* source, ComPtr<IZKRGeometry>* clone) {
    *clone = nullptr;
    if (source == nullptr)
        return S_OK;
    return source->Clone(clone->Put());
}

}  // namespace

ZKRGraphic::ZKRGraphic() : Implements(nullptr) {}

ZKRGraphic::~ZKRGraphic() = default;

// --- properties ---

HRESULT ZKRGraphic::put_ReferenceScale(double scale) {
    m_referenceScale = scale;
    return S_OK;
}

HRESULT ZKRGraphic::get_ReferenceScale(double* scale) {
    ZOLT_CHECK_POINTER(scale);
    *scale = m_referenceScale;
    return S_OK;
}

HRESULT ZKRGraphic::put_Transparency(double value) {
    m_transparency = value;
    return S_OK;
}

HRESULT ZKRGraphic::get_Transparency(double* value) {
    ZOLT_CHECK_POINTER(value);
    *value = m_transparency;
    return S_OK;
}

// Keeps a counted reference to the caller's object, not a copy, so later changes to that object
// show in this graphic. The halo and shadow colours are held in the same way.
HRESULT ZKRGraphic::putref_Material(IZKRMaterial* material) {
    Replace(m_ipMaterial, material);
    return S_OK;
}

HRESULT ZKRGraphic::get_Material(IZKRMaterial** material) {
    ZOLT_CHECK_POINTER(material);
    return m_ipMaterial.CopyTo(material);
}

HRESULT ZKRGraphic::putref_HaloColor(IZKRColor* color) {
    Replace(m_ipHaloColor, color);
    return S_OK;
}

HRESULT ZKRGraphic::get_HaloColor(IZKRColor** color) {
    ZOLT_CHECK_POINTER(color);
    return m_ipHaloColor.CopyTo(color);
}

HRESULT ZKRGraphic::put_HaloSize(double value) {
    m_haloSize = value;
    return S_OK;
}

HRESULT ZKRGraphic::get_HaloSize(double* value) {
    ZOLT_CHECK_POINTER(value);
    *value = m_haloSize;
    return S_OK;
}

HRESULT ZKRGraphic::putref_ShadowColor(IZKRColor* color) {
    Replace(m_ipShadowColor, color);
    return S_OK;
}

HRESULT ZKRGraphic::get_ShadowColor(IZKRColor** color) {
    ZOLT_CHECK_POINTER(color);
    return m_ipShadowColor.CopyTo(color);
}

HRESULT ZKRGraphic::put_ShadowOffsetX(double value) {
    m_shadowOffsetX = value;
    return S_OK;
}

HRESULT ZKRGraphic::get_ShadowOffsetX(double* value) {
    ZOLT_CHECK_POINTER(value);
    *value = m_shadowOffsetX;
    return S_OK;
}

HRESULT ZKRGraphic::put_ShadowOffsetY(double value) {
    m_shadowOffsetY = value;
    return S_OK;
}

HRESULT ZKRGraphic::get_ShadowOffsetY(double* value) {
    ZOLT_CHECK_POINTER(value);
    *value = m_shadowOffsetY;
    return S_OK;
}

// The value is stored as given and made a proper VARIANT_BOOL on reading: 5 put in comes back as
// VARIANT_TRUE.
HRESULT ZKRGraphic::put_AlignToMapRotation(SHORT value) {
    m_alignToMapRotation = value;
    return S_OK;
}

// The answer comes twice, as the value and as S_OK or S_FALSE, so value may be null. S_FALSE is a
// success code: a caller using SUCCEEDED cannot tell true from false.
HRESULT ZKRGraphic::get_AlignToMapRotation(SHORT* value) {
    if (value != nullptr)
        *value = m_alignToMapRotation != 0 ? VARIANT_TRUE : VARIANT_FALSE;
    return m_alignToMapRotation != 0 ? S_OK : S_FALSE;
}

// Used by TakeGeometry when it converts a host geometry. Primitives already stored keep the
// geometry made under the former mode.
HRESULT ZKRGraphic::put_GeometryConversionFillMode(zoltZKRFillMode fillMode) {
    m_fillMode = fillMode;
    return S_OK;
}

HRESULT ZKRGraphic::get_GeometryConversionFillMode(zoltZKRFillMode* pFillMode) {
    ZOLT_CHECK_POINTER(pFillMode);
    *pFillMode = m_fillMode;
    return S_OK;
}

HRESULT ZKRGraphic::put_BlendingMode(zoltZKRGroupBlendingMode mode) {
    m_blendingMode = mode;
    return S_OK;
}

HRESULT ZKRGraphic::get_BlendingMode(zoltZKRGroupBlendingMode* pBlendingMode) {
    ZOLT_CHECK_POINTER(pBlendingMode);
    *pBlendingMode = m_blendingMode;
    return S_OK;
}

HRESULT ZKRGraphic::put_TextPainterOption(SHORT value) {
    m_textPainterOption = value;
    return S_OK;
}

// Answers like get_AlignToMapRotation: through the optional value and through the return code.
HRESULT ZKRGraphic::get_TextPainterOption(SHORT* value) {
    if (value != nullptr)
        *value = m_textPainterOption != 0 ? VARIANT_TRUE : VARIANT_FALSE;
    return m_textPainterOption != 0 ? S_OK : S_FALSE;
}

void ZKRGraphic::SetHaloPrePass(LONG mode) {
    m_haloPrePassMode = mode;
}

// The count fits a LONG because RoomForAnother refuses to let the list grow past c_MaxPrimitives.
HRESULT ZKRGraphic::GetPrimitiveCount(LONG* value) {
    ZOLT_CHECK_POINTER(value);
    *value = static_cast<LONG>(m_primitives.size());
    return S_OK;
}

// --- geometry intake ---

HRESULT ZKRGraphic::EnsureEngine() {
    // The engine is made at the first conversion of a host geometry and then kept for later ones.
    if (m_ipEngine)
        return S_OK;
    ComPtr<IZKRClassFactory> factory;
    HRESULT hr = GetZKRClassFactory(factory.Put());
    if (FAILED(hr))
        return hr;
    if (!factory)
        return E_FAIL;
    // Built in a local and moved to the field once it is known to exist, so after a failure the
    // field is still empty and the next call tries again.
    ComPtr<IZKREngine> engine;
    hr = factory->CreateObject17(engine.Put());
    if (FAILED(hr))
        return hr;
    if (!engine)
        return E_FAIL;
    m_ipEngine = std::move(engine);
    return S_OK;
}

// Turns the caller's argument into a geometry this graphic owns. Null, or an object that is
// neither an engine nor a host geometry, gives an empty intake and S_OK, so a primitive may exist
// without geometry. On success, converted tells whether the geometry was made from a host geometry
// or cloned.
HRESULT ZKRGraphic::TakeGeometry(IUnknown* argument, zoltGeometryType callerType, Intake* intake) {
    *intake = Intake{};
    if (argument == nullptr)
        return S_OK;
    // Set even when the object turns out to be an engine geometry as well; the text functions use
    // it to decide where the text frame comes from.
    intake->host = QueryAs<IGeometry>(argument);
    if (const ComPtr<IZKRGeometry> engineGeometry = QueryAs<IZKRGeometry>(argument)) {
        // The clone separates the primitive from the caller: later changes to the caller's
        // geometry do not reach it.
        const HRESULT hr = engineGeometry->Clone(intake->geometry.Put());
        if (FAILED(hr))
            return hr;
        // An engine geometry takes the type the caller names, without a check against the
        // geometry.
        intake->type = callerType;
        return S_OK;
    }
    if (!intake->host)
        return S_OK;
    HRESULT hr = EnsureEngine();
    if (FAILED(hr))
        return hr;
    // For a host geometry the caller's type is ignored and the type the host reports is stored.
    LONG hostType = zoltGeometryNull;
    hr = intake->host->get_GeometryType(&hostType);
    if (FAILED(hr))
        return hr;
    hr = ABConverter(false).PlexorGeometryToZKR(m_ipEngine.Get(), intake->host.Get(), nullptr,
                                                nullptr, 0, m_fillMode, intake->geometry.Put());
    if (FAILED(hr)) {
        // Drops anything the failed conversion may have written, so the intake holds either a
        // finished geometry or none.
        intake->geometry = nullptr;
        return hr;
    }
    intake->type = static_cast<zoltGeometryType>(hostType);
    intake->converted = true;
    return S_OK;
}

bool ZKRGraphic::RoomForAnother() const {
    if (m_primitives.size() < c_MaxPrimitives)
        return true;
    ZOLT_REPORT("m_primitives.size() < 2147483647");
    return false;
}

// With 3 primitives, 0 to 2 pass. Index 3 passes when countAllowed is set, which the Set functions
// use to append; reading needs an entry that exists.
HRESULT ZKRGraphic::CheckIndex(LONG index, bool countAllowed) const {
    const auto count = static_cast<LONG>(m_primitives.size());
    if (index < 0 || index > count || (index == count && !countAllowed)) {
        ZOLT_REPORT("0");
        return E_INVALIDARG;
    }
    return S_OK;
}

// An index outside the list appends instead of failing: with 3 entries, -1, 3 and 9 all add at the
// end, while 1 moves entries 1 and 2 up. The pointer is good until the list next changes, so
// callers fill the record at once.
ZKRGraphic::Primitive* ZKRGraphic::InsertPrimitiveRecord(LONG index) {
    try {
        if (index < 0 || static_cast<size_t>(index) >= m_primitives.size())
            return &m_primitives.emplace_back();
        return &*m_primitives.emplace(m_primitives.begin() + index);
    } catch (const std::bad_alloc&) {
        // Keeps the exception from leaving the COM method; callers turn the null into
        // E_OUTOFMEMORY.
        return nullptr;
    }
}

// --- inserting and replacing ---

HRESULT ZKRGraphic::InsertPrimitive(LONG index, IUnknown* geometry, zoltGeometryType geometryType,
                                    IZKRSymbol* symbol, LONG layer) {
    if (!RoomForAnother())
        return ZKR_E_OUTOFRANGE;
    if (symbol == nullptr) {
        ZOLT_REPORT("symbol");
        return E_INVALIDARG;
    }
    // The geometry is made before the record is added, so a failing clone or conversion leaves the
    // list as it was and no half-filled entry appears.
    Intake intake;
    const HRESULT hr = TakeGeometry(geometry, geometryType, &intake);
    if (FAILED(hr))
        return hr;
    Primitive* entry = InsertPrimitiveRecord(index);
    if (entry == nullptr)
        return E_OUTOFMEMORY;
    entry->geometry = std::move(intake.geometry);
    entry->geometryType = intake.type;
    // The symbol is shared by reference, while the geometry is this graphic's own.
    entry->symbol = symbol;
    entry->layer = layer;
    return S_OK;
}

HRESULT ZKRGraphic::InsertTextPrimitive(LONG index, IUnknown* geometry,
                                        zoltGeometryType geometryType, IZKRTextPainter* textPainter,
                                        IZKRGeometry* textGeometry,
                                        zoltGeometryType textGeometryType, LONG layer) {
    if (!RoomForAnother())
        return ZKR_E_OUTOFRANGE;
    // A text entry has a painter in place of a symbol, and the painter is needed below to make the
    // frame from a host geometry.
    if (textPainter == nullptr) {
        ZOLT_REPORT("textPainter");
        return E_INVALIDARG;
    }
    Intake intake;
    HRESULT hr = TakeGeometry(geometry, geometryType, &intake);
    if (FAILED(hr))
        return hr;
    ComPtr<IZKRGeometry> text;
    zoltGeometryType textType = textGeometryType;
    // With no host geometry there is nothing for the painter to convert, so the frame is a clone
    // of the caller's textGeometry under the caller's type, or none when that is null.
    if (!intake.host) {
        hr = CloneGeometry(textGeometry, &text);
    } else if (intake.converted && intake.type == zoltGeometryEnvelope) {
        // An envelope is its own text frame: one object held twice, unless
        // the caller names a frame of its own.
        textType = zoltGeometryEnvelope;
        if (textGeometry != nullptr)
            hr = CloneGeometry(textGeometry, &text);
        else
            text = intake.geometry;
    } else {
        // For other host geometries the painter makes the frame and names its type; the caller's
        // textGeometry plays no part in this branch.
        textType = zoltGeometryNull;
        hr = textPainter->ConvertGeometry(m_ipEngine.Get(), intake.host.Get(), text.Put(),
                                          &textType);
    }
    if (FAILED(hr))
        return hr;
    // Both geometries are ready by now, so a failure in either has already returned without
    // touching the list.
    Primitive* entry = InsertPrimitiveRecord(index);
    if (entry == nullptr)
        return E_OUTOFMEMORY;
    entry->geometry = std::move(intake.geometry);
    entry->geometryType = intake.type;
    entry->textGeometry = std::move(text);
    entry->textGeometryType = textType;
    entry->textPainter = textPainter;
    entry->layer = layer;
    return S_OK;
}

HRESULT ZKRGraphic::SetPrimitive(LONG index, IUnknown* geometry, zoltGeometryType geometryType,
                                 IZKRSymbol* symbol, LONG layer) {
    // Unlike InsertPrimitive, an index below 0 or beyond the count is refused here and does not
    // append.
    HRESULT hr = CheckIndex(index, true);
    if (FAILED(hr))
        return hr;
    // The index just past the end appends through InsertPrimitive, whose checks also apply: the
    // list must have room and the symbol must not be null.
    if (static_cast<size_t>(index) == m_primitives.size())
        return InsertPrimitive(index, geometry, geometryType, symbol, layer);
    // Made before the entry is touched, so a failure keeps the old geometry, symbol and layer.
    Intake intake;
    hr = TakeGeometry(geometry, geometryType, &intake);
    if (FAILED(hr))
        return hr;
    // The text part of the entry stays.
    Primitive& entry = m_primitives[static_cast<size_t>(index)];
    entry.geometry = std::move(intake.geometry);
    entry.symbol = symbol;
    entry.layer = layer;
    entry.geometryType = intake.type;
    entry.textGeometryType = zoltGeometryNull;
    return S_OK;
}

HRESULT ZKRGraphic::SetTextPrimitive(LONG index, IUnknown* geometry, zoltGeometryType geometryType,
                                     IZKRTextPainter* textPainter, IZKRGeometry* textGeometry,
                                     zoltGeometryType textGeometryType, LONG layer) {
    // The index rules are those of SetPrimitive: an existing entry is replaced, the index equal to
    // the count appends.
    HRESULT hr = CheckIndex(index, true);
    if (FAILED(hr))
        return hr;
    if (static_cast<size_t>(index) == m_primitives.size())
        return InsertTextPrimitive(index, geometry, geometryType, textPainter, textGeometry,
                                   textGeometryType, layer);
    // The geometry is made before the entry changes, so a failing clone or
    // conversion leaves the entry as it was.
    Intake intake;
    hr = TakeGeometry(geometry, geometryType, &intake);
    if (FAILED(hr))
        return hr;
    Primitive& entry = m_primitives[static_cast<size_t>(index)];
    // A converted envelope serves as its own text frame: both fields then hold one object, which
    // TransformGeometries relies on to move it once.
    if (intake.converted && intake.type == zoltGeometryEnvelope &&
        !IsSameObject(entry.textGeometry.Get(), intake.geometry.Get()))
        entry.textGeometry = intake.geometry;
    // Copied and not moved, because intake.geometry is still needed for the comparison below.
    entry.geometry = intake.geometry;
    entry.textPainter = textPainter;
    // The incoming geometry: the caller's engine geometry, the converted
    // host geometry, or none.
    IUnknown* incoming = intake.converted ? static_cast<IUnknown*>(intake.geometry.Get())
                                          : (intake.geometry ? geometry : nullptr);
    // True for a converted envelope, which was just put into both fields. The frame then takes the
    // envelope's type and the painter is not asked for another one.
    const bool sharesIncoming = IsSameObject(entry.textGeometry.Get(), incoming);
    entry.textGeometryType = sharesIncoming ? intake.type : textGeometryType;
    // Another host geometry gets a fresh frame from the painter, which also names its type. The
    // old frame is released first, as Put writes into an empty field.
    if (entry.textPainter && intake.host && !sharesIncoming) {
        entry.textGeometry = nullptr;
        entry.textGeometryType = zoltGeometryNull;
        hr = entry.textPainter->ConvertGeometry(m_ipEngine.Get(), intake.host.Get(),
                                                entry.textGeometry.Put(), &entry.textGeometryType);
        if (FAILED(hr))
            return hr;
    } else if (textGeometry != nullptr) {
        // Cloned into a local, so a failing Clone does not cost the entry the frame it holds.
        ComPtr<IZKRGeometry> clone;
        hr = CloneGeometry(textGeometry, &clone);
        if (FAILED(hr))
            return hr;
        entry.textGeometry = std::move(clone);
    }
    entry.layer = layer;
    entry.geometryType = intake.type;
    return S_OK;
}

// --- reading and removing ---

HRESULT ZKRGraphic::GetPrimitive(LONG index, IZKRGeometry** geometry,
                                 zoltGeometryType* geometryType, IZKRSymbol** symbol,
                                 IZKRTextPainter** textPainter, IZKRGeometry** textGeometry,
                                 zoltGeometryType* textGeometryType, LONG* layer) {
    const HRESULT hr = CheckIndex(index, false);
    if (FAILED(hr))
        return hr;
    // Every output is optional. The objects handed out are the stored ones with a counted
    // reference, not clones, so changing a returned geometry changes the primitive.
    const Primitive& entry = m_primitives[static_cast<size_t>(index)];
    if (geometry != nullptr)
        entry.geometry.CopyTo(geometry);
    // The type fields outlive the geometry, as after ReleaseGeometries, so an entry without
    // geometry answers zoltGeometryNull and not its stale type. The text type below follows the
    // same rule.
    if (geometryType != nullptr)
        *geometryType = entry.geometry ? entry.geometryType : zoltGeometryNull;
    if (symbol != nullptr)
        entry.symbol.CopyTo(symbol);
    if (textPainter != nullptr)
        entry.textPainter.CopyTo(textPainter);
    if (textGeometry != nullptr)
        entry.textGeometry.CopyTo(textGeometry);
    if (textGeometryType != nullptr)
        *textGeometryType = entry.textGeometry ? entry.textGeometryType : zoltGeometryNull;
    if (layer != nullptr)
        *layer = entry.layer;
    return S_OK;
}

HRESULT ZKRGraphic::AddPointPrimitiveGeometry(LONG index, double x, double y) {
    const HRESULT hr = CheckIndex(index, false);
    if (FAILED(hr))
        return hr;
    // The point goes into the stored geometry in place, which works for a multipoint alone; an
    // entry with another kind of geometry answers E_INVALIDARG.
    const ComPtr<IZKRMultiPoint> points =
        QueryAs<IZKRMultiPoint>(m_primitives[static_cast<size_t>(index)].geometry.Get());
    if (!points)
        return E_INVALIDARG;
    const Trelmar::DPoint point{x, y};
    return points->Query26(&point, 1);
}

HRESULT ZKRGraphic::AddPointZPrimitiveGeometry(LONG index, double x, double y, double z) {
    const HRESULT hr = CheckIndex(index, false);
    if (FAILED(hr))
        return hr;
    const ComPtr<IZKRMultiPoint> points =
        QueryAs<IZKRMultiPoint>(m_primitives[static_cast<size_t>(index)].geometry.Get());
    if (!points)
        return E_INVALIDARG;
    // The three doubles are one point, and the count passed with them is in points, so it is 1 and
    // not 3.
    const double xyz[3] = {x, y, z};
    return points->AddPointsZ(xyz, 1);
}

HRESULT ZKRGraphic::RemoveAllPrimitives() {
    // clear() keeps the heap buffer for the next entries.
    m_primitives.clear();
    return S_OK;
}

// Frees the geometries but keeps the entries: the count, symbols, painters and layers stay, and
// indexes remain valid.
HRESULT ZKRGraphic::ReleaseGeometries() {
    for (Primitive& entry : m_primitives) {
        entry.geometry = nullptr;
        entry.textGeometry = nullptr;
    }
    return S_OK;
}

HRESULT ZKRGraphic::TransformGeometries(const Trelmar::Transformation2D* transform) {
    // Works on the geometries this graphic owns, in place, so the objects the caller once passed
    // in do not move. Entries whose geometries were released are passed over.
    for (Primitive& entry : m_primitives) {
        if (entry.geometry)
            entry.geometry->Transform(transform);
        // An envelope held in both fields is one object: it moves once.
        if (entry.textGeometry && !IsSameObject(entry.textGeometry.Get(), entry.geometry.Get()))
            entry.textGeometry->Transform(transform);
    }
    return S_OK;
}

}  // namespace ZKR
