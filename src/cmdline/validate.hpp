// Validation of one command's part of a match, once every word is consumed:
// help on an empty command, defaults, required arguments, groups, a required
// subcommand. It waits for the last word, so that a request for help or
// version anywhere on the line wins over what a command passed through lacks.
#pragma once

#include <optional>
#include <string_view>

#include "vur/cmdline/matches.hpp"
#include "vur/cmdline/refusal.hpp"

namespace vur::cmdline {

class Validator {
public:
    // Validates level `level` of `m`, a command's (not an external
    // subcommand's).
    static std::optional<Refusal> finish_level(Matches& m, Index level, std::string_view program);

private:
    static void push_split(Matches& m, detail::Slot& slot, const ArgNode& a, std::string_view text);
};

} // namespace vur::cmdline
