// The object table: its 46 records, the hash and its probing, the linear
// walk of small tables, DllGetClassObject and DllCanUnloadNow.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "DocumentedClasses.h"
#include "com/Instance.h"
#include "module/ModuleEntry.h"
#include "module/ObjectTable.h"
#include "ostrivel/ClassIds.h"
#include "ostrivel/IClassID.h"
#include "ostrivel/IZKRSymbolProfiler.h"
#include "src/base/TestObjects.h"
#include "support/ModuleTest.h"

namespace zolt::test {
namespace {

// A GUID equal to `g` but for its last byte.
GUID LastByteChanged(GUID g) {
    // Flipping one bit of the last byte leaves Data1 alone, so the changed identifier starts at
    // the same bucket as the real one. A lookup that compared less than the whole GUID would
    // wrongly report a hit.
    g.Data4[7] ^= 0x01;
    return g;
}

// A small table of `count` records whose identifiers share `data1`-derived
// start buckets as given; the identifiers live in `ids`.
struct SmallTable {
    // The entries get one slot more than the identifiers, for the terminator. They point into this
    // object's own ids, so a copied SmallTable would still refer to the identifiers of its source.
    explicit SmallTable(std::vector<uint32_t> data1)
        : ids(data1.size()), entries(data1.size() + 1) {
        for (size_t i = 0; i < data1.size(); ++i) {
            // The index goes into the last byte, so records given equal data1 values would still
            // be distinct identifiers.
            ids[i] = GUID{data1[i], 0x1111, 0x2222, {1, 2, 3, 4, 5, 6, 7, static_cast<uint8_t>(i)}};
            entries[i] = ObjectMapEntry{};
            entries[i].pclsid = &ids[i];
            entries[i].pszClassName = u"Small";
        }
        // A null pclsid ends a table, which is how a map given only a pointer to the entries
        // learns their number.
        entries.back() = ObjectMapEntry{};
    }
    // Must keep its size after construction, because the entries hold addresses of its elements.
    std::vector<GUID> ids;
    std::vector<ObjectMapEntry> entries;
};

class ObjectMapTest : public ModuleTest {};

TEST_F(ObjectMapTest, ModuleTableHoldsTheFortySixClassesInOrder) {
    const std::span<const ClassRecord> records = ModuleClassRecords();
    ASSERT_EQ(records.size(), 46u);
    const ObjectMapEntry* entries = ModuleObjectMapEntries();
    for (size_t i = 0; i < records.size(); ++i) {
        // Pointers are compared here, not GUID values: the entry must refer to the very identifier
        // the class record names.
        EXPECT_EQ(entries[i].pclsid, records[i].clsid);
        EXPECT_EQ(std::u16string_view(entries[i].pszClassName),
                  std::u16string_view(records[i].className));
        EXPECT_EQ(entries[i].dwThreadingModel, static_cast<DWORD>(records[i].threadingModel));
        // A row has a factory exactly when its class record can make one. The other tests use a
        // null pFactory as the mark of an unavailable class.
        EXPECT_EQ(entries[i].pFactory != nullptr, records[i].makeFactory != nullptr);
        // The slot at index 5 stays null in each row, so a walk over the categories meets a null
        // there at the latest.
        EXPECT_EQ(entries[i].pCategories[5], nullptr);
        EXPECT_EQ(entries[i].dwUnloadNotify, 0u);
        EXPECT_EQ(entries[i].pErrorLookupClsid, nullptr);
        EXPECT_EQ(entries[i].dwIsCategory, 0u);
    }
    // Index 46 is the terminator behind the 46 records. Loops over the table stop on its null
    // pclsid.
    EXPECT_EQ(entries[46].pclsid, nullptr);
    EXPECT_EQ(entries[46].pszClassName, nullptr);
    EXPECT_EQ(entries[46].pFactory, nullptr);

    // Spot checks against the class list: first, the profiler, the last, and
    // the two-category and apartment-threaded rows.
    EXPECT_EQ(*entries[0].pclsid, CLSID_ZKRColorArray);
    EXPECT_EQ(*entries[14].pclsid, CLSID_ZKRSymbolProfiler);
    EXPECT_EQ(std::u16string_view(entries[14].pszClassName), u"ZKRSymbolProfiler");
    EXPECT_EQ(*entries[45].pclsid, CLSID_FiguronWrapper);
    EXPECT_EQ(entries[45].dwThreadingModel, static_cast<DWORD>(ThreadingApartment));
    EXPECT_EQ(entries[39].dwThreadingModel, static_cast<DWORD>(ThreadingApartment));
    EXPECT_EQ(entries[38].dwThreadingModel, static_cast<DWORD>(ThreadingBoth));
    EXPECT_EQ(*entries[25].pCategories[0], CATID_ZKRPaintingOps);
    EXPECT_EQ(*entries[25].pCategories[1], CATID_ZKRFillOps);
    EXPECT_EQ(entries[11].pCategories[0], nullptr);
    EXPECT_EQ(records[4].aggregation, Aggregation::Refused);
    EXPECT_EQ(records[15].aggregation, Aggregation::AcceptedNotKept);
}

// Every row against the documented class list: identifier, name, threading
// model, categories in order, aggregation policy.
TEST_F(ObjectMapTest, EveryRecordIsTheDocumentedClass) {
    // The documented list is kept apart from the module's table, so a mistake in the table is not
    // repeated in the expectation.
    const std::vector<DocumentedClass>& documented = DocumentedClasses();
    ASSERT_EQ(documented.size(), 46u);
    const std::span<const ClassRecord> records = ModuleClassRecords();
    ASSERT_EQ(records.size(), documented.size());
    const ObjectMapEntry* entries = ModuleObjectMapEntries();
    // Indexed by dwThreadingModel, so the order matters: 0 is Apartment, 1 is Free and 2 is Both.
    // The ASSERT_LT below keeps the index inside the array.
    const char16_t* const threadingNames[] = {u"Apartment", u"Free", u"Both"};
    for (size_t i = 0; i < documented.size(); ++i) {
        const DocumentedClass& expected = documented[i];
        const std::u16string_view name = expected.name;
        SCOPED_TRACE(std::string(name.begin(), name.end()));
        ASSERT_NE(entries[i].pclsid, nullptr);
        EXPECT_EQ(*entries[i].pclsid, expected.Clsid());
        EXPECT_EQ(std::u16string_view(entries[i].pszClassName), name);
        ASSERT_LT(entries[i].dwThreadingModel, 3u);
        EXPECT_EQ(std::u16string_view(threadingNames[entries[i].dwThreadingModel]),
                  std::u16string_view(expected.threading));
        // Null slots are skipped and the rest are kept in table order, so categories listed in a
        // different order fail the comparison.
        std::vector<GUID> categories;
        for (const CATID* c : entries[i].pCategories)
            if (c)
                categories.push_back(*c);
        EXPECT_EQ(categories, expected.Categories());
        EXPECT_EQ(records[i].aggregation, expected.aggregation);
    }
}

TEST_F(ObjectMapTest, ModuleHashFindsEveryRecordAndNothingElse) {
    // This is the module's shared map, not one built for the test, so it is initialized but its
    // entries are left unchanged.
    ObjectMap& map = ModuleObjectMap();
    map.Initialize();
    ASSERT_TRUE(map.UsesHash());
    ASSERT_NE(map.Hash(), nullptr);
    EXPECT_EQ(map.Hash()->BucketCount(), 128u);
    for (const ObjectMapEntry* e = ModuleObjectMapEntries(); e->pclsid != nullptr; ++e) {
        // Find must return the address of the table's own entry, not merely one with an equal
        // identifier.
        EXPECT_EQ(map.Find(*e->pclsid), e);
        EXPECT_EQ(map.Find(LastByteChanged(*e->pclsid)), nullptr);
    }
    EXPECT_EQ(map.Find(GUID_NULL), nullptr);
}

TEST_F(ObjectMapTest, BucketCountFollowsTheRecordCount) {
    // The expected sizes are the smallest power of two that is at least twice the record count.
    // For 46 records that is 92 rounded up to 128, and 8 gives exactly 16 while 9 needs 18 and so
    // 32. The buckets are at most half full, so a probe for an unknown identifier reaches an empty
    // one.
    struct Case {
        size_t records;
        size_t buckets;
    } cases[] = {{6, 16}, {8, 16}, {9, 32}, {16, 32}, {17, 64}, {46, 128}, {64, 128}, {65, 256}};
    for (const Case& c : cases)
        EXPECT_EQ(ObjectMapHash::BucketCountFor(c.records), c.buckets) << c.records;
}

TEST_F(ObjectMapTest, SmallTablesUseTheHashAboveFiveRecords) {
    // Five records are the largest table that is walked linearly. No hash is built for it, so
    // Hash() stays null and callers have to check UsesHash() or the pointer first.
    SmallTable five({1, 2, 3, 4, 5});
    ObjectMap linear(five.entries.data());
    linear.Initialize();
    EXPECT_FALSE(linear.UsesHash());
    EXPECT_EQ(linear.Hash(), nullptr);
    for (const GUID& id : five.ids)
        EXPECT_EQ(*linear.Find(id)->pclsid, id);

    // One record more switches to the hash: twice six is 12, which rounds up to 16 buckets.
    SmallTable six({1, 2, 3, 4, 5, 6});
    ObjectMap hashed(six.entries.data());
    hashed.Initialize();
    ASSERT_TRUE(hashed.UsesHash());
    EXPECT_EQ(hashed.Hash()->BucketCount(), 16u);
    for (const GUID& id : six.ids)
        EXPECT_EQ(*hashed.Find(id)->pclsid, id);
}

TEST_F(ObjectMapTest, CollidingIdentifiersProbeToTheNextFreeBucket) {
    // 16 buckets: 0x13, 0x23 and 0x03 all start at bucket 3; 0x0F starts at
    // the last bucket and 0x1F wraps round to bucket 0.
    SmallTable table({0x13, 0x23, 0x03, 0x0F, 0x1F, 0x40});
    ObjectMap map(table.entries.data());
    map.Initialize();
    const ObjectMapHash* hash = map.Hash();
    ASSERT_NE(hash, nullptr);
    ASSERT_EQ(hash->BucketCount(), 16u);
    // Traced in table order: 0x13 takes bucket 3, 0x23 finds it taken and moves to 4, and 0x03
    // moves past both to 5. 0x0F takes 15, and 0x1F finds that taken and wraps to 0. 0x40 starts
    // at 0, which is now taken, and ends in 1. The result depends on insertion following the table
    // order.
    const ptrdiff_t expected[] = {3, 4, 5, 15, 0, 1};
    for (size_t i = 0; i < table.ids.size(); ++i) {
        EXPECT_EQ(hash->BucketOf(&table.entries[i]), expected[i]) << i;
        EXPECT_EQ(map.Find(table.ids[i]), &table.entries[i]);
        // The changed identifier starts in the same bucket and has to walk the whole run of taken
        // buckets before an empty one ends the search, including the run that wraps past 15.
        EXPECT_EQ(map.Find(LastByteChanged(table.ids[i])), nullptr);
    }
}

TEST_F(ObjectMapTest, CategoryRecordsAreNeverFound) {
    // Three records use the linear walk and seven use the hash, so both ways of searching are
    // checked for the same rule.
    for (const size_t count : {3u, 7u}) {
        std::vector<uint32_t> data1;
        for (uint32_t i = 0; i < count; ++i)
            data1.push_back(i);
        SmallTable table(data1);
        // The flag is set before Initialize, since the hash is built from the entries as they are
        // then.
        table.entries[1].dwIsCategory = 1;
        ObjectMap map(table.entries.data());
        map.Initialize();
        EXPECT_EQ(map.Find(table.ids[1]), nullptr) << count;
        // The record behind the category is still found, so a category is passed over and does not
        // end the search.
        EXPECT_EQ(map.Find(table.ids[2]), &table.entries[2]) << count;
    }
}

TEST_F(ObjectMapTest, ConcurrentFirstCallsBuildTheStructuresOnce) {
    // A map can have its first Initialize call only once, so each round builds a new one to give
    // the threads another chance to collide.
    for (int round = 0; round < 20; ++round) {
        SmallTable table({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
        // Two records ask for unload notifications. If two threads both filled the list, it would
        // hold more than two entries.
        table.entries[2].dwUnloadNotify = 1;
        table.entries[7].dwUnloadNotify = 1;
        ObjectMap map(table.entries.data());
        std::vector<std::thread> threads;
        std::atomic<int> found{0};
        for (int t = 0; t < 8; ++t) {
            threads.emplace_back([&] {
                // All eight threads call Initialize and search at once, so Initialize may return
                // only when the structures are ready for Find. A thread that got ahead of the
                // build would miss identifiers and lower the total.
                map.Initialize();
                for (const GUID& id : table.ids)
                    if (map.Find(id) != nullptr)
                        ++found;
            });
        }
        // The joins come before the checks, and also before the table and map that the threads use
        // by reference go out of scope.
        for (std::thread& t : threads)
            t.join();
        // Eight threads each look up ten identifiers, so 80 hits mean that no lookup failed.
        EXPECT_EQ(found.load(), 8 * 10);
        EXPECT_EQ(map.UnloadList().size(), 2u);
        EXPECT_EQ(map.Hash()->BucketCount(), 32u);
    }
}

// A factory that also takes unload notifications.
class NotifyingFactory : public ComObject<NotifyingFactory, IClassFactory, IZOLTUnloadNotify> {
public:
    HRESULT CreateInstance(IUnknown*, REFIID, void**) override { return E_NOTIMPL; }
    HRESULT LockServer(BOOL) override { return S_OK; }
    void OnUnloadQuery() override { ++calls; }
    // A plain int is enough because the test makes its calls from one thread.
    int calls = 0;
};

TEST_F(ObjectMapTest, CanUnloadNowNotifiesTheListedFactoriesAndReadsTheCount) {
    SmallTable table({1, 2, 3});
    ComPtr<NotifyingFactory> listed = MakeComObject<NotifyingFactory>();
    ComPtr<NotifyingFactory> unlisted = MakeComObject<NotifyingFactory>();
    // Get() hands over a plain pointer, so the two ComPtr variables must keep the factories alive
    // for as long as the map is used.
    table.entries[0].pFactory = listed.Get();
    table.entries[0].dwUnloadNotify = 1;
    // This factory has the same interface but no dwUnloadNotify flag. It shows that the flag
    // decides who is notified, not what the factory implements.
    table.entries[1].pFactory = unlisted.Get();
    ObjectMap map(table.entries.data());

    // Initialize has not been called on this map, so CanUnloadNowFrom must arrange for the list
    // itself. The expected answer is taken from the live object count because the two factories
    // made above may be part of it.
    EXPECT_EQ(CanUnloadNowFrom(map), ModuleObjectCount() > 0 ? S_FALSE : S_OK);
    EXPECT_EQ(listed->calls, 1);
    EXPECT_EQ(unlisted->calls, 0);

    // Attach takes over the reference that comes with the new object, so setting alive to null
    // below releases it.
    ComPtr<ITestDerived> alive = ComPtr<ITestDerived>::Attach(new TestObject());
    EXPECT_EQ(CanUnloadNowFrom(map), S_FALSE);
    alive = nullptr;
    // The second call notified the factory as well, although its answer was S_FALSE. Notification
    // does not depend on the object count.
    EXPECT_EQ(listed->calls, 2);
}

class ModuleEntryTest : public ModuleTest {};

TEST_F(ModuleEntryTest, GetClassObjectAnswersAvailableClassesWithOneFactoryEach) {
    for (const ObjectMapEntry* e = ModuleObjectMapEntries(); e->pclsid != nullptr; ++e) {
        SCOPED_TRACE(
            std::string(e->pszClassName,
                        e->pszClassName + std::char_traits<char16_t>::length(e->pszClassName)));
        ComPtr<IClassFactory> first;
        ComPtr<IClassFactory> second;
        const HRESULT hr =
            ModuleGetClassObject(*e->pclsid, iid_of<IClassFactory>(), first.PutVoid());
        // A class that is in the table without a factory gives the same error as an identifier
        // that is not in the table at all.
        if (e->pFactory == nullptr) {
            EXPECT_EQ(hr, CLASS_E_CLASSNOTAVAILABLE);
            continue;
        }
        ASSERT_EQ(hr, S_OK);
        // The second request asks for IUnknown, so equal pointers below show that both requests
        // reached one factory object.
        ASSERT_EQ(ModuleGetClassObject(*e->pclsid, iid_of<IUnknown>(), second.PutVoid()), S_OK);
        EXPECT_EQ(first.Get(), second.Get());
        // The pointer starts as a nonzero marker, so the null check proves that a refused
        // interface clears the output.
        void* none = reinterpret_cast<void*>(1);
        EXPECT_EQ(ModuleGetClassObject(*e->pclsid, iid_of<IClassID>(), &none), E_NOINTERFACE);
        EXPECT_EQ(none, nullptr);
    }
    // For an unknown class the output keeps its marker value, unlike the refused interface above.
    // Callers must not read it after this error.
    void* untouched = reinterpret_cast<void*>(1);
    EXPECT_EQ(ModuleGetClassObject(LastByteChanged(CLSID_ZKRSymbolProfiler),
                                   iid_of<IClassFactory>(), &untouched),
              CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(untouched, reinterpret_cast<void*>(1));
}

TEST_F(ModuleEntryTest, CanUnloadNowWhileObjectsLive) {
    // The S_OK and S_FALSE answers below mean something only from a count of zero, so a leftover
    // object stops the test here.
    ASSERT_EQ(ModuleObjectCount(), 0) << "an earlier test leaked";
    EXPECT_EQ(ModuleCanUnloadNow(), S_OK);
    ComPtr<IZKRSymbolProfiler> profiler;
    ASSERT_EQ(CreateInstanceAs(CLSID_ZKRSymbolProfiler, profiler.Put()), S_OK);
    EXPECT_EQ(ModuleCanUnloadNow(), S_FALSE);
    profiler = nullptr;
    EXPECT_EQ(ModuleCanUnloadNow(), S_OK);
}

TEST_F(ModuleEntryTest, AttachKeepsTheModuleAndLoadsResourcesFromIt) {
    EXPECT_NE(ModuleHandle(), nullptr);
    // The handle must be that of the module which contains the code of ModuleGetClassObject, found
    // here from the function's address.
    EXPECT_EQ(ModuleHandle(),
              ModuleFromAddress(reinterpret_cast<const void*>(&ModuleGetClassObject)));
    // No localized resource module is installed here.
    EXPECT_EQ(ResourceModule(), ModuleHandle());
}

TEST_F(ModuleEntryTest, InstanceCreationReachesTheModuleOnlyForAvailableClasses) {
    for (const ObjectMapEntry* e = ModuleObjectMapEntries(); e->pclsid != nullptr; ++e) {
        ComPtr<IClassFactory> factory;
        // Going through CoGetClassObject changes the error for a class without a factory:
        // REGDB_E_CLASSNOTREG here, against CLASS_E_CLASSNOTAVAILABLE from a direct
        // ModuleGetClassObject call.
        const HRESULT hr = CoGetClassObject(*e->pclsid, CLSCTX_INPROC_SERVER, nullptr,
                                            iid_of<IClassFactory>(), factory.PutVoid());
        if (e->pFactory != nullptr) {
            EXPECT_EQ(hr, S_OK);
            // The caller receives the table's own factory pointer, with no wrapper in between.
            EXPECT_EQ(factory.Get(), e->pFactory);
        } else {
            EXPECT_EQ(hr, REGDB_E_CLASSNOTREG);
            EXPECT_EQ(factory, nullptr);
        }
    }
}

}  // namespace
}  // namespace zolt::test
