/*
 * Settles the width and color for one output stream. The environment and the facts of the
 * descriptor are read first, then a decision that looks at nothing else combines them, so it can
 * be run on made-up inputs. Width comes from the first source that gives a nonzero number.
 */
#include "vur/cmdline/terminal.hpp"

#include <sys/ioctl.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>

namespace vur::cmdline {

namespace {

// Empty counts as unset, as NO_COLOR asks and as `VAR= program` is meant.
bool set_and_not_empty(const std::optional<std::string_view>& value) noexcept {
    return value.has_value() && !value->empty();
}

bool use_color(const TerminalEnvironment& env, const StreamFacts& stream) noexcept {
    if (set_and_not_empty(env.no_color)) return false;
    // "0" does not force color, nor does it forbid it: the terminal still decides below.
    if (set_and_not_empty(env.clicolor_force) && *env.clicolor_force != "0") return true;
    if (env.term == "dumb") return false;
    return stream.terminal;
}

// Digits only: no sign, no blanks, no trailing text.
std::size_t positive_number(std::string_view text) noexcept {
    std::size_t n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    // A number too large for size_t also gives 0, which sends the caller to its next source.
    if (ec != std::errc() || end != text.data() + text.size()) return 0;
    return n;
}

std::optional<std::string_view> variable(const char* name) noexcept {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    // The view points into the environment itself, so a later change of the variable can
    // invalidate it.
    return std::string_view(value);
}

} // namespace

Style decide_style(const TerminalEnvironment& env, const StreamFacts& stream) noexcept {
    std::size_t width = env.columns ? positive_number(*env.columns) : 0;
    if (width == 0) width = stream.terminal_width;
    if (width == 0) width = fallback_width;
    return {.width = width, .color = use_color(env, stream)};
}

TerminalEnvironment read_terminal_environment() noexcept {
    return {.no_color = variable("NO_COLOR"),
            .clicolor_force = variable("CLICOLOR_FORCE"),
            .term = variable("TERM"),
            .columns = variable("COLUMNS")};
}

StreamFacts read_stream_facts(int fd) noexcept {
    StreamFacts facts;
    facts.terminal = isatty(fd) == 1;
    // A terminal may report 0 columns; decide_style then uses fallback_width.
    if (winsize size{}; facts.terminal && ioctl(fd, TIOCGWINSZ, &size) == 0) facts.terminal_width = size.ws_col;
    return facts;
}

Style stream_style(int fd) noexcept { return decide_style(read_terminal_environment(), read_stream_facts(fd)); }

} // namespace vur::cmdline
