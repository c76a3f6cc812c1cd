// Suggestions for a mistyped name: the closest candidate, when it is close
// enough that the suggestion is obviously right.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace vur::cmdline {

// Optimal string alignment distance, capped: any distance above `cap` is
// reported as `cap + 1`, and words too different in length are not compared.
std::size_t edit_distance(std::string_view a, std::string_view b, std::size_t cap) noexcept;

// The closest of `candidates` to `word`, or empty.
std::string_view closest(std::string_view word, std::span<const std::string_view> candidates) noexcept;

} // namespace vur::cmdline
