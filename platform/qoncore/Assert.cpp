#include "qoncore/Assert.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>

namespace zolt {

// One report as a capture keeps it: owned copies of the texts, so a record
// built on the stack by a caller stays readable after the call.
struct CapturedReport {
    std::string expression;
    std::string message;
    bool hasMessage = false;
    std::string file;
    std::string function;
    int line = 0;
};

struct AssertCapture::State {
    // A deque keeps its elements in place as it grows: Records() hands out
    // pointers into them.
    std::deque<CapturedReport> reports;
};

namespace {

std::atomic<size_t> g_reportCount{0};

// The live captures, guarded by one mutex; reports from any thread go to all of them.
std::mutex& CaptureMutex() {
    static std::mutex mutex;
    return mutex;
}

using ReportList = std::deque<CapturedReport>;

std::vector<ReportList*>& LiveCaptures() {
    static std::vector<ReportList*> captures;
    return captures;
}

bool VerboseReports() {
    static const bool verbose = std::getenv("ZOLT_ASSERT_VERBOSE") != nullptr;
    return verbose;
}

const char* OrEmpty(const char* text) {
    return text ? text : "";
}

}  // namespace

AssertCapture::AssertCapture() : m_state(std::make_unique<State>()) {
    std::lock_guard lock(CaptureMutex());
    LiveCaptures().push_back(&m_state->reports);
}

AssertCapture::~AssertCapture() {
    std::lock_guard lock(CaptureMutex());
    auto& live = LiveCaptures();
    live.erase(std::remove(live.begin(), live.end(), &m_state->reports), live.end());
}

std::vector<std::string> AssertCapture::Expressions() const {
    std::lock_guard lock(CaptureMutex());
    std::vector<std::string> result;
    result.reserve(m_state->reports.size());
    for (const CapturedReport& report : m_state->reports)
        result.push_back(report.expression);
    return result;
}

std::vector<Detail::CheckRecord> AssertCapture::Records() const {
    std::lock_guard lock(CaptureMutex());
    std::vector<Detail::CheckRecord> result;
    result.reserve(m_state->reports.size());
    for (const CapturedReport& report : m_state->reports) {
        result.push_back({report.expression.c_str(),
                          report.hasMessage ? report.message.c_str() : nullptr, report.file.c_str(),
                          report.function.c_str(), report.line});
    }
    return result;
}

bool AssertCapture::Reported(const std::string& expression) const {
    std::lock_guard lock(CaptureMutex());
    return std::any_of(
        m_state->reports.begin(), m_state->reports.end(),
        [&](const CapturedReport& report) { return report.expression == expression; });
}

size_t AssertCapture::Count() const {
    std::lock_guard lock(CaptureMutex());
    return m_state->reports.size();
}

void AssertCapture::Clear() {
    std::lock_guard lock(CaptureMutex());
    m_state->reports.clear();
}

size_t AssertReportCount() {
    return g_reportCount.load();
}

}  // namespace zolt

namespace Detail {

bool ext_assertDlg(const CheckRecord& record) {
    zolt::g_reportCount.fetch_add(1);
    if (zolt::VerboseReports()) {
        std::fprintf(stderr, "%s(%d): %s: check failed: %s%s%s\n", zolt::OrEmpty(record.file),
                     record.line, zolt::OrEmpty(record.function), zolt::OrEmpty(record.expression),
                     record.message ? ": " : "", zolt::OrEmpty(record.message));
    }
    try {
        std::lock_guard lock(zolt::CaptureMutex());
        for (zolt::ReportList* capture : zolt::LiveCaptures()) {
            capture->push_back({zolt::OrEmpty(record.expression), zolt::OrEmpty(record.message),
                                record.message != nullptr, zolt::OrEmpty(record.file),
                                zolt::OrEmpty(record.function), record.line});
        }
    } catch (...) {
        // A report that cannot be recorded (out of memory) is still counted.
    }
    return false;
}

}  // namespace Detail
