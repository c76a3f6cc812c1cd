// What the grammar, hostile-input and concurrency tests share, compiled once
// into the library vur_test_support. A parse comes back as an Outcome: the
// rendering of the command or the kind and text of the refusal. Tests compare
// those strings, so the typed model's copies, comparisons and visits (a
// variant of 29 alternatives, one of them holding 15 more) are instantiated
// in this library's one file, not again in every test file; and a test that
// needs no more than outcomes does not even read the model's headers.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vur/cmdline/error.hpp"
#include "words.hpp"

namespace vur::cmdline {
class ArgMatches;
}

namespace vur::test {

using Kind = cmdline::ParseErrorKind;

struct Outcome {
    bool accepted = false;
    bool has_command = false; // accepted, and naming a command
    std::string rendering;    // the command's one-line rendering, when there is one
    Kind kind{};              // refused: the kind of refusal
    std::string message;      // refused: the text to show
    std::string line;         // either way, on one line: the rendering, or the refusal's kind and text

    friend bool operator==(const Outcome&, const Outcome&) = default;
};

// GoogleTest shows an Outcome as its line.
void PrintTo(const Outcome& outcome, std::ostream* os);

// Parses "vur" followed by `words`, through the overload of try_parse_args
// that takes std::string.
Outcome parse(std::span<const std::string_view> words);
Outcome parse(std::span<const std::string> words);
Outcome parse(std::initializer_list<std::string_view> words);

// Parses the whole argument vector, element 0 the program's name, through
// the overload of try_parse_args that takes the same arguments; with `width`
// and `color`, through the one that also takes an output style of them.
Outcome parse_args(std::span<const std::string_view> args);
Outcome parse_args(std::span<const std::string> args);
Outcome parse_args(int argc, const char* const* argv);
Outcome parse_args(std::span<const std::string_view> args, std::size_t width, bool color);
Outcome parse_args(std::span<const std::string> args, std::size_t width, bool color);
Outcome parse_args(int argc, const char* const* argv, std::size_t width, bool color);

// Whether the common path (read_common) and the full match agree on the
// whole argument vector: true when the common path declines it, or takes
// it and the full match and extraction make the same Cli of it.
// `taken`, when given, learns whether the common path took it.
bool common_path_agrees(std::span<const std::string_view> args, bool* taken = nullptr);

// What extract_cli, extract_commands and extract_live_commands make of a
// match (a live command renders without its `Live { command: ... }`).
Outcome extracted_cli(cmdline::ArgMatches& matches);
Outcome extracted_commands(cmdline::ArgMatches& matches);
Outcome extracted_live_commands(cmdline::ArgMatches& matches);

// "vur" and the words as a reader would type them: a word that is empty or
// holds anything but printable ASCII without spaces and quotes is shown
// quoted and escaped; a word over 200 bytes is cut, with "..." after it.
std::string shown(std::span<const std::string_view> words);
std::string shown(std::span<const std::string> words);

// `text` quoted, with what is not printable escaped, as a command renders it.
std::string escaped(std::string_view text);

// The words with every "{}" in them replaced by `filler`: one row of a
// table written once for many hostile words.
std::vector<std::string> filled(std::span<const std::string_view> words, std::string_view filler);

// `text` as a GoogleTest name: letters and digits kept, anything else '_'.
std::string identifier(std::string_view text);

} // namespace vur::test
