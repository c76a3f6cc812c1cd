// One sort of a list's places for the lists help orders once per text (its
// subcommands and arguments, the ids its usage looks up): a sort
// instantiated for each list would be a kilobyte or two of every program.
// Matching keeps its own sort of the arguments in play: through this one, a
// refusal took 35 instructions more.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace vur::cmdline::detail {

using PlaceLess = bool (*)(const void* context, std::uint32_t x, std::uint32_t y);

// The places 0..n-1 in the order less(context, x, y) gives them, equal
// ones in the order they had.
std::vector<std::uint32_t> sorted_places(std::size_t n, const void* context, PlaceLess less);

// Puts the entries of `list` in the order `less` gives them, equal ones in
// the order they had (that of std::ranges::stable_sort).
template <class T, class Less> void sort_stably(std::vector<T>& list, const Less& less) {
    if (list.size() < 2) return; // most lists of a refusal: nothing to order, nothing to pay
    using Context = std::pair<const Less*, const std::vector<T>*>;
    const auto ask = [](const void* context, std::uint32_t x, std::uint32_t y) {
        const auto& [l, entries] = *static_cast<const Context*>(context);
        return (*l)((*entries)[x], (*entries)[y]);
    };
    const Context context{&less, &list};
    const std::vector<std::uint32_t> places = sorted_places(list.size(), &context, ask);
    std::vector<T> sorted;
    sorted.reserve(list.size());
    for (std::uint32_t at : places) sorted.push_back(std::move(list[at]));
    list.swap(sorted);
}

} // namespace vur::cmdline::detail
