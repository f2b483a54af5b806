// The marker pattern: fills a rectangle with copies of one marker symbol
// placed on a grid of cells. The grid is regular, or each cell's marker is
// moved by a pseudo-random offset that depends only on the cell's column,
// its row and the seed, so every fill of the same area shows the same
// scatter. All markers of one fill are collected in one multipoint and
// drawn by the marker in one call.
//
// Odd rows are those of odd grid row number (not counted from the first
// row a fill visits), so neighbouring fills and panned maps agree on them.
//
// FillRect, Duplicate, Save and Accept enter the shared nesting bound, so a
// marker that fills with this very pattern ends instead of recursing.
//
// Stream block: i16 version 1, the marker as an object (none allowed), f64
// rotation, 2 x f64 offsets, 2 x f64 steps, 2 x f64 deviations, u32 grid
// type, u32 seed, u32 clipping, u32 shift flag.
#pragma once

#include <cstdint>

#include "base/Implements.h"
#include "engine/persist/ZKRClone.h"
#include "engine/persist/ZKRFTMarshaller.h"
#include "ostrivel/ClassIds.h"
#include "ostrivel/IZKRBasicMarkerSymbol.h"
#include "ostrivel/IZKRPattern.h"
#include "ostrivel/IZKRVisitor.h"
#include "trelmar/DPoint.h"
#include "trelmar/DRect.h"
#include "trelmar/Transformation2D.h"

namespace ZKR {

class ZKRMarkerPattern : public zolt::Implements<ZKRMarkerPattern, ZKRClone, ZKRFTMarshaller,
                                                 IZKRMarkerPattern, IZKRVisitable> {
public:
    ZOLT_CLASS_IDENTITY(ZKRMarkerPattern)

    // The most cells one FillRect visits: more come from steps far below
    // the rectangle's size (a stream may carry them) and are refused rather
    // than walked for minutes.
    static constexpr double c_MaxCellCount = 16777216.0;  // 2^24
    // Points handed to the multipoint in one call.
    static constexpr int c_PointBatch = 1000;

    explicit ZKRMarkerPattern(IUnknown* outer = nullptr);
    ~ZKRMarkerPattern() override;

    // The random offset (in cell units) of the cell at column c and row r
    // for the seed, grid type and deviations in cell units.
    static Trelmar::DPoint CellOffset(int32_t column, int32_t row, uint32_t seed, uint32_t gridType,
                                      double sx, double sy);

    // IZKRPattern
    HRESULT get_Type(zoltZKRPatternType* pType) override;
    HRESULT QueryModifiedGSFlags(LONG* pGraphicStateMask) override;
    HRESULT IsVisible(short* pbVisible) override;
    HRESULT Scale(double factor) override;
    HRESULT Duplicate(IZKRPattern** ppiCopy) override;

    // IZKRRectPattern
    HRESULT FillRect(IZKRCanvas* piCanvas, Trelmar::DRect* pRectInPageUnits,
                     IZKRGeometry* geometry) override;
    HRESULT HasClipping(short* pbClipping) override;

    // IZKRMarkerPattern
    HRESULT putref_Marker(IZKRBasicMarkerSymbol* marker) override;
    HRESULT get_Marker(IZKRBasicMarkerSymbol** ppiMarker) override;
    HRESULT put_GridType(zoltZKRMarkerGrid type) override;
    HRESULT get_GridType(zoltZKRMarkerGrid* pType) override;
    HRESULT SetRandomGridParams(double stdX, double stdY, LONG seed) override;
    HRESULT GetRandomGridParams(double* pStdX, double* pStdY, LONG* pRndSeed) override;
    // Steps not above 0 (NaN included) are refused.
    HRESULT put_StepX(double step) override;
    HRESULT get_StepX(double* pValue) override;
    HRESULT put_StepY(double step) override;
    HRESULT get_StepY(double* pValue) override;
    HRESULT put_Rotation(double radians) override;
    HRESULT get_Rotation(double* pRad) override;
    HRESULT put_OffsetX(double offset) override;
    HRESULT get_OffsetX(double* pOffset) override;
    HRESULT put_OffsetY(double offset) override;
    HRESULT get_OffsetY(double* pOffset) override;
    HRESULT put_Clipping(zoltZKRMarkerPatternClipping clipping) override;
    HRESULT get_Clipping(zoltZKRMarkerPatternClipping* pClipping) override;
    HRESULT put_ShiftOddRows(short shift) override;
    HRESULT get_ShiftOddRows(short* pbShift) override;

    // IZKRVisitable: the pattern, then its marker.
    HRESULT Accept(IZKRVisitor* piVisitor, short* pbStop) override;

    // IPersistStream
    HRESULT GetClassID(CLSID* pClassID) override;
    HRESULT Load(IStream* pStm) override;
    HRESULT Save(IStream* pStm, BOOL fClearDirty) override;

private:
    // Stores a value, marking the pattern dirty when it changes.
    template <class T>
    void Store(T* field, T value) {
        if (!(*field == value)) {
            *field = value;
            SetDirty();
        }
    }
    // FillRect after the arguments are checked.
    HRESULT FillChecked(IZKRCanvas* canvas, const Trelmar::DRect& callerRect,
                        IZKRGeometry* geometry);
    // Whether the marker filter keeps a marker of bounds `bounds`.
    bool FilterAccepts(const Trelmar::DRect& bounds, IZKRGeometry* geometry,
                       double tolerance) const;

    double m_OffsetX = 0.0;
    double m_OffsetY = 0.0;
    double m_StepX = 10.0;
    double m_StepY = 10.0;
    double m_StdX = 10.0;
    double m_StdY = 10.0;
    double m_Rotation = 0.0;
    ComPtr<IZKRBasicMarkerSymbol> m_ipMarker;
    uint32_t m_Seed = 0;
    uint32_t m_GridType = zoltZKRMarkerGridRegular;
    uint32_t m_Clipping = zoltZKRMarkerPatternClippingByCaller;
    bool m_bShiftOddRows = false;
};

}  // namespace ZKR
