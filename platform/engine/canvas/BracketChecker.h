// Keeps the brackets open on a canvas (or on its transformation chain) and
// reports what breaks the rule that every bracket is closed, in reverse
// order of opening: a close that does not match the innermost bracket, a
// close of nothing, and, when asked, whatever is still open.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "com/Types.h"

namespace ZKR {

class BracketChecker {
public:
    struct Entry {
        uint64_t id = 0;
        std::string kind;  // "SaveState", "PushGraphicState", "BeginClip", ...
        LONG cookie = -1;  // -1 for brackets without a cookie
        // Closed silently when RestoreState closes a bracket opened before it.
        bool closesWithOuter = false;
        std::string opener;  // the record line that opened it
        // Stays open (and is reported) when RestoreState closes a bracket
        // opened before it: only its own close ends it.
        bool outlivesRestore = false;
    };

    // Opens a bracket; returns its id (never 0).
    uint64_t Open(std::string kind, LONG cookie, bool closesWithOuter, std::string opener,
                  bool outlivesRestore = false);

    // Closes the innermost open bracket of `kind` for the call `closer`. A
    // bracket opened after it and still open is a wrong order (it stays
    // open); no open bracket of that kind is a close of nothing. Returns the
    // closed entry's id, or 0.
    uint64_t CloseInnermost(std::string_view kind, std::string_view closer);

    // Closes the bracket with `cookie` and every bracket opened after it;
    // those that do not close with an outer bracket are reported, and those
    // that outlive a restore are reported and stay open. Returns
    // the closed entries, innermost first and the cookie's own bracket
    // last, or nothing (and a report) when no open bracket has the cookie.
    std::vector<Entry> CloseCookie(LONG cookie, std::string_view closer);

    // A problem found by the owner itself.
    void Report(std::string problem) { m_problems.push_back(std::move(problem)); }

    size_t OpenCount(std::string_view kind) const;
    const std::vector<Entry>& Open() const { return m_open; }
    bool HasCookie(LONG cookie) const;

    // Every problem so far, then one line per bracket still open.
    std::vector<std::string> Problems() const;
    void Reset();

private:
    std::vector<Entry> m_open;
    std::vector<std::string> m_problems;
    uint64_t m_nextId = 1;
};

}  // namespace ZKR
