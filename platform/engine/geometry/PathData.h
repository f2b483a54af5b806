// The content of an engine path: its storage in one of two forms, the
// per-vertex values, identifiers and z values, and the path's own value.
//
// Kind 0 keeps the vertex-list form (`simple` is authoritative), any other
// kind the straight-segment form (`linear` is). The per-vertex arrays run
// parallel to the vertices of the current form and are brought back to the
// vertex count (padding with 0) before every use, since the storage can be
// changed directly through IZKRSimplePathAccess.
#pragma once

#include <vector>

#include "com/Types.h"
#include "trelmar/LinearPath.h"
#include "trelmar/SimplePath.h"
#include "trelmar/Transformation2D.h"

namespace zolt::engine {

class PathData {
public:
    LONG Kind() const { return m_kind; }
    // Switches the form; false (unchanged) when curves would be lost.
    bool SetKind(LONG kind);

    size_t VertexCount() const;
    // The vertex list, converted from the straight-segment form when that is current.
    const Trelmar::SimplePath& Simple() const;
    // The form-independent path flags (fill rule).
    uint32_t Flags() const;
    void SetFlags(uint32_t flags);
    bool HasCurves() const { return m_kind == 0 && m_simple.HasCurves(); }
    size_t FigureCount() const;

    // Direct storage access: makes the asked form current.
    Trelmar::SimplePath* SimpleStorage();
    Trelmar::LinearPath* LinearStorage();  // null when the path has curves

    // Changes the vertex list through `edit`; the form is kept unless curves
    // appeared, which make it kind 0. The per-vertex arrays follow `source`
    // when given (new vertex i takes the data of old vertex source[i],
    // SIZE_MAX for none), else they are padded or cut to the new count.
    template <class Edit>
    void EditSimple(Edit edit, const std::vector<size_t>* source = nullptr);
    // Replaces the vertex list; per-vertex data resets to 0.
    void ReplaceSimple(Trelmar::SimplePath path);

    // Fast building in either form.
    void MoveTo(const Trelmar::DPoint& p);
    void LineTo(const Trelmar::DPoint& p);
    bool CloseFigure();
    void CloseAllFigures();
    void Clear();

    // Per-vertex data, always sized to VertexCount().
    std::vector<double>& Values();
    std::vector<double>& Ids();
    std::vector<double>& Z();
    bool HasValues() const { return m_hasValues; }
    void SetHasValues() { m_hasValues = true; }
    double PathValue() const { return m_pathValue; }
    void SetPathValue(double v) { m_pathValue = v; }

    void Transform(const Trelmar::Transformation2D& t);

private:
    void Sync() const;
    void Remap(const std::vector<size_t>& source);

    LONG m_kind = 0;
    Trelmar::SimplePath m_simple;
    Trelmar::LinearPath m_linear;
    mutable Trelmar::SimplePath m_view;  // Simple() of the straight-segment form
    mutable std::vector<double> m_values, m_ids, m_z;
    bool m_hasValues = false;
    double m_pathValue = 0.0;
};

template <class Edit>
void PathData::EditSimple(Edit edit, const std::vector<size_t>* source) {
    Sync();
    if (m_kind != 0)
        Trelmar::ToSimplePath(m_linear, &m_simple);
    edit(m_simple);
    if (m_kind != 0) {
        if (m_simple.HasCurves())
            m_kind = 0;
        else
            Trelmar::ToLinearPath(m_simple, &m_linear);
    }
    if (source)
        Remap(*source);
    Sync();
}

}  // namespace zolt::engine
