// A colour whose copies fail, for the paths where a pattern copies a colour.
#pragma once

#include "engine/color/ColorInterfaces.h"
#include "support/visitors/TestObject.h"

namespace zolt::test {

// A colour double made to break the copying path: Clone writes null and returns the HRESULT fixed
// at construction, while the other colour entries answer E_NOTIMPL. Reference counting and
// interface lookup come from TestObject, so code under test can hold and query it like a working
// colour until it tries to copy it.
class FailingColor : public TestObject<FailingColor, IZKRColor> {
public:
    explicit FailingColor(HRESULT cloneResult = E_OUTOFMEMORY) : m_cloneResult(cloneResult) {}

    ZOLT_TEST_NOTIMPL(get_ColorSpaceType, zoltZKRColorSpaceType*)
    ZOLT_TEST_NOTIMPL(putref_ColorSpace, IZKRColorSpace*)
    ZOLT_TEST_NOTIMPL(get_ColorSpace, IZKRColorSpace**)
    HRESULT Clone(IZKRColor** copy) override {
        *copy = nullptr;
        // The copy is null whatever the code says, so constructing with S_OK gives a Clone that
        // reports success without a colour.
        return m_cloneResult;
    }
    ZOLT_TEST_NOTIMPL(IsEqual, IZKRColor*, IUnknown*, VARIANT_BOOL*)
    ZOLT_TEST_NOTIMPL(Query8, BYTE*)
    ZOLT_TEST_NOTIMPL(get_Alpha, USHORT*)
    ZOLT_TEST_NOTIMPL(put_Alpha, USHORT)
    ZOLT_TEST_NOTIMPL(get_Kind, LONG*)
    ZOLT_TEST_NOTIMPL(ConvertToKind, LONG, IZKRColor**)
    ZOLT_TEST_NOTIMPL(QueryComponents, void**, LONG*, LONG*, LONG*)
    ZOLT_TEST_NOTIMPL(Finish15)
    ZOLT_TEST_NOTIMPL(ConvertToType, zoltZKRColorSpaceType, IZKRColor**)
    ZOLT_TEST_NOTIMPL(ConvertToColorSpace, IZKRColorSpace*, zoltZKRColorRenderingIntent,
                      VARIANT_BOOL, zoltZKRColorConversionRule, zoltZKRColorTransformQuality,
                      IZKRColor**)

private:
    HRESULT m_cloneResult;
};

}  // namespace zolt::test
