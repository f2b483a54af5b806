// The text painter's word-by-word queries: multipart bounds and text paths.
// Both lay the text out as drawing does and read the glyph cells the canvas
// reports for it, each cell tied to the word that holds its character.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/text/IZKRTextFormatting.h"
#include "qoncore/Assert.h"
#include "qoncore/Boundary.h"
#include "qoncore/Stream.h"
#include "text/NewEngineObject.h"
#include "text/TextQueryScope.h"
#include "text/ZKRTextPainter.h"

namespace ZKR {

namespace {

constexpr LONG c_Multipart = 0x10;
constexpr LONG c_FigureStart = 0x08;
constexpr LONG c_CellOption = zoltZKRTextPathMultipartCells;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The index of the first word whose range holds the character, or -1. The
// character index is the integer part of the cell's value; a value that is
// no number lies in no word.
LONG WordOf(const LabelTextMapper::Ranges& words, double value) {
    const double character = std::trunc(value);
    for (size_t w = 0; w < words.Count(); ++w)
        if (character >= words[w].start && character < words[w].end)
            return static_cast<LONG>(w);
    return -1;
}

// The four corners of a glyph cell, NaN where the cell has none.
struct Corners {
    Trelmar::DPoint p[4] = {{kNaN, kNaN}, {kNaN, kNaN}, {kNaN, kNaN}, {kNaN, kNaN}};
    LONG flags[4] = {0, 0, 0, 0};
};

Corners CornersOf(IZKRPath* cell) {
    Corners c;
    cell->QueryPoints(c.p, c.flags, 4);
    return c;
}

}  // namespace

HRESULT ZKRTextPainter::QueryMultiPartBounds(IZKRCanvas* canvas, IZKRGeometry* geometry,
                                             zoltGeometryType type, IZKRMultiPath** bounds) {
    if (!canvas) {
        ZOLT_REPORT("piCanvas");
        return E_POINTER;
    }
    if (!geometry) {
        ZOLT_REPORT("piGeometry");
        return E_POINTER;
    }
    // Points and areas carry no multipart baseline.
    if (QueryAs<IZKRMultiPoint>(geometry) || type == zoltGeometryPolygon ||
        type == zoltGeometryEnvelope)
        return S_FALSE;
    return Qon::CallAtBoundary([&]() -> HRESULT {
        TextQueryScope scope(*this, canvas);
        HRESULT hr = scope.Prepare(geometry, type, 0);
        if (FAILED(hr))
            return hr;
        if (!scope.HasText())
            return E_FAIL;
        const LabelTextMapper::TextParts& parts = TextParts();
        if (!(LayoutFlags() & c_Multipart) || parts.Count() == 0 || (parts[0] & 1) == 0)
            return S_FALSE;

        LabelTextMapper::Ranges words;
        hr = SimplifiedTextWords(words);
        if (FAILED(hr))
            return hr;

        // One flagged figure start per part of the baseline.
        const ComPtr<IZKRPath> baseline = QueryAs<IZKRPath>(geometry);
        if (!baseline)
            return S_FALSE;
        LONG pointCount = 0;
        baseline->get_PointCount(&pointCount);
        if (pointCount <= 0)
            return S_FALSE;
        std::vector<Trelmar::DPoint> points(static_cast<size_t>(pointCount));
        std::vector<LONG> flags(static_cast<size_t>(pointCount));
        if (FAILED(baseline->QueryPoints(points.data(), flags.data(), pointCount)))
            return S_FALSE;
        const size_t partCount = static_cast<size_t>(std::count_if(
            flags.begin(), flags.end(), [](LONG f) { return (f & c_FigureStart) != 0; }));
        if (partCount == 0)
            return S_FALSE;

        const TextObjectParameters& record = scope.Record();
        ComPtr<IZKRTextPathEnum> cells;
        hr = canvas->GetTextPathEnum(record.originX, record.originY, c_CellOption, cells.Put());
        if (FAILED(hr))
            return hr;
        if (!cells)
            return E_FAIL;

        // Word i lies along part i; the words past the last part along the last.
        std::vector<Trelmar::DRect> rectangles(
            words.Count() > 0 ? std::min(words.Count(), partCount) : 1);
        for (;;) {
            ComPtr<IZKRPath> cell;
            if (cells->Next(cell.Put(), nullptr) != S_OK || !cell)
                break;
            const Corners corners = CornersOf(cell.Get());
            size_t index = 0;
            if (words.Count() > 0) {
                // A cell that does not answer is taken as character 0.
                double value = 0.0;
                cell->Query76(&value);
                const LONG word = WordOf(words, value);
                if (word < 0)
                    continue;
                index = static_cast<size_t>(word);
            }
            index = std::min(index, partCount - 1);
            for (const Trelmar::DPoint& p : corners.p)
                rectangles[index].Extend(p);
        }

        ComPtr<IZKRMultiPath> result;
        if (FAILED(NewEngineObject(CLSID_ZKRMultiPath, result)))
            return E_FAIL;
        for (const Trelmar::DRect& r : rectangles) {
            ComPtr<IZKRPath> path;
            if (FAILED(NewEngineObject(CLSID_ZKRPath, path)))
                return E_FAIL;
            path->Query74(&r);
            result->InsertPath(-1, path.Get());
        }
        if (bounds)
            *bounds = result.Detach();
        return S_OK;
    });
}

HRESULT ZKRTextPainter::QueryMultiPartTextPaths(IZKRCanvas* canvas, IZKRGeometry* geometry,
                                                zoltGeometryType type, IZKRMultiPath** paths) {
    if (!canvas) {
        ZOLT_REPORT("piCanvas");
        return E_POINTER;
    }
    if (!geometry) {
        ZOLT_REPORT("piGeometry");
        return E_POINTER;
    }
    return Qon::CallAtBoundary([&]() -> HRESULT {
        TextQueryScope scope(*this, canvas);
        HRESULT hr = scope.Prepare(geometry, type, 0);
        if (FAILED(hr))
            return hr;
        if (!scope.HasText())
            return E_FAIL;
        LabelTextMapper::Ranges words;
        hr = SimplifiedTextWords(words);
        if (FAILED(hr))
            return hr;
        const TextObjectParameters& record = scope.Record();
        ComPtr<IZKRTextPathEnum> cells;
        hr = canvas->GetTextPathEnum(record.originX, record.originY, c_CellOption, cells.Put());
        if (FAILED(hr))
            return hr;
        if (!cells)
            return E_FAIL;

        if (paths)
            *paths = nullptr;
        if (words.Count() == 0)
            return S_OK;
        // Vertical text keeps the character index in its vertex records.
        LONG vertical = 0;
        if (m_ipTextFormatting)
            m_ipTextFormatting->get_Vertical(&vertical);

        // Each word's line runs along the far long side of its cells.
        std::vector<std::vector<Trelmar::DPoint>> lines(words.Count());
        for (;;) {
            ComPtr<IZKRPath> cell;
            if (cells->Next(cell.Put(), nullptr) != S_OK || !cell)
                break;
            const Corners corners = CornersOf(cell.Get());
            // A cell that does not answer is taken as character 0.
            double value = 0.0;
            if (vertical == 1) {
                double vertex[3] = {kNaN, kNaN, kNaN};
                if (SUCCEEDED(cell->Query45(vertex, 1, 1)))
                    value = vertex[2];
            } else {
                cell->Query76(&value);
            }
            const LONG word = WordOf(words, value);
            if (word < 0)
                continue;
            std::vector<Trelmar::DPoint>& line = lines[static_cast<size_t>(word)];
            if (line.empty())
                line.push_back(corners.p[3]);
            line.push_back(corners.p[2]);
        }
        // A word that got no cell leaves the text incomplete: nothing to report.
        if (std::any_of(lines.begin(), lines.end(), [](const auto& l) { return l.empty(); }))
            return S_OK;

        ComPtr<IZKRMultiPath> result;
        if (FAILED(NewEngineObject(CLSID_ZKRMultiPath, result)))
            return E_FAIL;
        for (const std::vector<Trelmar::DPoint>& line : lines) {
            ComPtr<IZKRPath> path;
            if (FAILED(NewEngineObject(CLSID_ZKRPath, path)))
                return E_FAIL;
            path->MoveTo(&line[0]);
            for (size_t i = 1; i < line.size(); ++i)
                path->LineTo(&line[i]);
            result->InsertPath(-1, path.Get());
        }
        if (paths)
            *paths = result.Detach();
        return S_OK;
    });
}

}  // namespace ZKR
