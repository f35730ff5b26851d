// A COM class declared by its bases alone, in the manner of an
// implements<> list: each base names the interfaces it serves, and the
// interface map that QueryInterface reads is derived from the same list, so
// the two cannot drift apart. The bases keep the order given (the object's
// layout); the map puts first the entries served by the identity's
// interface, whose view answers IID_IUnknown.
#pragma once

#include "interface_map.h"
#include "object_root.h"

#include <oaidl.h>

#include <type_traits>

// The entries that one base serves: its own InterfaceEntries list, or, for
// an interface of the platform implemented directly, that interface alone.
template <class Base>
struct InterfaceEntriesOf {
    using type = typename Base::InterfaceEntries;
};
template <>
struct InterfaceEntriesOf<ISupportErrorInfo> {
    using type = EntryList<InterfaceEntry<&IID_ISupportErrorInfo, ISupportErrorInfo>>;
};

namespace com_class_detail {

template <class... Lists>
struct Concat;
template <>
struct Concat<> {
    using type = EntryList<>;
};
template <class... A>
struct Concat<EntryList<A...>> {
    using type = EntryList<A...>;
};
template <class... A, class... B, class... Rest>
struct Concat<EntryList<A...>, EntryList<B...>, Rest...> {
    using type = typename Concat<EntryList<A..., B...>, Rest...>::type;
};

// The entries of `List` whose view is (or is not) `View`, in order.
template <class View, bool Wanted, class List>
struct Select;
template <class View, bool Wanted, class... E>
struct Select<View, Wanted, EntryList<E...>> {
    using type = typename Concat<
        std::conditional_t<std::is_same_v<typename E::View, View> == Wanted, EntryList<E>, EntryList<>>...>::type;
};

template <class List>
struct MapOf;
template <class... E>
struct MapOf<EntryList<E...>> {
    using type = InterfaceMap<E...>;
};

} // namespace com_class_detail

// The interface map of a class with these bases, the identity's entries
// first.
template <class Identity, class... Bases>
struct InterfaceMapOf {
    using All = typename com_class_detail::Concat<typename InterfaceEntriesOf<Bases>::type...>::type;
    using type = typename com_class_detail::MapOf<
        typename com_class_detail::Concat<typename com_class_detail::Select<Identity, true, All>::type,
                                          typename com_class_detail::Select<Identity, false, All>::type>::type>::
        type;
};

// The root and the bases of a COM class, and its map: T derives from this
// and adds only what is its own.
template <class ThreadModel, class Identity, class... Bases>
class ComClass : public CComObjectRootEx<ThreadModel>, public Bases... {
public:
    using Interfaces = typename InterfaceMapOf<Identity, Bases...>::type;
};
