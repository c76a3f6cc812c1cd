#include "vur/cmdline/suggest.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

namespace vur::cmdline {

std::size_t edit_distance(std::string_view a, std::string_view b, std::size_t cap) noexcept {
    // A swap of two neighbours ("sned") counts as one edit.
    const std::size_t n = a.size(), m = b.size();
    if ((n > m ? n - m : m - n) > cap) return cap + 1;
    constexpr std::size_t max_len = 64;
    if (n > max_len || m > max_len) return cap + 1;
    std::array<std::array<std::uint8_t, max_len + 1>, 3> rows{};
    auto* prev2 = &rows[0];
    auto* prev = &rows[1];
    auto* cur = &rows[2];
    for (std::size_t j = 0; j <= m; ++j) (*prev)[j] = static_cast<std::uint8_t>(j);
    for (std::size_t i = 1; i <= n; ++i) {
        (*cur)[0] = static_cast<std::uint8_t>(i);
        for (std::size_t j = 1; j <= m; ++j) {
            const int cost = a[i - 1] == b[j - 1] ? 0 : 1;
            int d = std::min({(*prev)[j] + 1, (*cur)[j - 1] + 1, (*prev)[j - 1] + cost});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) d = std::min(d, (*prev2)[j - 2] + 1);
            (*cur)[j] = static_cast<std::uint8_t>(d);
        }
        std::swap(prev2, prev);
        std::swap(prev, cur);
    }
    return (*prev)[m];
}

std::string_view closest(std::string_view word, std::span<const std::string_view> candidates) noexcept {
    // Modest cap: one edit for short words, two for longer ones.
    const std::size_t cap = word.size() < 5 ? 1 : 2;
    std::string_view best;
    std::size_t best_d = cap + 1;
    for (std::string_view c : candidates) {
        const std::size_t d = edit_distance(word, c, cap);
        if (d < best_d) {
            best_d = d;
            best = c;
        }
    }
    return best;
}

} // namespace vur::cmdline
