// The reference canvas's current text: the one layout routine every text
// set-up call goes through, and the glyph paths of what it placed.
//
// Spaces: a glyph's ems (GlyphPlacement.h) go into text space, where the
// text is set in font-size units, y down, from the pen at (0, 0), as the
// formatted text's layout records put it for the matrix
// (2048, 0, 0, 0, -2048, 0). Along an engine path, x is the arc length of
// its first figure and y runs toward the right of its direction; each glyph
// is turned to the direction at its origin. The set-up's transformation then
// maps text space into drawing space. The canvas hands every path out moved
// by what its text transformation became since the layout, so a text laid
// out once follows the text transformation from draw to draw.
#pragma once

#include <memory>
#include <vector>

#include "com/ComPtr.h"
#include "engine/canvas/IZKRTextPathEnum.h"
#include "engine/text/IZKRFormattedText.h"
#include "trelmar/Transformation2D.h"

namespace ZKR {

// Where a set-up call puts the text.
enum class TextPlace {
    Characters,  // character text: one line, or along an engine path
    Box,         // lines in the box (0, 0)-(width, height) of text space, y up
    Area,        // lines in the paths of a multipath, in drawing space
    Path,        // along the first figure of the engine path in drawing space
};

// What a set-up call lays out.
struct TextSetup {
    TextPlace place = TextPlace::Characters;
    IZKRFormattedText* text = nullptr;
    // Character text: an engine path to set the text along, or any other
    // object (one line from (0, 0)).
    IUnknown* layout = nullptr;
    Trelmar::Transformation2D transformation;
    // Past the figure's end the glyphs continue along its last segment;
    // without it they stop at the end.
    bool extrapolate = false;
    LONG wrap = 0;
    // Area text: the area, mapped into drawing space by the transformation.
    IZKRMultiPath* area = nullptr;
    // Path text: the baseline's distance to the left of the path.
    double offset = 0.0;
    // Box text: the box.
    double width = 0.0;
    double height = 0.0;
};

struct PlacedGlyph {
    LONG index = 0;  // in the text
    char16_t character = 0;
    Trelmar::Transformation2D toText;  // ems to text space
    // A displacement (x, y) moves the glyph by x * along + y * across.
    Trelmar::DPoint along{1.0, 0.0};
    Trelmar::DPoint across{0.0, 1.0};
    // The line it was set on (the figure for multipart path text).
    LONG line = 0;
};

class ReferenceTextLayout {
public:
    // The one layout routine: every set-up call makes its current text here.
    static HRESULT LayOut(const TextSetup& setup, std::shared_ptr<ReferenceTextLayout>* out);

    const std::vector<PlacedGlyph>& Glyphs() const { return m_glyphs; }
    // The text's length: glyphs are given for some of its characters.
    LONG Length() const { return m_length; }
    IZKRFormattedText* Text() const { return m_text.Get(); }
    const Trelmar::Transformation2D& Transformation() const { return m_transformation; }
    LONG Wrap() const { return m_wrap; }
    // Every character but line breaks and spaces at wrap breaks got a cell.
    bool Fits() const { return m_fits; }

    // The paths of `kind` (zoltZKRTextPathEnumOpts) for the glyphs whose
    // index lies in [first, last), displaced by (x, y) in text space, in
    // drawing space and then moved by `moved` (the canvas's text
    // transformation since the layout); made by `engine`.
    HRESULT MakePaths(IZKREngine* engine, LONG kind, double x, double y, LONG first, LONG last,
                      const Trelmar::Transformation2D& moved,
                      std::vector<ComPtr<IZKRPath>>* out) const;

    // The links of the text: a cell per placed character of each link run
    // that is on, path value the link's index; and, when `lines` is given,
    // one path with a baseline segment per line of each link, from its
    // first placed character's start to its last one's end, each vertex
    // identified by the link's index and valued by the line's. Displaced
    // and mapped as MakePaths.
    HRESULT MakeLinkPaths(IZKREngine* engine, double x, double y,
                          const Trelmar::Transformation2D& moved,
                          std::vector<ComPtr<IZKRPath>>* pieces, ComPtr<IZKRPath>* lines) const;

private:
    Trelmar::Transformation2D Map(const PlacedGlyph& glyph, double x, double y,
                                  const Trelmar::Transformation2D& moved) const;
    HRESULT GlyphPath(IZKREngine* engine, const PlacedGlyph& glyph, LONG kind, double x, double y,
                      const Trelmar::Transformation2D& moved, double pathValue,
                      ComPtr<IZKRPath>* out) const;

    ComPtr<IZKRFormattedText> m_text;
    std::vector<PlacedGlyph> m_glyphs;
    Trelmar::Transformation2D m_transformation;
    LONG m_wrap = 0;
    bool m_fits = true;
    LONG m_length = 0;
};

// An enumerator over `paths` that starts again after its end.
HRESULT CreateTextPathEnum(std::vector<ComPtr<IZKRPath>> paths, IZKRTextPathEnum** out);

}  // namespace ZKR
