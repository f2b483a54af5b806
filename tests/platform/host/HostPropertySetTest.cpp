// The host property set: values of every kind the tag converters store kept
// as independent copies, missing names, replacement, the order of names.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "com/Instance.h"
#include "host/HostPropertySet.h"
#include "platform/com/CountingUnknown.h"

namespace {

using ::testing::ElementsAre;

ComPtr<IHostPropertySet> NewSet() {
    ComPtr<IHostPropertySet> set;
    EXPECT_EQ(CreateInstanceAs(CLSID_HostPropertySet, set.Put()), S_OK);
    return set;
}

std::vector<std::u16string> Names(IHostPropertySet* set) {
    LONG count = 0;
    EXPECT_EQ(set->get_Count(&count), S_OK);
    std::vector<std::u16string> names;
    for (LONG i = 0; i < count; ++i) {
        zolt::Bstr name;
        EXPECT_EQ(set->GetName(i, name.Put()), S_OK);
        names.emplace_back(name.View());
    }
    return names;
}

zolt::Variant Get(IHostPropertySet* set, const char16_t* name, HRESULT expected = S_OK) {
    zolt::Variant value;
    const zolt::Bstr key(name);
    EXPECT_EQ(set->GetProperty(key.Get(), &value), expected);
    return value;
}

void Set(IHostPropertySet* set, const char16_t* name, const VARIANT& value) {
    const zolt::Bstr key(name);
    EXPECT_EQ(set->SetProperty(key.Get(), value), S_OK);
}

std::u16string Text(BSTR text) {
    return std::u16string(text, SysStringLen(text));
}

// A one-dimensional array of BSTR with lower bound 0.
zolt::SafeArrayPtr Strings(std::vector<std::u16string_view> items) {
    zolt::SafeArrayPtr array(SafeArrayCreateVector(VT_BSTR, 0, ULONG(items.size())));
    for (LONG i = 0; i < LONG(items.size()); ++i) {
        const zolt::Bstr item(items[size_t(i)]);
        EXPECT_EQ(SafeArrayPutElement(array.Get(), &i, item.Get()), S_OK);
    }
    return array;
}

std::u16string ElementOf(SAFEARRAY* array, LONG index) {
    zolt::Bstr item;
    EXPECT_EQ(SafeArrayGetElement(array, &index, item.Put()), S_OK);
    return std::u16string(item.View());
}

TEST(HostPropertySet, KeepsIndependentCopiesOfEveryValueKind) {
    ComPtr<IHostPropertySet> set = NewSet();
    ASSERT_TRUE(set);

    // Strings, numbers and booleans: the caller's own value may go after the call.
    {
        zolt::Variant text;
        text.vt = VT_BSTR;
        text.bstrVal = SysAllocString(u"topleft");
        Set(set.Get(), u"position", text);
        text.bstrVal[0] = u'X';  // the caller changes its own string afterwards
        zolt::Variant real;
        real.vt = VT_R8;
        real.dblVal = -2.5;
        Set(set.Get(), u"xOffset", real);
        zolt::Variant boolean;
        boolean.vt = VT_BOOL;
        boolean.boolVal = VARIANT_TRUE;
        Set(set.Get(), u"isPartWithinCalloutBox", boolean);
        zolt::Variant integer;
        integer.vt = VT_I4;
        integer.lVal = 7;
        Set(set.Get(), u"[TEXT_CASE]", integer);
    }
    zolt::Variant position = Get(set.Get(), u"position");
    ASSERT_EQ(position.vt, VT_BSTR);
    EXPECT_EQ(Text(position.bstrVal), u"topleft");
    position.bstrVal[0] = u'Y';  // nor does changing what was read change the set
    EXPECT_EQ(Text(Get(set.Get(), u"position").bstrVal), u"topleft");
    EXPECT_EQ(Get(set.Get(), u"xOffset").dblVal, -2.5);
    EXPECT_EQ(Get(set.Get(), u"isPartWithinCalloutBox").boolVal, VARIANT_TRUE);
    zolt::Variant integer = Get(set.Get(), u"[TEXT_CASE]");
    EXPECT_EQ(integer.vt, VT_I4);
    EXPECT_EQ(integer.lVal, 7);

    // An interface: the set holds one reference of its own, each read hands out another.
    CountingUnknown stream;
    {
        zolt::Variant object;
        object.vt = VT_UNKNOWN;
        object.punkVal = &stream;
        stream.AddRef();
        Set(set.Get(), u"[TEXT_CLR_STREAM]", object);
    }
    EXPECT_EQ(stream.Extra(), 1u);
    {
        zolt::Variant read = Get(set.Get(), u"[TEXT_CLR_STREAM]");
        EXPECT_EQ(read.vt, VT_UNKNOWN);
        EXPECT_EQ(read.punkVal, &stream);
        EXPECT_EQ(stream.Extra(), 2u);
    }
    EXPECT_EQ(stream.Extra(), 1u);

    // An array of strings is copied whole.
    {
        zolt::SafeArrayPtr axes = Strings({u"wght", u"wdth"});
        zolt::Variant array;
        array.vt = VT_ARRAY | VT_BSTR;
        array.parray = axes.Get();
        Set(set.Get(), u"[TEXT_FNT_VAR_AXIS]", array);
        array.vt = VT_EMPTY;  // the array stays the caller's
        const zolt::Bstr other(u"opsz");
        LONG first = 0;
        SafeArrayPutElement(axes.Get(), &first, other.Get());
    }
    zolt::Variant axes = Get(set.Get(), u"[TEXT_FNT_VAR_AXIS]");
    ASSERT_EQ(axes.vt, VT_ARRAY | VT_BSTR);
    ASSERT_EQ(SafeArrayGetDim(axes.parray), 1u);
    EXPECT_EQ(axes.parray->rgsabound[0].cElements, 2u);
    EXPECT_EQ(ElementOf(axes.parray, 0), u"wght");
    EXPECT_EQ(ElementOf(axes.parray, 1), u"wdth");
    EXPECT_NE(axes.parray, Get(set.Get(), u"[TEXT_FNT_VAR_AXIS]").parray);

    set = nullptr;  // the set gives back its reference when it goes
    EXPECT_EQ(stream.Extra(), 0u);
}

TEST(HostPropertySet, MissingNamesAndExactComparison) {
    ComPtr<IHostPropertySet> set = NewSet();
    zolt::Variant value;
    value.vt = VT_I4;
    value.lVal = 1;
    Set(set.Get(), u"xOffset", value);

    // What the out-variant held is cleared, and a missing name leaves it empty.
    zolt::Variant held;
    held.vt = VT_BSTR;
    held.bstrVal = SysAllocString(u"stale");
    const zolt::Bstr other(u"XOFFSET");
    EXPECT_EQ(set->GetProperty(other.Get(), &held), S_FALSE);
    EXPECT_EQ(held.vt, VT_EMPTY);
    EXPECT_EQ(Get(set.Get(), u"xOffset ", S_FALSE).vt, VT_EMPTY);
    EXPECT_EQ(set->GetProperty(nullptr, &held), S_FALSE);  // a null name is the empty one

    EXPECT_EQ(set->SetProperty(nullptr, value), S_OK);
    EXPECT_EQ(Get(set.Get(), u"").lVal, 1);
    EXPECT_EQ(set->GetProperty(other.Get(), nullptr), E_POINTER);
}

TEST(HostPropertySet, ReplacementKeepsTheFirstOrder) {
    ComPtr<IHostPropertySet> set = NewSet();
    zolt::Variant value;
    value.vt = VT_R8;
    for (const auto& [name, number] : {std::pair{u"yOffset", 1.0}, std::pair{u"xOffset", 2.0},
                                       std::pair{u"yOffset", 3.0}, std::pair{u"YOffset", 4.0}}) {
        value.dblVal = number;
        Set(set.Get(), name, value);
    }
    EXPECT_THAT(Names(set.Get()), ElementsAre(u"yOffset", u"xOffset", u"YOffset"));
    EXPECT_EQ(Get(set.Get(), u"yOffset").dblVal, 3.0);
    EXPECT_EQ(Get(set.Get(), u"YOffset").dblVal, 4.0);

    // A string replaced by a number: the old string goes.
    zolt::Variant text;
    text.vt = VT_BSTR;
    text.bstrVal = SysAllocString(u"center");
    Set(set.Get(), u"xOffset", text);
    EXPECT_EQ(Text(Get(set.Get(), u"xOffset").bstrVal), u"center");
    Set(set.Get(), u"xOffset", value);
    EXPECT_EQ(Get(set.Get(), u"xOffset").vt, VT_R8);
}

TEST(HostPropertySet, RefusedArguments) {
    ComPtr<IHostPropertySet> set = NewSet();
    LONG stored = 5;
    zolt::Variant reference;
    reference.vt = VT_BYREF | VT_I4;
    reference.byref = &stored;
    const zolt::Bstr name(u"ref");
    EXPECT_EQ(set->SetProperty(name.Get(), reference), E_INVALIDARG);
    reference.vt = VT_EMPTY;
    LONG count = -1;
    EXPECT_EQ(set->get_Count(&count), S_OK);
    EXPECT_EQ(count, 0);

    BSTR out = reinterpret_cast<BSTR>(&stored);
    EXPECT_EQ(set->GetName(0, &out), E_INVALIDARG);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(set->GetName(-1, &out), E_INVALIDARG);
    EXPECT_EQ(set->get_Count(nullptr), E_POINTER);

    // A value the set cannot copy is refused and nothing is stored.
    zolt::Variant text;
    text.vt = VT_BSTR;
    text.bstrVal = SysAllocString(u"x");
    zolt::FailNextBstrAllocations(1);
    EXPECT_EQ(set->SetProperty(name.Get(), text), E_OUTOFMEMORY);
    EXPECT_EQ(set->get_Count(&count), S_OK);
    EXPECT_EQ(count, 0);
}

}  // namespace
