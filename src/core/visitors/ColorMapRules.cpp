/*
 * Reads or swaps the colour in slot 0 of a colour map's second list. Both entry points fetch the
 * two lists into a MapLists, which owns them until return, and go no further unless Usable accepts
 * their shape. The writer compares with SameColor, swaps the slot's reference and hands the lists
 * back; the reader only clones the element.
 */
#include "core/visitors/ColorMapRules.h"

#include <utility>

#include "core/visitors/SafeArrayVector.h"

namespace ZKR::Visitors {

namespace {

using ColorList = SafeArrayVector<IZKRColor*>;

// The map's two lists, destroyed with this object.
class MapLists {
public:
    explicit MapLists(IZKRColorMap* map) : MapLists(Fetch(map)) {}

    // Whether element 0 of the second list can be examined.
    bool Usable() const {
        // A null first list is accepted; one that is there but has the wrong shape rejects the
        // map.
        if (first.Get() != nullptr && !first.IsPresent())
            return false;
        // Tested ahead of Size, which would report a missing list through the assertion hook; here
        // null is a quiet no.
        if (second.Get() == nullptr)
            return false;
        return second.Size() > 0;  // a malformed list is reported here
    }

    ColorList first;
    ColorList second;

private:
    using Arrays = std::pair<SAFEARRAY*, SAFEARRAY*>;
    explicit MapLists(Arrays arrays) : first(arrays.first), second(arrays.second) {}
    static Arrays Fetch(IZKRColorMap* map) {
        Arrays arrays{nullptr, nullptr};
        map->GetColors(&arrays.first, &arrays.second);
        return arrays;
    }
};

// Null equals only null. An element that does not answer IClone counts as different, so
// ApplyColorToMap replaces it.
bool SameColor(IZKRColor* element, IZKRColor* color) {
    if (element == nullptr)
        return color == nullptr;
    const ComPtr<IClone> mine = QueryAs<IClone>(element);
    if (!mine)
        return false;
    const ComPtr<IClone> other = color ? QueryAs<IClone>(color) : ComPtr<IClone>();
    VARIANT_BOOL equal = VARIANT_FALSE;
    mine->IsEqual(other.Get(), &equal);
    return equal != VARIANT_FALSE;
}

}  // namespace

bool ApplyColorToMap(IZKRColorMap* map, IZKRColor* color) {
    if (map == nullptr)
        return false;
    MapLists lists(map);
    if (!lists.Usable())
        return false;
    bool changed = false;
    if (!SameColor(lists.second.At(0), color)) {
        // Holds the reference meant for the array. If Replace fails there is no Detach, so it is
        // released here and the slot keeps its element.
        ComPtr<IZKRColor> stored = color;
        IZKRColor* old = nullptr;
        if (lists.second.Replace(0, stored.Get(), &old)) {
            // The array now owns the new reference; the old one is ours to drop.
            (void)stored.Detach();
            const ComPtr<IZKRColor> dropped = ComPtr<IZKRColor>::Attach(old);
            changed = true;
        }
    }
    map->SetColors(lists.first.Get(), lists.second.Get());
    return changed;
}

bool QueryColorOfMap(IZKRColorMap* map, ComPtr<IZKRColor>* color) {
    if (map == nullptr)
        return false;
    MapLists lists(map);
    if (!lists.Usable())
        return false;
    if (IZKRColor* element = lists.second.At(0)) {
        ComPtr<IZKRColor> copy;
        element->Clone(copy.Put());
        *color = std::move(copy);
    }
    return true;
}

}  // namespace ZKR::Visitors
