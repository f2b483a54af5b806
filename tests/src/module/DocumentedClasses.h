// The module's class list as the product documents it, typed in by hand:
// class name, class identifier, threading model, component categories and
// aggregation policy. Tests compare the object table and the registry with
// it, so a wrong row in the table cannot pass by being its own expectation.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "base/ClassFactory.h"
#include "com/Guid.h"

namespace zolt::test {

// Keeps the expected facts about each class as plain literals and turns them into GUIDs only when
// a test asks. A test walks the list returned by DocumentedClasses and compares each row with what
// the module reports, using the two conversion methods where it needs binary identifiers. The rows
// are constant and shared, so tests cannot disturb one another through them.
struct DocumentedClass {
    // UTF-16 text, like the names in the Windows registry. The pointers in a row refer to string
    // literals, so nothing has to be freed and they stay valid for the whole run.
    const char16_t* name;
    // Written without braces, in groups of 8, 4, 4, 4 and 12 hex digits.
    const char* clsid;
    // Rows 0 to 38 say Both, so COM can create them directly in a single-threaded or a
    // multithreaded apartment. Rows 39 to 45 say Apartment and belong in a single-threaded one.
    const char16_t* threading;  // the registry's ThreadingModel text
    // Decides what the class factory does with an outer unknown: Accepted keeps it,
    // AcceptedNotKept builds the object but lets it keep its own identity (rows 15, 16 and 45),
    // and Refused answers CLASS_E_NOAGGREGATION.
    Aggregation aggregation;
    // Rows 0 to 10 have one category, rows 23 to 37 have two, and the others none. Where there are
    // two, the first is shared by a whole group and the second divides it: rows 23 to 28 share
    // their first, while rows 25 and 28 have a second that differs from that of rows 26 and 27.
    std::vector<const char*> categories;  // in record order

