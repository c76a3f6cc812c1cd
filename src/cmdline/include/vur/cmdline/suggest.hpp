// Suggestions for a mistyped name: the closest candidate, when it is close
// enough that the suggestion is obviously right.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <utility>

namespace vur::cmdline {

/// Words longer than this are never compared: a suggestion costs a fixed
/// amount however long the word.
inline constexpr std::size_t max_suggestion_word = 64;

/// Optimal string alignment distance, capped: any distance above `cap` is
/// reported as `cap + 1`, and words too different in length are not compared.
std::size_t edit_distance(std::string_view a, std::string_view b, std::size_t cap) noexcept;

/// The candidate `word` most plausibly means, or empty. A candidate is in
/// the running when the word is the start of it, or the whole of it give or
/// take one edit (two from 8 bytes; a swap of neighbours counts as one). A
/// candidate the word starts wins over one within edits, then fewer edits
/// win; when two candidates rank equal, neither is offered. Words under 3 or
/// over `max_suggestion_word` bytes get nothing. Callers leave out what must
/// never be offered (hidden names, aliases).
std::string_view closest(std::string_view word, std::span<const std::string_view> candidates) noexcept;

/// The same, with the candidates offered one at a time, so that a caller
/// walks its names once and keeps none of them: `consider` each, then ask
/// `best`. Ranked by a truncation first (`list-` means `list-working` rather
/// than `list`), then by edits.
class Suggester {
public:
    /// Suggestions for `word`, none considered yet.
    explicit Suggester(std::string_view word) noexcept;
    /// Offers `candidate`, kept when it ranks above the best so far.
    void consider(std::string_view candidate) noexcept;
    /// The best candidate considered; empty when none is in the running or two tie.
    std::string_view best() const noexcept { return tied_ ? std::string_view() : best_; }

private:
    using Rank = std::pair<bool, std::size_t>; // (not a start of it, edits)
    std::string_view word_;
    bool open_;
    std::size_t cap_;
    std::string_view best_;
    Rank best_rank_;
    bool tied_ = false;
};

} // namespace vur::cmdline
