// The reference canvas: creation, interfaces, transformations and brackets.
#include "engine/canvas/ReferenceCanvas.h"

#include "engine/geometry/Engine.h"

namespace ZKR {

using CanvasFormat::Args;

namespace {
// These strings serve as bracket kinds, and some as names of recorded calls too. Open, OpenCount
// and CloseInnermost have to be given the same kind, or a count stays at 0 while the bracket is
// open; sharing the constants keeps them in step.
constexpr const char* c_SaveState = "SaveState";
constexpr const char* c_GraphicState = "PushGraphicState";
constexpr const char* c_TextScope = "BeginTextScope";
constexpr const char* c_CurrentText = "CurrentText";
constexpr const char* c_Halo = "BeginHalo";
// All bits set, so each flag test in ApplySnapshot passes and the whole snapshot comes back.
constexpr LONG c_AllParts = ~0;

// The order matters: for a scale by 2 and a move by 10, x = 1 ends at 12 when the scale comes
// first and at 22 when the move does. A nonzero after counts as true, so VARIANT_TRUE, which is
// -1, works as well as 1.
void Multiply(Trelmar::Transformation2D& target, const Trelmar::Transformation2D& factor,
              VARIANT_BOOL after) {
    if (after)
        target.Append(factor);
    else
        target.Multiply(factor);
}
}  // namespace

ComPtr<ReferenceCanvas> ReferenceCanvas::Create() noexcept {
    try {
        ComPtr<ReferenceCanvas> canvas = MakeComObject<ReferenceCanvas>();
        // Other methods use the pen, brush and chain without a null test, so a canvas that lacks a
        // part is given up here. An allocation that throws, such as the make_shared of the record,
        // ends in the catch with the same null.
        if (!canvas || !canvas->m_pen || !canvas->m_brush || !canvas->m_chain ||
            !canvas->m_deviceSettings || !canvas->m_tracker || !canvas->m_ownEngine)
            return nullptr;
        return canvas;
    } catch (...) {
        return nullptr;
    }
}

// The parts share the canvas's record; the device settings alone get none. Members are initialised
// in the order the class declares them, not the order written here, so m_record has to be declared
// before the parts that are given it.
ReferenceCanvas::ReferenceCanvas()
    : m_record(std::make_shared<CanvasCallRecord>()),
      m_pen(MakeComObject<ReferencePen>(m_record)),
      m_brush(MakeComObject<ReferenceBrush>(m_record)),
      m_chain(MakeComObject<ReferenceTransformationChain>(m_record)),
      m_deviceSettings(MakeComObject<ReferenceDeviceSettings>()),
      m_tracker(MakeComObject<ReferenceCancelTracker>(m_record)),
      m_ownEngine(MakeComObject<ReferenceEngine>(m_record)) {}

// Hides three optional interfaces while their switches are off, so drawing code meets a canvas
// without them. COM expects an object to give the same answer each time, so set the switches
// before handing the canvas out. A null ppv goes on to the base class.
HRESULT ReferenceCanvas::QueryInterface(REFIID iid, void** ppv) {
    if (ppv && ((iid == iid_of<IZKRCancelTrackerSource>() && !m_offerTracker) ||
                (iid == iid_of<IZKRCanvasFWM>() && !m_offerFWM) ||
                (iid == iid_of<IZKRExportCanvas>() && !m_offerExport))) {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    return ComObject::QueryInterface(iid, ppv);
}

// Gathers the problems of the canvas's brackets and of the chain's, which has a checker of its
// own, then locks and scratch buffers still held. Locks make one line with their count, buffers a
// line each: a lock depth of 2 and two buffers add three lines.
std::vector<std::string> ReferenceCanvas::BracketProblems() const {
    std::vector<std::string> problems = m_brackets.Problems();
    for (std::string& p : m_chain->Brackets().Problems())
        problems.push_back(std::move(p));
    if (m_lockDepth > 0)
        problems.push_back("not unlocked: " + std::to_string(m_lockDepth) + " Lock call(s)");
    for (const auto& [cookie, buffer] : m_buffers)
        problems.push_back("scratch buffer " + std::to_string(cookie) + " not given back");
    return problems;
}

// The plain bit is added to the answer only while a halo is open. m_modes keeps its own value, so
// closing the last halo takes the bit away again unless m_modes has it itself.
LONG ReferenceCanvas::Modes() const {
    return m_brackets.OpenCount(c_Halo) ? (m_modes | zoltZKRCanvasModePlain) : m_modes;
}

// Goes by the bracket, not by m_currentText, so text counts as set even when SetCurrentText was
// given a null layout.
bool ReferenceCanvas::HasCurrentText() const {
    return m_brackets.OpenCount(c_CurrentText) > 0;
}

size_t ReferenceCanvas::TextScopeDepth() const {
    return m_brackets.OpenCount(c_TextScope);
}

// The innermost clip alone, not cut with the clips around it. A default rectangle answers both for
// no clip and for one whose SetClipRect has not come yet.
Trelmar::DRect ReferenceCanvas::ClipRect() const {
    return m_clips.empty() ? Trelmar::DRect() : m_clips.back().rect;
}

// Copies by value, so later changes do not reach the snapshot. Colours and textures in the brush
// state are held by reference, not duplicated. Clips and the current text are not part of it.
ReferenceCanvas::Snapshot ReferenceCanvas::TakeSnapshot() const {
    return {m_transformations, m_pen->State(), m_brush->State()};
}

// Parts whose flag is missing keep their present value. Pen and brush get their state back in
// place, so pointers to them handed out before stay good and see the restored values.
void ReferenceCanvas::ApplySnapshot(const Snapshot& s, LONG flags) {
    if (flags & zoltZKRGraphicStateLocal)
        m_transformations.local = s.transformations.local;
    if (flags & zoltZKRGraphicStateMap)
        m_transformations.map = s.transformations.map;
    if (flags & zoltZKRGraphicStatePage)
        m_transformations.page = s.transformations.page;
    // One flag covers text and marker, so neither can be brought back alone.
    if (flags & zoltZKRGraphicStateText) {
        m_transformations.text = s.transformations.text;
        m_transformations.marker = s.transformations.marker;
    }
    if (flags & zoltZKRGraphicStatePen)
        m_pen->State() = s.pen;
    if (flags & zoltZKRGraphicStateBrush)
        m_brush->State() = s.brush;
}

// Drops what was stored under a bracket's id. It may be called for kinds that stored nothing,
// since erasing an id that is not found does nothing.
void ReferenceCanvas::Forget(uint64_t bracket) {
    m_savedStates.erase(bracket);
    std::erase_if(m_pushes, [&](const GraphicPush& p) { return p.bracket == bracket; });
    std::erase_if(m_clips, [&](const ClipState& c) { return c.bracket == bracket; });
}

// --- IZKRCancelTrackerSource -------------------------------------------------

HRESULT ReferenceCanvas::get_CancelTracker(ICancelTracker** tracker) {
    return Run("get_CancelTracker", {}, [&] {
        if (!tracker)
            return E_POINTER;
        return ComPtr<ICancelTracker>(m_tracker.Get()).CopyTo(tracker);
    });
}

// --- settings ----------------------------------------------------------------

HRESULT ReferenceCanvas::GetEngine(ComPtr<IZKREngine>* engine) {
    // Its own engine unless a test gave another: flags set while drawing on
    // one canvas never reach another.
    *engine = m_engine ? m_engine : ComPtr<IZKREngine>(m_ownEngine.Get());
    return S_OK;
}

HRESULT ReferenceCanvas::get_Engine(IZKREngine** engine) {
    return Run("get_Engine", {}, [&] {
        if (!engine)
            return E_POINTER;
        *engine = nullptr;
        // The out pointer stays null until all has gone well; Detach then passes this pointer's
        // reference to the caller without a second count.
        ComPtr<IZKREngine> e;
        const HRESULT hr = GetEngine(&e);
        if (FAILED(hr))
            return hr;
        *engine = e.Detach();
        return S_OK;
    });
}

HRESULT ReferenceCanvas::get_DeviceSettings(IZKRDeviceSettings** settings) {
    return Run("get_DeviceSettings", {}, [&] {
        if (!settings)
            return E_POINTER;
        *settings = nullptr;
        // S_FALSE passes SUCCEEDED, so a caller has to test the pointer as well, which was set to
        // null above.
        if (!m_offerDeviceSettings)
            return S_FALSE;
        return ComPtr<IZKRDeviceSettings>(m_deviceSettings.Get()).CopyTo(settings);
    });
}

HRESULT ReferenceCanvas::get_Modes(LONG* modes) {
    return Run("get_Modes", {}, [&] {
        if (!modes)
            return E_POINTER;
        *modes = Modes();
        return S_OK;
    });
}

HRESULT ReferenceCanvas::get_Tolerance(double* tolerance) {
    return Run("get_Tolerance", {}, [&] {
        if (!tolerance)
            return E_POINTER;
        *tolerance = m_tolerance;
        return S_OK;
    });
}

HRESULT ReferenceCanvas::QueryVisibleBounds(Trelmar::DRect* bounds) {
    return Run("QueryVisibleBounds", {}, [&] {
        if (!bounds)
            return E_POINTER;
        *bounds = m_visibleBounds;
        return S_OK;
    });
}

HRESULT ReferenceCanvas::QueryBounds27(Trelmar::DRect* bounds) {
    return Run("QueryBounds27", {}, [&] {
        if (!bounds)
            return E_POINTER;
        *bounds = m_surfaceBounds;
        return S_OK;
    });
}

HRESULT ReferenceCanvas::get_FlipY(VARIANT_BOOL* flip) {
    return Run("get_FlipY", {}, [&] {
        if (!flip)
            return E_POINTER;
        *flip = m_flipY;
        return S_OK;
    });
}

HRESULT ReferenceCanvas::put_FlipY(VARIANT_BOOL flip) {
    return Run("put_FlipY", Args(flip), [&] {
        m_flipY = flip;
        return S_OK;
    });
}

HRESULT ReferenceCanvas::get_ColorRenderingIntent(LONG* intent) {
    return Run("get_ColorRenderingIntent", {}, [&] {
        if (!intent)
            return E_POINTER;
        *intent = m_colorIntent;
        return S_OK;
    });
}

HRESULT ReferenceCanvas::get_ColorConversionFlag(VARIANT_BOOL* flag) {
    return Run("get_ColorConversionFlag", {}, [&] {
        if (!flag)
            return E_POINTER;
        *flag = m_colorConversionFlag;
        return S_OK;
    });
}

HRESULT ReferenceCanvas::get_OverrideFlag(VARIANT_BOOL* flag) {
    return Run("get_OverrideFlag", {}, [&] {
        if (!flag)
            return E_POINTER;
        *flag = m_overrideFlag;
        return S_OK;
    });
}

HRESULT ReferenceCanvas::get_OverrideSymbol(IUnknown** symbol) {
    return Run("get_OverrideSymbol", {}, [&] {
        if (!symbol)
            return E_POINTER;
        return m_overrideSymbol.CopyTo(symbol);
    });
}

// --- transformations ---------------------------------------------------------

HRESULT ReferenceCanvas::get_Transformation(Trelmar::Transformation2D* transformation) {
    return Run("get_Transformation", {}, [&] {
        if (!transformation)
            return E_POINTER;
        *transformation = m_transformations.local;
        return S_OK;
    });
}

HRESULT ReferenceCanvas::put_Transformation(const Trelmar::Transformation2D* transformation) {
    // Args gets the pointer before the null test inside runs, so it has to take null. The same
    // holds for the other calls that put or multiply a transformation.
    return Run("put_Transformation", Args(transformation), [&] {
        if (!transformation)
            return E_POINTER;
        m_transformations.local = *transformation;
        return S_OK;
    });
}

HRESULT ReferenceCanvas::ResetTransformation() {
    return Run("ResetTransformation", {}, [&] {
        m_transformations.local.SetIdentity();
        return S_OK;
    });
}

HRESULT ReferenceCanvas::MultiplyTransformation(const Trelmar::Transformation2D* factor,
                                                VARIANT_BOOL after) {
    return Run("MultiplyTransformation", Args(factor, after), [&] {
        if (!factor)
            return E_POINTER;
        Multiply(m_transformations.local, *factor, after);
        return S_OK;
    });
}

HRESULT ReferenceCanvas::get_MapTransformation(Trelmar::Transformation2D* transformation) {
    return Run("get_MapTransformation", {}, [&] {
        if (!transformation)
            return E_POINTER;
        *transformation = m_transformations.map;
        return S_OK;
    });
}

HRESULT ReferenceCanvas::put_MapTransformation(const Trelmar::Transformation2D* transformation) {
    return Run("put_MapTransformation", Args(transformation), [&] {
        if (!transformation)
            return E_POINTER;
        m_transformations.map = *transformation;
        return S_OK;
    });
}

HRESULT ReferenceCanvas::ResetMapTransformation() {
    return Run("ResetMapTransformation", {}, [&] {
        m_transformations.map.SetIdentity();
        return S_OK;
    });
}

HRESULT ReferenceCanvas::OffsetMapTransformation(double dx, double dy) {
    return Run("OffsetMapTransformation", Args(dx, dy), [&] {
        // Appended, as Multiply does when after is nonzero. Offsets in a row add up: (3, 0) and
        // then (4, 0) move x by 7.
        m_transformations.map.Append(Trelmar::Transformation2D::Translation(dx, dy));
        return S_OK;
    });
}

HRESULT ReferenceCanvas::get_PageTransformation(Trelmar::Transformation2D* transformation) {
    return Run("get_PageTransformation", {}, [&] {
        if (!transformation)
            return E_POINTER;
        *transformation = m_transformations.page;
        return S_OK;
    });
}

HRESULT ReferenceCanvas::put_PageTransformation(const Trelmar::Transformation2D* transformation) {
    return Run("put_PageTransformation", Args(transformation), [&] {
        if (!transformation)
            return E_POINTER;
        m_transformations.page = *transformation;
        return S_OK;
    });
}

HRESULT ReferenceCanvas::MultiplyPageTransformation(const Trelmar::Transformation2D* factor,
                                                    VARIANT_BOOL after) {
    return Run("MultiplyPageTransformation", Args(factor, after), [&] {
        if (!factor)
            return E_POINTER;
        Multiply(m_transformations.page, *factor, after);
        return S_OK;
    });
}

HRESULT ReferenceCanvas::get_TextTransformation(Trelmar::Transformation2D* transformation) {
    return Run("get_TextTransformation", {}, [&] {
        if (!transformation)
            return E_POINTER;
        *transformation = m_transformations.text;
        return S_OK;
    });
}

HRESULT ReferenceCanvas::put_TextTransformation(const Trelmar::Transformation2D* transformation) {
    return Run("put_TextTransformation", Args(transformation), [&] {
        if (!transformation)
            return E_POINTER;
        m_transformations.text = *transformation;
        return S_OK;
    });
}

HRESULT ReferenceCanvas::ResetTextTransformation() {
    return Run("ResetTextTransformation", {}, [&] {
        // Leaves the marker transformation alone, though the two are saved and restored together.
        m_transformations.text.SetIdentity();
        return S_OK;
    });
}

HRESULT ReferenceCanvas::MultiplyTextTransformation(const Trelmar::Transformation2D* factor,
                                                    VARIANT_BOOL after) {
    return Run("MultiplyTextTransformation", Args(factor, after), [&] {
        if (!factor)
            return E_POINTER;
        Multiply(m_transformations.text, *factor, after);
        return S_OK;
    });
}

HRESULT ReferenceCanvas::Multiply61(const Trelmar::Transformation2D* factor, VARIANT_BOOL after) {
    return Run("Multiply61", Args(factor, after), [&] {
        if (!factor)
            return E_POINTER;
        Multiply(m_transformations.marker, *factor, after);
        return S_OK;
    });
}

HRESULT ReferenceCanvas::QueryTransformation132(Trelmar::Transformation2D* transformation) {
    return Run("QueryTransformation132", {}, [&] {
        if (!transformation)
            return E_POINTER;
        *transformation = m_transformations.marker;
        return S_OK;
    });
}

HRESULT ReferenceCanvas::put_Transformation133(const Trelmar::Transformation2D* transformation) {
    return Run("put_Transformation133", Args(transformation), [&] {
        if (!transformation)
            return E_POINTER;
        m_transformations.marker = *transformation;
        return S_OK;
    });
}

HRESULT ReferenceCanvas::get_TransformationChain(IZKRTransformationChain** chain) {
    return Run("get_TransformationChain", {}, [&] {
        if (!chain)
            return E_POINTER;
        return ComPtr<IZKRTransformationChain>(m_chain.Get()).CopyTo(chain);
    });
}

// --- graphic state and brackets ----------------------------------------------

HRESULT ReferenceCanvas::PushGraphicState(LONG flags) {
    return Run(c_GraphicState, Args(flags), [&] {
        // Everything is saved whatever the flags say; they are kept beside the snapshot and choose
        // at the pop. After a push with the pen flag alone, a pop gives back the pen and leaves a
        // changed local transformation as it is.
        Snapshot saved = TakeSnapshot();
        // The -1 stands where a cookie would: PopGraphicState closes this bracket by its kind,
        // innermost first. The id ties it to its entry in m_pushes.
        const uint64_t id = m_brackets.Open(c_GraphicState, -1, false, m_record->CurrentCall());
        m_pushes.push_back({id, flags, std::move(saved)});
        return S_OK;
    });
}

HRESULT ReferenceCanvas::PopGraphicState() {
    return Run("PopGraphicState", {}, [&] {
        if (m_pushes.empty()) {
            m_brackets.Report("nothing to close: " + m_record->CurrentCall());
            return E_UNEXPECTED;
        }
        const uint64_t id = m_brackets.CloseInnermost(c_GraphicState, m_record->CurrentCall());
        for (auto it = m_pushes.rbegin(); it != m_pushes.rend(); ++it) {
            if (it->bracket != id)
                continue;
            ApplySnapshot(it->saved, it->flags);
            // A reverse iterator's base() lies one past its element, so the next one's base() is
            // the element itself: with three pushes and the last one found, it.base() is the end
            // and std::next(it).base() is index 2. The break must follow, as erase spoils the
            // loop's iterators.
            m_pushes.erase(std::next(it).base());
            break;
        }
        return S_OK;
    });
}

HRESULT ReferenceCanvas::SaveState(LONG* cookie) {
    return Run(c_SaveState, {}, [&] {
        if (!cookie)
            return E_POINTER;
        // Copied before a number is used up or a bracket opened, so a copy that throws leaves
        // neither behind.
        Snapshot saved = TakeSnapshot();
        // The counter is the one OpenCookieBracket uses too, so a cookie is enough to find its
        // bracket, of whatever kind.
        const LONG c = m_nextCookie++;
        const uint64_t id = m_brackets.Open(c_SaveState, c, false, m_record->CurrentCall());
        m_savedStates.emplace(id, std::move(saved));
        *cookie = c;
        return S_OK;
    });
}

HRESULT ReferenceCanvas::RestoreState(LONG cookie) {
    return Run("RestoreState", Args(cookie), [&] {
        // Closes the bracket that has this cookie, whatever its kind, with those opened inside it
        // and still open; the one asked for comes last in the list. After SaveState,
        // PushGraphicState and BeginClip, restoring the save's cookie ends all three.
        std::vector<BracketChecker::Entry> closed =
            m_brackets.CloseCookie(cookie, m_record->CurrentCall());
        if (closed.empty())
            return E_INVALIDARG;
        const BracketChecker::Entry& target = closed.back();
        // A clip, group or halo only ends; just a saved state brings values back.
        if (target.kind == c_SaveState) {
            const auto it = m_savedStates.find(target.id);
            if (it != m_savedStates.end())
                ApplySnapshot(it->second, c_AllParts);
        }
        // Comes after ApplySnapshot, since Forget erases the snapshot that call reads. Enclosed
        // pushes are dropped without being applied, so a later PopGraphicState does not find one
        // whose bracket is gone.
        for (const BracketChecker::Entry& e : closed)
            Forget(e.id);
        return S_OK;
    });
}

// The common part of the calls that hand out a cookie. Call it inside Run, as CurrentCall()
// supplies the text the bracket is opened with. A null cookie fails before a number is taken or a
// bracket opened. The bracket id is optional, for callers that store something under it.
HRESULT ReferenceCanvas::OpenCookieBracket(const char* kind, LONG* cookie, uint64_t* bracket) {
    if (!cookie)
        return E_POINTER;
    const LONG c = m_nextCookie++;
    const uint64_t id = m_brackets.Open(kind, c, true, m_record->CurrentCall());
    if (bracket)
        *bracket = id;
    *cookie = c;
    return S_OK;
}

HRESULT ReferenceCanvas::BeginClip(LONG flags, LONG* cookie) {
    return Run("BeginClip", Args(flags), [&] {
        uint64_t id = 0;
        // Room is made first, so the push_back below need not allocate. Running out of memory then
        // happens before the bracket opens, not after, when it would be open with no clip entry.
        m_clips.reserve(m_clips.size() + 1);
        const HRESULT hr = OpenCookieBracket("BeginClip", cookie, &id);
        if (SUCCEEDED(hr))
            m_clips.push_back({id, Trelmar::DRect()});
        return hr;
    });
}

HRESULT ReferenceCanvas::SetClipRect(const Trelmar::DRect* rect) {
    return Run("SetClipRect", Args(rect), [&] {
        if (!rect)
            return E_POINTER;
        if (m_clips.empty()) {
            m_brackets.Report("no clip open: " + m_record->CurrentCall());
            return E_UNEXPECTED;
        }
        // Replaces the innermost clip's rectangle; a second call does not cut it with the first.
        m_clips.back().rect = *rect;
        return S_OK;
    });
}

HRESULT ReferenceCanvas::BeginGroup(LONG flags, LONG* cookie) {
    return Run("BeginGroup", Args(flags), [&] { return OpenCookieBracket("BeginGroup", cookie); });
}

HRESULT ReferenceCanvas::BeginHalo(double size, IZKRColor* color, LONG* cookie) {
    // Size and colour are recorded, not kept; the open bracket itself is what Modes() looks for.
    return Run(c_Halo, Args(size, m_record->Label(color, "color")),
               [&] { return OpenCookieBracket(c_Halo, cookie); });
}

HRESULT ReferenceCanvas::BeginFWM(LONG* cookie) {
    return Run("BeginFWM", {}, [&] { return OpenCookieBracket("BeginFWM", cookie); });
}

HRESULT ReferenceCanvas::BeginTransparencyGroup(double opacity, LONG blendingMode, LONG* cookie) {
    return Run("BeginTransparencyGroup", Args(opacity, blendingMode),
               [&] { return OpenCookieBracket("BeginTransparencyGroup", cookie); });
}

HRESULT ReferenceCanvas::SetMaterial(IUnknown* texture, LONG flags, LONG* cookie) {
    return Run("SetMaterial", Args(m_record->Label(texture, "texture"), flags), [&] {
        const HRESULT hr = OpenCookieBracket("SetMaterial", cookie);
        if (SUCCEEDED(hr))
            m_lastMaterial = texture;
        return hr;
    });
}

HRESULT ReferenceCanvas::Call99(IUnknown* colorObject, IZKRColor* color, LONG* cookie) {
    return Run("Call99",
               Args(m_record->Label(colorObject, "object"), m_record->Label(color, "color")),
               [&] { return OpenCookieBracket("Call99", cookie); });
}

HRESULT ReferenceCanvas::get_UseTextScope(VARIANT_BOOL* use) {
    return Run("get_UseTextScope", {}, [&] {
        if (!use)
            return E_POINTER;
        *use = m_useTextScope;
        return S_OK;
    });
}

HRESULT ReferenceCanvas::BeginTextScope() {
    return Run(c_TextScope, {}, [&] {
        m_brackets.Open(c_TextScope, -1, false, m_record->CurrentCall());
        return S_OK;
    });
}

HRESULT ReferenceCanvas::EndTextScope() {
    return Run("EndTextScope", {}, [&] {
        // Counts brackets where PopGraphicState looks at m_pushes, since a text scope saves no
        // state.
        if (!m_brackets.OpenCount(c_TextScope)) {
            m_brackets.Report("nothing to close: " + m_record->CurrentCall());
            return E_UNEXPECTED;
        }
        m_brackets.CloseInnermost(c_TextScope, m_record->CurrentCall());
        return S_OK;
    });
}

HRESULT ReferenceCanvas::SetCurrentText(std::shared_ptr<ReferenceTextLayout> layout) {
    m_currentText = std::move(layout);
    m_textTransformationAtLayout = m_transformations.text;
    // Text set over earlier text stays in the bracket already open, so one ClearCurrentText is
    // enough however often it was set.
    if (!m_brackets.OpenCount(c_CurrentText))
        m_brackets.Open(c_CurrentText, -1, false, m_record->CurrentCall());
    return S_OK;
}

// What has to be combined with the layout's transformation to give the present one: (text *
// inverse) * then is text again. If the move was 10 at layout and is 15 now, the answer is a move
// of 5.
Trelmar::Transformation2D ReferenceCanvas::TextMovedSinceLayout() const {
    const Trelmar::Transformation2D& then = m_textTransformationAtLayout;
    // Equal transformations are answered without the inverse, which could bring in rounding. A
    // determinant of 0 has no inverse, so that case answers as not moved.
    if (m_transformations.text == then || then.Determinant() == 0.0)
        return Trelmar::Transformation2D();
    return m_transformations.text * then.Inverse();
}

HRESULT ReferenceCanvas::ClearCurrentText() {
    return Run("ClearCurrentText", {}, [&] {
        m_currentText.reset();
        // No text set is no error: the call still answers S_OK.
        if (m_brackets.OpenCount(c_CurrentText))
            m_brackets.CloseInnermost(c_CurrentText, m_record->CurrentCall());
        return S_OK;
    });
}

}  // namespace ZKR
