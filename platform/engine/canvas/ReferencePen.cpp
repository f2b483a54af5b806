/*
 * Keeps a pen's settings in one PenState and answers the getters from it. Each method here passes
 * a name, its formatted arguments and a body to Run, so a null output pointer is turned down
 * inside the recorded call rather than before it. Setters store what they are given, except that
 * SetDashPattern checks its values first. Colour and texture displace each other, and
 * QueryStrokeGeometry computes its answer from the stored width, joins and miter limit.
 */
#include "engine/canvas/ReferencePen.h"

#include <cmath>

#include "engine/geometry/Geometry.h"
#include "engine/raster/TextureBrush.h"

namespace ZKR {

using CanvasFormat::Args;

namespace {
// Largest accepted dash count: 1024 passes and 1025 is refused. The same bound limits how many
// values are written into the record's argument text.
constexpr LONG c_MaxDashValues = 1024;
}

// A width of 4 with miter joins and a limit of 10 gives 2 * 10 = 20; with other joins it gives 2.
// The absolute value keeps the margin from going negative for a negative width.
double PenState::Margin() const {
    const double half = std::fabs(width) / 2.0;
    // A miter limit of 1 or less must not shrink the margin below half the width, so it is ignored
    // here.
    if (joins == zoltZKRJoinsMiter && miterLimit > 1.0f)
        return half * miterLimit;
    return half;
}

HRESULT ReferencePen::put_Width(double width) {
    return Run("Pen.put_Width", Args(width), [&] {
        m_state.width = width;
        return S_OK;
    });
}

HRESULT ReferencePen::get_Width(double* width) {
    return Run("Pen.get_Width", {}, [&] {
        if (!width)
            return E_POINTER;
        *width = m_state.width;
        return S_OK;
    });
}

HRESULT ReferencePen::put_Caps(LONG caps) {
    return Run("Pen.put_Caps", Args(caps), [&] {
        m_state.caps = caps;
        return S_OK;
    });
}

HRESULT ReferencePen::get_Caps(LONG* caps) {
    return Run("Pen.get_Caps", {}, [&] {
        if (!caps)
            return E_POINTER;
        *caps = m_state.caps;
        return S_OK;
    });
}

HRESULT ReferencePen::put_Joins(LONG joins) {
    return Run("Pen.put_Joins", Args(joins), [&] {
        m_state.joins = joins;
        return S_OK;
    });
}

HRESULT ReferencePen::get_Joins(LONG* joins) {
    return Run("Pen.get_Joins", {}, [&] {
        if (!joins)
            return E_POINTER;
        *joins = m_state.joins;
        return S_OK;
    });
}

HRESULT ReferencePen::put_MiterLimit(float limit) {
    return Run("Pen.put_MiterLimit", Args(limit), [&] {
        m_state.miterLimit = limit;
        return S_OK;
    });
}

HRESULT ReferencePen::get_MiterLimit(float* limit) {
    return Run("Pen.get_MiterLimit", {}, [&] {
        if (!limit)
            return E_POINTER;
        *limit = m_state.miterLimit;
        return S_OK;
    });
}

HRESULT ReferencePen::putref_Color(IZKRColor* color) {
    return Run("Pen.putref_Color", m_record->Label(color, "color"), [&] {
        m_state.color = color;
        // Only a non-null colour drops the texture. Passing null clears the colour alone, so both
        // may end up null, but these two setters never leave both set.
        if (color)
            m_state.texture = nullptr;
        return S_OK;
    });
}

HRESULT ReferencePen::putref_Texture(IUnknown* texture) {
    return Run("Pen.putref_Texture", TextureLabel(*m_record, texture), [&] {
        m_state.texture = texture;
        if (texture)
            m_state.color = nullptr;
        return S_OK;
    });
}

HRESULT ReferencePen::QueryStrokeGeometry(double reserved, double* margin) {
    // The reserved argument goes into the record and has no effect on the margin.
    return Run("Pen.QueryStrokeGeometry", Args(reserved), [&] {
        if (!margin)
            return E_POINTER;
        *margin = m_state.Margin();
        return S_OK;
    });
}

HRESULT ReferencePen::get_Kind14(LONG* kind) {
    return Run("Pen.get_Kind14", {}, [&] {
        if (!kind)
            return E_POINTER;
        *kind = m_state.kind;
        return S_OK;
    });
}

HRESULT ReferencePen::put_DashOffset(double offset) {
    return Run("Pen.put_DashOffset", Args(offset), [&] {
        m_state.dashOffset = offset;
        return S_OK;
    });
}

HRESULT ReferencePen::SetDashPattern(const double* values, LONG count) {
    std::string args;
    // The text is built before the body has checked the input, so the loop needs its own guard
    // against null and out-of-range counts. Refused calls are still recorded, with a placeholder
    // word and the count.
    if (values && count > 0 && count <= c_MaxDashValues) {
        args = "[";
        for (LONG i = 0; i < count; ++i)
            args += (i ? " " : "") + CanvasFormat::Number(values[i]);
        args += "]";
    } else {
        args = values ? "values" : "null";
    }
    args += ", " + std::to_string(count);
    return Run("Pen.SetDashPattern", args, [&] {
        if (count <= 0 || count > c_MaxDashValues || !values)
            return E_INVALIDARG;
        // All values are checked before any is stored, so a refused call leaves the earlier
        // pattern in place. Zero is accepted; negative values, infinities and NaN are not.
        for (LONG i = 0; i < count; ++i)
            if (!std::isfinite(values[i]) || values[i] < 0.0)
                return E_INVALIDARG;
        // The values are copied, so the caller's array need not outlive the call.
        m_state.dashes.assign(values, values + count);
        return S_OK;
    });
}

HRESULT ReferencePen::ClearDashPattern() {
    return Run("Pen.ClearDashPattern", {}, [&] {
        m_state.dashes.clear();
        return S_OK;
    });
}

HRESULT ReferencePen::put_Option25(double value) {
    return Run("Pen.put_Option25", Args(value), [&] {
        m_state.option25 = value;
        return S_OK;
    });
}

HRESULT ReferencePen::put_Option27(LONG value) {
    return Run("Pen.put_Option27", Args(value), [&] {
        m_state.option27 = value;
        return S_OK;
    });
}

HRESULT ReferencePen::SetOption29(double value1, double value2, LONG value3, SHORT value4) {
    return Run("Pen.SetOption29", Args(value1, value2, value3, value4), [&] {
        m_state.option29a = value1;
        m_state.option29b = value2;
        m_state.option29c = value3;
        m_state.option29d = value4;
        return S_OK;
    });
}

HRESULT ReferencePen::put_Option31(VARIANT_BOOL value) {
    return Run("Pen.put_Option31", Args(value), [&] {
        m_state.option31 = value;
        return S_OK;
    });
}

}  // namespace ZKR
