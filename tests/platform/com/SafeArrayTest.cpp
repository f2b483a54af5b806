/*
 * Checks the SAFEARRAY functions: bounds and index checks, locking, ownership of the elements, the
 * layout of the data and the refusal of bad arguments. Elements go in and out through
 * SafeArrayPutElement and SafeArrayGetElement, while SafeArrayAccessData exposes the raw cells and
 * locks the array until the matching SafeArrayUnaccessData. CountingUnknown makes references
 * visible, so the tests can follow which of them the array holds and when it gives them back.
 */
#include <gtest/gtest.h>

#include <limits>

#include "CountingUnknown.h"
#include "com/ComPtr.h"
#include "com/OleAuto.h"

namespace {

TEST(SafeArray, VectorBoundsAndIndexChecks) {
    // Lower bound -2 and 5 elements, so the upper bound is -2 + 5 - 1 = 2.
    zolt::SafeArrayPtr array(SafeArrayCreateVector(VT_I4, -2, 5));
    ASSERT_TRUE(array.Get());
    EXPECT_EQ(SafeArrayGetDim(array.Get()), 1u);
    EXPECT_EQ(SafeArrayGetElemsize(array.Get()), 4u);
    VARTYPE vt = VT_EMPTY;
    EXPECT_EQ(SafeArrayGetVartype(array.Get(), &vt), S_OK);
    EXPECT_EQ(vt, VT_I4);
    LONG lower = 0;
    LONG upper = 0;
    ASSERT_EQ(SafeArrayGetLBound(array.Get(), 1, &lower), S_OK);
    ASSERT_EQ(SafeArrayGetUBound(array.Get(), 1, &upper), S_OK);
    EXPECT_EQ(lower, -2);
    EXPECT_EQ(upper, 2);
    // Dimensions are numbered from 1, so for a vector both 0 and 2 are out of range.
    EXPECT_EQ(SafeArrayGetLBound(array.Get(), 0, &lower), DISP_E_BADINDEX);
    EXPECT_EQ(SafeArrayGetUBound(array.Get(), 2, &upper), DISP_E_BADINDEX);

    for (LONG index = -2; index <= 2; ++index) {
        LONG value = index * 10;
        ASSERT_EQ(SafeArrayPutElement(array.Get(), &index, &value), S_OK);
    }
    // Besides the direct neighbours of the range, the extreme values are tried: the largest LONG
    // minus the lower bound -2 does not fit in a LONG, and the check must not wrap round to a
    // valid cell.
    for (LONG index : {-3, 3, std::numeric_limits<LONG>::min(), std::numeric_limits<LONG>::max()}) {
        LONG value = 0;
        EXPECT_EQ(SafeArrayPutElement(array.Get(), &index, &value), DISP_E_BADINDEX) << index;
        EXPECT_EQ(SafeArrayGetElement(array.Get(), &index, &value), DISP_E_BADINDEX) << index;
    }
    void* data = nullptr;
    ASSERT_EQ(SafeArrayAccessData(array.Get(), &data), S_OK);
    const LONG* values = static_cast<const LONG*>(data);
    // Cell 0 belongs to index -2 and cell 4 to index 2, so the raw data counts from the lower
    // bound.
    EXPECT_EQ(values[0], -20);
    EXPECT_EQ(values[4], 20);
    ASSERT_EQ(SafeArrayUnaccessData(array.Get()), S_OK);
    LONG index = 1;
    LONG value = 0;
    ASSERT_EQ(SafeArrayGetElement(array.Get(), &index, &value), S_OK);
    EXPECT_EQ(value, 10);
}

TEST(SafeArray, LockedArrayIsNotDestroyed) {
    SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, 4);
    ASSERT_NE(array, nullptr);
    void* first = nullptr;
    void* second = nullptr;
    ASSERT_EQ(SafeArrayAccessData(array, &first), S_OK);
    // Access nests: each call adds a lock and needs its own SafeArrayUnaccessData. Destroying is
    // refused until both are given back, and the array stays usable after a refusal.
    ASSERT_EQ(SafeArrayAccessData(array, &second), S_OK);
    EXPECT_EQ(first, second);
    EXPECT_EQ(array->cLocks, 2u);
    EXPECT_EQ(SafeArrayDestroy(array), DISP_E_ARRAYISLOCKED);
    ASSERT_EQ(SafeArrayUnaccessData(array), S_OK);
    EXPECT_EQ(SafeArrayDestroy(array), DISP_E_ARRAYISLOCKED);
    ASSERT_EQ(SafeArrayUnaccessData(array), S_OK);
    // No lock is left, so one release too many is reported and the count stays at 0; otherwise the
    // destroy below could not succeed.
    EXPECT_EQ(SafeArrayUnaccessData(array), E_UNEXPECTED);
    EXPECT_EQ(SafeArrayDestroy(array), S_OK);
}

