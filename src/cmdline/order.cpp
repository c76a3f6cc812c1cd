/*
 * Sorts places instead of entries, which it reaches only through the caller's comparison.
 */
#include "order.hpp"

#include <algorithm>

namespace vur::cmdline::detail {

std::vector<std::uint32_t> sorted_places(std::size_t n, const void* context, PlaceLess less) {
    std::vector<std::uint32_t> places(n);
    for (std::uint32_t i = 0; i < n; ++i) places[i] = i;
    std::sort(places.begin(), places.end(), [&](std::uint32_t x, std::uint32_t y) {
        if (less(context, x, y)) return true;
        // Equal entries fall back to their places, since std::sort alone may reorder them.
        return !less(context, y, x) && x < y;
    });
    return places;
}

} // namespace vur::cmdline::detail
