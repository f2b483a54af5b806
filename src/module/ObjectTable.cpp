// The module's object table: its 46 creatable classes in table order and the
// terminating record, filled at load with one class factory per available
// class. A class becomes available by naming its type in ZOLT_FACTORY on its
// line (and including its header); until then its record is complete but
// has no factory.
#include "module/ObjectTable.h"

#include <iterator>

#include "base/ZKRSymbolProfiler.h"
#include "core/converters/ZKRGeometryConverterAB.h"
#include "core/converters/ZKRGeometryConverterBA.h"
#include "core/geometry/FiguronWrapper.h"
#include "graphics/ZKRGraphic.h"
#include "graphics/ZKRGraphicCollection.h"
#include "markers/ZKRCharacterMarkerSymbol.h"
#include "markers/ZKRMarkerGraphicsCollection.h"
#include "markers/ZKRMarkerSymbol.h"
#include "markers/ZKRMultilayerMarkerSymbol.h"
#include "markers/ZKRPictureMarkerSymbol.h"
#include "markers/ZKRPaintMarkerSymbol.h"
#include "markers/ZKRSimpleMarkerSymbol.h"
#include "markers/ZKRSymbolMarkerGraphics.h"
#include "ostrivel/ClassIds.h"
#include "painting/ops/ZKRAreaTextPaintingOp.h"
#include "painting/ops/ZKRClippedPaintingOpGroup.h"
#include "painting/ops/ZKRCurveTextPaintingOp.h"
#include "painting/ops/ZKRMarkerPlacementOp.h"
#include "painting/ops/ZKRPaintSymbol.h"
#include "painting/ops/ZKRPicturePaintSymbol.h"
#include "painting/ops/ZKREmbossEffect.h"
#include "painting/ops/ZKRMaterial.h"
#include "painting/ops/ZKRSimpleFillOp.h"
#include "painting/ops/ZKRSimpleStrokeOp.h"
#include "painting/ops/ZKRSoftedgeEffect.h"
#include "painting/patterns/ZKRGradientPattern.h"
#include "painting/patterns/ZKRHatchPattern.h"
#include "painting/patterns/ZKRMarkerPattern.h"
#include "painting/patterns/ZKRSolidPattern.h"
#include "painting/patterns/ZKRTiledPattern.h"
#include "painting/ramps/ZKRColorArray.h"
#include "painting/ramps/ZKRContinuousColorRamp.h"
#include "painting/ramps/ZKRFixedColorRamp.h"
#include "painting/ramps/ZKRRandomHSVColorRamp.h"
#include "snapping/ZKRSnapCache.h"
#include "snapping/ZKRSnapCacheCollector.h"
#include "snapping/ZKRSnapIntersectionData.h"
#include "snapping/ZKRSnapResult.h"
#include "snapping/ZKRSnapSystem2D.h"
#include "snapping/ZKRSnapTangentData.h"
#include "tagtext/ZKRTagTextConverterAB.h"
#include "tagtext/ZKRTagTextConverterBA.h"
#include "tagtext/ZKRTagTextConverterRB.h"
#include "text/ZKRTextMarkerGraphics.h"
#include "text/ZKRTextMarkerSymbol.h"
#include "text/ZKRTextPainter.h"

// Yields the address of the factory maker for the class and calls nothing, so a line in the table
// creates no object by itself. Taking the address instantiates the template, which is why the
// class's header has to be included above. The argument carries its ZKR:: prefix because the table
// stands in namespace zolt.
#define ZOLT_FACTORY(Class) &MakeClassFactory<Class>
#define ZOLT_NOT_BUILT nullptr

