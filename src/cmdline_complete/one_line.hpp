// A description as a completion listing shows it, for both the static
// scripts and the dynamic answers.
#pragma once

#include <string>
#include <string_view>

#include "vur/cmdline/text.hpp"

namespace vur::cmdline::detail {

// On one line, since a line break would end the entry in every shell's
// listing, and escaped like any text from outside (a run-time tree's texts,
// or a completer's, may come from anywhere), so that none can steer the
// terminal or reorder the listing.
inline std::string one_line(std::string_view text) {
    std::string flat;
    for (char c : text) flat += c == '\n' || c == '\r' || c == '\t' || c == '\v' || c == '\f' ? ' ' : c;
    std::string s;
    append_printable(s, flat);
    return s;
}

} // namespace vur::cmdline::detail
