// Which interfaces the bases of a class contribute, and the lookup walker
// over them. A base is either an interface (it answers itself and the
// parents its ZOLT_DECLARE_IID lists) or a mix-in, which names the
// interfaces it implements through `using ZoltInterfaces = TypeList<...>`
// or a specialisation of zolt::InterfacesOf.
#pragma once

#include "com/ComObject.h"

namespace zolt {

template <class Base>
struct InterfacesOf {
    using type = TypeList<>;
};

template <class Base>
requires requires {
    InterfaceId<Base>::value;
}
struct InterfacesOf<Base> {
    using type = TypeList<Base>;
};

template <class Base>
requires(
    !requires { InterfaceId<Base>::value; } &&
    requires { typename Base::ZoltInterfaces; }) struct InterfacesOf<Base> {
    using type = typename Base::ZoltInterfaces;
};

namespace detail {

template <class Self, class Via, class... Itfs>
bool AnswerThrough([[maybe_unused]] Self* self, [[maybe_unused]] REFIID iid,
                   [[maybe_unused]] void** ppv, TypeList<Itfs...>) {
    return (AnswerInterface<Self, Via, Itfs>(self, iid, ppv) || ...);
}

// Stores in *ppv the sub-object of `self` that answers `iid` among the
// interfaces of `Bases` (and their declared parents); no reference is taken.
template <class... Bases, class Self>
bool FindInBases(Self* self, REFIID iid, void** ppv) {
    return (AnswerThrough<Self, Bases>(self, iid, ppv, typename InterfacesOf<Bases>::type{}) ||
            ...);
}

}  // namespace detail
}  // namespace zolt
