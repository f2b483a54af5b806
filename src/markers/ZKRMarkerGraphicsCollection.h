// The marker graphics collection: the standard content of a generic marker
// symbol. An ordered list of marker graphics (symbol and text marker
// graphics) that together form one marker picture in the marker's own
// coordinates, with an optional assigned frame that fixes the picture's
// extent. A layer of IZKRMarker is the index of one element; a negative
// layer means every element in order. Empty slots are skipped everywhere.
//
// The class is its own controlling unknown (it cannot be aggregated) and is
// the op-collection instance itself, so IZKRMarkerGraphicsCollection and
// IZKRCollection answer with the same object.
//
// Every operation that hands the call on to the elements enters the shared
// nesting bound: a generic marker whose collection holds a graphics whose
// symbol is that marker ends instead of recursing.
//
// Stream block (version 2; version 1 has the same layout): i16 version;
// i16 collection version 1; u32 slot count; each slot as an object; u8
// frame assigned; the frame (4 x f64) only when that flag is set.
#pragma once

#include "base/Implements.h"
#include "core/collections/ZKROpCollection.h"
#include "engine/persist/ZKRClone.h"
#include "ostrivel/ClassIds.h"
#include "ostrivel/IZKRMarker.h"
#include "ostrivel/IZKRMarkerGraphics.h"
#include "ostrivel/IZKRVisitor.h"

namespace ZKR {

using ZKRMarkerGraphicsList = ZKROpCollection<IZKRMarkerGraphicsCollection, IZKRMarkerGraphics,
                                              IZKRMarkerGraphics, ZKRTrue, ZKRLongMax>;

class ZKRMarkerGraphicsCollection
    : public zolt::Implements<ZKRMarkerGraphicsCollection, ZKRClone, ZKRMarkerGraphicsList,
                              IZKRMarker, IZKRVisitable> {
public:
    ZOLT_CLASS_IDENTITY(ZKRMarkerGraphicsCollection)

    ZKRMarkerGraphicsCollection();
    ~ZKRMarkerGraphicsCollection() override;

    // --- IZKRMarker ---
    // Only a single element is set up here; several are set up one by one
    // while they draw.
    HRESULT SetupCanvas(IZKRCanvas* piCanvas) override;
    HRESULT Draw(IZKRCanvas* piCanvas, const Trelmar::Transformation2D* transform,
                 LONG layer) override;
    HRESULT IsVisible(SHORT* pbVisible) override;
    HRESULT QueryModifiedGSFlags(LONG* pGraphicStateMask) override;
    HRESULT AssignFrame(const Trelmar::DRect* pRect) override;
    HRESULT ResetFrame() override;
    // The assigned frame, else the union of the elements' frames.
    HRESULT QueryFrame(Trelmar::DRect* pRect) override;
    HRESULT HasClipping(SHORT* pbYesNo) override;
    HRESULT Duplicate(IZKRMarker** copy) override;
    // Shared with IZKRCollection: the number of slots.
    HRESULT get_Count(LONG* pCount) override;
    HRESULT QueryBoundsEstimateEx(zoltZKRBoundEstimate estimate,
                                  const Trelmar::Transformation2D* transform,
                                  Trelmar::DRect* pRect) override;
    HRESULT QueryBounds(IZKRCanvas* piCanvas, zoltZKRBoundsType type,
                        const Trelmar::Transformation2D* transform, LONG layer,
                        Trelmar::DRect* pRect) override;
    HRESULT QueryOutline(IZKRMultiPath* piOutlinePath, IZKRCanvas* canvas,
                         const Trelmar::Transformation2D* transform) override;
    HRESULT HitTest(Trelmar::DPoint* point, double tolerance, IZKRCanvas* piCanvas,
                    const Trelmar::Transformation2D* transform, LONG layer, SHORT* pbHit) override;
    HRESULT IntersectTest(IFiguronWrapper* test, double tolerance, IZKRCanvas* piCanvas,
                          const Trelmar::Transformation2D* transform, LONG layer, SHORT option,
                          SHORT* pbResult) override;
    HRESULT ApplyMarkerOptions(zoltZKRMarkerOpts options) override;
    HRESULT put_MarkerAsFill(SHORT value) override;
    HRESULT get_MarkerAsFill(SHORT* value) override;

    // --- IZKRVisitable: the content, then its elements in order ---
    HRESULT Accept(IZKRVisitor* piVisitor, SHORT* pbStop) override;

    // --- IPersistStream ---
    HRESULT GetClassID(CLSID* pClassID) override;
    // Dirty after a change of the frame or of the list, or when an element is.
    HRESULT IsDirty() override;
    HRESULT Load(IStream* piStream) override;
    HRESULT Save(IStream* piStream, BOOL fClearDirty) override;

private:
    // Calls `call(element)` for each non-empty slot in order while it
    // answers true. S_OK, or the bound's failure when an element's call was
    // refused by the nesting bound below: every other element would lead
    // there again.
    template <class Call>
    HRESULT ForEachElement(Call&& call);

    Trelmar::DRect m_frame;  // in force only while m_bFrameAssigned is set
    uint8_t m_bFrameAssigned = 0;
    SHORT m_markerAsFill = 0;  // not persisted, not duplicated
};

}  // namespace ZKR
