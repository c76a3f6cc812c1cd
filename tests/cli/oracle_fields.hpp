// The oracle's two halves share this: the vur descriptions as data (what
// kind of value each field takes, whether it may be left out), and what was
// generated for each field. oracle.cpp makes the words from them;
// oracle_model.cpp makes the command those words must parse to, so that
// the model's values (a variant of 29 alternatives) are compiled in one
// file and the word generation in another.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "oracle.hpp"
#include "vur/cli/commands.hpp"

namespace vur::oracle::detail {

using cli::LiveCommands;
namespace d = cli::description;

// What a member's type makes of its argument. Deliberately the model's own
// types, not the engine's value kinds: the oracle must not borrow the
// mapping it is checking.
enum class Value : unsigned char { Text, U64, U32, Path, Flag, Nested };

template <class T> struct Traits; // undefined: a member type the oracle cannot generate does not compile
template <Value V, bool Optional = false, bool List = false> struct TraitsOf {
    static constexpr Value value = V;
    static constexpr bool optional = Optional;
    static constexpr bool list = List;
};
template <> struct Traits<std::string> : TraitsOf<Value::Text> {};
template <> struct Traits<std::uint64_t> : TraitsOf<Value::U64> {};
template <> struct Traits<std::uint32_t> : TraitsOf<Value::U32> {};
template <> struct Traits<std::filesystem::path> : TraitsOf<Value::Path> {};
template <> struct Traits<bool> : TraitsOf<Value::Flag> {};
template <> struct Traits<LiveCommands> : TraitsOf<Value::Nested> {};
template <> struct Traits<std::vector<std::string>> : TraitsOf<Value::Text, false, true> {};
template <class T> struct Traits<std::optional<T>> : TraitsOf<Traits<T>::value, true, false> {};

struct FieldInfo {
    std::string_view id;
    std::string_view long_name; // empty for a positional
    char short_name = 0;
    Value value = Value::Text;
    bool positional = false;
    bool optional = false; // may be absent
    bool list = false;     // takes every word from its first value on
    std::string_view default_value;
    std::string_view conflicts_with;

    constexpr bool option() const { return !positional && value != Value::Nested; }
    constexpr bool takes_value() const { return value != Value::Flag && value != Value::Nested; }
    constexpr bool required() const {
        return !optional && !list && takes_value() && default_value.empty();
    }
    constexpr bool number() const { return value == Value::U64 || value == Value::U32; }
    constexpr std::uint64_t max() const {
        return value == Value::U32 ? std::numeric_limits<std::uint32_t>::max() : std::numeric_limits<std::uint64_t>::max();
    }
};

template <class F> constexpr FieldInfo info_of(const F& f) {
    using Tr = Traits<typename F::value_type>;
    FieldInfo i;
    i.id = F::id;
    i.positional = F::form == d::Form::Positional;
    if (F::form == d::Form::Option) i.long_name = F::long_name;
    i.short_name = static_cast<char>(f.extras.short_name); // the grammar's are ASCII
    i.value = Tr::value;
    i.optional = Tr::optional;
    i.list = Tr::list;
    i.default_value = f.extras.default_value;
    i.conflicts_with = f.extras.conflicts_with;
    return i;
}

template <class T>
inline constexpr auto fields_of = d::apply(
    [](const auto&... f) { return std::array<FieldInfo, sizeof...(f)>{info_of(f)...}; }, d::Describe<T>::fields);

// The oracle knows lists that take the rest of the line; a list that stops
// at the next option would need rules of its own.
template <class T> constexpr bool lists_are_trailing() {
    return d::apply(
        [](const auto&... f) {
            return (true && ... && (!Traits<typename std::remove_cvref_t<decltype(f)>::value_type>::list || f.extras.trailing));
        },
        d::Describe<T>::fields);
}

// One field's value as generated: what the typed model gets.
struct Given {
    bool present = false;
    std::uint64_t number = 0;
    std::string text; // a text, or a path's bytes
    std::vector<std::string> list;
};

// The alternative numbers in Commands and, when it is `live`, in
// LiveCommands (no_live otherwise).
inline constexpr std::size_t no_live = static_cast<std::size_t>(-1);

// Sets the command the case must parse to, from the fields generated for
// the chosen (innermost) alternative.
void predict(Case& c, std::size_t top, std::size_t live, std::span<const Given> given);

} // namespace vur::oracle::detail
