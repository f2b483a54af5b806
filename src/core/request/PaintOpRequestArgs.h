// One query's inputs and outputs on their way through a painting op's shared
// routine. The query entry point builds the request of its kind on the
// stack and reads the answer from the storage the request points to; the
// routine dispatches on the kind and follows the protocol of the operations
// below. Requests are plain objects, never reference counted, never passed
// across an interface.
#pragma once

#include <cstdint>
#include <memory>
#include <new>

namespace ZKR {

enum PaintOpRequestKind : uint32_t {
    kDrawRequest = 0,
    kHitTestRequest = 1,
    kGetOutlineRequest = 2,
    kIntersectTestRequest = 3,
    kQueryBoundsRequest = 4,
};

struct PaintOpRequestArgs {
    explicit PaintOpRequestArgs(uint32_t kind) : m_kind(kind) {}
    virtual ~PaintOpRequestArgs() = default;

    // Back to "nothing found" before a walk over several geometries.
    virtual void Reset() {}
    // Whether the walk may stop: the answer can no longer change.
    virtual bool IsDone() const { return false; }
    // The routine's result code: true gives S_FALSE, false S_OK.
    virtual bool IsResultFalse() const { return false; }
    // Whether the routine must work on the whole geometry rather than on
    // the part within the canvas's visible rectangle.
    virtual bool WantsGeometryBounds() const { return false; }
    // Added to the margin of a clip rectangle grown for a geometric effect.
    virtual double GetTolerance() const { return 0.0; }
    // A heap copy of the same kind that answers into the same caller
    // storage; null when memory runs out.
    virtual std::unique_ptr<PaintOpRequestArgs> Clone() const = 0;

    uint32_t m_kind;

protected:
    PaintOpRequestArgs(const PaintOpRequestArgs&) = default;
    PaintOpRequestArgs& operator=(const PaintOpRequestArgs&) = default;
};

// A heap copy of `request` without throwing; null when memory runs out.
template <class T>
std::unique_ptr<PaintOpRequestArgs> CloneRequest(const T& request) {
    return std::unique_ptr<PaintOpRequestArgs>(new (std::nothrow) T(request));
}

}  // namespace ZKR
