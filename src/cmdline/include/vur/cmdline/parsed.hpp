// A kind made of a function of the program's that reads a word into a value
// of any type: a point from "3,4", a range from "1..5", a list of numbers
// from the one word "1,2,3", a duration from "90s" (clap's `value_parser`
// given a function that returns the field's whole type).
//
//     constexpr cl::Expected<Point, std::string_view> parse_point(std::string_view word);
//     typed::option<&Plot::at, cl::Parsed<&parse_point>>()     // a Point member
//     arg.kind<cl::Parsed<&parse_point>>()                     // the builder's
//
// The function returns what says whether the word is one (`if (r)`), the
// value (`*r`) and, when not, why (`r.error()`, a text): an Expected, or a
// std::expected, of the value and a std::string or std::string_view (the
// latter for a constexpr function: clang cannot move a libstdc++ string in
// a constant expression).
//
// A match keeps a value in 64 bits or as the word, so the kind's value is
// the word; the function runs twice on it. When the word is matched it runs
// to check it: a word it refuses is refused then, as a number that is none
// is, with its reason ("invalid value 'x' for '--at <AT>': <reason>"), and
// the line goes no further. When the match is read, it runs again to make
// the value the member holds. Keeping the value made the first time would
// give the match storage for values of every type and their destruction,
// which every program would pay for; running twice asks the function to be
// what a reading should be anyway: the same word gives the same value, and
// nothing else changes. A refused word's reason is the third call, made only
// when the refusal is worded.
//
// The function should be constexpr: a constant grammar (every typed one)
// converts each default when it is compiled, and a default on a kind whose
// function is not constexpr is a defect there, as for any kind
// (value_kind.hpp). A tree built at run time checks its defaults when it is
// checked. The function should not throw: the match calls it where nothing
// may be thrown, and a throw there ends the program.
#pragma once

#include <concepts>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "vur/cmdline/defect.hpp"
#include "vur/cmdline/value_kind.hpp"

namespace vur::cmdline {

/// What a function of a Parsed kind returns: whether the word is a value,
/// the value, and else why not, in words.
template <class R>
concept ParseOutcome = requires(R r) {
    static_cast<bool>(r);
    *std::move(r);
    { r.error() } -> std::convertible_to<std::string_view>;
};

/// A function a Parsed kind reads with: a word to a ParseOutcome.
template <auto Parse>
concept ParseFunction = requires(std::string_view word) {
    { Parse(word) } -> ParseOutcome;
};

/// The kind whose words `Parse` reads (the header's comment says how): its
/// value in a match is the word, which `make` turns into `result_type`.
template <auto Parse>
    requires ParseFunction<Parse>
struct Parsed {
    /// What the function returns.
    using outcome = decltype(Parse(std::string_view()));
    /// The value the function makes of a word: the type of a member read with the kind.
    using result_type = std::remove_cvref_t<decltype(*std::declval<outcome>())>;
    using type = std::string_view; ///< the word, checked
    static constexpr std::string_view name = "parsed"; ///< the kind's name
    /// `word`, refused when the function refuses it.
    static constexpr ValueFault convert(std::string_view word, type& out) noexcept {
        out = word;
        return static_cast<bool>(Parse(word)) ? ValueFault::None : ValueFault::Refused;
    }
    /// Why the function refuses `word`: its error's text.
    static std::string reason(std::string_view word) {
        const outcome r = Parse(word);
        return r ? std::string() : std::string(std::string_view(r.error()));
    }
    /// The value the function makes of `word`, a word the kind accepted: a
    /// match's value of an argument of the kind. Another word is a defect
    /// of the program, which stops it.
    static constexpr result_type make(std::string_view word) {
        outcome r = Parse(word);
        if (!r) defect("a word that its Parsed kind refuses, made into a value", word);
        return *std::move(r);
    }
};

/// Whether `K` makes the values its words stand for when they are read, as
/// Parsed does: a `result_type` and `make(word)`, which a typed field calls
/// to make its member.
template <class K>
concept ParsedKind = ValueKind<K> && requires(std::string_view word) {
    { K::make(word) } -> std::same_as<typename K::result_type>;
};

} // namespace vur::cmdline
