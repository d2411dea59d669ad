// SPDX-License-Identifier: MIT
#include "editing/selection.h"

#include <algorithm>
#include <utility>

namespace tumbla {

namespace {

// Binary search on an address-sorted vector; the vector must already be in ascending pointer
// order, or the answer is unreliable.
template <typename T>
bool sortedHolds(const std::vector<T*>& items, const T* e) {
    return std::binary_search(items.begin(), items.end(), e);
}

// The item goes in at its lower bound, so the order holds. An item already present would be stored
// twice, so callers check with sortedHolds first.
template <typename T>
void sortedInsert(std::vector<T*>& items, T* e) {
    items.insert(std::lower_bound(items.begin(), items.end(), e), e);
}

// Removes one copy only when the item is there; an absent item leaves the vector unchanged.
template <typename T>
void sortedErase(std::vector<T*>& items, T* e) {
    auto at = std::lower_bound(items.begin(), items.end(), e);
    if (at != items.end() && *at == e) items.erase(at);
}

// Shift + click on one kind of item. The selected one that leaves is
// followed by another picked item of its kind, if any.
template <typename T>
void toggleIn(T*& selected, std::vector<T*>& more, T* e) {
    // A null item, as when the click found nothing of this kind, changes nothing.
    if (!e) return;
    if (e == selected) {
        selected = nullptr;
        if (!more.empty()) {
            // The back is the highest address, so popping it keeps `more` sorted. Example:
            // selected A, more {B, C}; toggling A gives selected C, more {B}.
            selected = more.back();
            more.pop_back();
        }
    } else if (sortedHolds(more, e)) {
        sortedErase(more, e);
    } else if (!selected) {
        selected = e;
    } else {
        sortedInsert(more, e);
    }
}

// An empty list leaves nothing of this kind picked (offset 0 keeps the range valid). Otherwise the
// first item is selected and the rest are sorted into `more`; duplicates in `items` are not
// removed.
template <typename T>
void pickAllOf(T*& selected, std::vector<T*>& more, const std::vector<T*>& items) {
    selected = items.empty() ? nullptr : items.front();
    more.assign(items.begin() + (items.empty() ? 0 : 1), items.end());
    std::sort(more.begin(), more.end());
}

// Merges, sorts and drops repeats, then removes the selected item so it is not held twice.
// Example: selected A, more {B}, items {B, C}: more is {B, B, C}, then {B, C}.
template <typename T>
void addAllOf(T*& selected, std::vector<T*>& more, const std::vector<T*>& items) {
    if (items.empty()) return;
    if (!selected) selected = items.front();
    more.insert(more.end(), items.begin(), items.end());
    std::sort(more.begin(), more.end());
    more.erase(std::unique(more.begin(), more.end()), more.end());
    sortedErase(more, selected);
}

// The selected item's serial comes first, then `more` in address order, matching what pickBySerial
// expects.
template <typename T>
std::vector<std::uint64_t> serialsOf(T* selected, const std::vector<T*>& more) {
    std::vector<std::uint64_t> serials;
    if (selected) serials.push_back(selected->serial);
    for (const T* e : more) serials.push_back(e->serial);
    return serials;
}

// The items of `lists` that carry the wanted serial numbers: the first found
// in the order wanted becomes the selected one, the rest are picked with it.
template <typename T>
void pickBySerial(T*& selected, std::vector<T*>& more, const std::vector<std::uint64_t>& wanted,
                  const std::vector<const std::vector<T*>*>& lists) {
    selected = nullptr;
    more.clear();
    if (wanted.empty()) return;
    // Each serial number with its place in `wanted`, sorted for a halving
    // search: cheaper than a hash table for a pick of the whole figure.
    std::vector<std::pair<std::uint64_t, std::size_t>> placeOf(wanted.size());
    for (std::size_t i = 0; i < wanted.size(); ++i) placeOf[i] = {wanted[i], i};
    std::sort(placeOf.begin(), placeOf.end());
    std::vector<T*> found(wanted.size(), nullptr);
    for (const std::vector<T*>* list : lists)
        for (T* e : *list) {
            // Pairing the serial with place 0 finds the first pair with that serial. A serial
            // listed twice in `wanted` fills only its earliest place; two entities with one serial
            // leave the later one found.
            const auto at = std::lower_bound(placeOf.begin(), placeOf.end(),
                                             std::make_pair(e->serial, std::size_t{0}));
            if (at != placeOf.end() && at->first == e->serial) found[at->second] = e;
        }
    // Serials with no item left in the lists are dropped, and wanted order is kept. Example:
    // wanted {7, 3, 9} with 7 gone makes 3's item selected and 9's item picked with it.
    std::erase(found, nullptr);
    if (found.empty()) return;
    selected = found.front();
    more.assign(found.begin() + 1, found.end());
    std::sort(more.begin(), more.end());
}

}  // namespace

// A null pointer is never held. The selected item is compared directly, since `more` never
// contains it.
bool selection::holds(const ball* b) const { return b && (b == selectedBall || sortedHolds(moreBalls, b)); }
bool selection::holds(const link* l) const { return l && (l == selectedLink || sortedHolds(moreLinks, l)); }

// Picking one ball also drops the selected link and every extra item; a null ball leaves nothing
// picked.
void selection::pickOnly(ball* b) {
    clearSelected();
    selectedBall = b;
}

void selection::pickOnly(link* l) {
    clearSelected();
    selectedLink = l;
}

void selection::toggle(ball* b) { toggleIn(selectedBall, moreBalls, b); }
void selection::toggle(link* l) { toggleIn(selectedLink, moreLinks, l); }

void selection::pickAll(const std::vector<ball*>& balls, const std::vector<link*>& links) {
    pickAllOf(selectedBall, moreBalls, balls);
    pickAllOf(selectedLink, moreLinks, links);
}

void selection::addAll(const std::vector<ball*>& balls, const std::vector<link*>& links) {
    addAllOf(selectedBall, moreBalls, balls);
    addAllOf(selectedLink, moreLinks, links);
}

selection::serials selection::serialsPicked() const {
    return {serialsOf(selectedBall, moreBalls), serialsOf(selectedLink, moreLinks)};
}

void selection::pickSerials(const serials& kept, const std::vector<ball*>& balls,
                            const std::vector<const std::vector<link*>*>& linkLists) {
    // Balls are matched from a single list, links from every list given.
    pickBySerial(selectedBall, moreBalls, kept.balls, {&balls});
    pickBySerial(selectedLink, moreLinks, kept.links, linkLists);
}

// Link ends can repeat picked balls or each other; sorting before unique removes every repeat.
// Null ends and dead balls are then dropped, and the address order stays.
std::vector<ball*> selection::ballsTaken() const {
    std::vector<ball*> taken;
    forEachBall([&](ball* b) { taken.push_back(b); });
    forEachLink([&](link* l) {
        taken.push_back(l->ballA);
        taken.push_back(l->ballB);
    });
    std::sort(taken.begin(), taken.end());
    taken.erase(std::unique(taken.begin(), taken.end()), taken.end());
    std::erase_if(taken, [](const ball* b) { return !b || b->dead; });
    return taken;
}

// Filtering keeps the remaining items in address order, so the binary searches stay valid.
void selection::forgetRemoved() {
    std::erase_if(moreBalls, [](const ball* b) { return b->dead; });
    std::erase_if(moreLinks, [](const link* l) { return l->dead; });
}

}  // namespace tumbla
