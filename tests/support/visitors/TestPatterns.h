// Patterns and a colour map for the visitor tests: hatch, marker and tiled
// patterns keep the values the visitors read and write and accept visitors
// as the real ones do.
#pragma once

#include <vector>

#include "com/OleAuto.h"
#include "engine/color/ColorInterfaces.h"
#include "engine/raster/IZKRImage.h"
#include "ostrivel/IZKRColorMap.h"
#include "ostrivel/IZKRPattern.h"
#include "support/visitors/TestCollections.h"
#include "support/visitors/TestObject.h"

namespace zolt::test {

// The pattern entries no visitor calls.
template <class Itf, zoltZKRPatternType Type>
class PatternPart : public Itf {
public:
    using ZoltInterfaces = TypeList<Itf>;

    // Answers from the template argument, so the type cannot drift from the class: hatch, marker
    // and tiled are settled where each pattern names its base.
    HRESULT get_Type(zoltZKRPatternType* pType) override {
        *pType = Type;
        return S_OK;
    }
    ZOLT_TEST_NOTIMPL(QueryModifiedGSFlags, LONG*)
    ZOLT_TEST_NOTIMPL(IsVisible, short*)
    ZOLT_TEST_NOTIMPL(Scale, double)
    ZOLT_TEST_NOTIMPL(Duplicate, IZKRPattern**)
};

// The hatch and marker patterns take these two extra stubs, while the tiled pattern builds on
// PatternPart alone. The macro marks its methods override, so a stub compiles just where the
// interface declares that entry.
template <class Itf, zoltZKRPatternType Type>
class RectPatternPart : public PatternPart<Itf, Type> {
public:
    ZOLT_TEST_NOTIMPL(FillRect, IZKRCanvas*, Trelmar::DRect*, IZKRGeometry*)
    ZOLT_TEST_NOTIMPL(HasClipping, short*)
};

// Separation, rotation and the strokes, visited in order after the pattern.
class TestHatchPattern
    : public TestObject<TestHatchPattern, RectPatternPart<IZKRHatchPattern, zoltZKRPatternHatch>,
                        IZKRVisitable> {
public:
    // The stroke collection is made here once and kept for the life of the pattern, so the other
    // methods use it without a null test.
    explicit TestHatchPattern(double separation = 10.0)
        : m_separation(separation), m_strokes(TestStrokeCollection::Make()) {}

    // Null adds an empty slot.
    void Add(IZKRSimplePaintingOp* op) { m_strokes->Append(op); }

    HRESULT get_StrokeCollection(IZKRSimplePaintingOpCollection** ppiStrokes) override {
        // Hands out the pattern's own collection under its interface type; an op added through it
        // shows up in the next Accept.
        return ComPtr<IZKRSimplePaintingOpCollection>(m_strokes.Get()).CopyTo(ppiStrokes);
    }
    HRESULT put_Separation(double separation) override {
        m_separation = separation;
        return S_OK;
    }
    HRESULT get_Separation(double* pSeparation) override {
        *pSeparation = m_separation;
        return S_OK;
    }
    HRESULT put_Rotation(double radians) override {
        // Stored without wrapping into one turn: 7.0 reads back as 7.0, so a test sees exactly
        // what a visitor wrote.
        m_rotation = radians;
        return S_OK;
    }
    HRESULT get_Rotation(double* pRad) override {
        *pRad = m_rotation;
        return S_OK;
    }
    ZOLT_TEST_NOTIMPL(put_OffsetX, double)
    ZOLT_TEST_NOTIMPL(get_OffsetX, double*)
    ZOLT_TEST_NOTIMPL(put_OffsetY, double)
    ZOLT_TEST_NOTIMPL(get_OffsetY, double*)

    HRESULT Accept(IZKRVisitor* visitor, short* pbStop) override {
        *pbStop = VARIANT_FALSE;
        short descend = VARIANT_FALSE;
        visitor->VisitPattern(this, &descend, pbStop);
        // The strokes are read after VisitPattern returns, so an op appended during that call is
        // walked too. Within the loop the list must stay as it is, since an append could
        // invalidate the iterators.
        if (descend != VARIANT_FALSE && *pbStop == VARIANT_FALSE) {
            for (const ComPtr<IZKRSimplePaintingOp>& op : m_strokes->Elements())
                if (VisitChild(op.Get(), visitor, pbStop))
                    break;
        }
        // Runs after a refused or stopped walk as well, keeping it paired with VisitPattern.
        visitor->Leave();
        return S_OK;
    }

    double Separation() const { return m_separation; }
    double Rotation() const { return m_rotation; }

private:
    double m_separation;
    double m_rotation = 0.0;
    ComPtr<TestStrokeCollection> m_strokes;
};

// A grid of one marker, visited after the pattern.
class TestMarkerPattern
    : public TestObject<TestMarkerPattern, RectPatternPart<IZKRMarkerPattern, zoltZKRPatternMarker>,
                        IZKRVisitable> {
public:
    // The two steps have no defaults and are stored independently; code that scales the grid has
    // to write both.
    TestMarkerPattern(IZKRBasicMarkerSymbol* marker, double stepX, double stepY)
        : m_marker(marker), m_stepX(stepX), m_stepY(stepY) {}

    HRESULT putref_Marker(IZKRBasicMarkerSymbol* marker) override {
        m_marker = marker;
        return S_OK;
    }
    HRESULT get_Marker(IZKRBasicMarkerSymbol** ppiMarker) override {
        return m_marker.CopyTo(ppiMarker);
    }
    ZOLT_TEST_NOTIMPL(put_GridType, zoltZKRMarkerGrid)
    ZOLT_TEST_NOTIMPL(get_GridType, zoltZKRMarkerGrid*)
    ZOLT_TEST_NOTIMPL(SetRandomGridParams, double, double, LONG)
    ZOLT_TEST_NOTIMPL(GetRandomGridParams, double*, double*, LONG*)
    HRESULT put_StepX(double step) override {
        m_stepX = step;
        return S_OK;
    }
    HRESULT get_StepX(double* pValue) override {
        *pValue = m_stepX;
        return S_OK;
    }
    HRESULT put_StepY(double step) override {
        m_stepY = step;
        return S_OK;
    }
    HRESULT get_StepY(double* pValue) override {
        *pValue = m_stepY;
        return S_OK;
    }
    HRESULT put_Rotation(double radians) override {
        m_rotation = radians;
        return S_OK;
    }
    HRESULT get_Rotation(double* pRad) override {
        *pRad = m_rotation;
        return S_OK;
    }
    ZOLT_TEST_NOTIMPL(put_OffsetX, double)
    ZOLT_TEST_NOTIMPL(get_OffsetX, double*)
    ZOLT_TEST_NOTIMPL(put_OffsetY, double)
    ZOLT_TEST_NOTIMPL(get_OffsetY, double*)
    ZOLT_TEST_NOTIMPL(put_Clipping, zoltZKRMarkerPatternClipping)
    ZOLT_TEST_NOTIMPL(get_Clipping, zoltZKRMarkerPatternClipping*)
    ZOLT_TEST_NOTIMPL(put_ShiftOddRows, short)
    ZOLT_TEST_NOTIMPL(get_ShiftOddRows, short*)

    HRESULT Accept(IZKRVisitor* visitor, short* pbStop) override {
        *pbStop = VARIANT_FALSE;
        short descend = VARIANT_FALSE;
        visitor->VisitPattern(this, &descend, pbStop);
        // The marker is read after the visit, so if the visitor replaced it through putref_Marker,
        // the walk goes into the new marker and not the old one.
        if (descend != VARIANT_FALSE && *pbStop == VARIANT_FALSE)
            VisitChild(m_marker.Get(), visitor, pbStop);
        visitor->Leave();
        return S_OK;
    }

    double StepX() const { return m_stepX; }
    double StepY() const { return m_stepY; }
    double Rotation() const { return m_rotation; }

private:
    ComPtr<IZKRBasicMarkerSymbol> m_marker;
    double m_stepX;
    double m_stepY;
    double m_rotation = 0.0;
};

// An image tile with an optional colour map and tint.
class TestTiledPattern
    : public TestObject<TestTiledPattern, PatternPart<IZKRTiledPattern, zoltZKRPatternTiled>,
                        IZKRVisitable> {
public:
    // The image is not a constructor argument and stays null until SetupPicture is called. Map and
    // tint may be null, which stands for a tile without them.
    TestTiledPattern(IZKRColorMap* map, IZKRColor* tint, double height = 10.0)
        : m_map(map), m_tint(tint), m_height(height) {}

    ZOLT_TEST_NOTIMPL(QueryBrush, IZKRBrush**)
    HRESULT SetupPicture(IZKRImage* image, IZKRColorMap* map, IZKRColor* tint, short) override {
        // Image, map and tint are replaced together, so a null argument clears that part. To
        // change the tint alone, a caller has to read the image and map first and pass them back.
        // Height and rotation are untouched, and the last argument is ignored.
        m_image = image;
        m_map = map;
        m_tint = tint;
        ++m_setups;
        return S_OK;
    }
    HRESULT get_Image(IZKRImage** ppiImage) override { return m_image.CopyTo(ppiImage); }
    HRESULT get_ColorMap(IZKRColorMap** ppiColorMap) override { return m_map.CopyTo(ppiColorMap); }
    HRESULT get_ColorTint(IZKRColor** ppiColorTint) override { return m_tint.CopyTo(ppiColorTint); }
    HRESULT Resize(double height) override {
        // Has the same effect as put_Height: the width entries are not implemented, so there is no
        // second dimension to keep in proportion.
        m_height = height;
        return S_OK;
    }
    HRESULT put_Height(double height) override {
        m_height = height;
        return S_OK;
    }
    HRESULT get_Height(double* pY) override {
        *pY = m_height;
        return S_OK;
    }
    ZOLT_TEST_NOTIMPL(put_Width, double)
    ZOLT_TEST_NOTIMPL(get_Width, double*)
    HRESULT put_Rotation(double radians) override {
        m_rotation = radians;
        return S_OK;
    }
    HRESULT get_Rotation(double* pRad) override {
        *pRad = m_rotation;
        return S_OK;
    }
    ZOLT_TEST_NOTIMPL(put_ShearX, double)
    ZOLT_TEST_NOTIMPL(get_ShearX, double*)
    ZOLT_TEST_NOTIMPL(put_ShearY, double)
    ZOLT_TEST_NOTIMPL(get_ShearY, double*)
    ZOLT_TEST_NOTIMPL(put_OffsetX, double)
    ZOLT_TEST_NOTIMPL(get_OffsetX, double*)
    ZOLT_TEST_NOTIMPL(put_OffsetY, double)
    ZOLT_TEST_NOTIMPL(get_OffsetY, double*)
    ZOLT_TEST_NOTIMPL(put_TextureFilter, zoltZKRTextureFilter)
    ZOLT_TEST_NOTIMPL(get_TextureFilter, zoltZKRTextureFilter*)
    ZOLT_TEST_NOTIMPL(put_WrapModeX, zoltZKRWrapMode)
    ZOLT_TEST_NOTIMPL(get_WrapModeX, zoltZKRWrapMode*)
    ZOLT_TEST_NOTIMPL(put_WrapModeY, zoltZKRWrapMode)
    ZOLT_TEST_NOTIMPL(get_WrapModeY, zoltZKRWrapMode*)
    ZOLT_TEST_NOTIMPL(SetupBrushParameters, IZKRTextureBrush*, double)
    HRESULT ClearBrushCache() override {
        // No brush is cached here; the count lets a test check that the code under test asked for
        // the cache to be dropped.
        ++m_brushClears;
        return S_OK;
    }

    HRESULT Accept(IZKRVisitor* visitor, short* pbStop) override {
        *pbStop = VARIANT_FALSE;
        short descend = VARIANT_FALSE;
        // The map and tint are not walked as children. A visitor reaches them through the getters
        // and SetupPicture while it is in this call, so the descend flag is not read.
        visitor->VisitPattern(this, &descend, pbStop);
        visitor->Leave();
        return S_OK;
    }

    const ComPtr<IZKRColor>& Tint() const { return m_tint; }
    const ComPtr<IZKRColorMap>& Map() const { return m_map; }
    double Height() const { return m_height; }
    double Rotation() const { return m_rotation; }
    int Setups() const { return m_setups; }
    int BrushClears() const { return m_brushClears; }

private:
    ComPtr<IZKRImage> m_image;
    ComPtr<IZKRColorMap> m_map;
    ComPtr<IZKRColor> m_tint;
    double m_height;
    double m_rotation = 0.0;
    int m_setups = 0;
    int m_brushClears = 0;
};

// Two lists of colours handed out as new safe arrays of VT_UNKNOWN.
class TestColorMap : public TestObject<TestColorMap, IZKRColorMap> {
public:
    // How a list is handed out.
    enum class Shape { Vector, Missing, TwoDimensional, WrongElementSize };

