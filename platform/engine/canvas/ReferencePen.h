// The reference canvas's pen: keeps every setting it is given and records
// each call in the canvas's call record ("Pen." lines).
#pragma once

#include <memory>
#include <vector>

#include "com/ComObject.h"
#include "engine/canvas/CanvasCallRecord.h"
#include "engine/canvas/IZKRPen.h"
#include "engine/color/ColorInterfaces.h"

namespace ZKR {

// The defaults describe a pen that has had no setter called: width 1, miter limit 10, no colour,
// texture or dashes.
struct PenState {
    double width = 1.0;
    LONG caps = 0;
    LONG joins = 0;
    float miterLimit = 10.0f;
    // At most one of colour and texture is set through the pen's own setters.
    ComPtr<IZKRColor> color;
    ComPtr<IUnknown> texture;
    // Read by get_Kind14; the pen has no setter for it, so it changes only through State().
    LONG kind = 0;
    double dashOffset = 0.0;
    // Empty when there is no pattern; SetDashPattern admits 1 to 1024 finite values, none
    // negative.
    std::vector<double> dashes;
    double option25 = 0.0;
    LONG option27 = 0;
    double option29a = 0.0;
    double option29b = 0.0;
    LONG option29c = 0;
    SHORT option29d = 0;
    VARIANT_BOOL option31 = VARIANT_FALSE;

    // How far the stroke reaches beyond its geometry on each side.
    double Margin() const;
};

class ReferencePen : public ComObject<ReferencePen, IZKRPen> {
public:
    // The record must not be null, because Run uses it without a check.
    explicit ReferencePen(std::shared_ptr<CanvasCallRecord> record) : m_record(std::move(record)) {}

    // Changes made through this reference skip both the call record and the checks in
    // SetDashPattern.
    PenState& State() { return m_state; }
    const PenState& State() const { return m_state; }

    HRESULT put_Width(double width) override;
    HRESULT get_Width(double* width) override;
    HRESULT put_Caps(LONG caps) override;
    HRESULT get_Caps(LONG* caps) override;
    HRESULT put_Joins(LONG joins) override;
    HRESULT get_Joins(LONG* joins) override;
    HRESULT put_MiterLimit(float limit) override;
    HRESULT get_MiterLimit(float* limit) override;
    HRESULT putref_Color(IZKRColor* color) override;
    HRESULT putref_Texture(IUnknown* texture) override;
    HRESULT QueryStrokeGeometry(double reserved, double* margin) override;
    HRESULT get_Kind14(LONG* kind) override;
    HRESULT put_DashOffset(double offset) override;
    HRESULT SetDashPattern(const double* values, LONG count) override;
    HRESULT ClearDashPattern() override;
    // The Reserved methods answer directly instead of through Run, so calling them leaves no entry
    // in the record.
    HRESULT Reserved18() override { return E_NOTIMPL; }
    HRESULT Reserved19() override { return E_NOTIMPL; }
    HRESULT Reserved20() override { return E_NOTIMPL; }
    HRESULT Reserved21() override { return E_NOTIMPL; }
    HRESULT Reserved22() override { return E_NOTIMPL; }
    HRESULT Reserved23() override { return E_NOTIMPL; }
    HRESULT Reserved24() override { return E_NOTIMPL; }
    HRESULT put_Option25(double value) override;
    HRESULT Reserved26() override { return E_NOTIMPL; }
    HRESULT put_Option27(LONG value) override;
    HRESULT Reserved28() override { return E_NOTIMPL; }
    HRESULT SetOption29(double value1, double value2, LONG value3, SHORT value4) override;
    HRESULT Reserved30() override { return E_NOTIMPL; }
    HRESULT put_Option31(VARIANT_BOOL value) override;

private:
    // The bodies capture parameters by reference, so the record has to call them before Run
    // returns and must not keep them for later.
    template <class Body>
    HRESULT Run(std::string_view name, std::string_view args, Body&& body) {
        return m_record->Run(name, args, std::forward<Body>(body));
    }

    std::shared_ptr<CanvasCallRecord> m_record;
    PenState m_state;
};

}  // namespace ZKR
