// Which characters a short name may be, and which a refusal shows as "-x":
// one rule for the tree's check, matching and the refusal texts.
#pragma once

#include <cstdint>

#include "vur/cmdline/unicode_tables.hpp"

namespace vur::cmdline {

/// Whether "-c" shows `c` as typed: a visible ASCII character, or any other
/// Unicode scalar value that messages and help never escape (so no control,
/// format character, space, separator, private-use or unassigned code
/// point, nor a mark that would join the '-' before it).
constexpr bool shown_as_typed(char32_t c) noexcept {
    if (c < 0x80) return c > 0x20 && c < 0x7F;
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    return escape_runs.value_at(static_cast<std::uint32_t>(c)) == Escape::Never;
}

/// Whether `c` can be a short name: shown as typed, and neither '=' (which
/// starts an attached value) nor '-' (which makes "--").
constexpr bool typable_short(char32_t c) noexcept { return shown_as_typed(c) && c != '=' && c != '-'; }

} // namespace vur::cmdline
