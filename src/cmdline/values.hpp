// The value path: how a word becomes a value of an argument, shared by
// matching (words of the line) and validation (the environment, defaults).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "vur/cmdline/refusal.hpp"
#include "vur/cmdline/tree.hpp"

namespace vur::cmdline {

// Converts `word` as a value of argument `arg` of command `cmd`: by its
// kind, within its range, among its possible values. The refusal when it
// is refused; else `bits` holds the converted value.
std::optional<Refusal> refuse_value(const Tree& tree, Index arg, Index cmd, std::string_view program,
                                    std::string_view word, std::uint64_t& bits);

// The words a flag's variable takes unless its flag_values say otherwise,
// true first: its possible values, in refusals (help lists none for a flag).
inline constexpr std::string_view flag_words[] = {"true", "false"};

// A flag's variable that holds neither of flag_words, refused as a word
// outside an argument's possible values.
Refusal refuse_flag_word(Index arg, Index cmd, std::string_view program, std::string_view word);

} // namespace vur::cmdline
