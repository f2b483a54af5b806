// The text painter's link boundaries: where the links of its text lie once
// it is laid out on a geometry (the glyph pieces and underlines of each link
// and its target).
#include <cmath>
#include <map>

#include "com/OleAuto.h"
#include "engine/geometry/Geometry.h"
#include "qoncore/Assert.h"
#include "qoncore/Boundary.h"
#include "text/NewEngineObject.h"
#include "text/TextQueryScope.h"
#include "text/ZKRTextPainter.h"

namespace ZKR {

namespace {

// Per link index, ascending: the path that collects its pieces or lines.
using LinkPaths = std::map<LONG, ComPtr<IZKRPath>>;

// The link index a piece or segment carries: the integer part of its value.
// False for a negative index, and for a value no index can have.
bool LinkIndexOf(double value, LONG& index) {
    const double whole = std::trunc(value);
    if (!(whole >= 0.0) || whole > 2147483647.0)
        return false;
    index = static_cast<LONG>(whole);
    return true;
}

// S_OK when some link of the text is on (flag TRUE) and of kind 0, S_FALSE
// when none is; E_FAIL without a link table or links.
HRESULT FindUsableLink(IZKRFormattedText* text) {
    LONG count = 0;
    if (FAILED(text->Query39(&count)) || count < 1)
        return E_FAIL;
    for (LONG i = 0; i < count; ++i) {
        LONG value = 0;
        SHORT flag = 0;
        LONG kind = -1;
        if (SUCCEEDED(text->QueryLink40(i, &value, &flag, nullptr, &kind)) &&
            flag == VARIANT_TRUE && kind == 0)
            return S_OK;
    }
    return S_FALSE;
}

// The path of `index` in `paths`, made on first use; `made` says whether it
// is new.
HRESULT LinkPath(LinkPaths& paths, LONG index, IZKRPath*& path, bool& made) {
    ComPtr<IZKRPath>& entry = paths[index];
    made = !entry;
    if (made && FAILED(NewEngineObject(CLSID_ZKRPath, entry))) {
        paths.erase(index);
        return E_OUTOFMEMORY;
    }
    path = entry.Get();
    return S_OK;
}

// Every path of `paths` in ascending link index, each first mapped by
// `transform` when one is given.
HRESULT CollectPaths(const LinkPaths& paths, const Trelmar::Transformation2D* transform,
                     ComPtr<IZKRMultiPath>& out) {
    if (FAILED(NewEngineObject(CLSID_ZKRMultiPath, out)))
        return E_OUTOFMEMORY;
    for (const auto& [index, path] : paths) {
        if (transform)
            path->Transform(transform);
        out->InsertPath(-1, path.Get());
    }
    return S_OK;
}

// The target of each link of `paths` in ascending link index; an element
// stays null when its link does not answer.
HRESULT CollectTargets(IZKRFormattedText* text, const LinkPaths& paths, zolt::SafeArrayPtr& out) {
    out = zolt::SafeArrayPtr(SafeArrayCreateVector(VT_BSTR, 0, static_cast<ULONG>(paths.size())));
    if (!out.Get())
        return E_OUTOFMEMORY;
    void* data = nullptr;
    HRESULT hr = SafeArrayAccessData(out.Get(), &data);
    if (FAILED(hr))
        return hr;
    BSTR* elements = static_cast<BSTR*>(data);
    size_t i = 0;
    for (const auto& entry : paths) {
        LONG value = 0;
        SHORT flag = 0;
        LONG kind = 0;
        BSTR target = nullptr;
        if (SUCCEEDED(text->QueryLink40(entry.first, &value, &flag, &target, &kind)))
            elements[i] = target;
        else
            SysFreeString(target);
        ++i;
    }
    return SafeArrayUnaccessData(out.Get());
}

// The underline figures of each link from the canvas's underline path: a
// figure runs on while consecutive segments of one part belong to the same
// link.
HRESULT CollectUnderlines(IZKRPath* underlines, LinkPaths& lines) {
    ComPtr<IZKRPathCursor> cursor;
    HRESULT hr = underlines->Query41(cursor.Put());
    if (FAILED(hr))
        return hr;
    if (!cursor)
        return E_FAIL;
    for (HRESULT part = cursor->FirstPart(0); part == S_OK; part = cursor->NextPart(0)) {
        bool newFigure = true;
        LONG previous = -1;
        for (HRESULT segment = cursor->FirstSegment(0); segment == S_OK;
             segment = cursor->NextSegment(0)) {
            double a = -1.0;
            double b = -1.0;
            cursor->QueryValues21(&a, &b);
            LONG index = -1;
            if (!LinkIndexOf(a, index)) {
                previous = -1;
                continue;
            }
            if (index != previous)
                newFigure = true;
            Trelmar::DPoint p0;
            Trelmar::DPoint p1;
            cursor->QueryPointAt(0.0, &p0);
            cursor->QueryPointAt(1.0, &p1);
            IZKRPath* path = nullptr;
            bool made = false;
            hr = LinkPath(lines, index, path, made);
            if (FAILED(hr))
                return hr;
            if (made) {
                path->Call20();
                newFigure = true;
            }
            double c = -1.0;
            double d = -1.0;
            cursor->QueryValues22(&c, &d);
            if (newFigure)
                path->Call53(p0.x, p0.y, c);
            path->LineTo(&p1);
            path->Call58(c);
            newFigure = false;
            previous = index;
        }
    }
    return S_OK;
}

}  // namespace

HRESULT ZKRTextPainter::QueryLinkBoundaries(IZKRCanvas* canvas, IZKRGeometry* geometry,
                                            zoltGeometryType type, IZKRMultiPath** boundaries,
                                            IZKRMultiPath** lines, SAFEARRAY** targets) {
    if (!canvas) {
        ZOLT_REPORT("piCanvas");
        return E_POINTER;
    }
    if (!geometry) {
        ZOLT_REPORT("piGeometry");
        return E_POINTER;
    }
    // Nothing is handed out before every result is made: a failure on the
    // way leaves the caller with no result to release.
    if (boundaries)
        *boundaries = nullptr;
    if (lines)
        *lines = nullptr;
    if (targets)
        *targets = nullptr;

    if (!m_ipFormattedText) {
        Trelmar::DRect extent;
        const HRESULT hr = RealizeText(nullptr, &extent, nullptr, nullptr, nullptr, LayoutFlags(),
                                       &m_textParts, 0, true);
        if (FAILED(hr))
            return hr;
        if (!m_ipFormattedText)
            return E_FAIL;
    }
    const ComPtr<IZKRFormattedText> text = m_ipFormattedText;
    // A text without a usable link is not laid out at all.
    HRESULT hr = FindUsableLink(text.Get());
    if (hr != S_OK)
        return hr;

    return Qon::CallAtBoundary([&]() -> HRESULT {
        TextQueryScope scope(*this, canvas);
        HRESULT step = scope.Prepare(geometry, type, 0);
        if (FAILED(step))
            return step;
        if (!scope.HasText())
            return E_FAIL;
        const TextObjectParameters& record = scope.Record();

        ComPtr<IZKRTextPathEnum> pieces;
        ComPtr<IZKRPath> underlines;
        step = canvas->GetTextLinkPathEnum(record.originX, record.originY, pieces.Put(),
                                           lines ? underlines.Put() : nullptr);
        if (FAILED(step))
            return step;
        if (!pieces)
            return E_FAIL;

        const Trelmar::Transformation2D* area =
            record.kind == c_KindArea && !record.areaRotation.IsIdentity() ? &record.areaRotation
                                                                           : nullptr;
        LinkPaths links;
        for (;;) {
            ComPtr<IZKRPath> piece;
            if (pieces->Next(piece.Put(), nullptr) != S_OK)
                break;
            if (!piece)
                continue;
            double value = 0.0;
            piece->Query76(&value);
            LONG index = -1;
            if (!LinkIndexOf(value, index))
                continue;
            IZKRPath* path = nullptr;
            bool made = false;
            step = LinkPath(links, index, path, made);
            if (FAILED(step))
                return step;
            path->Call34(piece.Get(), area);
        }
        if (links.empty())
            return S_FALSE;

        ComPtr<IZKRMultiPath> boundaryResult;
        if (boundaries) {
            step = CollectPaths(links, nullptr, boundaryResult);
            if (FAILED(step))
                return step;
        }
        zolt::SafeArrayPtr targetResult;
        if (targets) {
            step = CollectTargets(text.Get(), links, targetResult);
            if (FAILED(step))
                return step;
        }
        ComPtr<IZKRMultiPath> lineResult;
        if (lines && underlines) {
            LinkPaths lineMap;
            step = CollectUnderlines(underlines.Get(), lineMap);
            if (SUCCEEDED(step))
                step = CollectPaths(lineMap, area, lineResult);
            if (FAILED(step))
                return step;
        }

        if (boundaries)
            *boundaries = boundaryResult.Detach();
        if (targets)
            *targets = targetResult.Detach();
        if (lines)
            *lines = lineResult.Detach();
        return S_OK;
    });
}

}  // namespace ZKR
