// Validation of one command's part of a match, once its words are consumed
// (all of them, or those before its subcommand): help on an empty command,
// defaults, required arguments, groups, a required subcommand.
#pragma once

#include <optional>
#include <string_view>

#include "vur/cmdline/matches.hpp"
#include "vur/cmdline/refusal.hpp"

namespace vur::cmdline {

class Validator {
public:
    // Validates the last level of `m`; `at_end` tells whether every word has
    // been consumed.
    static std::optional<Refusal> finish_level(Matches& m, bool at_end, std::string_view program);
};

} // namespace vur::cmdline
