// The engine library's clone base: IClone for every persistent class, built
// on the class's own IPersistStream (the virtual base ZKRPersistStreamBase).
//
// How a creatable class mixes the bases in (after its component base, before
// its own interfaces):
//
//   class ZKRThing : public zolt::Implements<ZKRThing, ZKRClone, ZKR::ZKRFTMarshaller,
//                                            IZKRThing> {
//       // QueryInterface, AddRef and Release are declared once, by the
//       // component base, for every base: they forward to the controlling
//       // unknown. The persistence, clone and marshaller bases define none.
//       HRESULT GetClassID(CLSID* clsid) override;
//       HRESULT Load(IStream* stream) override;
//       HRESULT Save(IStream* stream, BOOL clearDirty) override {
//           HRESULT hr = ...write the block...;
//           return SaveCompleted(hr, clearDirty);  // clears the dirty flag on success
//       }
//   };
//
// Its interface lookup answers, adding a reference through the sub-object:
//   IClone                   static_cast<IClone*>(this)
//   IPersistStream, IPersist static_cast<IPersistStream*>(static_cast<ZKRPersistStreamBase*>(this))
//                            (one sub-object: the base is virtual)
//   IMarshal                 static_cast<IMarshal*>(static_cast<ZKR::ZKRFTMarshaller*>(this))
// A lookup generated from the class's bases (zolt::Implements) finds them
// through each base's `ZoltInterfaces`; a hand-written lookup may call
// QueryCloneInterfaces and ZKRFTMarshaller::QueryMarshalInterface, which do
// exactly that, after its own interfaces.
// Platform objects built on ComObject use ZKR::PersistentComObject
// (PersistentComObject.h), which wires all of this up.
#pragma once

#include "engine/persist/ZKRPersistStreamBase.h"

class ZKRClone : public IClone, public virtual ZKRPersistStreamBase {
public:
    // What the base answers, for lookups generated from a class's bases
    // (IPersist comes with IPersistStream as its declared parent).
    using ZoltInterfaces = TypeList<IClone, IPersistStream>;

    // Loads this object from a save of `source`, which must be of the same
    // class (else E_INVALIDARG, reported); the object is then dirty. When the
    // load fails the object's former content is loaded back.
    HRESULT Assign(IClone* source) override;
    // A new instance of the class (created by class identifier) loaded from
    // a save of this object. Saving for a copy leaves the dirty flag alone.
    HRESULT Clone(IClone** clone) override;
    // VARIANT_TRUE when `other` is of the same class and saves the same bytes.
    HRESULT IsEqual(IClone* other, VARIANT_BOOL* equal) override;
    // VARIANT_TRUE when `other` is this very object (same IUnknown).
    HRESULT IsIdentical(IClone* other, VARIANT_BOOL* identical) override;

    // Answers IClone, IPersistStream and IPersist with this object's
    // sub-objects, adding a reference; anything else: E_NOINTERFACE, *ppv null.
    HRESULT QueryCloneInterfaces(REFIID iid, void** ppv);

protected:
    ZKRClone() = default;
    ~ZKRClone() override = default;

private:
    IPersistStream* OwnPersist() { return static_cast<ZKRPersistStreamBase*>(this); }
};
