// The vur command grammar: parse an argument vector into a typed command,
// or into a refusal that says why; render commands on one line.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vur/cli/model.hpp"
#include "vur/cmdline/error.hpp"
#include "vur/cmdline/refusal.hpp"
#include "vur/cmdline/style.hpp"

namespace vur::cli {

using ParseError = cmdline::ParseError;
using ParseErrorKind = cmdline::ParseErrorKind;
using Refusal = cmdline::Refusal;
using cmdline::to_string;

// How help and error texts are laid out: width to wrap at (0: no wrapping)
// and whether to colour them. The defaults give plain, unwrapped text.
using OutputStyle = cmdline::Style;

// Element 0 is the program's name (its last path component is shown in
// usage lines); matching starts at element 1. The command tree is a
// constant and a call keeps nothing: any number of threads may call at once.
// A call needs at most 16 KiB of stack, so small-stack threads, fibres and
// coroutines may call it: the match (a few KiB, more for a long vector)
// comes from the heap in one block.
std::expected<Cli, ParseError> try_parse_args(std::span<const std::string> args);
std::expected<Cli, ParseError> try_parse_args(std::span<const std::string_view> args);
std::expected<Cli, ParseError> try_parse_args(int argc, const char* const* argv);

// The same, with help and error texts laid out in `style`.
std::expected<Cli, ParseError> try_parse_args(std::span<const std::string> args, const OutputStyle& style);
std::expected<Cli, ParseError> try_parse_args(std::span<const std::string_view> args, const OutputStyle& style);
std::expected<Cli, ParseError> try_parse_args(int argc, const char* const* argv, const OutputStyle& style);

// The same, with a refusal kept as its facts: `format_refusal` then writes
// it in any style, as often as needed, without parsing again. The refusal
// refers to the argument vector, which must outlive it.
std::expected<Cli, Refusal> parse_args(std::span<const std::string> args);
std::expected<Cli, Refusal> parse_args(std::span<const std::string_view> args);
std::expected<Cli, Refusal> parse_args(int argc, const char* const* argv);
// A temporary vector would die before the refusal that refers to its words.
template <class R> requires cmdline::owning_temporary<R> std::expected<Cli, Refusal> parse_args(R&&) = delete;
ParseError format_refusal(const Refusal& refusal, const OutputStyle& style = {});

std::string render_command(const Commands& command);
std::string render_live_command(const LiveCommands& command);

std::string render_value(std::string_view text);
std::string render_value(const char* text);
std::string render_value(const std::string& text);
std::string render_value(const std::filesystem::path& path);
std::string render_value(bool flag);
std::string render_value(std::uint64_t number);
std::string render_value(std::uint32_t number);
std::string render_value(const std::vector<std::string>& list);
std::string render_value(const LiveCommands& command);
template <class T> std::string render_value(const std::optional<T>& value) {
    return value ? "Some(" + render_value(*value) + ")" : "None";
}

// One line naming the kind and carrying the message, e.g.
// `ParseError { kind: ValueRejected, message: "error: ..." }`.
std::string render_parse_error(const ParseError& error);

} // namespace vur::cli