    // The lists are taken by value and moved in. Their lengths are not compared, so a test can
    // build a map with uneven lists.
    TestColorMap(std::vector<ComPtr<IZKRColor>> first, std::vector<ComPtr<IZKRColor>> second)
        : m_first(std::move(first)), m_second(std::move(second)) {}

    // Shapes change what GetColors hands out, not the stored lists, and the two lists can have
    // different shapes.
    void SetFirstShape(Shape shape) { m_firstShape = shape; }
    void SetSecondShape(Shape shape) { m_shape = shape; }

    HRESULT GetColors(SAFEARRAY** ppFirst, SAFEARRAY** ppSecond) override {
        *ppFirst = MakeArray(m_first, m_firstShape);
        *ppSecond = MakeArray(m_second, m_shape);
        // Success is reported for odd shapes too, so a reader must check each array itself. Both
        // arrays are built anew on each call and belong to the caller, who destroys them.
        return S_OK;
    }
    HRESULT SetColors(SAFEARRAY* first, SAFEARRAY* second) override {
        // Counted before the arrays are looked at, so a call with null arrays is counted too; it
        // leaves both lists empty.
        ++m_sets;
        m_first = Read(first);
        m_second = Read(second);
        return S_OK;
    }
    ZOLT_TEST_NOTIMPL(Clone, IZKRColorMap**)

