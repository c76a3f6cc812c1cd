// Matching an argument vector against a tree.
#pragma once

#include <expected>
#include <memory_resource>

#include "vur/cmdline/matches.hpp"
#include "vur/cmdline/refusal.hpp"
#include "vur/cmdline/tree.hpp"
#include "vur/cmdline/words.hpp"

namespace vur::cmdline {

// Matches `words` (element 0 being the program's name) against the tree.
// Help, version and help-on-empty come back as refusals too. A tree not
// built by `build_checked` is checked first (a defect stops the program).
// The words and the tree are referred to, not copied: they must outlive the
// match and the refusal.
std::expected<Matches, Refusal> match(const Tree& tree, Words words,
                                      std::pmr::memory_resource* memory = std::pmr::get_default_resource());

} // namespace vur::cmdline
