/*
 * Stores calls as text and decides which of them fail by injection. Run, in the header, drives it:
 * Line builds the text, Append stores it, TakeFault is asked under the same name, and MarkFailed
 * adds the code of a failure to the stored line. Faults and object names are held apart from the
 * lines, so clearing the lines leaves both in force. The CanvasFormat functions write the argument
 * values and codes.
 */
#include "engine/canvas/CanvasCallRecord.h"

#include <cctype>
#include <charconv>
#include <cmath>

#include "com/ComPtr.h"
#include "com/StringConversion.h"
#include "engine/Results.h"

namespace ZKR {

size_t CanvasCallRecord::Append(std::string line) {
    m_lines.push_back(std::move(line));
    return m_lines.size() - 1;
}

void CanvasCallRecord::MarkFailed(size_t index, HRESULT code) {
    // The index can be stale if the record was cleared while the call ran; the mark is then
    // dropped.
    if (index < m_lines.size())
        m_lines[index] += " -> " + CanvasFormat::Code(code);
}

std::vector<std::string> CanvasCallRecord::LinesOf(const std::vector<std::string>& names) const {
    std::vector<std::string> out;
    for (const std::string& line : m_lines) {
        // Cutting at a space as well as "(" makes "SaveState -> E_FAIL" yield "SaveState". With
        // neither present, the whole line is the name.
        const std::string_view name = std::string_view(line).substr(0, line.find_first_of("( "));
        for (const std::string& wanted : names) {
            if (name == wanted) {
                out.push_back(line);
                break;
            }
        }
    }
    return out;
}

void CanvasCallRecord::FailCall(std::string name, int nth, HRESULT code, int times) {
    if (nth < 1 || times < 1)
        return;
    // With nth 3 and times 2, two calls pass, then the third and fourth fail.
    m_faults.push_back({std::move(name), nth - 1, times, code});
}

std::optional<HRESULT> CanvasCallRecord::TakeFault(std::string_view name) {
    std::optional<HRESULT> result;
    // Every fault of this name counts the call, even after one has supplied the result. Where
    // several are due at once, the one added first gives the code and each uses up one of its
    // times.
    for (auto it = m_faults.begin(); it != m_faults.end();) {
        if (it->name != name) {
            ++it;
            continue;
        }
        if (it->remainingBefore > 0) {
            --it->remainingBefore;
            ++it;
            continue;
        }
        if (!result)
            result = it->code;
        if (--it->times == 0) {
            it = m_faults.erase(it);
            continue;
        }
        ++it;
    }
    return result;
}

void CanvasCallRecord::Name(IUnknown* object, std::string name) {
    // COM answers IUnknown with the same pointer whichever interface is asked, so an object named
    // through one interface is found through another. The map keeps the bare address, not a
    // reference.
    const ComPtr<IUnknown> identity = QueryAs<IUnknown>(object);
    if (identity)
        m_names[identity.Get()] = std::move(name);
}

std::string CanvasCallRecord::Label(IUnknown* object, const char* kind) const {
    if (!object)
        return "null";
    // Skips the interface query on each call when nothing has been named.
    if (!m_names.empty()) {
        const ComPtr<IUnknown> identity = QueryAs<IUnknown>(object);
        const auto it = m_names.find(identity.Get());
        if (it != m_names.end())
            return it->second;
    }
    return kind;
}

std::string CanvasCallRecord::Line(std::string_view name, std::string_view args) {
    std::string line(name);
    if (!args.empty()) {
        line += '(';
        line += args;
        line += ')';
    }
    return line;
}

std::string CanvasCallRecord::CurrentCall() const {
    // Covers an empty record and one cleared since the current call was appended.
    if (m_current >= m_lines.size())
        return {};
    return "#" + std::to_string(m_current) + " " + m_lines[m_current];
}

namespace CanvasFormat {

std::string Number(double value) {
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value > 0 ? "inf" : "-inf";
    if (value == 0.0)
        return "0";  // also -0
    char buffer[32];
    // Without a precision, to_chars writes the fewest digits that read back as the same double, at
    // most 24 characters. It adds no terminating zero, hence the end pointer below.
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    return std::string(buffer, result.ptr);
}

std::string Matrix(const Trelmar::Transformation2D* t) {
    if (!t)
        return "null";
    return "[" + Number(t->m11) + " " + Number(t->m12) + " " + Number(t->dx) + "; " +
           Number(t->m21) + " " + Number(t->m22) + " " + Number(t->dy) + "]";
}

std::string Rect(const Trelmar::DRect* r) {
    if (!r)
        return "null";
    if (r->IsEmpty())
        return "{empty}";
    return "{" + Number(r->xmin) + " " + Number(r->ymin) + " " + Number(r->xmax) + " " +
           Number(r->ymax) + "}";
}

std::string Point(const Trelmar::DPoint* p) {
    if (!p)
        return "null";
    return "(" + Number(p->x) + " " + Number(p->y) + ")";
}

std::string Text(const char16_t* text) {
    if (!text)
        return "null";
    std::string out = "\"";
    // Length -1 makes the size include the terminating zero: "Sans" gives 5 and 4 bytes are
    // appended. An empty string gives 1 and a failed conversion 0; both leave just the quotes.
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size > 1) {
        std::string utf8(size_t(size), '\0');
        WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8.data(), size, nullptr, nullptr);
        out.append(utf8.data(), size_t(size - 1));  // without the terminating zero
    }
    return out + "\"";
}

std::string Code(HRESULT code) {
    struct Named {
        HRESULT code;
        const char* name;
    };
    static constexpr Named names[] = {
        {S_OK, "S_OK"},
        {S_FALSE, "S_FALSE"},
        {E_FAIL, "E_FAIL"},
        {E_POINTER, "E_POINTER"},
        {E_INVALIDARG, "E_INVALIDARG"},
        {E_OUTOFMEMORY, "E_OUTOFMEMORY"},
        {E_UNEXPECTED, "E_UNEXPECTED"},
        {E_NOTIMPL, "E_NOTIMPL"},
        {E_NOINTERFACE, "E_NOINTERFACE"},
        {E_ABORT, "E_ABORT"},
        {ZKR_E_CANCELED, "ZKR_E_CANCELED"},
        {ZKR_E_OUTOFRANGE, "ZKR_E_OUTOFRANGE"},
    };
    for (const Named& n : names)
        if (n.code == code)
            return n.name;
    char buffer[16];
    // The unsigned cast prints a failure code's bits instead of a negative number: 0x80070005
    // stays "80070005". Leading zeros are not written.
    const auto result =
        std::to_chars(buffer, buffer + sizeof(buffer), static_cast<uint32_t>(code), 16);
    std::string hex(buffer, result.ptr);
    // to_chars writes lower-case digits; the prefix is added afterwards so that its "x" stays
    // lower-case.
    for (char& c : hex)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return "0x" + hex;
}

}  // namespace CanvasFormat

}  // namespace ZKR