    const std::vector<ComPtr<IZKRColor>>& First() const { return m_first; }
    const std::vector<ComPtr<IZKRColor>>& Second() const { return m_second; }
    int Sets() const { return m_sets; }

private:
    static SAFEARRAY* MakeArray(const std::vector<ComPtr<IZKRColor>>& colors, Shape shape) {
        if (shape == Shape::Missing)
            return nullptr;
        // VT_I4 elements take 4 bytes where an interface pointer takes 8 in a 64-bit build, so the
        // length matches the list but the element size does not.
        if (shape == Shape::WrongElementSize)
            return SafeArrayCreateVector(VT_I4, 0, ULONG(colors.size()));
        SAFEARRAY* array = nullptr;
        if (shape == Shape::TwoDimensional) {
            // Three colours give a 3 by 1 array: as many cells as the plain vector, but
            // SafeArrayGetDim answers 2.
            SAFEARRAYBOUND bounds[2] = {{ULONG(colors.size()), 0}, {1, 0}};
            array = SafeArrayCreate(VT_UNKNOWN, 2, bounds);
        } else {
            array = SafeArrayCreateVector(VT_UNKNOWN, 0, ULONG(colors.size()));
        }
        // Elements are filled in for the Vector shape alone, because one LONG index cannot address
        // a cell in two dimensions. SafeArrayPutElement adds a reference of its own for
        // VT_UNKNOWN, so the list keeps its references.
        for (LONG i = 0; shape == Shape::Vector && i < LONG(colors.size()); ++i)
            SafeArrayPutElement(array, &i, colors[size_t(i)].Get());
        return array;
    }
    // Turns an array back into a list. It expects interface pointers and a lower bound of 0, as in
    // the vectors MakeArray builds, since the counter is used directly as the index.
    static std::vector<ComPtr<IZKRColor>> Read(SAFEARRAY* array) {
        std::vector<ComPtr<IZKRColor>> colors;
        // A missing array and one with more than one dimension both read as an empty list.
        if (array == nullptr || SafeArrayGetDim(array) != 1)
            return colors;
        for (LONG i = 0; i < LONG(array->rgsabound[0].cElements); ++i) {
            IUnknown* element = nullptr;
            SafeArrayGetElement(array, &i, &element);
            // SafeArrayGetElement returns the pointer with a reference added for the caller.
            // Attach takes that reference over without adding another, and it is released at the
            // end of each pass.
            const ComPtr<IUnknown> owned = ComPtr<IUnknown>::Attach(element);
            // A null element, or one that is not a colour, still takes a slot, so positions are
            // kept: a colour, a null and a colour give three entries, the middle one empty.
            colors.push_back(QueryAs<IZKRColor>(owned.Get()));
        }
        return colors;
    }

    std::vector<ComPtr<IZKRColor>> m_first;
    std::vector<ComPtr<IZKRColor>> m_second;
    Shape m_firstShape = Shape::Vector;
    Shape m_shape = Shape::Vector;
    int m_sets = 0;
};

}  // namespace zolt::test
