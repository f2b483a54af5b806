// What every graphics double shares: its label, the shared log, operations
// made to answer a code instead of their work, and the label's stream block
// (i16 version 1, the label as a BSTR) so that doubles round-trip through
// the owners' blocks.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "com/Types.h"
#include "support/graphics/GraphicLog.h"

struct IStream;

namespace ZKRTest {

class GraphicDouble {
public:
    std::shared_ptr<GraphicLog> log;  // null: nothing is logged
    std::string name;

    // The operation (by name: "Duplicate", "ConvertGeometry", ...) answers
    // `code`, logged, without doing its work.
    void Fail(const std::string& operation, HRESULT code) { m_failures[operation] = code; }
    void ClearFailures() { m_failures.clear(); }

protected:
    explicit GraphicDouble(std::string label) : name(std::move(label)) {}

    // Logs "<name>.<operation>(args)" (or "<name>.<operation>" without
    // arguments) and gives the scripted code, if any.
    std::optional<HRESULT> Called(const std::string& operation, const std::string& args = "");
    // Copies what a duplicate keeps: the label with a prime, the log.
    void CopyDoubleTo(GraphicDouble& copy) const;

    HRESULT SaveLabel(IStream* stream) const;
    HRESULT LoadLabel(IStream* stream);

private:
    std::map<std::string, HRESULT> m_failures;
};

}  // namespace ZKRTest
