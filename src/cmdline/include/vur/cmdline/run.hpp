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
//
// A program that prints its own completion script or manual page when its
// environment asks (as clap_complete's CompleteEnv does) passes what answers
// them, and run answers before it parses:
//
//     auto m = vur::cmdline::run(tree, argc, argv, CompleteEnv{"TOOL_COMPLETE"}, ManualEnv{"TOOL_MAN"});
#pragma once

#include <concepts>
#include <memory_resource>
#include <optional>
#include <string_view>

#include "vur/cmdline/expected.hpp"
#include "vur/cmdline/matches.hpp"
#include "vur/cmdline/refusal.hpp"
#include "vur/cmdline/tree.hpp"

namespace vur::cmdline {

inline constexpr int exit_success = 0;      ///< the run went well, or help or version was shown
inline constexpr int exit_write_failed = 1; ///< a text could not be written to standard output
inline constexpr int exit_usage = 2;        ///< the command line was refused

/// Writes `text` on standard output as whole lines (a final line break added
/// when missing). When it cannot, says so once on standard error, naming
/// `program`, and returns exit_write_failed; otherwise exit_success.
int write_out(std::string_view text, std::string_view program) noexcept;

/// Writes `text` on standard error as whole lines, without allocating (so
/// that it can report memory running out). A failure to write there has
/// nowhere else to be reported and changes nothing.
void write_error(std::string_view text) noexcept;

/// Writes the text of `refusal`, made against `tree`, where it belongs and
/// returns the status the program exits with (see above). The program is
/// named by the tree's root.
int report(const Refusal& refusal, const Tree& tree);

/// Matches the argument vector against `tree`; a refusal is reported as
/// above and its status returned instead. The matches refer to `argv` and
/// to `tree`, which must outlive them.
Expected<Matches, int> run(const Tree& tree, int argc, const char* const* argv,
                           std::pmr::memory_resource* memory = std::pmr::get_default_resource());

/// The value of the environment variable `var` when it asks for something:
/// set, and neither empty nor "0". Null otherwise, and for a name no
/// variable can have (is_environment_name).
const char* environment_request(std::string_view var);

/// Something a program's environment may ask of it instead of a parse:
/// `asked()` says whether it is asked for (reading only the environment),
/// `answer(tree)` writes it and gives the status to exit with. CompleteEnv
/// (completion.hpp) and ManualEnv (manpage.hpp) are two; a program that
/// passes none pays nothing for them.
template <class A>
concept EnvAnswer = requires(const A& a, const Tree& tree) {
    { a.asked() } -> std::convertible_to<bool>;
    { a.answer(tree) } -> std::same_as<int>;
};

/// The first of `answers` that is asked for, answered from the tree `make`
/// gives (made only then); nothing when none is asked for.
template <class MakeTree, EnvAnswer... A>
std::optional<int> answer_environment(const MakeTree& make, const A&... answers) {
    std::optional<int> status;
    (void)((answers.asked() && (status = answers.answer(make()), true)) || ...);
    return status;
}

/// run, answering first whichever of `answers` the environment asks for.
template <EnvAnswer A, EnvAnswer... More>
Expected<Matches, int> run(const Tree& tree, int argc, const char* const* argv, const A& answer,
                           const More&... more) {
    if (auto status = answer_environment([&]() -> const Tree& { return tree; }, answer, more...))
        return Unexpected(*status);
    return run(tree, argc, argv);
}

} // namespace vur::cmdline