    // The parse result is dereferenced directly, so the text of a new row must be a well-formed
    // identifier.
    GUID Clsid() const { return *ParseGuid(clsid); }
    // Builds a new vector on each call and keeps the order of the row: row 23 gives two GUIDs, row
    // 11 an empty vector. The texts must parse here too.
    std::vector<GUID> Categories() const {
        std::vector<GUID> ids;
        for (const char* c : categories)
            ids.push_back(*ParseGuid(c));
        return ids;
    }
};

// clang-format off
inline const std::vector<DocumentedClass>& DocumentedClasses() {
    // Built once, on the first call, and shared by all source files that include this header
    // because the function is inline. The values fill the struct in the order of its fields, so
    // reordering the fields means reordering every row; name and threading have the same type, and
    // swapping those two would still compile. The number after each row is its index, 0 to 45, so
    // a row inserted in the middle shifts the ones after it.
    static const std::vector<DocumentedClass> classes = {
        {u"ZKRColorArray", "27124734-175D-480E-BF2A-360A502FDBE4", u"Both", Aggregation::Accepted, {"081B5868-8775-4606-A9B8-FC2FB26899BB"}},  // 0
        {u"ZKRFixedColorRamp", "EBDF8C29-6EA6-42E2-B1E3-C3BC1EB5D56B", u"Both", Aggregation::Accepted, {"081B5868-8775-4606-A9B8-FC2FB26899BB"}},  // 1
        {u"ZKRRandomHSVColorRamp", "D4B544CA-1B50-4445-B98B-E75A38D93FEF", u"Both", Aggregation::Accepted, {"081B5868-8775-4606-A9B8-FC2FB26899BB"}},  // 2
        {u"ZKRContinuousColorRamp", "1A93A985-5A31-4C6A-9310-78392998B69D", u"Both", Aggregation::Accepted, {"081B5868-8775-4606-A9B8-FC2FB26899BB"}},  // 3
        {u"ZKRSolidPattern", "BBAD126A-B409-49DD-840D-AAD37AACDF88", u"Both", Aggregation::Refused, {"77D689FE-2979-4517-8259-6465B37F0E61"}},  // 4
        {u"ZKRHatchPattern", "437575D7-8AB1-4A9C-B2A3-D574B351CCF4", u"Both", Aggregation::Refused, {"77D689FE-2979-4517-8259-6465B37F0E61"}},  // 5
        {u"ZKRMarkerPattern", "81A8E04B-ED0E-4EDA-80EA-6E2266C6B50B", u"Both", Aggregation::Accepted, {"77D689FE-2979-4517-8259-6465B37F0E61"}},  // 6
        {u"ZKRGradientPattern", "5E2E9957-FA8E-432E-B01B-1D7377907057", u"Both", Aggregation::Accepted, {"77D689FE-2979-4517-8259-6465B37F0E61"}},  // 7
        {u"ZKRTiledPattern", "2D10BE0C-52BF-4187-A880-703F0D01F973", u"Both", Aggregation::Accepted, {"77D689FE-2979-4517-8259-6465B37F0E61"}},  // 8
        {u"ZKREmbossEffect", "94D40020-D4D2-4977-A252-1CA3021C052D", u"Both", Aggregation::Refused, {"B21AE9FB-018D-4B83-91CC-39DF96F4D765"}},  // 9
        {u"ZKRSoftedgeEffect", "9E800DF2-54B2-45E3-B576-3CCD2AA6F0AD", u"Both", Aggregation::Refused, {"B21AE9FB-018D-4B83-91CC-39DF96F4D765"}},  // 10
        {u"ZKRMaterial", "DFBAB4B2-9ECA-43FD-9270-A88B58BCADF2", u"Both", Aggregation::Refused, {}},  // 11
        {u"ZKRGraphic", "815A4629-8AD4-4B17-B8BC-D6219FFCBA75", u"Both", Aggregation::Refused, {}},  // 12
        {u"ZKRGraphicCollection", "26667B85-5B3B-453C-A34B-862420BB2CD6", u"Both", Aggregation::Refused, {}},  // 13
        {u"ZKRSymbolProfiler", "66434F7A-441E-4686-806C-5D987F381514", u"Both", Aggregation::Accepted, {}},  // 14
        {u"ZKRGeometryConverterBA", "3EDB3D53-3892-4B83-A747-41D86469F076", u"Both", Aggregation::AcceptedNotKept, {}},  // 15
        {u"ZKRGeometryConverterAB", "F5A16419-9761-4503-BE0D-59E68DD1158E", u"Both", Aggregation::AcceptedNotKept, {}},  // 16
        {u"ZKRTagTextConverterAB", "2694EEAB-EB5B-4ECD-98C1-FAC0CA921D80", u"Both", Aggregation::Accepted, {}},  // 17
        {u"ZKRTagTextConverterRB", "F2381E23-8250-479C-B701-549B4AF50F78", u"Both", Aggregation::Accepted, {}},  // 18
        {u"ZKRTagTextConverterBA", "C2B3C18D-5CBB-4FBB-94D1-DAF61C24998E", u"Both", Aggregation::Accepted, {}},  // 19
        {u"ZKRSymbolMarkerGraphics", "ADC4CA53-BF06-4EB6-BD9B-5C55F30A66E7", u"Both", Aggregation::Refused, {}},  // 20
        {u"ZKRTextMarkerGraphics", "97DE4E8B-A3E7-42EC-BAC2-485E84786610", u"Both", Aggregation::Refused, {}},  // 21
        {u"ZKRMarkerGraphicsCollection", "F1670ADA-5D9B-48B9-8DB4-73DE8282C652", u"Both", Aggregation::Refused, {}},  // 22
        {u"ZKRClippedPaintingOpGroup", "03BD92C6-6BC1-4DF2-9715-E237855141DD", u"Both", Aggregation::Accepted, {"E3EFE76C-8A0B-40FD-AE64-49E5604C9A38", "01142BBE-0AFE-4441-B2EF-4AF36A707CCF"}},  // 23
        {u"ZKRMarkerPlacementOp", "1B0B2E71-0D61-45C8-B6AD-719B9AF0B616", u"Both", Aggregation::Accepted, {"E3EFE76C-8A0B-40FD-AE64-49E5604C9A38", "01142BBE-0AFE-4441-B2EF-4AF36A707CCF"}},  // 24
        {u"ZKRSimpleFillOp", "2A9B296E-F25B-4C6F-8566-86E642EC9025", u"Both", Aggregation::Accepted, {"E3EFE76C-8A0B-40FD-AE64-49E5604C9A38", "90B28B5E-2434-447C-9C14-41715BA27E80"}},  // 25
        {u"ZKRSimpleStrokeOp", "BDB2BF05-9505-40AF-B0DA-960A49D51A02", u"Both", Aggregation::Accepted, {"E3EFE76C-8A0B-40FD-AE64-49E5604C9A38", "354B72BE-5FDF-4B94-B7A7-F7653D9216B7"}},  // 26
        {u"ZKRCurveTextPaintingOp", "537BA643-66AB-457C-89B3-5E9AF32C2D67", u"Both", Aggregation::Accepted, {"E3EFE76C-8A0B-40FD-AE64-49E5604C9A38", "354B72BE-5FDF-4B94-B7A7-F7653D9216B7"}},  // 27
        {u"ZKRAreaTextPaintingOp", "F6283542-8D6E-48CC-AB4D-F7C334CF49C4", u"Both", Aggregation::Refused, {"E3EFE76C-8A0B-40FD-AE64-49E5604C9A38", "90B28B5E-2434-447C-9C14-41715BA27E80"}},  // 28
        {u"ZKRPaintSymbol", "7F08BC0D-F98C-49C7-BD18-E6FC4B864CC4", u"Both", Aggregation::Accepted, {"DC3250F3-BDBE-42AA-A5C0-5E77A0EB15CE", "78582C83-2A4F-4B12-88E5-8E6C293DC5FD"}},  // 29
        {u"ZKRPicturePaintSymbol", "79EA163D-0790-4815-9552-CF4AAA064B89", u"Both", Aggregation::Refused, {"DC3250F3-BDBE-42AA-A5C0-5E77A0EB15CE", "78582C83-2A4F-4B12-88E5-8E6C293DC5FD"}},  // 30
        {u"ZKRTextMarkerSymbol", "7E031B2C-2199-4782-BBD3-090DF0524EDE", u"Both", Aggregation::Accepted, {"DC3250F3-BDBE-42AA-A5C0-5E77A0EB15CE", "BA521553-F7B5-4950-AC60-EC2699763526"}},  // 31
        {u"ZKRPictureMarkerSymbol", "54E74751-8AEC-45AB-AEE5-3E16DB4B6BFB", u"Both", Aggregation::Accepted, {"DC3250F3-BDBE-42AA-A5C0-5E77A0EB15CE", "BA521553-F7B5-4950-AC60-EC2699763526"}},  // 32
        {u"ZKRPaintMarkerSymbol", "FEC8B670-81EF-4791-AC57-88159BFC6A64", u"Both", Aggregation::Accepted, {"DC3250F3-BDBE-42AA-A5C0-5E77A0EB15CE", "BA521553-F7B5-4950-AC60-EC2699763526"}},  // 33
        {u"ZKRMultilayerMarkerSymbol", "C109DB51-7106-4715-BF18-715FB9DD3416", u"Both", Aggregation::Accepted, {"DC3250F3-BDBE-42AA-A5C0-5E77A0EB15CE", "BA521553-F7B5-4950-AC60-EC2699763526"}},  // 34
        {u"ZKRMarkerSymbol", "747B9738-7DB3-4F7E-A47F-189F8F367AF0", u"Both", Aggregation::Accepted, {"DC3250F3-BDBE-42AA-A5C0-5E77A0EB15CE", "BA521553-F7B5-4950-AC60-EC2699763526"}},  // 35
        {u"ZKRCharacterMarkerSymbol", "83A1C7A6-D493-44CE-BDD3-00A2EFB42BE9", u"Both", Aggregation::Accepted, {"DC3250F3-BDBE-42AA-A5C0-5E77A0EB15CE", "BA521553-F7B5-4950-AC60-EC2699763526"}},  // 36
        {u"ZKRSimpleMarkerSymbol", "25A51F1B-19E3-49EE-9F2A-BF7765DAF9C7", u"Both", Aggregation::Accepted, {"DC3250F3-BDBE-42AA-A5C0-5E77A0EB15CE", "BA521553-F7B5-4950-AC60-EC2699763526"}},  // 37
        {u"ZKRTextPainter", "41DB1B66-A051-42A0-A2CA-8375BF4E115B", u"Both", Aggregation::Refused, {}},  // 38
        {u"ZKRSnapSystem2D", "17FE98CC-C761-414B-877C-E05401FF9EFA", u"Apartment", Aggregation::Accepted, {}},  // 39
        {u"ZKRSnapResult", "3C11ED95-2008-499B-93CF-BEA65EB6AC9F", u"Apartment", Aggregation::Accepted, {}},  // 40
        {u"ZKRSnapIntersectionData", "1D019E80-9C99-49A6-9EC1-9CD662C417F5", u"Apartment", Aggregation::Accepted, {}},  // 41
        {u"ZKRSnapTangentData", "DB510297-1403-46C4-BCE7-3889AFA300B0", u"Apartment", Aggregation::Accepted, {}},  // 42
        {u"ZKRSnapCacheCollector", "18A1E366-166A-4B95-AD70-5A5F2E4C8849", u"Apartment", Aggregation::Accepted, {}},  // 43
        {u"ZKRSnapCache", "2B1C2D29-8357-499D-BBA1-FC7CEDB4DE33", u"Apartment", Aggregation::Accepted, {}},  // 44
        {u"FiguronWrapper", "D2330CA0-E8F8-449A-937E-9F9102D82FF4", u"Apartment", Aggregation::AcceptedNotKept, {}},  // 45
    };
    // The list lives until the program ends, so callers may keep references to its rows.
    return classes;
}
// clang-format on

}  // namespace zolt::test