TEST(SafeArray, InterfaceElementsAreCountedAndReleased) {
    CountingUnknown a;
    CountingUnknown b;
    SAFEARRAY* array = SafeArrayCreateVector(VT_UNKNOWN, 0, 3);
    ASSERT_NE(array, nullptr);
    LONG index = 0;
    // For interface elements the pointer itself is passed, not its address. The array takes a
    // reference of its own for each stored element, even if the object is the same.
    ASSERT_EQ(SafeArrayPutElement(array, &index, static_cast<IUnknown*>(&a)), S_OK);
    index = 2;
    ASSERT_EQ(SafeArrayPutElement(array, &index, static_cast<IUnknown*>(&a)), S_OK);
    EXPECT_EQ(a.Extra(), 2u);
    // Replacing an element gives its reference back.
    ASSERT_EQ(SafeArrayPutElement(array, &index, static_cast<IUnknown*>(&b)), S_OK);
    EXPECT_EQ(a.Extra(), 1u);
    EXPECT_EQ(b.Extra(), 1u);
    {
        // Reading an element gives the caller another reference. The block makes ComPtr release it
        // before the array is destroyed, so that the final counts can reach 0.
        ComPtr<IUnknown> got;
        ASSERT_EQ(SafeArrayGetElement(array, &index, got.Put()), S_OK);
        EXPECT_EQ(got.Get(), &b);
        EXPECT_EQ(b.Extra(), 2u);
    }
    ASSERT_EQ(SafeArrayDestroy(array), S_OK);
    EXPECT_EQ(a.Extra(), 0u);
    EXPECT_EQ(b.Extra(), 0u);
}

TEST(SafeArray, VariantElementsAreClearedOnDestroy) {
    CountingUnknown object;
    SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 1, 2);
    ASSERT_NE(array, nullptr);
    zolt::Variant v;
    v.vt = VT_UNKNOWN;
    v.punkVal = &object;
    // This reference belongs to v. The array's copy makes it 2 and got makes it 3. The two
    // VariantClear calls take it back to 1, and destroying the array releases the last one.
    object.AddRef();
    // The lower bound is 1, so index 2 is the second and last element.
    LONG index = 2;
    ASSERT_EQ(SafeArrayPutElement(array, &index, &v), S_OK);
    EXPECT_EQ(object.Extra(), 2u);
    zolt::Variant got;
    ASSERT_EQ(SafeArrayGetElement(array, &index, &got), S_OK);
    EXPECT_EQ(got.punkVal, &object);
    EXPECT_EQ(object.Extra(), 3u);
    VariantClear(&got);
    VariantClear(&v);
    ASSERT_EQ(SafeArrayDestroy(array), S_OK);
    EXPECT_EQ(object.Extra(), 0u);
}

TEST(SafeArray, StringElementsAreCopiedInAndOut) {
    zolt::SafeArrayPtr array(SafeArrayCreateVector(VT_BSTR, 0, 2));
    ASSERT_TRUE(array.Get());
    zolt::Bstr text(u"Both");
    LONG index = 0;
    ASSERT_EQ(SafeArrayPutElement(array.Get(), &index, text.Get()), S_OK);
    zolt::Bstr got;
    ASSERT_EQ(SafeArrayGetElement(array.Get(), &index, got.Put()), S_OK);
    // A different pointer with the same text shows that the string was copied.
    EXPECT_NE(got.Get(), text.Get());
    EXPECT_EQ(got.View(), u"Both");
    // Nothing was stored at index 1, so reading it succeeds and yields a null string.
    index = 1;
    ASSERT_EQ(SafeArrayGetElement(array.Get(), &index, got.Put()), S_OK);
    EXPECT_FALSE(got);

    SAFEARRAY* copy = nullptr;
    ASSERT_EQ(SafeArrayCopy(array.Get(), &copy), S_OK);
    // Takes over the raw pointer, so the copy is destroyed with the test even if a later ASSERT
    // leaves it early.
    zolt::SafeArrayPtr owned(copy);
    index = 0;
    ASSERT_EQ(SafeArrayGetElement(copy, &index, got.Put()), S_OK);
    EXPECT_EQ(got.View(), u"Both");
}

TEST(SafeArray, MultiDimensionalBounds) {
    // Each bound gives the count first and then the lower bound: {3, 0} runs from 0 to 2 and {4,
    // 1} from 1 to 4. Dimension 1 is the first entry.
    SAFEARRAYBOUND bounds[2] = {{3, 0}, {4, 1}};
    zolt::SafeArrayPtr array(SafeArrayCreate(VT_R8, 2, bounds));
    ASSERT_TRUE(array.Get());
    EXPECT_EQ(SafeArrayGetDim(array.Get()), 2u);
    LONG lower = 0;
    LONG upper = 0;
    ASSERT_EQ(SafeArrayGetLBound(array.Get(), 1, &lower), S_OK);
    ASSERT_EQ(SafeArrayGetUBound(array.Get(), 1, &upper), S_OK);
    EXPECT_EQ(lower, 0);
    EXPECT_EQ(upper, 2);
    ASSERT_EQ(SafeArrayGetLBound(array.Get(), 2, &lower), S_OK);
    ASSERT_EQ(SafeArrayGetUBound(array.Get(), 2, &upper), S_OK);
    EXPECT_EQ(lower, 1);
    EXPECT_EQ(upper, 4);
}

