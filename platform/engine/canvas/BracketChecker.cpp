/*
 * Works on a stack of open brackets, outermost first, in which ids rise from bottom to top. Open
 * pushes; both closes search from the top, so a repeated kind or cookie resolves to its latest
 * opening. A mismatch does not stop the work but adds a line to the problem list.
 */
#include "engine/canvas/BracketChecker.h"

namespace ZKR {

uint64_t BracketChecker::Open(std::string kind, LONG cookie, bool closesWithOuter,
                              std::string opener, bool outlivesRestore) {
    const uint64_t id = m_nextId++;
    m_open.push_back(
        {id, std::move(kind), cookie, closesWithOuter, std::move(opener), outlivesRestore});
    return id;
}

uint64_t BracketChecker::CloseInnermost(std::string_view kind, std::string_view closer) {
    for (size_t i = m_open.size(); i-- > 0;) {
        if (m_open[i].kind != kind)
            continue;
        // Only the top bracket is named, even when several lie above the match.
        if (i + 1 != m_open.size()) {
            Report("wrong order: " + std::string(closer) + " closes '" + m_open[i].opener +
                   "' while '" + m_open.back().opener + "' is open");
        }
        const uint64_t id = m_open[i].id;
        m_open.erase(m_open.begin() + static_cast<std::ptrdiff_t>(i));
        return id;
    }
    Report("nothing to close: " + std::string(closer));
    return 0;
}

std::vector<BracketChecker::Entry> BracketChecker::CloseCookie(LONG cookie,
                                                               std::string_view closer) {
    size_t at = m_open.size();
    for (size_t i = m_open.size(); i-- > 0;) {
        // A negative cookie matches nothing, because -1 marks brackets without one.
        if (m_open[i].cookie == cookie && cookie >= 0) {
            at = i;
            break;
        }
    }
    if (at == m_open.size()) {
        Report("nothing to close: " + std::string(closer));
        return {};
    }
    std::vector<Entry> closed;
    std::vector<Entry> kept;
    // With a saved state (cookie 5), a clip that closes with its outer and a text scope that
    // outlives it, closing 5 reports and keeps the text scope, then returns the clip and the
    // state.
    while (m_open.size() > at) {
        Entry e = std::move(m_open.back());
        m_open.pop_back();
        // After the pop, a size above `at` means `e` is not the target, which therefore closes
        // whatever its flags.
        if (m_open.size() > at && e.outlivesRestore) {
            Report("wrong order: " + std::string(closer) + " closes '" + m_open[at].opener +
                   "' while '" + e.opener + "' is open");
            kept.push_back(std::move(e));
            continue;
        }
        if (m_open.size() > at && !e.closesWithOuter) {
            Report("wrong order: " + std::string(closer) + " closes '" + e.opener +
                   "', which was still open");
        }
        closed.push_back(std::move(e));
    }
    // Kept entries were gathered top down, so walking them backwards restores opening order.
    for (auto it = kept.rbegin(); it != kept.rend(); ++it)
        m_open.push_back(std::move(*it));
    return closed;
}

size_t BracketChecker::OpenCount(std::string_view kind) const {
    size_t n = 0;
    for (const Entry& e : m_open)
        if (e.kind == kind)
            ++n;
    return n;
}

bool BracketChecker::HasCookie(LONG cookie) const {
    for (const Entry& e : m_open)
        if (e.cookie == cookie && cookie >= 0)
            return true;
    return false;
}

std::vector<std::string> BracketChecker::Problems() const {
    std::vector<std::string> out = m_problems;
    for (const Entry& e : m_open)
        out.push_back("not closed: '" + e.opener + "'");
    return out;
}

void BracketChecker::Reset() {
    // The id counter runs on, so ids handed out earlier are not reused.
    m_open.clear();
    m_problems.clear();
}

}  // namespace ZKR
