/*
 * A line is held as segment data whose points are all NaN while it is empty; construction and
 * Call8 both set that state.
 */
#include "host/HostLine.h"

#include <limits>

namespace ZKR {

namespace {
constexpr double c_NaN = std::numeric_limits<double>::quiet_NaN();
}  // namespace

ComPtr<HostLine> HostLine::Create() {
    return MakeComObject<HostLine>();
}

ComPtr<HostLine> HostLine::Create(const Trelmar::DPoint& from, const Trelmar::DPoint& to) {
    ComPtr<HostLine> line = Create();
    if (line)
        line->PutCoords(from, to);
    return line;
}

HostLine::HostLine() {
    Call8();
}

// Sets the end points only; the rest of m_data stays as Call8 left it.
void HostLine::PutCoords(const Trelmar::DPoint& from, const Trelmar::DPoint& to) {
    m_data.from = from;
    m_data.to = to;
}

HRESULT HostLine::Call8() {
    m_data = HostSegmentData{};
    m_data.from = m_data.to = m_data.c1 = m_data.c2 = Trelmar::DPoint(c_NaN, c_NaN);
    return S_OK;
}

}  // namespace ZKR