namespace zolt {

namespace {

// clang-format off
const ClassRecord kClassRecords[kModuleClassCount] = {
    // class identifier, class name, threading model, aggregation, categories, factory
    {&CLSID_ZKRColorArray, u"ZKRColorArray", ThreadingBoth, Aggregation::Accepted, {&CATID_ZKRColorRamps}, ZOLT_FACTORY(ZKR::ZKRColorArray)},  // 0
    {&CLSID_ZKRFixedColorRamp, u"ZKRFixedColorRamp", ThreadingBoth, Aggregation::Accepted, {&CATID_ZKRColorRamps}, ZOLT_FACTORY(ZKR::ZKRFixedColorRamp)},  // 1
    {&CLSID_ZKRRandomHSVColorRamp, u"ZKRRandomHSVColorRamp", ThreadingBoth, Aggregation::Accepted, {&CATID_ZKRColorRamps}, ZOLT_FACTORY(ZKR::ZKRRandomHSVColorRamp)},  // 2
    {&CLSID_ZKRContinuousColorRamp, u"ZKRContinuousColorRamp", ThreadingBoth, Aggregation::Accepted, {&CATID_ZKRColorRamps}, ZOLT_FACTORY(ZKR::ZKRContinuousColorRamp)},  // 3
    {&CLSID_ZKRSolidPattern, u"ZKRSolidPattern", ThreadingBoth, Aggregation::Refused, {&CATID_ZKRPatterns}, ZOLT_FACTORY(ZKR::ZKRSolidPattern)},  // 4
    {&CLSID_ZKRHatchPattern, u"ZKRHatchPattern", ThreadingBoth, Aggregation::Refused, {&CATID_ZKRPatterns}, ZOLT_FACTORY(ZKR::ZKRHatchPattern)},  // 5
    {&CLSID_ZKRMarkerPattern, u"ZKRMarkerPattern", ThreadingBoth, Aggregation::Accepted, {&CATID_ZKRPatterns}, ZOLT_FACTORY(ZKR::ZKRMarkerPattern)},  // 6
    {&CLSID_ZKRGradientPattern, u"ZKRGradientPattern", ThreadingBoth, Aggregation::Accepted, {&CATID_ZKRPatterns}, ZOLT_FACTORY(ZKR::ZKRGradientPattern)},  // 7
    {&CLSID_ZKRTiledPattern, u"ZKRTiledPattern", ThreadingBoth, Aggregation::Accepted, {&CATID_ZKRPatterns}, ZOLT_FACTORY(ZKR::ZKRTiledPattern)},  // 8
    {&CLSID_ZKREmbossEffect, u"ZKREmbossEffect", ThreadingBoth, Aggregation::Refused, {&CATID_ZKRFillOpEffects}, ZOLT_FACTORY(ZKR::ZKREmbossEffect)},  // 9
    {&CLSID_ZKRSoftedgeEffect, u"ZKRSoftedgeEffect", ThreadingBoth, Aggregation::Refused, {&CATID_ZKRFillOpEffects}, ZOLT_FACTORY(ZKR::ZKRSoftedgeEffect)},  // 10
    {&CLSID_ZKRMaterial, u"ZKRMaterial", ThreadingBoth, Aggregation::Refused, {}, ZOLT_FACTORY(ZKR::ZKRMaterial)},  // 11
    {&CLSID_ZKRGraphic, u"ZKRGraphic", ThreadingBoth, Aggregation::Refused, {}, ZOLT_FACTORY(ZKR::ZKRGraphic)},  // 12
    {&CLSID_ZKRGraphicCollection, u"ZKRGraphicCollection", ThreadingBoth, Aggregation::Refused, {}, ZOLT_FACTORY(ZKR::ZKRGraphicCollection)},  // 13
    {&CLSID_ZKRSymbolProfiler, u"ZKRSymbolProfiler", ThreadingBoth, Aggregation::Accepted, {}, ZOLT_FACTORY(ZKR::ZKRSymbolProfiler)},  // 14
    {&CLSID_ZKRGeometryConverterBA, u"ZKRGeometryConverterBA", ThreadingBoth, Aggregation::AcceptedNotKept, {}, ZOLT_FACTORY(ZKR::ZKRGeometryConverterBA)},  // 15
    {&CLSID_ZKRGeometryConverterAB, u"ZKRGeometryConverterAB", ThreadingBoth, Aggregation::AcceptedNotKept, {}, ZOLT_FACTORY(ZKR::ZKRGeometryConverterAB)},  // 16
    {&CLSID_ZKRTagTextConverterAB, u"ZKRTagTextConverterAB", ThreadingBoth, Aggregation::Accepted, {}, ZOLT_FACTORY(ZKR::ZKRTagTextConverterAB)},  // 17
    {&CLSID_ZKRTagTextConverterRB, u"ZKRTagTextConverterRB", ThreadingBoth, Aggregation::Accepted, {}, ZOLT_FACTORY(ZKR::ZKRTagTextConverterRB)},  // 18
    {&CLSID_ZKRTagTextConverterBA, u"ZKRTagTextConverterBA", ThreadingBoth, Aggregation::Accepted, {}, ZOLT_FACTORY(ZKR::ZKRTagTextConverterBA)},  // 19
    {&CLSID_ZKRSymbolMarkerGraphics, u"ZKRSymbolMarkerGraphics", ThreadingBoth, Aggregation::Refused, {}, ZOLT_FACTORY(ZKR::ZKRSymbolMarkerGraphics)},  // 20
    {&CLSID_ZKRTextMarkerGraphics, u"ZKRTextMarkerGraphics", ThreadingBoth, Aggregation::Refused, {}, ZOLT_FACTORY(ZKR::ZKRTextMarkerGraphics)},  // 21
    {&CLSID_ZKRMarkerGraphicsCollection, u"ZKRMarkerGraphicsCollection", ThreadingBoth, Aggregation::Refused, {}, ZOLT_FACTORY(ZKR::ZKRMarkerGraphicsCollection)},  // 22
    {&CLSID_ZKRClippedPaintingOpGroup, u"ZKRClippedPaintingOpGroup", ThreadingBoth, Aggregation::Accepted, {&CATID_ZKRPaintingOps, &CATID_ZKROtherPaintingOps}, ZOLT_FACTORY(ZKR::ZKRClippedPaintingOpGroup)},  // 23
    {&CLSID_ZKRMarkerPlacementOp, u"ZKRMarkerPlacementOp", ThreadingBoth, Aggregation::Accepted, {&CATID_ZKRPaintingOps, &CATID_ZKROtherPaintingOps}, ZOLT_FACTORY(ZKR::ZKRMarkerPlacementOp)},  // 24
    {&CLSID_ZKRSimpleFillOp, u"ZKRSimpleFillOp", ThreadingBoth, Aggregation::Accepted, {&CATID_ZKRPaintingOps, &CATID_ZKRFillOps}, ZOLT_FACTORY(ZKR::ZKRSimpleFillOp)},  // 25
    {&CLSID_ZKRSimpleStrokeOp, u"ZKRSimpleStrokeOp", ThreadingBoth, Aggregation::Accepted, {&CATID_ZKRPaintingOps, &CATID_ZKRStrokeOps}, ZOLT_FACTORY(ZKR::ZKRSimpleStrokeOp)},  // 26
    {&CLSID_ZKRCurveTextPaintingOp, u"ZKRCurveTextPaintingOp", ThreadingBoth, Aggregation::Accepted, {&CATID_ZKRPaintingOps, &CATID_ZKRStrokeOps}, ZOLT_FACTORY(ZKR::ZKRCurveTextPaintingOp)},  // 27
    {&CLSID_ZKRAreaTextPaintingOp, u"ZKRAreaTextPaintingOp", ThreadingBoth, Aggregation::Refused, {&CATID_ZKRPaintingOps, &CATID_ZKRFillOps}, ZOLT_FACTORY(ZKR::ZKRAreaTextPaintingOp)},  // 28
    {&CLSID_ZKRPaintSymbol, u"ZKRPaintSymbol", ThreadingBoth, Aggregation::Accepted, {&CATID_ZKRSymbols, &CATID_ZKRPaintSymbols}, ZOLT_FACTORY(ZKR::ZKRPaintSymbol)},  // 29
    {&CLSID_ZKRPicturePaintSymbol, u"ZKRPicturePaintSymbol", ThreadingBoth, Aggregation::Refused, {&CATID_ZKRSymbols, &CATID_ZKRPaintSymbols}, ZOLT_FACTORY(ZKR::ZKRPicturePaintSymbol)},  // 30
    {&CLSID_ZKRTextMarkerSymbol, u"ZKRTextMarkerSymbol", ThreadingBoth, Aggregation::Accepted, {&CATID_ZKRSymbols, &CATID_ZKRMarkerSymbols}, ZOLT_FACTORY(ZKR::ZKRTextMarkerSymbol)},  // 31
    {&CLSID_ZKRPictureMarkerSymbol, u"ZKRPictureMarkerSymbol", ThreadingBoth, Aggregation::Accepted, {&CATID_ZKRSymbols, &CATID_ZKRMarkerSymbols}, ZOLT_FACTORY(ZKR::ZKRPictureMarkerSymbol)},  // 32
    {&CLSID_ZKRPaintMarkerSymbol, u"ZKRPaintMarkerSymbol", ThreadingBoth, Aggregation::Accepted, {&CATID_ZKRSymbols, &CATID_ZKRMarkerSymbols}, ZOLT_FACTORY(ZKR::ZKRPaintMarkerSymbol)},  // 33
    {&CLSID_ZKRMultilayerMarkerSymbol, u"ZKRMultilayerMarkerSymbol", ThreadingBoth, Aggregation::Accepted, {&CATID_ZKRSymbols, &CATID_ZKRMarkerSymbols}, ZOLT_FACTORY(ZKR::ZKRMultilayerMarkerSymbol)},  // 34
    {&CLSID_ZKRMarkerSymbol, u"ZKRMarkerSymbol", ThreadingBoth, Aggregation::Accepted, {&CATID_ZKRSymbols, &CATID_ZKRMarkerSymbols}, ZOLT_FACTORY(ZKR::ZKRMarkerSymbol)},  // 35
    {&CLSID_ZKRCharacterMarkerSymbol, u"ZKRCharacterMarkerSymbol", ThreadingBoth, Aggregation::Accepted, {&CATID_ZKRSymbols, &CATID_ZKRMarkerSymbols}, ZOLT_FACTORY(ZKR::ZKRCharacterMarkerSymbol)},  // 36
    {&CLSID_ZKRSimpleMarkerSymbol, u"ZKRSimpleMarkerSymbol", ThreadingBoth, Aggregation::Accepted, {&CATID_ZKRSymbols, &CATID_ZKRMarkerSymbols}, ZOLT_FACTORY(ZKR::ZKRSimpleMarkerSymbol)},  // 37
    {&CLSID_ZKRTextPainter, u"ZKRTextPainter", ThreadingBoth, Aggregation::Refused, {}, ZOLT_FACTORY(ZKR::ZKRTextPainter)},  // 38
    {&CLSID_ZKRSnapSystem2D, u"ZKRSnapSystem2D", ThreadingApartment, Aggregation::Accepted, {}, ZOLT_FACTORY(ZKR::ZKRSnapSystem2D)},  // 39
    {&CLSID_ZKRSnapResult, u"ZKRSnapResult", ThreadingApartment, Aggregation::Accepted, {}, ZOLT_FACTORY(ZKR::ZKRSnapResult)},  // 40
    {&CLSID_ZKRSnapIntersectionData, u"ZKRSnapIntersectionData", ThreadingApartment, Aggregation::Accepted, {}, ZOLT_FACTORY(ZKR::ZKRSnapIntersectionData)},  // 41
    {&CLSID_ZKRSnapTangentData, u"ZKRSnapTangentData", ThreadingApartment, Aggregation::Accepted, {}, ZOLT_FACTORY(ZKR::ZKRSnapTangentData)},  // 42
    {&CLSID_ZKRSnapCacheCollector, u"ZKRSnapCacheCollector", ThreadingApartment, Aggregation::Accepted, {}, ZOLT_FACTORY(ZKR::ZKRSnapCacheCollector)},  // 43
    {&CLSID_ZKRSnapCache, u"ZKRSnapCache", ThreadingApartment, Aggregation::Accepted, {}, ZOLT_FACTORY(ZKR::ZKRSnapCache)},  // 44
    {&CLSID_FiguronWrapper, u"FiguronWrapper", ThreadingApartment, Aggregation::AcceptedNotKept, {}, ZOLT_FACTORY(ZKR::FiguronWrapper)},  // 45
};
// clang-format on

// Fills the records at load and, at unload, releases each factory from the
// last record to the first and clears the record.
class ModuleObjectTable {
public:
    // Runs while the module's static objects are set up. The array's own initializer has already
    // zeroed every entry when this body starts, and the count passed is that of the classes, one
    // less than the array's length, so the last entry is not among the records to fill. The class
    // records are defined above in the same source, so they are ready by then.
    ModuleObjectTable() { FillObjectTable(kClassRecords, kModuleClassCount, m_entries); }
    // The count here includes the terminating entry, unlike the one given to FillObjectTable. By
    // this time g_objectMap is already destroyed, so no hash bucket or list element still points
    // at a record being cleared.
    ~ModuleObjectTable() { ClearObjectTable(m_entries, kModuleClassCount + 1); }

