// The framework's assertion hook. Every failed argument or state check
// reports a static check record; the caller then returns its code or goes on.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Detail {

struct CheckRecord {
    const char* expression;  // the checked expression or argument name
    const char* message;     // optional text, may be null
    const char* file;
    const char* function;
    int line;
};

// Reports one failed check. The answer only says whether a debugger break
// would follow; here it is always false.
bool ext_assertDlg(const CheckRecord& record);

}  // namespace Detail

namespace zolt {

// Records every report made on any thread while it is alive (tests).
class AssertCapture {
public:
    AssertCapture();
    ~AssertCapture();
    AssertCapture(const AssertCapture&) = delete;
    AssertCapture& operator=(const AssertCapture&) = delete;

    // The expression (or argument name) of each report, in order.
    std::vector<std::string> Expressions() const;
    // The records point into the capture's own copies of the texts: they stay
    // valid until the capture is cleared or destroyed.
    std::vector<Detail::CheckRecord> Records() const;
    bool Reported(const std::string& expression) const;
    size_t Count() const;
    void Clear();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// Total reports since the process started (never reset): a fixture compares
// it before and after a test.
size_t AssertReportCount();

}  // namespace zolt

#define ZOLT_REPORT_MSG(expr_text, msg)                                                          \
    do {                                                                                         \
        static constexpr ::Detail::CheckRecord zolt_check_record{expr_text, msg, __FILE__,       \
                                                                 __PRETTY_FUNCTION__, __LINE__}; \
        ::Detail::ext_assertDlg(zolt_check_record);                                              \
    } while (0)

// Reports the text of a failed check.
#define ZOLT_REPORT(expr_text) ZOLT_REPORT_MSG(expr_text, nullptr)

// Checks a pointer argument: a null pointer is reported by its name and the
// enclosing function returns E_POINTER.
#define ZOLT_CHECK_POINTER(p) \
    do {                      \
        if ((p) == nullptr) { \
            ZOLT_REPORT(#p);  \
            return E_POINTER; \
        }                     \
    } while (0)

// Checks a condition: when false it is reported and the enclosing function returns `code`.
#define ZOLT_CHECK(cond, code)  \
    do {                        \
        if (!(cond)) {          \
            ZOLT_REPORT(#cond); \
            return (code);      \
        }                       \
    } while (0)
