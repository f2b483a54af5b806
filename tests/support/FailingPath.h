// A test double of an engine path: a real path underneath that does
// everything a path does, except the operations named to fail, which answer
// the given code without any effect. Its copies (ClonePath, Clone) fail the
// same operations, so a routine's working copies fail as well. Every call is
// counted by name, failed or not.
//
//   ScopedClassOverride paths(CLSID_ZKRPath, FailingPath::Creator({"Call80"}));
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "com/ComObject.h"
#include "com/ComPtr.h"
#include "engine/geometry/Engine.h"
#include "engine/geometry/Geometry.h"
#include "support/ScopedClassOverride.h"

namespace zolt::test {

// Wraps a real path in a decorator that puts one check in front of each path operation. An
// operation passes its own name to Fails, which counts the call and looks the name up in the
// shared Failures record; the answer is either the record's code or whatever the inner path
// returns. Create builds the first wrapper over a new empty path, and Creator does the same for
// creation by class identifier. Copies are wrapped again around the same record, so counts and
// failures span the whole family of paths made from it.
class FailingPath final : public ComObject<FailingPath, IZKRPath> {
public:
    // The record is read at every call and not copied into the path, so a test that keeps its
    // shared_ptr can add or remove names between two steps and the paths already handed out follow
    // at once. Access has no lock, so the paths sharing a record belong on one thread.
    struct Failures {
        // Matched whole and case-sensitively against the string each method passes to Fails. A
        // name that matches no method makes nothing fail and gives no error, so a misspelt entry
        // shows only as a test whose failure never comes.
        std::set<std::string> names;
        // Returned as it stands for every named operation. With a success code such as S_FALSE the
        // operation would still be skipped, but a caller testing with FAILED would carry on as if
        // it had been done.
        HRESULT code = E_FAIL;
        // A name appears here after its first call. If the original calls LineTo twice and a copy
        // calls it once, the entry for "LineTo" is 3; the map does not tell which path made which
        // call.
        std::map<std::string, int> calls;  // shared by the path and its copies
    };

    // Both pointers must be set: the methods use m_inner and m_failures without testing them.
    FailingPath(ComPtr<IZKRPath> inner, std::shared_ptr<Failures> failures)
        : m_inner(std::move(inner)), m_failures(std::move(failures)) {}

    // A new empty path failing what `failures` names.
    static ComPtr<FailingPath> Create(std::shared_ptr<Failures> failures) {
        ComPtr<IZKRPath> inner;
        // The HRESULT of a failed creation is dropped here and becomes a null pointer, which
        // Creator then reports as E_OUTOFMEMORY whatever the cause was.
        if (FAILED(zolt::engine::CreatePath(nullptr, inner.Put())))
            return nullptr;
        return MakeComObject<FailingPath>(std::move(inner), std::move(failures));
    }

    // Instance creation by class identifier handing out new failing paths
    // that share `failures`.
    static ScopedClassOverride::Creator Creator(std::shared_ptr<Failures> failures) {
        // Capturing the shared_ptr by value keeps the record alive as long as the creator itself,
        // and every instance the creator makes adds to the same counts.
        return [failures](REFIID iid, void** ppv) -> HRESULT {
            ComPtr<FailingPath> path = Create(failures);
            // QueryInterface takes the caller's own reference before the local pointer lets go of
            // its one. If the requested interface is refused, that release was the last and the
            // new path is destroyed.
            return path ? path->QueryInterface(iid, ppv) : E_OUTOFMEMORY;
        };
    }

