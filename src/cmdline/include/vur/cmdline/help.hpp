// Help, usage, version and error texts. Kept apart from matching: matching
// calls in here only when it has something to say.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "vur/cmdline/error.hpp"
#include "vur/cmdline/tree.hpp"

namespace vur::cmdline {

struct Style {
    std::size_t width = 0; // columns to wrap help at; 0 leaves lines unwrapped
    bool color = false;    // ANSI colours and emphasis
};

enum class Tone : unsigned char { Plain, Error, Header, Literal, Invalid, Valid, Tip };

// Where a message is shown: the program name for usage lines, and how.
struct Context {
    const Tree* tree;
    std::string_view bin_name; // shown in place of the root command's name
    Style style;
};

// The name shown for the program: the last path component of element 0 of
// the argument vector when it is valid UTF-8 and not empty, else `fallback`.
std::string_view display_name(std::string_view argv0, std::string_view fallback) noexcept;

void append_styled(std::string& out, const Style& style, Tone tone, std::string_view text);

std::string render_help(const Context& ctx, Index command);
std::string render_usage(const Context& ctx, Index command);
// "prog sub subsub": the names from the root down to `command`.
std::string command_path(const Context& ctx, Index command);
std::string render_version(const Context& ctx, Index command);

// How an argument is named in messages: "--long <VALUE>", "--flag", "<NAME>".
std::string arg_display(const ArgNode& arg);

// The error layout: "error: " and the text, an optional tip, the usage of
// the command concerned and a pointer to --help.
ParseError make_error(const Context& ctx, Index command, ParseErrorKind kind, std::string_view text,
                      std::string_view tip = {});

// Puts a bare refusal (a kind and a one-line text) into the error layout of
// `command`, keeping its kind.
ParseError complete(const Context& ctx, Index command, ParseError error);

// The closest of `candidates` to `word`, when it is close enough that the
// suggestion is obviously right; empty otherwise.
template <class Range> std::string_view closest(std::string_view word, const Range& candidates);
std::size_t edit_distance(std::string_view a, std::string_view b, std::size_t cap) noexcept;

template <class Range> std::string_view closest(std::string_view word, const Range& candidates) {
    // Modest cap: one edit for short words, two for longer ones.
    const std::size_t cap = word.size() < 5 ? 1 : 2;
    std::string_view best;
    std::size_t best_d = cap + 1;
    for (std::string_view c : candidates) {
        const std::size_t d = edit_distance(word, c, cap);
        if (d < best_d) {
            best_d = d;
            best = c;
        }
    }
    return best;
}

} // namespace vur::cmdline
