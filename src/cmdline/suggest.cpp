#include "vur/cmdline/suggest.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

namespace vur::cmdline {

std::size_t edit_distance(std::string_view a, std::string_view b, std::size_t cap) noexcept {
    // A swap of two neighbours ("sned") counts as one edit.
    const std::size_t n = a.size(), m = b.size();
    if ((n > m ? n - m : m - n) > cap) return cap + 1;
    constexpr std::size_t max_len = max_suggestion_word;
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
    return std::min<std::size_t>((*prev)[m], cap + 1);
}

std::string_view closest(std::string_view word, std::span<const std::string_view> candidates) noexcept {
    // One or two bytes say too little to know what was meant (`st`: `set`,
    // `stop` or `start`?), and a longer word than any name is cut off, which
    // keeps the cost fixed however long the word.
    const std::size_t n = word.size();
    if (n < 3 || n > max_suggestion_word) return {};
    // Few edits, so that the word is plainly the name: two edits leave too
    // little of a short word (`fetch` is two from `patch`, `stash` from
    // `start`).
    const std::size_t cap = n < 8 ? 1 : 2;
    // Ranked by a truncation first (`list-` means `list-working` rather
    // than `list`), then by edits; equals make no suggestion.
    using Rank = std::pair<bool, std::size_t>; // (not a start of it, edits)
    std::string_view best;
    Rank best_rank{true, cap + 1};
    bool tied = false;
    for (std::string_view c : candidates) {
        if (c == word) continue; // offering what was typed helps nobody
        const Rank rank{!c.starts_with(word), edit_distance(word, c, cap)};
        if (rank.first && rank.second > cap) continue;
        if (rank < best_rank) {
            best = c;
            best_rank = rank;
            tied = false;
        } else if (rank == best_rank && c != best) {
            tied = true;
        }
    }
    return tied ? std::string_view() : best;
}

} // namespace vur::cmdline
