// One call from a program's argument vector to its matches, with the
// conventions of command-line programs kept in one place:
//
//   help or version asked for   the text on standard output, status 0
//   any other refusal           the text on standard error, status 2
//   a text that cannot be written  "<program>: cannot write to standard
//                               output" on standard error, status 1
//
// Each text is styled for the stream it goes to (terminal.hpp). A program
// reads:
//
//     auto m = vur::cmdline::run(tree, argc, argv);
//     if (!m) return m.error();
#pragma once

#include <expected>
#include <memory_resource>
#include <string_view>

#include "vur/cmdline/matches.hpp"
#include "vur/cmdline/refusal.hpp"
#include "vur/cmdline/tree.hpp"

namespace vur::cmdline {

inline constexpr int exit_success = 0;
inline constexpr int exit_write_failed = 1;
inline constexpr int exit_usage = 2;

// Writes `text` on standard output as whole lines (a final line break added
// when missing). When it cannot, says so once on standard error, naming
// `program`, and returns exit_write_failed; otherwise exit_success.
int write_out(std::string_view text, std::string_view program) noexcept;

// Writes the text of `refusal`, made against `tree`, where it belongs and
// returns the status the program exits with (see above). The program is
// named by the tree's root.
int report(const Refusal& refusal, const Tree& tree);

// Matches the argument vector against `tree`; a refusal is reported as
// above and its status returned instead. The matches refer to `argv` and
// to `tree`, which must outlive them.
std::expected<Matches, int> run(const Tree& tree, int argc, const char* const* argv,
                                std::pmr::memory_resource* memory = std::pmr::get_default_resource());

} // namespace vur::cmdline
