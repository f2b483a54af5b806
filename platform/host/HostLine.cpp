#include "host/HostLine.h"

#include <limits>

#include "host/HostPoint.h"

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

HostLine::HostLine() : m_from(c_NaN, c_NaN), m_to(c_NaN, c_NaN) {}

void HostLine::PutCoords(const Trelmar::DPoint& from, const Trelmar::DPoint& to) {
    m_from = from;
    m_to = to;
}

Trelmar::DRect HostLine::Bounds() const {
    Trelmar::DRect r;
    for (const Trelmar::DPoint& p : {m_from, m_to})
        if (p.IsFinite())
            r.Extend(p);
    return r;
}

HRESULT HostLine::Call8() {
    m_from = m_to = Trelmar::DPoint(c_NaN, c_NaN);
    return S_OK;
}

HRESULT HostLine::get_FromPoint(IHostPoint** point) {
    return HandOutPoint(m_from.x, m_from.y, point);
}

HRESULT HostLine::get_ToPoint(IHostPoint** point) {
    return HandOutPoint(m_to.x, m_to.y, point);
}

HRESULT HostLine::Query33(Trelmar::DPoint* first, Trelmar::DPoint* second) {
    if (!first || !second)
        return E_POINTER;
    *first = m_from;
    *second = m_to;
    return S_OK;
}

}  // namespace ZKR
