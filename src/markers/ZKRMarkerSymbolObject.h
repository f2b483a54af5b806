// The composition every marker symbol class is built from, listed once:
//
//   zolt::Unknown, ZKRClone (IClone, IPersistStream), ZKRFTMarshaller
//   (IMarshal), the main interface (answering also IZKRBasicMarkerSymbol
//   and IZKRSymbol, through ZKRMarkerSymbolInterface), IZKRVisitable, the
//   colour lock (ZKRColorLockImpl, or ZKRNoColorLock), ZKRMarkerSymbolHelper,
//   ZKRMarkerTransformationHelper, the marker transformation
//   (ZKRMarkerTransformation, another transformation base, or
//   ZKRNoMarkerTransformation) and ZKRCollectionItem.
//
//   class ZKRFooMarkerSymbol
//       : public ZKRMarkerSymbolObject<ZKRFooMarkerSymbol, IZKRFooMarkerSymbol> {
//   public:
//       explicit ZKRFooMarkerSymbol(IUnknown* outer = nullptr)
//           : ZKRMarkerSymbolObject(outer) {}
//       // IZKRSymbol's own entries, QueryBoundsEstimateEx, Accept,
//       // GetClassID / Load / Save, the marker hooks ...
//   };
//
// Interfaces of the class's own (a native interface, say) follow the
// transformation part as further template arguments; they come last in the
// list of bases.
//
// The object adds two virtual operations of its own after the
// internal-unknown operations: the clipping answer and SupportsGeometry.
#pragma once

#include <type_traits>

#include "base/Implements.h"
#include "core/collections/ZKRCollectionItem.h"
#include "core/transform/ZKRMarkerTransformation.h"
#include "engine/persist/ZKRClone.h"
#include "engine/persist/ZKRFTMarshaller.h"
#include "markers/ZKRColorLockImpl.h"
#include "markers/ZKRMarkerSymbolInterface.h"
#include "ostrivel/IZKRVisitor.h"

// The marker transformation answers IZKRMarkerTransformation as a base of a
// marker class (the transformation base does so in its own header).
template <>
struct zolt::InterfacesOf<ZKR::ZKRMarkerTransformation> {
    using type = TypeList<IZKRMarkerTransformation>;
};

namespace ZKR {

// Stand-ins for the parts a marker class goes without.
struct ZKRNoColorLock {};
struct ZKRNoMarkerTransformation {};

template <class Derived, class MainItf, class ColorLockPart = ZKRColorLockImpl,
          class TransformationPart = ZKRMarkerTransformation, class... ExtraItfs>
class ZKRMarkerSymbolObject
    : public zolt::Implements<Derived, ZKRClone, ZKRFTMarshaller,
                              ZKRMarkerSymbolInterface<Derived, MainItf>, IZKRVisitable,
                              ColorLockPart, ZKRMarkerSymbolHelper, ZKRMarkerTransformationHelper,
                              TransformationPart, ZKRCollectionItem, ExtraItfs...> {
    using Composition =
        zolt::Implements<Derived, ZKRClone, ZKRFTMarshaller,
                         ZKRMarkerSymbolInterface<Derived, MainItf>, IZKRVisitable, ColorLockPart,
                         ZKRMarkerSymbolHelper, ZKRMarkerTransformationHelper, TransformationPart,
                         ZKRCollectionItem, ExtraItfs...>;

public:
    explicit ZKRMarkerSymbolObject(IUnknown* outer = nullptr) : Composition(outer) {}

    // --- the object's own virtual operations ---
    // The same answer as IZKRSymbol::HasClipping.
    virtual HRESULT QueryClipping(SHORT* clipping) { return Self().HasClipping(clipping); }
    virtual HRESULT SupportsGeometry(IUnknown* geometry, SHORT* supported) {
        return ZKRMarkerSymbolHelper::SupportsGeometry(geometry, supported);
    }

    // What the colour hooks hand the visitors.
    IZKRVisitable* VisitableSelf() { return static_cast<IZKRVisitable*>(&Self()); }
    // The persistence dirty flag and the transformation's changed flag.
    void ClearDirtyState() {
        this->SetDirty(false);
        if constexpr (std::is_base_of_v<ZKRMarkerTransformationBase, Derived>)
            Self().ZKRMarkerTransformationBase::ClearChanged();
    }

private:
    Derived& Self() { return static_cast<Derived&>(*this); }
};

}  // namespace ZKR
