// What a word of an argument vector is by its shape alone, before anything
// is known of the tree: the one place that reads "--name=value", "-abc",
// "--" and "-". Matching asks it about every word; what a shape means (an
// option, a value, the end of options) is matching's business.
#pragma once

#include <cstdint>
#include <string_view>

#include "vur/cmdline/text.hpp"

namespace vur::cmdline {

/// What a word is by its shape alone.
enum class Shape : std::uint8_t {
    Plain,  ///< a word that does not start with '-', or is empty
    Dash,   ///< "-": by convention standard input, a value like any other
    Escape, ///< "--": what follows are values, never options
    Long,   ///< "--name" or "--name=value"
    Short,  ///< "-abc": one or more short names, maybe with a value attached
};

/// A word read by its shape: what it is and the parts matching reads.
struct Lexeme {
    Shape shape = Shape::Plain; ///< what the word is
    /// Long: the name, without "--" and without "=value" (may be empty, as in
    /// "--=x"). Short: the letters after '-'.
    std::string_view name;
    std::string_view value; ///< Long: what follows '='
    bool has_value = false; ///< Long: whether '=' is there

    /// Whether the word stands where an option would: a value must not be
    /// taken from it without '='.
    constexpr bool option_like() const noexcept { return shape == Shape::Long || shape == Shape::Short || shape == Shape::Escape; }
};

/// The shape and parts of `word`.
/// Inlined: matching asks it once per word, and most words are plain.
[[gnu::always_inline]] constexpr Lexeme lex(std::string_view word) noexcept {
    if (word.size() < 2 || word[0] != '-') return {word == "-" ? Shape::Dash : Shape::Plain, {}, {}, false};
    if (word[1] != '-') return {Shape::Short, word.substr(1), {}, false};
    if (word.size() == 2) return {Shape::Escape, {}, {}, false};
    const std::string_view body = word.substr(2);
    const std::size_t eq = body.find('=');
    if (eq == std::string_view::npos) return {Shape::Long, body, {}, false};
    return {Shape::Long, body.substr(0, eq), body.substr(eq + 1), true};
}

/// One short name of a cluster: the character at letters[at] and how many
/// bytes it takes; `len` is 0 where the bytes there are no UTF-8.
struct ShortLetter {
    char32_t c = 0;      ///< the character; 0 when `len` is
    std::size_t len = 0; ///< its bytes; 0 where they are no UTF-8
};
namespace detail {
// A character of several bytes, or none: out of line, so that a cluster of
// ASCII letters is read as tightly as before there were any others.
[[gnu::noinline, gnu::cold]] constexpr ShortLetter wide_short_letter(std::string_view letters, std::size_t at) noexcept {
    const std::size_t n = utf8_sequence(letters.substr(at));
    return {n != 0 ? static_cast<char32_t>(decode_utf8(letters.data() + at, n)) : char32_t{0}, n};
}
} // namespace detail

/// The short name at letters[at] (at < letters.size()) of a cluster's letters
/// (Lexeme::name): a character of one byte or several.
[[gnu::always_inline]] constexpr ShortLetter short_letter(std::string_view letters, std::size_t at) noexcept {
    const auto byte = static_cast<unsigned char>(letters[at]);
    if (byte < 0x80) [[likely]]
        return {byte, 1};
    return detail::wide_short_letter(letters, at);
}

/// "-5", "-0x": a short cluster that a kind taking negative numbers may read
/// as a value.
constexpr bool looks_like_negative_number(std::string_view word) noexcept {
    return word.size() > 1 && word[0] == '-' && word[1] >= '0' && word[1] <= '9';
}

} // namespace vur::cmdline
