/*
 * Gives graphics doubles a logged, scriptable entry point and carries their label through
 * duplication and a stream, where LoadLabel reads the fields in the order SaveLabel wrote them.
 */
#include "support/graphics/GraphicDouble.h"

#include "engine/persist/BlockVersion.h"
#include "qoncore/BString.h"
#include "qoncore/Stream.h"

namespace ZKRTest {

std::optional<HRESULT> GraphicDouble::Called(const std::string& operation,
                                             const std::string& args) {
    std::string line = name + "." + operation;
    if (!args.empty())
        line += "(" + args + ")";
    // Looked up before logging so that the line can carry the suffix: a failing Draw on "a" logs
    // "a.Draw -> failed".
    const auto failure = m_failures.find(operation);
    if (failure != m_failures.end())
        line += " -> failed";
    if (log)
        log->Add(line);
    if (failure != m_failures.end())
        return failure->second;
    return std::nullopt;
}

void GraphicDouble::CopyDoubleTo(GraphicDouble& copy) const {
    copy.name = name + "'";
    copy.log = log;
}

HRESULT GraphicDouble::SaveLabel(IStream* stream) const {
    HRESULT hr = Qon::QonStreamWrite(stream, int16_t{1});
    if (FAILED(hr))
        return hr;
    // Each char is widened on its own and narrowed the same way in LoadLabel, so plain ASCII
    // labels come back unchanged.
    const std::u16string wide(name.begin(), name.end());
    Qon::BString text(wide);
    return Qon::QonStreamWriteBstr(stream, text.Get());
}

HRESULT GraphicDouble::LoadLabel(IStream* stream) {
    int16_t version = 0;
    HRESULT hr = ZKR::ReadBlockVersion(stream, 1, &version);
    if (FAILED(hr))
        return hr;
    Qon::BString text;
    hr = Qon::QonStreamReadBstr(stream, text.Put());
    if (FAILED(hr))
        return hr;
    const std::u16string_view wide = text.View();
    name.assign(wide.begin(), wide.end());
    return S_OK;
}

}  // namespace ZKRTest
