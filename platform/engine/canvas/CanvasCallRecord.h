// The call record of the reference canvas: one line of text per call on the
// canvas and on its pen, brush and transformation chain, in order, with the
// arguments; and the fault injection that makes a chosen call fail.
//
// Line form: the operation's name, then its arguments in parentheses when
// it has any ("PushGraphicState(32)", "ResetTransformation"); a failing call
// ends in " -> " and its code ("SaveState -> E_FAIL"). Calls on the pen,
// brush and chain are prefixed "Pen.", "Brush.", "BrushEffect." and "Chain.". Numbers are
// written in their shortest exact form, transformations as
// "[m11 m12 dx; m21 m22 dy]", rectangles as "{xmin ymin xmax ymax}" or
// "{empty}", points as "(x y)", strings quoted ("\"Sans\""), objects by the name given with Name()
// or else by their kind ("path", "null").
#pragma once

#include <cstdint>
#include <map>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "com/Unknown.h"
#include "trelmar/DPoint.h"
#include "trelmar/DRect.h"
#include "trelmar/Transformation2D.h"

namespace ZKR {

class CanvasCallRecord {
public:
    // --- the record ---
    // Appends a line; returns its index.
    size_t Append(std::string line);
    // Marks line `index` as failed with `code`.
    void MarkFailed(size_t index, HRESULT code);
    const std::vector<std::string>& Lines() const { return m_lines; }
    // The lines whose operation name (before any "(") is one of `names`.
    std::vector<std::string> LinesOf(const std::vector<std::string>& names) const;
    void Clear() { m_lines.clear(); }

    // --- fault injection ---
    // The `nth` call (1-based, counted from now) of operation `name` (as it
    // appears in the record, "Pen.put_Width" for the pen) fails with `code`
    // without any effect; `times` further calls after it fail too when above 1.
    void FailCall(std::string name, int nth, HRESULT code, int times = 1);
    void ClearFaults() { m_faults.clear(); }
    // Counts a call of `name`; the injected code when this call is to fail.
    std::optional<HRESULT> TakeFault(std::string_view name);

    // --- names of objects in arguments ---
    void Name(IUnknown* object, std::string name);
    std::string Label(IUnknown* object, const char* kind) const;

    // Off: calls run their body only, without a line or an injected fault
    // (a canvas that keeps its state but records nothing, for benchmarks).
    void SetRecording(bool on) { m_recording = on; }

    // Runs one recorded call: appends the line, answers an injected failure,
    // otherwise runs `body`, which never lets an exception out.
    template <class Body>
    HRESULT Run(std::string_view name, std::string_view args, Body&& body) noexcept {
        if (!m_recording)
            return RunUnrecorded(std::forward<Body>(body));
        size_t index = 0;
        try {
            index = Append(Line(name, args));
        } catch (...) {
            return E_OUTOFMEMORY;
        }
        m_current = index;
        if (auto fault = TakeFault(name)) {
            MarkFailed(index, *fault);
            return *fault;
        }
        HRESULT hr;
        try {
            hr = body();
        } catch (const std::bad_alloc&) {
            hr = E_OUTOFMEMORY;
        } catch (...) {
            hr = E_FAIL;
        }
        if (FAILED(hr))
            MarkFailed(index, hr);
        return hr;
    }

    static std::string Line(std::string_view name, std::string_view args);
    // "#index line" of the call being run, for bracket reports.
    std::string CurrentCall() const;

private:
    template <class Body>
    static HRESULT RunUnrecorded(Body&& body) noexcept {
        try {
            return body();
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        } catch (...) {
            return E_FAIL;
        }
    }

    struct Fault {
        std::string name;
        int remainingBefore;  // calls to let through first
        int times;
        HRESULT code;
    };
    std::vector<std::string> m_lines;
    std::vector<Fault> m_faults;
    std::map<const void*, std::string> m_names;
    size_t m_current = 0;
    bool m_recording = true;
};

// Argument formatting of the record.
namespace CanvasFormat {
std::string Number(double value);
std::string Matrix(const Trelmar::Transformation2D* transformation);
std::string Rect(const Trelmar::DRect* rect);
std::string Point(const Trelmar::DPoint* point);
std::string Code(HRESULT code);
// A string argument: quoted, in UTF-8; "null" for a null string.
std::string Text(const char16_t* text);

inline std::string Arg(double value) {
    return Number(value);
}
inline std::string Arg(int32_t value) {
    return std::to_string(value);
}
inline std::string Arg(int16_t value) {
    return std::to_string(value);
}
inline std::string Arg(const Trelmar::Transformation2D* t) {
    return Matrix(t);
}
inline std::string Arg(const Trelmar::DRect* r) {
    return Rect(r);
}
inline std::string Arg(const Trelmar::DPoint* p) {
    return Point(p);
}
inline std::string Arg(std::string s) {
    return s;
}

// "a, b, c"
template <class... T>
std::string Args(const T&... values) {
    std::string out;
    bool first = true;
    ((out += first ? "" : ", ", out += Arg(values), first = false), ...);
    return out;
}
}  // namespace CanvasFormat

}  // namespace ZKR
