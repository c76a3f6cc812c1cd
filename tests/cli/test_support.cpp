/*
 * Runs vur's parser or one of its extraction steps and flattens the result into an Outcome of
 * plain strings and flags that a test can compare. The parse functions first put the program's
 * name before the words and hand the vector to parse_args, which passes what try_parse_args
 * returns to summarise. Extraction results take one step more: their refusals are formatted
 * against the matched tree before they join the same path. The remaining helpers prepare text for
 * tables, failure messages and test names, and share one limit on how much of it is shown.
 */
#include "vur/cmdline/format.hpp"
#include "test_support.hpp"

#include "common_path.hpp"

#include <algorithm>
#include <expected>
#include <ostream>
#include <type_traits>

#include "vur/cli/cli.hpp"
#include "vur/cli/grammar.hpp"

namespace vur::test {

namespace {

// Leaves accepted and has_command false and rendering empty, so a refusal never compares equal to
// an accepted parse.
Outcome refused(const cli::ParseError& error) {
    Outcome outcome;
    outcome.kind = error.kind;
    outcome.message = error.message;
    outcome.line = cli::render_parse_error(error);
    return outcome;
}

Outcome summarise(const std::expected<cli::Cli, cli::ParseError>& result) {
    if (!result) return refused(result.error());
    Outcome outcome;
    outcome.accepted = true;
    // A parse can succeed without naming a command; has_command then stays false and rendering
    // empty, and only line says so.
    if (!result->command) {
        outcome.line = "Cli without a command";
        return outcome;
    }
    outcome.has_command = true;
    outcome.rendering = cli::render_command(*result->command);
    outcome.line = outcome.rendering;
    return outcome;
}

template <class Command> Outcome summarise(const std::expected<Command, cli::ParseError>& result) {
    if (!result) return refused(result.error());
    Outcome outcome;
    outcome.accepted = true;
    outcome.has_command = true;
    if constexpr (std::is_same_v<Command, cli::LiveCommands>) {
        outcome.rendering = cli::render_live_command(*result);
    } else {
        outcome.rendering = cli::render_command(*result);
    }
    outcome.line = outcome.rendering;
    return outcome;
}

// Extraction refuses with facts about the tree matched; they read as vur
// writes them.
template <class T>
Outcome summarise(const std::expected<T, cli::Refusal>& result, const cmdline::ArgMatches& matches) {
    if (!result) return refused(cmdline::format(result.error(), matches.tree()));
    // The copy is rewrapped with ParseError as its error type so that overload resolution picks
    // the summarise for a whole Cli or the template for a bare command.
    return summarise(std::expected<T, cli::ParseError>(*result));
}

constexpr std::size_t shown_bytes = 200;

// Bytes from 0x80 up fail whether char is signed or not: they are either negative, so below the
// space, or above 0x7f.
bool plain(std::string_view word) {
    return !word.empty() && std::ranges::all_of(word, [](char c) {
        return c > ' ' && c < '\x7f' && c != '"' && c != '\'' && c != '\\';
    });
}

void append_shown(std::string& out, std::string_view word) {
    const std::string_view head = word.substr(0, shown_bytes);
    out += ' ';
    // Only the part kept is judged, so an odd byte past the cut does not cause quoting. An empty
    // word is not plain and goes through render_value, which keeps it visible.
    out += plain(head) ? std::string(head) : cli::render_value(head);
    if (word.size() > head.size()) out += "...";
}

template <class Word> std::string shown_words(std::span<const Word> words) {
    std::string out = "vur";
    for (const Word& word : words) append_shown(out, word);
    return out;
}

// Copies the words into owned strings, so views take the std::string overload too. The vector need
// only outlive the call, as an Outcome owns its text.
template <class Word> Outcome parse_after_vur(std::span<const Word> words) {
    std::vector<std::string> args{"vur"};
    args.insert(args.end(), words.begin(), words.end());
    return parse_args(std::span<const std::string>(args));
}

} // namespace

void PrintTo(const Outcome& outcome, std::ostream* os) {
    *os << std::string_view(outcome.line).substr(0, 2 * shown_bytes);
    if (outcome.line.size() > 2 * shown_bytes) *os << "...";
}

bool common_path_agrees(std::span<const std::string_view> args, bool* taken) {
    bool took = false;
    // Passing a bool, which does not convert to bool*, selects the other overload; this function
    // cannot call itself here.
    const bool agrees = common_path_agrees(cmdline::Words(args), took);
    if (taken != nullptr) *taken = took;
    return agrees;
}

Outcome parse(std::span<const std::string_view> words) { return parse_after_vur(words); }
Outcome parse(std::span<const std::string> words) { return parse_after_vur(words); }
Outcome parse(std::initializer_list<std::string_view> words) {
    return parse_after_vur(std::span<const std::string_view>(words.begin(), words.size()));
}

Outcome parse_args(std::span<const std::string_view> args) { return summarise(cli::try_parse_args(args)); }
Outcome parse_args(std::span<const std::string> args) { return summarise(cli::try_parse_args(args)); }
Outcome parse_args(int argc, const char* const* argv) { return summarise(cli::try_parse_args(argc, argv)); }

Outcome parse_args(std::span<const std::string_view> args, std::size_t width, bool color) {
    return summarise(cli::try_parse_args(args, cli::OutputStyle{width, color}));
}

Outcome parse_args(std::span<const std::string> args, std::size_t width, bool color) {
    return summarise(cli::try_parse_args(args, cli::OutputStyle{width, color}));
}

Outcome parse_args(int argc, const char* const* argv, std::size_t width, bool color) {
    return summarise(cli::try_parse_args(argc, argv, cli::OutputStyle{width, color}));
}

Outcome extracted_cli(cmdline::ArgMatches& matches) { return summarise(cli::extract_cli(matches), matches); }
Outcome extracted_commands(cmdline::ArgMatches& matches) {
    return summarise(cli::extract_commands(matches), matches);
}
Outcome extracted_live_commands(cmdline::ArgMatches& matches) {
    return summarise(cli::extract_live_commands(matches), matches);
}

std::string shown(std::span<const std::string_view> words) { return shown_words(words); }
std::string shown(std::span<const std::string> words) { return shown_words(words); }

std::string escaped(std::string_view text) { return cli::render_value(text); }

std::vector<std::string> filled(std::span<const std::string_view> words, std::string_view filler) {
    constexpr std::string_view hole = "{}";
    std::vector<std::string> out;
    out.reserve(words.size());
    for (std::string_view word : words) {
        std::string& w = out.emplace_back();
        // Text already replaced is not searched again, so a filler that itself holds "{}" is
        // inserted once and left as it is. With filler "x", "{{}}" finds the hole at 1, appends
        // "{" and "x", then the remaining "}", giving "{x}".
        for (std::size_t at = word.find(hole); at != std::string_view::npos; at = word.find(hole)) {
            w.append(word.substr(0, at)).append(filler);
            word.remove_prefix(at + hole.size());
        }
        w.append(word);
    }
    return out;
}

// Works byte by byte, so the length is kept and different texts can meet: "a-b" and "a_b" both
// give "a_b". Where names must be unique, the caller has to add something of its own, such as an
// index.
std::string identifier(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!keep) c = '_';
    }
    return out;
}

} // namespace vur::test
