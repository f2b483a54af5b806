// The snap system as an object: its factory, interfaces and identity, its
// request and result arrays, its reference and plain properties, the id set
// of native clients, and the S_FALSE answer of every failed check.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "SnapSystemTestSupport.h"
#include "engine/canvas/ReferenceCanvas.h"
#include "module/ModuleEntry.h"
#include "ostrivel/IClassID.h"

namespace zolt::test {
namespace {

// The tests drive one snap system, held by the fixture, through its public, internal and native
// interfaces, and read every change back through a getter. Requests go in as raw records that the
// snap system then owns; each added request brings a result object at the same index, and the
// current index picks the pair that the "current" getters return. Out values are often seeded with
// something the call must overwrite, or must leave alone when it fails. A failing check is
// announced with ExpectReport before the call that triggers it. Object and reference counts show
// who still holds what.
TEST_F(SnapSystemTest, TheModuleMakesItByClassIdentifier) {
    ComPtr<IClassFactory> factory;
    ASSERT_EQ(zolt::ModuleGetClassObject(CLSID_ZKRSnapSystem2D, iid_of<IClassFactory>(),
                                         factory.PutVoid()),
              S_OK);
    ComPtr<IZKRSnapSystem2DInternal2> made;
    // The null first argument asks for a plain object with no outer one. The object is requested
    // by its newest internal interface, so the factory has to query for more than IUnknown.
    ASSERT_EQ(factory->CreateInstance(nullptr, iid_of<IZKRSnapSystem2DInternal2>(), made.PutVoid()),
              S_OK);
    ComPtr<IClassID> identity = QueryAs<IClassID>(made.Get());
    ASSERT_TRUE(identity);
    CLSID clsid{};
    EXPECT_EQ(identity->GetCLSID(&clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_ZKRSnapSystem2D);
    EXPECT_EQ(std::u16string_view(Object()->GetClassName()), u"ZKRSnapSystem2D");
    // A null out pointer gets E_POINTER here, not the S_FALSE that the checks in the last test of
    // this group return.
    EXPECT_EQ(Object()->GetCLSID(nullptr), E_POINTER);
}

TEST_F(SnapSystemTest, AnswersItsFourInterfacesAndTheMarshallerButNoErrorInfo) {
    // COM compares objects by their IUnknown pointer, so this pointer is the reference value for
    // the identity checks below. Pointers to other interfaces of the same object may differ from
    // it.
    const ComPtr<IUnknown> identity = QueryAs<IUnknown>(Snap());
    EXPECT_TRUE(Internal());
    EXPECT_TRUE(Internal2());
    ComPtr<Ostrivel::ICPPZKRSnapSystem2D> native = QueryAs<Ostrivel::ICPPZKRSnapSystem2D>(Snap());
    ASSERT_TRUE(native);
    // Every interface leads back to the one object.
    EXPECT_EQ(QueryAs<IUnknown>(native.Get()).Get(), identity.Get());
    EXPECT_EQ(QueryAs<IUnknown>(Internal2().Get()).Get(), identity.Get());
    ComPtr<IMarshal> marshal = QueryAs<IMarshal>(Snap());
    EXPECT_TRUE(marshal);
    ComPtr<IUnknown> none;
    // QueryInterface has to null its out pointer when it refuses, which the last expectation
    // confirms after both refusals.
    EXPECT_EQ(Snap()->QueryInterface(iid_of<ISupportErrorInfo>(), none.PutVoid()), E_NOINTERFACE);
    EXPECT_EQ(Snap()->QueryInterface(iid_of<IPersistStream>(), none.PutVoid()), E_NOINTERFACE);
    EXPECT_FALSE(none);
}

TEST_F(SnapSystemTest, CanBeAggregated) {
    // The outer object keeps the inner IUnknown in m_inner. That pointer alone controls the snap
    // system's own lifetime; the other interfaces of an aggregated object pass their reference
    // counting and queries to the outer.
    ComPtr<TestAggregator> outer = MakeComObject<TestAggregator>();
    // COM allows an aggregated object to be created only when IUnknown is the interface asked for,
    // so any other identifier here would make the creation fail.
    ASSERT_EQ(CoCreateInstance(CLSID_ZKRSnapSystem2D, outer->GetUnknown(), CLSCTX_INPROC_SERVER,
                               iid_of<IUnknown>(), outer->m_inner.PutVoid()),
              S_OK);
    ComPtr<IZKRSnapSystem2DInternal> inner = QueryAs<IZKRSnapSystem2DInternal>(outer.Get());
    ASSERT_TRUE(inner);
    // From outside, the pair must look like one object: the inner interface reports the outer's
    // IUnknown as its identity, and the next line reaches an interface of the outer through it.
    EXPECT_EQ(QueryAs<IUnknown>(inner.Get()).Get(), outer->GetUnknown());
    EXPECT_TRUE(QueryAs<ITestOuter>(inner.Get()));
    // The order matters. The interface pointer must go first, because releasing m_inner can
    // destroy the snap system and would leave the interface pointer dangling.
    inner = nullptr;
    outer->m_inner = nullptr;
}

TEST_F(SnapSystemTest, StartsWithItsDefaults) {
    // Seeded with -1 so that a getter that returns S_OK without writing is caught; the other
    // locals below are also seeded away from the expected default.
    LONG count = -1;
    EXPECT_EQ(Snap()->GetSnapRequestCount(&count), S_OK);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(Snap()->GetSnapResultCount(&count), S_OK);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(Object()->get_SnapObjectCount(&count), S_OK);
    EXPECT_EQ(count, 0);
    LONG index = -1;
    EXPECT_EQ(Snap()->get_CurrentSnapRequestIndex(&index), S_OK);
    EXPECT_EQ(index, 0);
    double scale = -1;
    EXPECT_EQ(Snap()->get_MapScale(&scale), S_OK);
    EXPECT_EQ(scale, 0.0);
    SHORT topMost = 0;
    EXPECT_EQ(Snap()->get_TopMost(&topMost), S_OK);
    // The default is -1, the COM value for true, so a new snap system reports itself as topmost.
    EXPECT_EQ(topMost, -1);
    // Nines in all six places, so IsIdentity can hold only if the getter overwrote the matrix.
    Trelmar::Transformation2D matrix(9, 9, 9, 9, 9, 9);
    EXPECT_EQ(Snap()->get_EditTransformMatrix(&matrix), S_OK);
    EXPECT_TRUE(matrix.IsIdentity());
    matrix = {9, 9, 9, 9, 9, 9};
    EXPECT_EQ(Snap()->get_WorldWrapMatrix(&matrix), S_OK);
    EXPECT_TRUE(matrix.IsIdentity());
    zoltZKRSnapRequestType type = zoltZKRSnapRequestTypeBoth;
    EXPECT_EQ(Internal2()->get_CurrentSnapRequestType(&type), S_OK);
    // The type is a stored property of its own, separate from the request array, and starts as
    // None.
    EXPECT_EQ(type, zoltZKRSnapRequestTypeNone);
    ComPtr<IZKRCanvas> canvas;
    EXPECT_EQ(Snap()->get_ZKRCanvas(canvas.Put()), S_OK);
    EXPECT_FALSE(canvas);
    ComPtr<IUnknown> attached;
    EXPECT_EQ(Internal2()->get_AttachedObject(attached.Put()), S_OK);
    EXPECT_FALSE(attached);
    EXPECT_TRUE(QueryAs<Ostrivel::ICPPZKRSnapSystem2D>(Snap())->GetIdSet().empty());
}

TEST_F(SnapSystemTest, HandsOutTheStoredRequestRecordsThemselves) {
    // The records are raw pointers. Once AddSnapRequest has accepted them they belong to the snap
    // system, so the test must not delete them.
    ZKRSnapRequest* first = NewRequest({1, 2});
    ZKRSnapRequest* second = NewRequest({3, 4});
    ASSERT_EQ(Snap()->AddSnapRequest(first), S_OK);
    ASSERT_EQ(Snap()->AddSnapRequest(second), S_OK);
    LONG count = 0;
    EXPECT_EQ(Snap()->GetSnapRequestCount(&count), S_OK);
    EXPECT_EQ(count, 2);
    // One result per request.
    EXPECT_EQ(Snap()->GetSnapResultCount(&count), S_OK);
    EXPECT_EQ(count, 2);
    ZKRSnapRequest* got = nullptr;
    EXPECT_EQ(Snap()->GetSnapRequestAt(1, &got), S_OK);
    // Pointer equality, not equal contents: the getter lends the stored record, so a caller can
    // edit it in place but must not free it or use it after the requests are cleared.
    EXPECT_EQ(got, second);
    EXPECT_EQ(Snap()->get_CurrentSnapRequest(&got), S_OK);
    // The current index starts at 0, so the first request added is current without any call to
    // select it.
    EXPECT_EQ(got, first);
    EXPECT_EQ(Snap()->put_CurrentSnapRequestIndex(1), S_OK);
    // The internal interface has a getter of the same name; it must follow the same index and
    // return the same record.
    EXPECT_EQ(Internal()->get_CurrentSnapRequest(&got), S_OK);
    EXPECT_EQ(got, second);
    ComPtr<IZKRSnapResult> result;
    EXPECT_EQ(Snap()->GetSnapResultAt(1, result.Put()), S_OK);
    EXPECT_EQ(Snap()->get_CurrentSnapResult(result.Put()), S_OK);
}

// The class identifier behind an object of the system.
CLSID ClassOf(IUnknown* object) {
    // Zero-initialised, so an object without IClassID gives an all-zero identifier rather than an
    // uninitialised one, and the comparison in the caller fails in a repeatable way.
    CLSID clsid{};
    ComPtr<IClassID> identity = QueryAs<IClassID>(object);
    if (identity)
        identity->GetCLSID(&clsid);
    return clsid;
}

TEST_F(SnapSystemTest, MakesItsDataObjectsAndOneResultPerRequest) {
    ComPtr<IZKRSnapTangentData> tangent;
    ComPtr<IZKRSnapTangentData> grid;
    ComPtr<IZKRSnapIntersectionData> intersection;
    // Nothing was put in beforehand: the three data objects already exist in a new snap system,
    // unlike the canvas and the attached object, which start as null.
    EXPECT_EQ(Snap()->get_ZKRSnapTangentData(tangent.Put()), S_OK);
    EXPECT_EQ(Snap()->get_ZKRSnapGridData(grid.Put()), S_OK);
    EXPECT_EQ(Internal()->get_ZKRSnapIntersectionDataGeometric(intersection.Put()), S_OK);
    EXPECT_EQ(ClassOf(tangent.Get()), CLSID_ZKRSnapTangentData);
    EXPECT_EQ(ClassOf(grid.Get()), CLSID_ZKRSnapTangentData);
    // Tangent and grid data share one class, so the class identifier cannot tell them apart. They
    // must still be two objects, or changing one would change the other.
    EXPECT_NE(tangent.Get(), grid.Get());
    EXPECT_EQ(ClassOf(intersection.Get()), CLSID_ZKRSnapIntersectionData);

    AddRequests(2);
    ComPtr<IZKRSnapResult> first;
    ComPtr<IZKRSnapResult> second;
    ComPtr<IZKRSnapResult> current;
    EXPECT_EQ(Snap()->GetSnapResultAt(0, first.Put()), S_OK);
    EXPECT_EQ(Snap()->GetSnapResultAt(1, second.Put()), S_OK);
    EXPECT_EQ(Snap()->get_CurrentSnapResult(current.Put()), S_OK);
    EXPECT_EQ(ClassOf(first.Get()), CLSID_ZKRSnapResult);
    EXPECT_EQ(ClassOf(second.Get()), CLSID_ZKRSnapResult);
    EXPECT_NE(first.Get(), second.Get());
    // With the current index at 0, the current result is the very object at position 0, not a
    // copy.
    EXPECT_EQ(current.Get(), first.Get());
    SHORT empty = 0;
    EXPECT_EQ(second->get_IsEmpty(&empty), S_OK);
    // -1 is the COM true: a result made along with its request holds nothing yet.
    EXPECT_EQ(empty, -1);
    // Clearing the requests releases the results (the fixture counts the objects).
    first = nullptr;
    // The test's own references must be gone before counting. A result still held here would
    // outlive the clearing, and the count would fall by less than 2.
    second = nullptr;
    current = nullptr;
    const LONG before = zolt::ModuleObjectCount();
    EXPECT_EQ(Snap()->ClearSnapRequests(), S_OK);
    // Two requests and two results are dropped, yet the count falls by 2, because requests are
    // plain records and only the results are counted COM objects.
    EXPECT_EQ(zolt::ModuleObjectCount(), before - 2);
}

TEST_F(SnapSystemTest, ClearingFreesTheRecordsAndKeepsTheCurrentIndex) {
    AddRequests(4);
    // 3 is the last valid index for four requests, and clearing turns it into an index past the
    // end.
    EXPECT_EQ(Snap()->put_CurrentSnapRequestIndex(3), S_OK);
    // The records are freed here (ASan sees a double free or a leak).
    EXPECT_EQ(Snap()->ClearSnapRequests(), S_OK);
    LONG index = 0;
    EXPECT_EQ(Snap()->get_CurrentSnapRequestIndex(&index), S_OK);
    // Clearing empties both arrays but does not reset the index, so a caller has to set it again
    // before using the current request, unless enough new requests are added to reach it.
    EXPECT_EQ(index, 3);
    LONG count = -1;
    EXPECT_EQ(Snap()->GetSnapRequestCount(&count), S_OK);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(Snap()->GetSnapResultCount(&count), S_OK);
    EXPECT_EQ(count, 0);

    // The index 3 is now checked against a size of 0. The request getter and the result getter
    // each test their own array, hence two separate texts, in the order of the calls below.
    ExpectReport(
        "ppRequest && m_CurrentSnapRequestIndex >=0 && m_CurrentSnapRequestIndex < "
        "m_SnapRequestArray.size()");
    ExpectReport(
        "ppResult && m_CurrentSnapRequestIndex >=0 && m_CurrentSnapRequestIndex < "
        "m_SnapResultArray.size()");
    // A real record serves as the marker, so that the pointer is recognisable after the failed
    // call.
    ZKRSnapRequest* sentinel = NewRequest();
    ZKRSnapRequest* got = sentinel;
    EXPECT_EQ(Snap()->get_CurrentSnapRequest(&got), S_FALSE);
    // A refused getter leaves the caller's pointer as it was instead of nulling it, so callers
    // must look at the return value and not at the pointer.
    EXPECT_EQ(got, sentinel);
    ComPtr<IZKRSnapResult> result;
    EXPECT_EQ(Snap()->get_CurrentSnapResult(result.Put()), S_FALSE);
    // A cleared snap system takes new requests; the rest are freed with it.
    EXPECT_EQ(Snap()->AddSnapRequest(sentinel), S_OK);
    // There are now three requests, at 0 to 2, while the index is still 3, so there is again no
    // current request.
    AddRequests(2);
}

TEST_F(SnapSystemTest, ANullRequestIsRefusedAndNothingIsAppended) {
    ExpectReport("pRequest");
    EXPECT_EQ(Snap()->AddSnapRequest(nullptr), S_FALSE);
    LONG count = -1;
    EXPECT_EQ(Snap()->GetSnapRequestCount(&count), S_OK);
    EXPECT_EQ(count, 0);
    // Both arrays are looked at because an add grows both. If only one grew, requests and results
    // would no longer match by index.
    EXPECT_EQ(Snap()->GetSnapResultCount(&count), S_OK);
    EXPECT_EQ(count, 0);
}

TEST_F(SnapSystemTest, ReferencePropertiesHoldOneReferenceUntilReplaced) {
    ComPtr<ZKR::ReferenceCanvas> canvasObject = ZKR::ReferenceCanvas::Create();
    ComPtr<ZKR::ReferenceCanvas> otherObject = ZKR::ReferenceCanvas::Create();
    const ComPtr<IZKRCanvas> canvas = canvasObject.Get();
    const ComPtr<IZKRCanvas> other = otherObject.Get();
    // The baseline already includes the references held by the test's own pointers; the
    // expectations below are relative to it.
    const ULONG alone = RefCount(canvas.Get());
    EXPECT_EQ(Snap()->putref_ZKRCanvas(canvas.Get()), S_OK);
    EXPECT_EQ(RefCount(canvas.Get()), alone + 1);
    // Putting the same canvas again must take one reference and drop one, so the total stays at
    // one more than the baseline rather than two.
    EXPECT_EQ(Snap()->putref_ZKRCanvas(canvas.Get()), S_OK);
    EXPECT_EQ(RefCount(canvas.Get()), alone + 1);
    ComPtr<IZKRCanvas> got;
    EXPECT_EQ(Snap()->get_ZKRCanvas(got.Put()), S_OK);
    EXPECT_EQ(got.Get(), canvas.Get());
    // The getter gave out a reference of its own. It is dropped here so that the count can return
    // to the baseline once the canvas is replaced.
    got = nullptr;
    EXPECT_EQ(Snap()->putref_ZKRCanvas(other.Get()), S_OK);
    EXPECT_EQ(RefCount(canvas.Get()), alone);
    // Null is a valid value: it clears the property and releases the canvas held until now.
    EXPECT_EQ(Snap()->putref_ZKRCanvas(nullptr), S_OK);
    EXPECT_EQ(RefCount(other.Get()), alone);

    // The attached object: any client's, only stored.
    EXPECT_EQ(Internal2()->putref_AttachedObject(canvas.Get()), S_OK);
    EXPECT_EQ(RefCount(canvas.Get()), alone + 1);
    ComPtr<IUnknown> attached;
    EXPECT_EQ(Internal2()->get_AttachedObject(attached.Put()), S_OK);
    // The pointer comes back exactly as it was passed in, so it can be compared directly, without
    // querying either side for its identity.
    EXPECT_EQ(attached.Get(), static_cast<IUnknown*>(canvas.Get()));
    attached = nullptr;
    // Released with the snap system (the fixture counts the rest).
}

// After null has been put, the getters succeed and return null. The snap system does not create a
// replacement, so users of these properties must be ready for null even though a new object has
// them filled.
TEST_F(SnapSystemTest, TheDataObjectsCanBeReplacedAndCleared) {
    ComPtr<IZKRSnapTangentData> data;
    EXPECT_EQ(Snap()->putref_ZKRSnapTangentData(nullptr), S_OK);
    EXPECT_EQ(Snap()->get_ZKRSnapTangentData(data.Put()), S_OK);
    EXPECT_FALSE(data);
    EXPECT_EQ(Snap()->putref_ZKRSnapGridData(nullptr), S_OK);
    EXPECT_EQ(Snap()->get_ZKRSnapGridData(data.Put()), S_OK);
    EXPECT_FALSE(data);
    ComPtr<ICancelTracker> tracker;
    EXPECT_EQ(Snap()->get_CancelTracker(tracker.Put()), S_OK);
    EXPECT_FALSE(tracker);
}

TEST_F(SnapSystemTest, PlainPropertiesReadBackAsStored) {
    // Negative zero equals 0.0 in a comparison, so only the sign bit shows that the value was
    // stored unchanged.
    EXPECT_EQ(Snap()->put_MapScale(-0.0), S_OK);
    double scale = 1;
    EXPECT_EQ(Snap()->get_MapScale(&scale), S_OK);
    EXPECT_TRUE(std::signbit(scale));
    // 5 is neither of the COM truth values 0 and -1; it comes back as 5, so the property is not
    // normalised to true.
    EXPECT_EQ(Snap()->put_TopMost(5), S_OK);
    SHORT topMost = 0;
    EXPECT_EQ(Snap()->get_TopMost(&topMost), S_OK);
    EXPECT_EQ(topMost, 5);
    EXPECT_EQ(Internal2()->put_CurrentSnapRequestType(zoltZKRSnapRequestTypeSymbol), S_OK);
    zoltZKRSnapRequestType type = zoltZKRSnapRequestTypeNone;
    EXPECT_EQ(Internal2()->get_CurrentSnapRequestType(&type), S_OK);
    EXPECT_EQ(type, zoltZKRSnapRequestTypeSymbol);
    // The index is stored without a check.
    EXPECT_EQ(Snap()->put_CurrentSnapRequestIndex(-4), S_OK);
    LONG index = 0;
    EXPECT_EQ(Snap()->get_CurrentSnapRequestIndex(&index), S_OK);
    EXPECT_EQ(index, -4);

    // The six numbers run row by row, so the third is dx and the sixth is dy. This matrix shifts x
    // by 360 and leaves y alone.
    const Trelmar::Transformation2D world(1, 0, 360, 0, 1, 0);
    EXPECT_EQ(Snap()->put_WorldWrapMatrix(&world), S_OK);
    Trelmar::Transformation2D got;
    EXPECT_EQ(Snap()->get_WorldWrapMatrix(&got), S_OK);
    EXPECT_EQ(got.dx, 360.0);
}

TEST_F(SnapSystemTest, TheIdSetIsCopiedInAndOut) {
    ComPtr<Ostrivel::ICPPZKRSnapSystem2D> native = QueryAs<Ostrivel::ICPPZKRSnapSystem2D>(Snap());
    // 1LL << 40 does not fit in 32 bits and -1 needs a sign, so an identifier narrowed or made
    // unsigned on the way would show up in the comparison.
    boost::container::set<int64_t> ids{3, -1, 1LL << 40};
    native->SetIdSet(ids);
    // Changing the caller's set after the call must not reach the stored one, so 99 is absent from
    // the set read back.
    ids.insert(99);
    boost::container::set<int64_t> got = native->GetIdSet();
    EXPECT_EQ(got, (boost::container::set<int64_t>{-1, 3, 1LL << 40}));
    // The same in the other direction: emptying the returned set leaves the three stored
    // identifiers in place.
    got.clear();
    EXPECT_EQ(native->GetIdSet().size(), 3u);
    native->SetIdSet({});
    EXPECT_TRUE(native->GetIdSet().empty());
}

TEST_F(SnapSystemTest, GetAttachedObjectAloneAnswersANullPointerWithEPointer) {
    // No ExpectReport comes before this call: the null is answered by the return code without a
    // report, while get_MapScale below both reports and returns S_FALSE.
    EXPECT_EQ(Internal2()->get_AttachedObject(nullptr), E_POINTER);
    ExpectReport("mapScale");
    EXPECT_EQ(Snap()->get_MapScale(nullptr), S_FALSE);
}

// Every check of the class: reported with its text, answered S_FALSE.
TEST_F(SnapSystemTest, EveryFailedCheckIsReportedAndAnsweredSFalse) {
    // One request makes 0 the only valid index; 1 and -1 are the nearest invalid ones on either
    // side.
    AddRequests(1);
    // The shared tail of the page getters' checks. Reports are compared as whole strings, so
    // spacing counts: this text has ">= 0" where the request and result getters have ">=0".
    const std::string current =
        "m_CurrentSnapRequestIndex >= 0 && m_CurrentSnapRequestIndex < m_SnapRequestArray.size()";
    ZKRSnapRequest* request = nullptr;
    IZKRSnapResult* result = nullptr;
    // Each row pairs the exact text of a check with a call that breaks it. The lambdas capture by
    // reference, so they use the locals above and run only in the loop below.
    const struct {
        std::string text;
        std::function<HRESULT()> call;
        // Makes the current index invalid before the call.
        bool badIndex = false;
    } cases[] = {
        {"ppRequest && index >=0 && index < m_SnapRequestArray.size()",
         [&] { return Snap()->GetSnapRequestAt(0, nullptr); }},
        {"ppRequest && index >=0 && index < m_SnapRequestArray.size()",
         [&] { return Snap()->GetSnapRequestAt(1, &request); }},
        {"ppRequest && index >=0 && index < m_SnapRequestArray.size()",
         [&] { return Snap()->GetSnapRequestAt(-1, &request); }},
        {"ppRequest && m_CurrentSnapRequestIndex >=0 && m_CurrentSnapRequestIndex < "
         "m_SnapRequestArray.size()",
         [&] { return Snap()->get_CurrentSnapRequest(nullptr); }},
        {"ppRequest && m_CurrentSnapRequestIndex >=0 && m_CurrentSnapRequestIndex < "
         "m_SnapRequestArray.size()",
         [&] { return Internal()->get_CurrentSnapRequest(&request); }, true},
        {"pCount", [&] { return Snap()->GetSnapRequestCount(nullptr); }},
        {"pCount", [&] { return Snap()->GetSnapResultCount(nullptr); }},
        {"pCount", [&] { return Object()->get_SnapObjectCount(nullptr); }},
        {"pIndex", [&] { return Snap()->get_CurrentSnapRequestIndex(nullptr); }},
        {"ppResult && index >=0 && index < m_SnapResultArray.size()",
         [&] { return Snap()->GetSnapResultAt(0, nullptr); }},
        {"ppResult && index >=0 && index < m_SnapResultArray.size()",
         [&] { return Snap()->GetSnapResultAt(1, &result); }},
        {"ppResult && m_CurrentSnapRequestIndex >=0 && m_CurrentSnapRequestIndex < "
         "m_SnapResultArray.size()",
         [&] { return Snap()->get_CurrentSnapResult(nullptr); }},
        {"ppResult && m_CurrentSnapRequestIndex >=0 && m_CurrentSnapRequestIndex < "
         "m_SnapResultArray.size()",
         [&] { return Snap()->get_CurrentSnapResult(&result); }, true},
        {"ppCanvas", [&] { return Snap()->get_ZKRCanvas(nullptr); }},
        {"ppCancelTracker", [&] { return Snap()->get_CancelTracker(nullptr); }},
        {"ppCancelTracker", [&] { return Internal()->get_CancelTracker(nullptr); }},
        {"ppData", [&] { return Snap()->get_ZKRSnapTangentData(nullptr); }},
        {"ppData", [&] { return Snap()->get_ZKRSnapGridData(nullptr); }},
        {"mapScale", [&] { return Snap()->get_MapScale(nullptr); }},
        {"val", [&] { return Snap()->get_TopMost(nullptr); }},
        {"val", [&] { return Snap()->put_EditTransformMatrix(nullptr); }},
        {"val", [&] { return Snap()->get_EditTransformMatrix(nullptr); }},
        {"val", [&] { return Snap()->put_WorldWrapMatrix(nullptr); }},
        {"val", [&] { return Snap()->get_WorldWrapMatrix(nullptr); }},
        {"pRequest", [&] { return Snap()->AddSnapRequest(nullptr); }},
        {"mat", [&] { return Internal2()->get_PageToMapMatrix(nullptr); }},
        {"mat", [&] { return Internal2()->get_MapToPageMatrix(nullptr); }},
        {"requestType", [&] { return Internal2()->get_CurrentSnapRequestType(nullptr); }},
        {"ppIntersectionData",
         [&] { return Internal()->get_ZKRSnapIntersectionDataGeometric(nullptr); }},
        {"val && " + current, [&] { return Internal()->get_TolerancePage(nullptr); }},
        {"val && " + current,
         [&] {
             // A valid out pointer, so the bad index is the only part of the check that can fail
             // in this row.
             double value = 0;
             return Internal()->get_TolerancePage(&value);
         },
         true},
        {"val && " + current, [&] { return Internal()->get_CursorPositionPage(nullptr); }},
        {"pt && " + current, [&] { return Internal()->get_ConstraintAnchorPage(nullptr); }},
        {"dir && " + current, [&] { return Internal()->get_ConstraintDirectionPage(nullptr); }},
        {"dir && " + current,
         [&] {
             Trelmar::DPoint value;
             return Internal()->get_ConstraintDirectionPage(&value);
         },
         true},
        {"val && " + current, [&] { return Internal()->get_ConstraintLengthPage(nullptr); }},
        {current, [&] { return Internal2()->IncreaseTolerancePageBy(1.0); }, true},
        {current, [&] { return Internal2()->DecreaseTolerancePageBy(1.0); }, true},
    };
    for (const auto& c : cases) {
        // Set for every row, back to 0 as well, so that one row's bad index does not carry over to
        // the next. With a single request, 1 is just past the end.
        Snap()->put_CurrentSnapRequestIndex(c.badIndex ? 1 : 0);
        // Taken for each row, so the test can tell that the call made exactly one report, not
        // merely that some report exists.
        const size_t before = Reports().Count();
        ExpectReport(c.text);
        EXPECT_EQ(c.call(), S_FALSE) << c.text;
        // This one stops the test, since the next line reads the last report and would look at a
        // wrong or absent one if none had been added.
        ASSERT_EQ(Reports().Count(), before + 1) << c.text;
        EXPECT_EQ(Reports().Expressions().back(), c.text);
    }
    // The failed getters that received these addresses must not have written to them.
    EXPECT_EQ(request, nullptr);
    EXPECT_EQ(result, nullptr);
}

}  // namespace
}  // namespace zolt::test
