// The common base of the system's visitors.
//
// A visitor lives on its user's stack for one walk: built with count 1,
// handed out as IZKRVisitor to one Accept, destroyed directly when the walk
// returns. It is never deleted through its count: a Release that reaches 0
// only reports. A visited object that kept a reference would use the
// visitor after it is gone, so debug builds report, at destruction, a count
// that is not back at 1.
#pragma once

#include "base/SimpleUnknown.h"
#include "engine/persist/ZKRFTMarshaller.h"
#include "symbols/VisitorBase.h"

namespace ZKR {

class ZKRVisitorBaseImpl
    : public zolt::SimpleImplements<ZKRVisitorBaseImpl, ZKRVisitorBase, ZKRFTMarshaller> {
public:
    ZKRVisitorBaseImpl(const ZKRVisitorBaseImpl&) = delete;
    ZKRVisitorBaseImpl& operator=(const ZKRVisitorBaseImpl&) = delete;

    // Reports and frees nothing.
    void FinalRelease() override;
    ~ZKRVisitorBaseImpl() override;

    // What the user hands to Accept.
    IZKRVisitor* AsVisitor() noexcept { return static_cast<ZKRVisitorBase*>(this); }

protected:
    ZKRVisitorBaseImpl() = default;
};

}  // namespace ZKR