    // A forced failure is answered before Copy runs, so `*clone` then keeps the value the caller
    // had in it. Otherwise Copy clears it first and sets it only on success.
    HRESULT ClonePath(IZKRPath** clone) override {
        return Fails("ClonePath") ? m_failures->code : Copy(clone);
    }
    // Goes through Copy rather than the inner path's Clone, so the result is again a failing path
    // and not a bare one. "Clone" and "ClonePath" are separate names: Copy calls the inner path
    // directly, so failing or counting one does not touch the other.
    HRESULT Clone(IZKRGeometry** clone) override {
        if (!clone)
            return E_POINTER;
        *clone = nullptr;
        // The output is already null here, so a forced failure hands back a null pointer along
        // with the code.
        if (Fails("Clone"))
            return m_failures->code;
        // An IZKRPath** cannot be passed where an IZKRGeometry** is expected, so the copy is
        // received in a pointer of its own type and converted on assignment. Copy leaves it null
        // on failure, and the reference it hands out on success passes on to the caller.
        IZKRPath* copy = nullptr;
        const HRESULT hr = Copy(&copy);
        *clone = copy;
        return hr;
    }
    // The pattern of the forwarding methods below: Fails runs first, so the call is counted either
    // way, and on a forced failure the inner path is not reached and outputs stay unwritten.
    // Otherwise arguments and result pass through unchanged, including an error of the inner path
    // itself. The engine handed out is the inner path's answer, not a wrapped one.
    HRESULT get_Engine(IZKREngine** engine) override {
        return Fails("get_Engine") ? m_failures->code : m_inner->get_Engine(engine);
    }
    HRESULT IsEmpty(VARIANT_BOOL* empty) override {
        return Fails("IsEmpty") ? m_failures->code : m_inner->IsEmpty(empty);
    }
    HRESULT Reserved5() override {
        return Fails("Reserved5") ? m_failures->code : m_inner->Reserved5();
    }
    HRESULT Reserved6() override {
        return Fails("Reserved6") ? m_failures->code : m_inner->Reserved6();
    }
    HRESULT Reserved7() override {
        return Fails("Reserved7") ? m_failures->code : m_inner->Reserved7();
    }
    HRESULT get_GeometryType(LONG* type) override {
        return Fails("get_GeometryType") ? m_failures->code : m_inner->get_GeometryType(type);
    }
    // Names are compared whole, so "QueryBounds" does not fail QueryBounds13, QueryBounds15 or
    // QueryTransformedBounds; a test of a routine that may use several of them has to list each.
    HRESULT QueryBounds(Trelmar::DRect* bounds) override {
        return Fails("QueryBounds") ? m_failures->code : m_inner->QueryBounds(bounds);
    }
    HRESULT QueryTransformedBounds(const Trelmar::Transformation2D* transformation,
                                   Trelmar::DRect* bounds) override {
        return Fails("QueryTransformedBounds")
                   ? m_failures->code
                   : m_inner->QueryTransformedBounds(transformation, bounds);
    }
    // The inner path is changed in place, so a forced failure leaves the geometry as it was before
    // the call.
    HRESULT Transform(const Trelmar::Transformation2D* transformation) override {
        return Fails("Transform") ? m_failures->code : m_inner->Transform(transformation);
    }
    HRESULT Reserved12() override {
        return Fails("Reserved12") ? m_failures->code : m_inner->Reserved12();
    }
    HRESULT QueryBounds13(Trelmar::DRect* bounds) override {
        return Fails("QueryBounds13") ? m_failures->code : m_inner->QueryBounds13(bounds);
    }
    HRESULT Reserved14() override {
        return Fails("Reserved14") ? m_failures->code : m_inner->Reserved14();
    }
    HRESULT QueryBounds15(const Trelmar::Transformation2D* transformation,
                          Trelmar::DRect* bounds) override {
        return Fails("QueryBounds15") ? m_failures->code
                                      : m_inner->QueryBounds15(transformation, bounds);
    }
    HRESULT Reserved16() override {
        return Fails("Reserved16") ? m_failures->code : m_inner->Reserved16();
    }
    HRESULT Query17(LONG index, Trelmar::DPoint* point, double* value) override {
        return Fails("Query17") ? m_failures->code : m_inner->Query17(index, point, value);
    }
    HRESULT SetEmpty() override {
        return Fails("SetEmpty") ? m_failures->code : m_inner->SetEmpty();
    }
    HRESULT Call20() override { return Fails("Call20") ? m_failures->code : m_inner->Call20(); }
    HRESULT MoveTo(const Trelmar::DPoint* point) override {
        return Fails("MoveTo") ? m_failures->code : m_inner->MoveTo(point);
    }
    // Failing "LineTo" while "MoveTo" works stops a routine in the middle of building a figure.
    // LineToXY is a name of its own and still draws.
    HRESULT LineTo(const Trelmar::DPoint* point) override {
        return Fails("LineTo") ? m_failures->code : m_inner->LineTo(point);
    }
    HRESULT MoveToXY(double x, double y) override {
        return Fails("MoveToXY") ? m_failures->code : m_inner->MoveToXY(x, y);
    }
    HRESULT LineToXY(double x, double y) override {
        return Fails("LineToXY") ? m_failures->code : m_inner->LineToXY(x, y);
    }
    HRESULT BezierTo(const Trelmar::DPoint* control1, const Trelmar::DPoint* control2,
                     const Trelmar::DPoint* end) override {
        return Fails("BezierTo") ? m_failures->code : m_inner->BezierTo(control1, control2, end);
    }
    HRESULT CloseFigure() override {
        return Fails("CloseFigure") ? m_failures->code : m_inner->CloseFigure();
    }
    HRESULT get_PointCount(LONG* count) override {
        return Fails("get_PointCount") ? m_failures->code : m_inner->get_PointCount(count);
    }
    // The count and the points are failed separately: with only "QueryPoints" named,
    // get_PointCount still gives the real number, and the caller's arrays then stay as they were.
    HRESULT QueryPoints(Trelmar::DPoint* points, LONG* flags, LONG count) override {
        return Fails("QueryPoints") ? m_failures->code : m_inner->QueryPoints(points, flags, count);
    }
    HRESULT QueryPointsZ(double* xyz, LONG* flags, LONG count) override {
        return Fails("QueryPointsZ") ? m_failures->code : m_inner->QueryPointsZ(xyz, flags, count);
    }
    HRESULT put_FillRule(LONG rule) override {
        return Fails("put_FillRule") ? m_failures->code : m_inner->put_FillRule(rule);
    }
    HRESULT HasCurves(VARIANT_BOOL* curves) override {
        return Fails("HasCurves") ? m_failures->code : m_inner->HasCurves(curves);
    }
    HRESULT get_FillRule(LONG* rule) override {
        return Fails("get_FillRule") ? m_failures->code : m_inner->get_FillRule(rule);
    }
    // `piece` is passed on as received. If it is a failing path too, the inner path gets the
    // wrapper, and calls it makes on `piece` through the interface are counted and may fail under
    // their own names.
    HRESULT Call34(IZKRPath* piece, const Trelmar::Transformation2D* transformation) override {
        return Fails("Call34") ? m_failures->code : m_inner->Call34(piece, transformation);
    }
    HRESULT Call35(IZKRPath* piece) override {
        return Fails("Call35") ? m_failures->code : m_inner->Call35(piece);
    }
    HRESULT IsPointInside(const Trelmar::DPoint* point, double tolerance, LONG options,
                          VARIANT_BOOL* inside) override {
        return Fails("IsPointInside") ? m_failures->code
                                      : m_inner->IsPointInside(point, tolerance, options, inside);
    }
    HRESULT VisualSnap(IUnknown* snapSystem) override {
        return Fails("VisualSnap") ? m_failures->code : m_inner->VisualSnap(snapSystem);
    }
    // A forced failure writes neither `rectangle` nor `isRectangle`.
    HRESULT QueryRectangle(const Trelmar::Transformation2D* transformation,
                           double relativeTolerance, double absoluteTolerance,
                           Trelmar::DRect* rectangle, VARIANT_BOOL* isRectangle) override {
        return Fails("QueryRectangle")
                   ? m_failures->code
                   : m_inner->QueryRectangle(transformation, relativeTolerance, absoluteTolerance,
                                             rectangle, isRectangle);
    }
    HRESULT Call39(double width, LONG caps, LONG joins, float miterLimit,
                   double tolerance) override {
        return Fails("Call39") ? m_failures->code
                               : m_inner->Call39(width, caps, joins, miterLimit, tolerance);
    }
    HRESULT StrokeByPen(IZKRPen* pen, double tolerance) override {
        return Fails("StrokeByPen") ? m_failures->code : m_inner->StrokeByPen(pen, tolerance);
    }
    // The cursor comes from the inner path unwrapped, so calls made on it are neither counted nor
    // failed here; only the request for it is.
    HRESULT Query41(IZKRPathCursor** cursor) override {
        return Fails("Query41") ? m_failures->code : m_inner->Query41(cursor);
    }
    HRESULT Flatten(double tolerance, VARIANT_BOOL option1, VARIANT_BOOL option2,
                    VARIANT_BOOL option3) override {
        return Fails("Flatten") ? m_failures->code
                                : m_inner->Flatten(tolerance, option1, option2, option3);
    }
    HRESULT HitTestOutline(const Trelmar::DPoint* point, double tolerance,
                           VARIANT_BOOL* hit) override {
        return Fails("HitTestOutline") ? m_failures->code
                                       : m_inner->HitTestOutline(point, tolerance, hit);
    }
    HRESULT get_FigureCount(LONG* count) override {
        return Fails("get_FigureCount") ? m_failures->code : m_inner->get_FigureCount(count);
    }
    HRESULT Query45(double* records, LONG count, LONG first) override {
        return Fails("Query45") ? m_failures->code : m_inner->Query45(records, count, first);
    }
    HRESULT SetPointsZ(const double* z, LONG count) override {
        return Fails("SetPointsZ") ? m_failures->code : m_inner->SetPointsZ(z, count);
    }
    HRESULT Reserved47() override {
        return Fails("Reserved47") ? m_failures->code : m_inner->Reserved47();
    }
    HRESULT get_Kind48(LONG* kind) override {
        return Fails("get_Kind48") ? m_failures->code : m_inner->get_Kind48(kind);
    }
    HRESULT put_Kind49(LONG kind) override {
        return Fails("put_Kind49") ? m_failures->code : m_inner->put_Kind49(kind);
    }
    HRESULT HitTest50(double tolerance, VARIANT_BOOL option1, VARIANT_BOOL option2,
                      VARIANT_BOOL option3) override {
        return Fails("HitTest50") ? m_failures->code
                                  : m_inner->HitTest50(tolerance, option1, option2, option3);
    }
    HRESULT SetVertexIds(const double* ids, LONG count) override {
        return Fails("SetVertexIds") ? m_failures->code : m_inner->SetVertexIds(ids, count);
    }
    HRESULT Call52(double x, double y) override {
        return Fails("Call52") ? m_failures->code : m_inner->Call52(x, y);
    }
    HRESULT Call53(double x, double y, double value) override {
        return Fails("Call53") ? m_failures->code : m_inner->Call53(x, y, value);
    }
    HRESULT Call54() override { return Fails("Call54") ? m_failures->code : m_inner->Call54(); }
    HRESULT Reserved55() override {
        return Fails("Reserved55") ? m_failures->code : m_inner->Reserved55();
    }
    HRESULT Reserved56() override {
        return Fails("Reserved56") ? m_failures->code : m_inner->Reserved56();
    }
    HRESULT Call57(double x, double y) override {
        return Fails("Call57") ? m_failures->code : m_inner->Call57(x, y);
    }
    HRESULT Call58(double value) override {
        return Fails("Call58") ? m_failures->code : m_inner->Call58(value);
    }
    HRESULT Reserved59() override {
        return Fails("Reserved59") ? m_failures->code : m_inner->Reserved59();
    }
    HRESULT Reserved60() override {
        return Fails("Reserved60") ? m_failures->code : m_inner->Reserved60();
    }
    HRESULT Reserved61() override {
        return Fails("Reserved61") ? m_failures->code : m_inner->Reserved61();
    }
    HRESULT Reserved62() override {
        return Fails("Reserved62") ? m_failures->code : m_inner->Reserved62();
    }
    HRESULT Reserved63() override {
        return Fails("Reserved63") ? m_failures->code : m_inner->Reserved63();
    }
    HRESULT Reserved64() override {
        return Fails("Reserved64") ? m_failures->code : m_inner->Reserved64();
    }
    HRESULT Reserved65() override {
        return Fails("Reserved65") ? m_failures->code : m_inner->Reserved65();
    }
    HRESULT Reserved66() override {
        return Fails("Reserved66") ? m_failures->code : m_inner->Reserved66();
    }
    HRESULT Reserved67() override {
        return Fails("Reserved67") ? m_failures->code : m_inner->Reserved67();
    }
    HRESULT Reserved68() override {
        return Fails("Reserved68") ? m_failures->code : m_inner->Reserved68();
    }
    HRESULT Query69(const Trelmar::DPoint* center, const Trelmar::DPoint* halfExtents,
                    LONG shape) override {
        return Fails("Query69") ? m_failures->code : m_inner->Query69(center, halfExtents, shape);
    }
    HRESULT Query70(const Trelmar::DPoint* center, double radius) override {
        return Fails("Query70") ? m_failures->code : m_inner->Query70(center, radius);
    }
    HRESULT Reserved71() override {
        return Fails("Reserved71") ? m_failures->code : m_inner->Reserved71();
    }
    HRESULT Query72(const Trelmar::DPoint* points, LONG count) override {
        return Fails("Query72") ? m_failures->code : m_inner->Query72(points, count);
    }
    HRESULT Query73(const Trelmar::DPoint* points, LONG count) override {
        return Fails("Query73") ? m_failures->code : m_inner->Query73(points, count);
    }
    HRESULT Query74(const Trelmar::DRect* rectangle) override {
        return Fails("Query74") ? m_failures->code : m_inner->Query74(rectangle);
    }
    HRESULT Reserved75() override {
        return Fails("Reserved75") ? m_failures->code : m_inner->Reserved75();
    }
    HRESULT Query76(double* value) override {
        return Fails("Query76") ? m_failures->code : m_inner->Query76(value);
    }
    HRESULT SetPathValue(double value) override {
        return Fails("SetPathValue") ? m_failures->code : m_inner->SetPathValue(value);
    }
    HRESULT Reserved78() override {
        return Fails("Reserved78") ? m_failures->code : m_inner->Reserved78();
    }
    HRESULT Call79(LONG option1, double tolerance, LONG option2, LONG option3) override {
        return Fails("Call79") ? m_failures->code
                               : m_inner->Call79(option1, tolerance, option2, option3);
    }
    // `other` may be a failing path as well, but the name "Call80" is counted and checked on the
    // path that receives the call, before `other` or `tracker` is used.
    HRESULT Call80(IZKRPath* other, LONG operation, ICancelTracker* tracker, LONG reserved,
                   double tolerance) override {
        return Fails("Call80") ? m_failures->code
                               : m_inner->Call80(other, operation, tracker, reserved, tolerance);
    }
    HRESULT Reserved81() override {
        return Fails("Reserved81") ? m_failures->code : m_inner->Reserved81();
    }
    HRESULT Reserved82() override {
        return Fails("Reserved82") ? m_failures->code : m_inner->Reserved82();
    }
    HRESULT Reserved83() override {
        return Fails("Reserved83") ? m_failures->code : m_inner->Reserved83();
    }
    HRESULT Call84(const Trelmar::DPoint* points, const LONG* flags, LONG count) override {
        return Fails("Call84") ? m_failures->code : m_inner->Call84(points, flags, count);
    }
    HRESULT Reserved85() override {
        return Fails("Reserved85") ? m_failures->code : m_inner->Reserved85();
    }
    HRESULT Reserved86() override {
        return Fails("Reserved86") ? m_failures->code : m_inner->Reserved86();
    }
    HRESULT Reserved87() override {
        return Fails("Reserved87") ? m_failures->code : m_inner->Reserved87();
    }
    HRESULT Query88(LONG mode) override {
        return Fails("Query88") ? m_failures->code : m_inner->Query88(mode);
    }

private:
    // Clones the inner path and wraps the clone. It does not call Fails, so the two public methods
    // each count one call under their own name.
    HRESULT Copy(IZKRPath** clone) {
        if (!clone)
            return E_POINTER;
        *clone = nullptr;
        ComPtr<IZKRPath> copy;
        // A real failure of the inner path is returned with its own code, which lets a test tell
        // it from a forced one if the record's code differs.
        const HRESULT hr = m_inner->ClonePath(copy.Put());
        if (FAILED(hr))
            return hr;
        // The record is shared and not duplicated: a name added later also fails in copies made
        // earlier, and copies of copies still add to the same counts.
        ComPtr<FailingPath> wrapped = MakeComObject<FailingPath>(std::move(copy), m_failures);
        if (!wrapped)
            return E_OUTOFMEMORY;
        *clone = wrapped.Detach();
        return S_OK;
    }
    // To be called exactly once per operation, since each call adds to the count. With "Call80"
    // named, two calls of Call80 both get true and leave its count at 2. The string is not tied to
    // the method by the compiler, so renaming a method means changing its string and the tests
    // that name it.
    bool Fails(const char* name) {
        ++m_failures->calls[name];
        return m_failures->names.count(name) != 0;
    }

    // Knows nothing of its wrapper: operations it carries out on itself while serving a call do
    // not come back through Fails, so only calls made on the wrapper are seen.
    ComPtr<IZKRPath> m_inner;
    std::shared_ptr<Failures> m_failures;
};

}  // namespace zolt::test