// The data is stored with the first dimension varying fastest; the indices
// name the right-most dimension first, the left-most last.
TEST(SafeArray, FirstDimensionVariesFastestInTheData) {
    SAFEARRAYBOUND bounds[2] = {{3, 0}, {4, 1}};  // first dimension 0..2, second 1..4
    zolt::SafeArrayPtr array(SafeArrayCreate(VT_R8, 2, bounds));
    ASSERT_TRUE(array.Get());
    struct Case {
        LONG first, second;
        double value;
        size_t cell;  // first + 3 * (second - 1)
    };
    // For example, the third case has first 2 and second 3, so its cell is 2 + 3 * (3 - 1) = 8.
    // The last case is the last of the 12 cells.
    const Case cases[] = {{1, 1, 1.5, 1}, {0, 2, 2.5, 3}, {2, 3, 3.5, 8}, {2, 4, 4.5, 11}};
    for (const Case& c : cases) {
        // The order is reversed here, since the index of the last dimension comes first.
        LONG indices[2] = {c.second, c.first};
        double value = c.value;
        ASSERT_EQ(SafeArrayPutElement(array.Get(), indices, &value), S_OK) << c.cell;
    }
    void* data = nullptr;
    ASSERT_EQ(SafeArrayAccessData(array.Get(), &data), S_OK);
    const double* cells = static_cast<const double*>(data);
    for (const Case& c : cases)
        EXPECT_EQ(cells[c.cell], c.value) << c.cell;
    // Cells that no case has written are still zero, so a new array starts out cleared and no
    // value landed in the wrong place.
    EXPECT_EQ(cells[0], 0.0);
    EXPECT_EQ(cells[4], 0.0);
    ASSERT_EQ(SafeArrayUnaccessData(array.Get()), S_OK);
}

TEST(SafeArray, RefusesBadCreationsAndArguments) {
    // The product of the three counts exceeds even 64 bits, so the size calculation has to notice
    // the overflow instead of allocating a small block.
    SAFEARRAYBOUND huge[3] = {{0xFFFFFFFFu, 0}, {0xFFFFFFFFu, 0}, {0xFFFFFFFFu, 0}};
    SAFEARRAYBOUND one{1, 0};
    EXPECT_EQ(SafeArrayCreate(VT_I4, 3, huge), nullptr);
    EXPECT_EQ(SafeArrayCreate(VT_I4, 0, &one), nullptr);
    EXPECT_EQ(SafeArrayCreate(VT_I4, 1, nullptr), nullptr);
    // VT_DISPATCH is refused although VT_UNKNOWN works as an element type above.
    for (const VARTYPE vt :
         std::initializer_list<VARTYPE>{VT_EMPTY, VT_NULL, VT_DISPATCH, VT_ARRAY | VT_I4, 0x0FFF})
        EXPECT_EQ(SafeArrayCreateVector(vt, 0, 1), nullptr) << vt;
    // The upper bound must be representable.
    EXPECT_EQ(SafeArrayCreateVector(VT_I4, std::numeric_limits<LONG>::max(), 2), nullptr);
    // With no elements the upper bound is one below the lower bound, which does not exist for the
    // smallest LONG.
    EXPECT_EQ(SafeArrayCreateVector(VT_I4, std::numeric_limits<LONG>::min(), 0), nullptr);

    // Destroying null succeeds and null has 0 dimensions, whereas the calls that fill an output
    // refuse it.
    EXPECT_EQ(SafeArrayDestroy(nullptr), S_OK);
    EXPECT_EQ(SafeArrayGetDim(nullptr), 0u);
    void* data = nullptr;
    EXPECT_EQ(SafeArrayAccessData(nullptr, &data), E_INVALIDARG);
    LONG bound = 0;
    EXPECT_EQ(SafeArrayGetLBound(nullptr, 1, &bound), E_INVALIDARG);

    zolt::SafeArrayPtr array(SafeArrayCreateVector(VT_I4, 0, 1));
    LONG index = 0;
    EXPECT_EQ(SafeArrayPutElement(array.Get(), nullptr, &bound), E_INVALIDARG);
    EXPECT_EQ(SafeArrayPutElement(array.Get(), &index, nullptr), E_INVALIDARG);
    EXPECT_EQ(SafeArrayGetElement(array.Get(), &index, nullptr), E_INVALIDARG);
    EXPECT_EQ(SafeArrayAccessData(array.Get(), nullptr), E_INVALIDARG);
    EXPECT_EQ(SafeArrayCopy(array.Get(), nullptr), E_INVALIDARG);

    // An empty vector is valid: no element can be addressed.
    zolt::SafeArrayPtr empty(SafeArrayCreateVector(VT_I4, 0, 0));
    ASSERT_TRUE(empty.Get());
    // The upper bound is 0 + 0 - 1 = -1, so a loop from lower to upper bound runs zero times.
    EXPECT_EQ(SafeArrayGetUBound(empty.Get(), 1, &bound), S_OK);
    EXPECT_EQ(bound, -1);
    EXPECT_EQ(SafeArrayGetElement(empty.Get(), &index, &bound), DISP_E_BADINDEX);
}

}  // namespace
