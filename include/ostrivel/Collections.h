// The ordered collections of interface references (painting ops, simple
// painting ops, symbols, marker symbols, graphics, marker graphics) and the
// in-collection mark their elements carry.
//
// A slot holds an element or is empty (null); empty slots are counted,
// saved, loaded and copied like elements. An element belongs to at most one
// collection at a time: a collection marks it through
// IZKRCollectionItemInternal while it holds it, and refuses an element that
// is already marked.
#pragma once

#include "com/Unknown.h"

struct IZKRPaintingOp;
struct IZKRSimplePaintingOp;
struct IZKRSymbol;
struct IZKRBasicMarkerSymbol;
struct IZKRGraphic;
struct IZKRMarkerGraphics;

struct IZKRCollection : IUnknown {
    // Slots, empty ones included.
    virtual HRESULT get_Count(LONG* pCount) = 0;
    // -1 and S_OK when no slot holds an element, else 0 and S_FALSE.
    virtual HRESULT get_IsEmpty(VARIANT_BOOL* pbYesNo) = 0;
    // The element at the index with a reference (null for an empty slot). The
    // pointer handed out is the collection's element interface.
    virtual HRESULT get_ElementInternal(LONG index, IUnknown** ppiElement) = 0;
    // The first slot whose element has the same IUnknown identity (a null
    // element finds the first empty slot); -1 when none.
    virtual HRESULT IndexOf(IUnknown* element, LONG* index) = 0;
    virtual HRESULT RemoveAll() = 0;
    virtual HRESULT Erase(LONG index) = 0;
    // Whether the element could be stored (the in-collection mark aside).
    virtual HRESULT IsElementAccepted(IUnknown* element, VARIANT_BOOL* pbYesNo) = 0;
    // Inserts before the index (index == count appends); null inserts an empty slot.
    virtual HRESULT Insert(IUnknown* element, LONG index) = 0;
    // Inserts deep copies of another collection's slots before the index.
    virtual HRESULT InsertCollectionCopy(IZKRCollection* piCol, LONG BeforeIndex,
                                         LONG* pTheNumberOfInsertedElements) = 0;
    virtual HRESULT Add(IUnknown* element) = 0;
    // Removes the empty slots; S_FALSE when there were none.
    virtual HRESULT Compact() = 0;
    // Moves one slot so that it ends at index `to`.
    virtual HRESULT Move(LONG from, LONG to) = 0;
};
ZOLT_DECLARE_IID(IZKRCollection, "70F3F241-A1B9-4F71-BF48-27D6B5E25C66");

struct IZKRPaintingOpCollection : IZKRCollection {
    virtual HRESULT get_PaintingOp(LONG index, IZKRPaintingOp** ppiOp) = 0;
};
ZOLT_DECLARE_IID(IZKRPaintingOpCollection, "BCB305DC-349E-4DF9-B7F0-FC26609C38D6", IZKRCollection);

struct IZKRSimplePaintingOpCollection : IZKRPaintingOpCollection {
    virtual HRESULT get_SimplePaintingOp(LONG index, IZKRSimplePaintingOp** ppiOp) = 0;
};
ZOLT_DECLARE_IID(IZKRSimplePaintingOpCollection, "3BDB11E9-39E0-4A3D-A25E-6BD28A824938",
                 IZKRPaintingOpCollection);

struct IZKRSymbolCollection : IZKRCollection {
    virtual HRESULT get_Symbol(LONG index, IZKRSymbol** ppiSymbol) = 0;
};
ZOLT_DECLARE_IID(IZKRSymbolCollection, "B373E88E-6BCC-4604-8643-AF991167D041", IZKRCollection);

struct IZKRMarkerSymbolCollection : IZKRSymbolCollection {
    virtual HRESULT get_MarkerSymbol(LONG index, IZKRBasicMarkerSymbol** ppiMarker) = 0;
};
ZOLT_DECLARE_IID(IZKRMarkerSymbolCollection, "CD0E7EAA-255F-4EC3-BE17-827A2B1FD96E",
                 IZKRSymbolCollection);

struct IZKRGraphicCollection : IZKRCollection {
    virtual HRESULT get_Graphic(LONG index, IZKRGraphic** ppiGraphic) = 0;
};
ZOLT_DECLARE_IID(IZKRGraphicCollection, "5F64BFEA-E6BE-40E3-B41A-28E4C44C2BBE", IZKRCollection);

struct IZKRMarkerGraphicsCollection : IZKRCollection {
    virtual HRESULT get_MarkerGraphics(LONG index, IZKRMarkerGraphics** ppiGraphics) = 0;
};
ZOLT_DECLARE_IID(IZKRMarkerGraphicsCollection, "646F079B-899D-4CCA-AC11-09CBE87702ED",
                 IZKRCollection);

// The in-collection mark of every collectable object. Only collections set
// and clear it.
struct IZKRCollectionItemInternal : IUnknown {
    // -1 and S_OK while the object is in a collection, else 0 and S_FALSE; a
    // null pointer is allowed and answers through the result alone.
    virtual HRESULT get_IsInCollection(VARIANT_BOOL* pbIn) = 0;
    // Any non-zero value marks the object.
    virtual HRESULT put_IsInCollection(VARIANT_BOOL in) = 0;
};
ZOLT_DECLARE_IID(IZKRCollectionItemInternal, "02531CFD-057E-4A45-ADDA-DC40E3B39A2B");