    // One entry more than there are classes: 46 records at 0 to 45 and the zeroed entry 46, whose
    // null pclsid ends the loops in ObjectMap. Those loops have no count to go by, so without this
    // entry they would run past the array. The member is public because its address is handed to
    // g_objectMap and to ModuleObjectMapEntries.
    ObjectMapEntry m_entries[kModuleClassCount + 1] = {};
};

// The table is made before, and so destroyed after, the lookup structures
// and the module lock that ObjectMap holds.
ModuleObjectTable g_objectTable;
// Construction only stores the array's address; the list and the hash wait for the first
// Initialize. From then on they hold pointers into this array, so the records must stay where they
// are for the life of the map. The order of these two definitions matters: static objects of one
// source are built from top to bottom and destroyed in reverse.
ObjectMap g_objectMap(g_objectTable.m_entries);

}  // namespace

// The constant descriptions the table is filled from, with their length and without a terminating
// record. Aggregation and the factory maker stand only here, since ObjectMapEntry has no field for
// them; the live factory pointers are in the entries instead.
std::span<const ClassRecord> ModuleClassRecords() {
    return kClassRecords;
}

// The array carries no length: walk it until pclsid is null. The records are writable and shared
// with g_objectMap, which reads identifier, category flag and notification flag once while it
// builds its lookups. A later change to those fields would not move a record to another bucket or
// on to the unload list, whereas a changed pFactory is seen by the next lookup.
ObjectMapEntry* ModuleObjectMapEntries() {
    return g_objectTable.m_entries;
}

// Gives the one shared map without initializing it, so callers run Initialize before they read the
// unload list, as GetClassObjectFrom and CanUnloadNowFrom do. It should not be called from the
// static initializers of other sources: their order against this one is not fixed, and the table
// could still be empty.
ObjectMap& ModuleObjectMap() {
    return g_objectMap;
}

}  // namespace zolt
