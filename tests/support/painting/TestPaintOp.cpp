/*
 * Answers painting calls from public fields that a test sets beforehand. Operations worth tracing
 * go through Called, which logs the call and looks up a scripted result; plain property getters
 * and setters leave no line. Most pointer checks come before the log line, but the path-painting
 * and fill-and-stroke path calls log first. PaintPath also keeps its arguments in paintPaths, for
 * tests that need more than the text.
 */
#include "support/painting/TestPaintOp.h"

namespace ZKRTest {

TestPaintOp::TestPaintOp(std::string opName, zoltZKRPaintingOp opType, Kind kind)
    : name(std::move(opName)), type(opType), m_kind(kind) {
    // The class derives from both optional interfaces whatever its kind, so those the kind leaves
    // out are hidden object by object.
    if (!kind.optimizer)
        Hide<IZKRDrawOptimizer>();
    if (!kind.text)
        Hide<IZKRTextProperties>();
}

HRESULT TestPaintOp::Called(const char* operation, const std::string& args) {
    // Logged before the lookup, so a call scripted to fail still leaves its line. Op "A" gives
    // "A.SetupCanvas" without arguments and "A.PaintPath(path {0 0 10 10})" with them.
    Log(name + "." + operation + (args.empty() ? "" : "(" + args + ")"));
    // The key is the bare operation name, without the op's name in front.
    const auto it = failures.find(operation);
    return it != failures.end() ? it->second : S_OK;
}

HRESULT TestPaintOp::get_Type(zoltZKRPaintingOp* pType) {
    if (!pType)
        return E_POINTER;
    *pType = type;
    return S_OK;
}

HRESULT TestPaintOp::SetupCanvas(IZKRCanvas* piCanvas) {
    return piCanvas ? Called("SetupCanvas") : E_POINTER;
}

HRESULT TestPaintOp::get_GeometricEffect(IZKRGeometricEffect** ppiEffect) {
    if (!ppiEffect)
        return E_POINTER;
    *ppiEffect = nullptr;
    return S_OK;
}

HRESULT TestPaintOp::QueryModifiedGSFlags(LONG* pGraphicStateMask) {
    if (!pGraphicStateMask)
        return E_POINTER;
    const HRESULT hr = Called("QueryModifiedGSFlags");
    // A scripted failure leaves the caller's mask as it was.
    if (SUCCEEDED(hr))
        *pGraphicStateMask = gsFlags;
    return hr;
}

HRESULT TestPaintOp::PaintPath(IZKRCanvas* piCanvas, IZKRPath* piPath, Trelmar::DRect* pClip,
                               double HatchPatternOffset) {
    // The line is written even when a pointer turns out to be null; such a call returns E_POINTER,
    // whatever is scripted, and adds nothing to paintPaths.
    const HRESULT hr = Called("PaintPath", DescribeGeometry(piPath));
    if (!piCanvas || !piPath)
        return E_POINTER;
    // A scripted failure does not stop the recording: the entry is added all the same and hr is
    // returned at the end.
    PaintPathCall call;
    piPath->QueryBounds(&call.path);
    if (watched)
        call.local = watched->Transformations().local;
    if (pClip)
        call.clip = *pClip;
    call.offset = HatchPatternOffset;
    paintPaths.push_back(call);
    return hr;
}

HRESULT TestPaintOp::PaintMultiPath(IZKRCanvas* piCanvas, IZKRMultiPath* piPath) {
    const HRESULT hr = Called("PaintMultiPath", DescribeGeometry(piPath));
    // A null pointer takes precedence over a scripted result.
    return piCanvas && piPath ? hr : E_POINTER;
}

HRESULT TestPaintOp::PaintText(IZKRCanvas* piCanvas) {
    return piCanvas ? Called("PaintText") : E_POINTER;
}

HRESULT TestPaintOp::HasClipping(VARIANT_BOOL* pbYesNo) {
    // Only the line matters here: the answer comes from clips, so an entry in failures does not
    // change it.
    Called("HasClipping");
    if (pbYesNo)
        *pbYesNo = clips ? VARIANT_TRUE : VARIANT_FALSE;
    return clips ? S_OK : S_FALSE;
}

HRESULT TestPaintOp::put_Enabled(VARIANT_BOOL value) {
    enabled = value != VARIANT_FALSE;
    return S_OK;
}

HRESULT TestPaintOp::get_Enabled(VARIANT_BOOL* pbEnabled) {
    // The pointer is optional, since the return code carries the same answer: S_OK for enabled,
    // S_FALSE for not.
    if (pbEnabled)
        *pbEnabled = enabled ? VARIANT_TRUE : VARIANT_FALSE;
    return enabled ? S_OK : S_FALSE;
}

HRESULT TestPaintOp::IsVisible(VARIANT_BOOL* pbVisible) {
    // A disabled op counts as invisible even while its visible field is true.
    if (pbVisible)
        *pbVisible = visible && enabled ? VARIANT_TRUE : VARIANT_FALSE;
    return visible && enabled ? S_OK : S_FALSE;
}

HRESULT TestPaintOp::HitTestPath(Trelmar::DPoint* pTestPoint, double, IZKRCanvas* piCanvas,
                                 IZKRPath* piPath, VARIANT_BOOL* pbYesNo) {
    if (!pTestPoint || !piCanvas || !piPath || !pbYesNo)
        return E_POINTER;
    const HRESULT hr = Called("HitTestPath", DescribeGeometry(piPath));
    // On a scripted failure the caller's word keeps its value.
    if (FAILED(hr))
        return hr;
    *pbYesNo = hit;
    return hit ? S_OK : S_FALSE;
}

HRESULT TestPaintOp::VisualSnapPath(IZKRSnapSystem2D* piSnapSystem, IZKRPath* piPath,
                                    VARIANT_BOOL* pbHandled) {
    if (!piSnapSystem || !piPath || !pbHandled)
        return E_POINTER;
    // The handled flag must be given but is not written, so the caller's initial value stands.
    return Called("VisualSnapPath");
}

HRESULT TestPaintOp::Duplicate(IZKRPaintingOp** ppiCopy) {
    if (!ppiCopy)
        return E_POINTER;
    *ppiCopy = nullptr;
    const HRESULT hr = Called("Duplicate");
    if (FAILED(hr))
        return hr;
    // The extra mark tells the copy's lines from the original's: a copy of "A" logs as "A'", and a
    // copy of that as "A''". Fields not assigned below, such as failures, bounds and watched,
    // start at their defaults in the copy, so a script does not carry over.
    ComPtr<TestPaintOp> copy = Make(name + "'", type, m_kind);
    copy->enabled = enabled;
    copy->saveState = saveState;
    copy->bundle = bundle;
    copy->factor = factor;
    copy->value = value;
    *ppiCopy = static_cast<IZKRSimplePaintingOp*>(copy.Detach());
    return S_OK;
}

HRESULT TestPaintOp::Scale(double f) {
    // to_string prints six decimals, so a factor of 2 logs as "Scale(2.000000)". The factors
    // multiply up: 2 and then 3 leave scale at 6, while factor and value stay unchanged.
    Called("Scale", std::to_string(f));
    scale *= f;
    return S_OK;
}

HRESULT TestPaintOp::QueryInflateCoefs(double, double* pFactor, double* pValue) {
    if (!pFactor || !pValue)
        return E_POINTER;
    // Both coefficients are written even when a failure is scripted; only the return code differs.
    const HRESULT hr = Called("QueryInflateCoefs");
    *pFactor = factor;
    *pValue = value;
    return hr;
}

HRESULT TestPaintOp::QueryOutline(IZKRMultiPath* piOutlinePath, IZKRCanvas* piCanvas,
                                  IZKRPath* piPath, Trelmar::Transformation2D*) {
    if (!piOutlinePath || !piCanvas || !piPath)
        return E_POINTER;
    const HRESULT hr = Called("QueryOutline", DescribeGeometry(piPath));
    // The outline handed back is the input path itself, with the transformation left out of
    // account.
    if (SUCCEEDED(hr))
        piOutlinePath->InsertPath(-1, piPath);
    return hr;
}

HRESULT TestPaintOp::QueryPathBounds(IZKRCanvas* piCanvas, IZKRPath* piPath, zoltZKRBoundsType,
                                     Trelmar::DRect* pRect) {
    if (!piCanvas || !piPath || !pRect)
        return E_POINTER;
    const HRESULT hr = Called("QueryPathBounds");
    // The caller's rectangle grows only on success, so bounds gathered from several ops survive
    // one that fails.
    if (SUCCEEDED(hr))
        pRect->Union(bounds);
    return hr;
}

HRESULT TestPaintOp::IntersectTestPath(IFiguronWrapper* piTestPath, double, IZKRCanvas* piCanvas,
                                       IZKRPath* piPath, VARIANT_BOOL option,
                                       VARIANT_BOOL* pbYesNo) {
    if (!piTestPath || !piCanvas || !piPath || !pbYesNo)
        return E_POINTER;
    // The caller's word is input as well as output, so its incoming value is logged before it can
    // be overwritten. VARIANT_TRUE is -1, so a true option with a false word reads
    // "IntersectTestPath(-1, 0)".
    const HRESULT hr =
        Called("IntersectTestPath", std::to_string(option) + ", " + std::to_string(*pbYesNo));
    if (FAILED(hr))
        return hr;
    // The marker -2 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so it cannot be mistaken
    // for an answer. With it, an incoming -1 stays and gives S_OK, an incoming 0 gives S_FALSE.
    if (intersect != -2)
        *pbYesNo = intersect;
    return *pbYesNo ? S_OK : S_FALSE;
}

HRESULT TestPaintOp::put_SaveCanvasState(VARIANT_BOOL save) {
    saveState = save != VARIANT_FALSE;
    return S_OK;
}

HRESULT TestPaintOp::get_SaveCanvasState(VARIANT_BOOL* pbSave) {
    // Unlike get_Enabled, this getter insists on a pointer.
    if (!pbSave)
        return E_POINTER;
    *pbSave = saveState ? VARIANT_TRUE : VARIANT_FALSE;
    return saveState ? S_OK : S_FALSE;
}

HRESULT TestPaintOp::CanBeBundled(IZKRCanvas* piCanvas) {
    if (!piCanvas)
        return E_POINTER;
    Called("CanBeBundled");
    // The answer is bundle alone; a code scripted in failures for this operation is not consulted.
    return bundle;
}

HRESULT TestPaintOp::FillAndStrokePath(IZKRCanvas* piCanvas, IZKRPath* piPath) {
    // As in PaintPath, the line comes before the pointer check.
    const HRESULT hr = Called("FillAndStrokePath", DescribeGeometry(piPath));
    return piCanvas && piPath ? hr : E_POINTER;
}

HRESULT TestPaintOp::FillAndStrokeMultiPath(IZKRCanvas* piCanvas, IZKRMultiPath* piMultiPath) {
    const HRESULT hr = Called("FillAndStrokeMultiPath", DescribeGeometry(piMultiPath));
    return piCanvas && piMultiPath ? hr : E_POINTER;
}

HRESULT TestPaintOp::FillAndStrokeText(IZKRCanvas* piCanvas) {
    return piCanvas ? Called("FillAndStrokeText") : E_POINTER;
}

HRESULT TestPaintOp::Accept(IZKRVisitor* piVisitor, short* pbStop) {
    if (!piVisitor || !pbStop)
        return E_POINTER;
    *pbStop = VARIANT_FALSE;
    short children = VARIANT_FALSE;
    // The visit's return code and the children flag are ignored, so Leave follows every visit and
    // keeps the visitor's calls paired. A stop request reaches the caller through pbStop.
    piVisitor->VisitPaintingOp(this, &children, pbStop);
    piVisitor->Leave();
    return S_OK;
}

HRESULT TestPaintOp::get_IsInCollection(VARIANT_BOOL* pbIn) {
    if (pbIn)
        *pbIn = m_inCollection ? VARIANT_TRUE : VARIANT_FALSE;
    return m_inCollection ? S_OK : S_FALSE;
}

HRESULT TestPaintOp::put_IsInCollection(VARIANT_BOOL in) {
    m_inCollection = in != VARIANT_FALSE;
    return S_OK;
}

}  // namespace ZKRTest
