// The envelope of text laid along a line: for each word, the figure that
// runs along one long side of its glyph cells and back along the other,
// widened by the halo when there is one.
#pragma once

#include <utility>
#include <vector>

#include "engine/canvas/IZKRCanvas.h"
#include "engine/geometry/Geometry.h"
#include "symbols/LabelTextMapper.h"
#include "trelmar/DPoint.h"

namespace ZKR {

// The points of one long side of a word's cells, in cell order.
using EnvelopeChain = std::vector<Trelmar::DPoint>;

// Builds the envelope of the cells (four-point paths, corners 1-2 and 4-3
// the long sides) grouped by the [start, end) character ranges of `words`
// (none: one group). Writes a new path, or null when there is no figure or
// a step of the halo widening fails.
void BuildLineTextEnvelope(IZKRPath** envelope, IZKRTextPathEnum* cells,
                           const LabelTextMapper::Ranges& words, bool halo, double haloExtent,
                           double tolerance);

// Adds the edge from a to b to the chain where it meets the chain's earlier
// segments; true when it has dealt with the edge itself.
bool ExtendEnvelopeChain(const Trelmar::DPoint& a, const Trelmar::DPoint& b, EnvelopeChain& chain);

}  // namespace ZKR
