/*
 * Sorts the cells into word groups and gathers the two long sides of each group as separate chains
 * of points. ExtendEnvelopeChain trims or lengthens a chain where a new side meets it; otherwise
 * the ends of the side are appended. Groups with two usable chains become figures of one shared
 * path, which the halo may then widen.
 */
#include "text/LineTextEnvelope.h"

#include <array>
#include <cmath>
#include <limits>

#include "com/ComPtr.h"
#include "engine/canvas/IZKRTextPathEnum.h"
#include "qoncore/Boundary.h"
#include "qoncore/Stream.h"
#include "text/NewEngineObject.h"

namespace ZKR {

using Trelmar::DPoint;

namespace {

// Below this the edge and a chain segment count as parallel.
constexpr double c_ParallelLimit = 1.1920928955078125e-7;
constexpr float c_MiterLimit = 10.0f;

double SquaredLength(const DPoint& v) {
    return v.x * v.x + v.y * v.y;
}

// The word holding the cell's character, or -1 when it is in none. Without
// words every cell belongs to the single group 0.
long GroupOf(IZKRPath* cell, const LabelTextMapper::Ranges& words) {
    if (words.IsEmpty())
        return 0;
    double value = 0.0;
    cell->Query76(&value);
    // An index that is no number or lies beyond the character range can
    // belong to no word.
    if (!std::isfinite(value) || value <= -2147483649.0 || value >= 2147483648.0)
        return -1;
    // The cast drops the fraction, so the limits above lie one past the LONG range: 2147483647.5
    // still gives 2147483647.
    const LONG index = static_cast<LONG>(value);
    for (size_t w = 0; w < words.Count(); ++w)
        if (words[w].start <= index && index < words[w].end)
            return static_cast<long>(w);
    return -1;
}

HRESULT Build(IZKRPath** envelope, IZKRTextPathEnum* cells, const LabelTextMapper::Ranges& words,
              bool halo, double haloExtent, double tolerance) {
    // Two chains per group: along corners 1-2 and along corners 4-3.
    std::vector<std::array<EnvelopeChain, 2>> groups(words.IsEmpty() ? 1 : words.Count());
    for (;;) {
        ComPtr<IZKRPath> cell;
        if (cells->Next(cell.Put(), nullptr) != S_OK || !cell)
            break;
        DPoint corner[4];
        LONG flags[4] = {};
        // A path of fewer than four points is no cell.
        if (FAILED(cell->QueryPoints(corner, flags, 4)))
            continue;
        const long group = GroupOf(cell.Get(), words);
        if (group < 0)
            continue;
        std::array<EnvelopeChain, 2>& chains = groups[static_cast<size_t>(group)];
        const bool firstDealt = ExtendEnvelopeChain(corner[0], corner[1], chains[0]);
        const bool secondDealt = ExtendEnvelopeChain(corner[3], corner[2], chains[1]);
        // A cell whose end side has no length here adds no point for that end to either chain.
        if (SquaredLength(corner[3] - corner[0]) > 0.0) {
            if (!firstDealt)
                chains[0].push_back(corner[0]);
            if (!secondDealt)
                chains[1].push_back(corner[3]);
        }
        if (SquaredLength(corner[2] - corner[1]) > 0.0) {
            if (!firstDealt)
                chains[0].push_back(corner[1]);
            if (!secondDealt)
                chains[1].push_back(corner[2]);
        }
    }

    ComPtr<IZKRPath> path;
    for (const std::array<EnvelopeChain, 2>& chains : groups) {
        if (chains[0].size() < 2 || chains[1].size() < 2)
            continue;
        if (!path) {
            const HRESULT hr = NewEngineObject(CLSID_ZKRPath, path);
            if (FAILED(hr))
                return hr;
        }
        path->MoveTo(&chains[0].front());
        for (size_t i = 1; i < chains[0].size(); ++i)
            path->LineTo(&chains[0][i]);
        // Going back in reverse keeps the outline from crossing itself: a single cell (0,0),
        // (10,0), (10,5), (0,5) gives the chains (0,0), (10,0) and (0,5), (10,5), and the path
        // visits the corners in cell order.
        for (auto it = chains[1].rbegin(); it != chains[1].rend(); ++it)
            path->LineTo(&*it);
        path->Call54();
    }
    if (!path)
        return S_FALSE;

    if (halo) {
        ComPtr<IZKRPath> widened;
        // A failed clone keeps the outline without halo, while a failure in a later step gives up
        // the whole envelope.
        if (SUCCEEDED(path->ClonePath(widened.Put())) && widened) {
            HRESULT hr = widened->Call39(haloExtent, 0, 0, c_MiterLimit, tolerance);
            if (SUCCEEDED(hr))
                hr = widened->Call79(0, tolerance, 0, 0);
            if (SUCCEEDED(hr))
                hr = path->Call80(widened.Get(), 1, nullptr, 0, tolerance);
            if (FAILED(hr))
                return hr;
        }
    }
    *envelope = path.Detach();
    return S_OK;
}

}  // namespace

bool ExtendEnvelopeChain(const DPoint& a, const DPoint& b, EnvelopeChain& chain) {
    const size_t n = chain.size();
    if (n < 2)
        return false;
    const DPoint d = b - a;
    // Segments are tried from the oldest on, and the first that is parallel or is met ends the
    // search.
    for (size_t i = 2; i <= n; ++i) {
        const DPoint c0 = chain[i - 2];
        const DPoint e = chain[i - 1] - c0;
        const double cross = d.y * e.x - d.x * e.y;
        // A parallel edge, or one of no length, adds at most its end. Against the segment
        // (0,0)-(10,0), the edge (10,0)-(20,0) appends (20,0), since 400 exceeds 100; (2,0)-(8,0)
        // appends nothing yet counts as dealt with.
        if (std::fabs(cross) <= c_ParallelLimit) {
            if (SquaredLength(b - c0) > SquaredLength(e))
                chain.push_back(b);
            return true;
        }
        // s and t place the meeting point along the segment and the edge, as fractions of their
        // lengths; negative ones lie before the start. For the segment (0,0)-(10,0) and the edge
        // (4,-4)-(14,6), s is 0.8 and t is 0.4, so the chain becomes (0,0), (8,0), (14,6).
        const double s = (d.y * (a.x - c0.x) - d.x * (a.y - c0.y)) / cross;
        const double t = ((a.x - c0.x) * e.y - (a.y - c0.y) * e.x) / cross;
        if (-1.0 < s && s < 1.0 && -1.0 < t && t < 1.0) {
            chain.resize(i - 1);
            chain.push_back({c0.x + s * e.x, c0.y + s * e.y});
            chain.push_back(b);
            return true;
        }
    }
    return false;
}

void BuildLineTextEnvelope(IZKRPath** envelope, IZKRTextPathEnum* cells,
                           const LabelTextMapper::Ranges& words, bool halo, double haloExtent,
                           double tolerance) {
    if (!envelope)
        return;
    *envelope = nullptr;
    if (!cells)
        return;
    // Running out of memory, like a failed step, leaves the envelope null.
    IZKRPath* built = nullptr;
    // The test is for S_OK and not for mere success, because Build answers S_FALSE without a path
    // when no group gave a figure.
    if (Qon::CallAtBoundary(
            [&] { return Build(&built, cells, words, halo, haloExtent, tolerance); }) == S_OK)
        *envelope = built;
}

}  // namespace ZKR
