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
    // Only the cells within `cap` of the diagonal can stay within `cap`:
    // each row is computed on that band, the cells just outside it read as
    // too far, and a row with nothing within `cap` ends the count.
    const auto far = static_cast<std::uint8_t>(cap + 1);
    std::array<std::array<std::uint8_t, max_len + 2>, 3> rows;
    auto* prev2 = &rows[0];
    auto* prev = &rows[1];
    auto* cur = &rows[2];
    const std::size_t first_hi = std::min(m, cap);
    for (std::size_t j = 0; j <= first_hi; ++j) (*prev)[j] = static_cast<std::uint8_t>(j);
    (*prev)[first_hi + 1] = far;
    for (std::size_t i = 1; i <= n; ++i) {
        const std::size_t lo = i > cap ? i - cap : 0;
        const std::size_t hi = std::min(m, i + cap);
        if (lo > 0) (*cur)[lo - 1] = far;
        (*cur)[hi + 1] = far;
        std::uint8_t best = far;
        for (std::size_t j = lo; j <= hi; ++j) {
            std::uint8_t d;
            if (j == 0) {
                d = static_cast<std::uint8_t>(i);
            } else {
                const std::uint8_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
                d = std::min({static_cast<std::uint8_t>((*prev)[j] + 1), static_cast<std::uint8_t>((*cur)[j - 1] + 1),
                              static_cast<std::uint8_t>((*prev)[j - 1] + cost)});
                if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                    d = std::min(d, static_cast<std::uint8_t>((*prev2)[j - 2] + 1));
            }
            d = std::min(d, far);
            (*cur)[j] = d;
            best = std::min(best, d);
        }
        if (best == far) return cap + 1;
        std::swap(prev2, prev);
        std::swap(prev, cur);
    }
    return std::min<std::size_t>((*prev)[m], cap + 1);
}

namespace {

// How many bytes of `word` do not occur in `name` at all: each of them takes
// an edit of its own (a swap only moves bytes both have), so this many is
// the least the distance can be; counted up to `cap + 1`.
std::size_t bytes_missing(std::string_view word, std::string_view name, std::size_t cap) noexcept {
    std::array<std::uint64_t, 4> in_name{};
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        in_name[u >> 6] |= std::uint64_t{1} << (u & 63);
    }
    std::size_t missing = 0;
    for (const char c : word) {
        const auto u = static_cast<unsigned char>(c);
        missing += (in_name[u >> 6] >> (u & 63) & 1) == 0;
        if (missing > cap) break;
    }
    return missing;
}

} // namespace

Suggester::Suggester(std::string_view word) noexcept
    : word_(word),
      // One or two bytes say too little to know what was meant (`st`: `set`,
      // `stop` or `start`?), and a longer word than any name is cut off,
      // which keeps the cost fixed however long the word.
      open_(word.size() >= 3 && word.size() <= max_suggestion_word),
      // Few edits, so that the word is plainly the name: two edits leave too
      // little of a short word (`fetch` is two from `patch`, `stash` from
      // `start`).
      cap_(word.size() < 8 ? 1 : 2), best_rank_{true, cap_ + 1} {}

void Suggester::consider(std::string_view c) noexcept {
    if (!open_) return;
    const std::size_t n = word_.size();
    // A name the word is no start of, and too long or short to be within
    // the edits, is out of the running before anything is counted.
    const bool starts = c.size() >= n && c[0] == word_[0] && c.starts_with(word_);
    if (!starts && (c.size() + cap_ < n || n + cap_ < c.size() || bytes_missing(word_, c, cap_) > cap_)) return;
    if (starts && c.size() == n) return; // offering what was typed helps nobody
    const Rank rank{!starts, edit_distance(word_, c, cap_)};
    if (rank.first && rank.second > cap_) return;
    if (rank < best_rank_) {
        best_ = c;
        best_rank_ = rank;
        tied_ = false;
    } else if (rank == best_rank_ && c != best_) {
        tied_ = true;
    }
}

std::string_view closest(std::string_view word, std::span<const std::string_view> candidates) noexcept {
    Suggester s(word);
    for (std::string_view c : candidates) s.consider(c);
    return s.best();
}

} // namespace vur::cmdline
