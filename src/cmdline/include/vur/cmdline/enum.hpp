// A kind for an enumeration, as clap's ValueEnum: `ValueEnum<Mode::fast,
// Mode::slow_start>` reads "fast" or "slow-start" into a `Mode`. Each
// enumerator is named on the command line by its own name in kebab case
// (`SlowStart`, `slow_start` and `SLOW_START` are all "slow-start", by the
// one case rule of case.hpp), read from the code (spelling.hpp), or in
// the case its enum names (value_enum_case), or by a name of its own
// (value_enum_name); the names are the argument's possible
// values: help lists them, completion offers them, a word that is none of
// them is refused with the list. It is an `Enum` (tree.hpp) whose tables
// are made from the enumerators; for aliases or help per value, give
// `Enum` tables of your own.
//
//     enum class Mode { fast, slow_start };
//     set.arg("mode").long_name("mode").kind<vur::cmdline::ValueEnum<Mode::fast, Mode::slow_start>>();
#pragma once

#include <array>
#include <cstddef>
#include <string_view>
#include <type_traits>

#include "vur/cmdline/case.hpp"
#include "vur/cmdline/spelling.hpp"
#include "vur/cmdline/tree.hpp"
#include "vur/cmdline/value_kind.hpp"

namespace vur::cmdline {

/// The case a ValueEnum spells the values of the enum `E` in, as clap's
/// `#[value(rename_all = "...")]`: kebab case unless the program says
/// otherwise for its enum,
///
///     template <> inline constexpr auto vur::cmdline::value_enum_case<Mode> = vur::cmdline::Case::Snake;
template <class E> inline constexpr Case value_enum_case = Case::Kebab;
/// The name of the enumerator `V` on the command line, as clap's
/// `#[value(name = "...")]`: given, it is taken as it is, whatever the
/// enum's case; none unless the program gives one,
///
///     template <> inline constexpr std::string_view vur::cmdline::value_enum_name<Mode::slow_start> = "gentle";
template <auto V> inline constexpr std::string_view value_enum_name{};

namespace detail {

template <auto V> struct enumerator_name {
    static constexpr std::string_view code = spelling::name<V>();
    static_assert(!code.empty() || !value_enum_name<V>.empty(),
                  "a ValueEnum value that no enumerator names, or a compiler whose spelling of it "
                  "cannot be read: give Enum tables of names and values instead");
    static constexpr Case style = value_enum_case<decltype(V)>;
    static constexpr std::size_t size = renamed(code, style, nullptr);
    static constexpr std::array<char, size> text = [] {
        std::array<char, size> a{};
        renamed(code, style, a.data());
        return a;
    }();
    static constexpr std::string_view view =
        value_enum_name<V>.empty() ? std::string_view{text.data(), size} : value_enum_name<V>;
};

template <auto... V> inline constexpr PossibleValue enumerator_names[] = {PossibleValue(enumerator_name<V>::view)...};
template <auto... V> inline constexpr auto enumerators = std::array{V...};
template <auto... V> constexpr bool names_differ() {
    const auto& names = enumerator_names<V...>;
    for (std::size_t i = 0; i < std::size(names); ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (ascii_iequal(names[i].name, names[j].name)) return false;
    return true;
}

} // namespace detail

/// An enum read by its enumerators' names in kebab case, as clap's ValueEnum:
/// `ValueEnum<Speed::Fast, Speed::SlowStart>` takes "fast" and "slow-start".
template <auto First, auto... Rest>
    requires(std::is_enum_v<decltype(First)> && (std::is_same_v<decltype(First), decltype(Rest)> && ...))
struct ValueEnum : Enum<detail::enumerator_names<First, Rest...>, detail::enumerators<First, Rest...>> {
    static_assert(detail::names_differ<First, Rest...>(), "two values of a ValueEnum with the same name on the command line");
    /// The same kind as the Enum of the same names and values.
    using id_owner = ValueEnum;
};

} // namespace vur::cmdline
