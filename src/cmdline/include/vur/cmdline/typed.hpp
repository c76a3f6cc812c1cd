// The typed layer: commands declared as plain structs, described once
// (describe.hpp), parsed into those structs in one call.
//
//     struct Pack { ... };                      // the program's root
//     template <> struct typed::Describe<Pack> : typed::Subcommand<"Pack", "pack"> { ... };
//
//     int main(int argc, char** argv) {
//         auto pack = typed::run<Pack>(argc, argv); // help, version, refusals handled (run.hpp)
//         if (!pack) return pack.error();
//         ...
//     }
//
// The tree is built from the descriptions at compile time and checked there
// (check.hpp): a defect in a description does not compile. `tree_of<Root>()`
// is that tree, for help, completion scripts and manual pages.
//
// Reading the struct goes through constant tables, one entry per field
// holding its id, where the member lies and the reading function shared by
// every field of its type and kind: the code made per program is data, not
// one function per field.
#pragma once

#include <cstddef>
#include <expected>
#include <memory_resource>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "vur/cmdline/check.hpp"
#include "vur/cmdline/describe.hpp"
#include "vur/cmdline/matches.hpp"
#include "vur/cmdline/refusal.hpp"
#include "vur/cmdline/run.hpp"
#include "vur/cmdline/tree.hpp"

namespace vur::cmdline::typed {

// A described variant: each alternative one subcommand. Types deriving
// from std::variant count when they specialise std::variant_size.
template <class T>
concept Alternatives = requires { std::variant_size<T>::value; };

// A program whose root is a choice of commands, described in its type:
//
//     using Pack = typed::Program<"pack", "Packs files into an archive", "0.1.0", Add, List>;
//
// It is the std::variant of its commands (std::get, std::visit apply).
template <Lit Name, Lit About, Lit Version, class... Commands>
struct Program : Subcommand<Name, Name>, std::variant<Commands...> {
    using std::variant<Commands...>::variant;
    static constexpr SubcommandText text{.about = About.view(), .version = Version.view()};
};

} // namespace vur::cmdline::typed

template <vur::cmdline::typed::Lit Name, vur::cmdline::typed::Lit About, vur::cmdline::typed::Lit Version,
          class... Commands>
struct std::variant_size<vur::cmdline::typed::Program<Name, About, Version, Commands...>>
    : std::integral_constant<std::size_t, sizeof...(Commands)> {};
template <std::size_t I, vur::cmdline::typed::Lit Name, vur::cmdline::typed::Lit About,
          vur::cmdline::typed::Lit Version, class... Commands>
struct std::variant_alternative<I, vur::cmdline::typed::Program<Name, About, Version, Commands...>>
    : std::variant_alternative<I, std::variant<Commands...>> {};

namespace vur::cmdline::typed {

// ---- declaring the tree ----------------------------------------------------------

namespace detail {

// Everything about an argument is known at compile time, so each one is a
// constant that building copies in one go.
template <class F> constexpr Arg make_arg(const F& field, std::span<const std::string_view> conflicts) {
    using T = typename F::value_type;
    using K = field_kind_t<F>;
    Arg arg(F::id);
    arg.value_name(F::value_name);
    if constexpr (F::form == Form::Option) arg.long_name(F::long_name);
    if (field.extras.short_name != 0) arg.short_name(field.extras.short_name);
    if constexpr (is_list<T>::value) {
        arg.kind<K>().action(Action::Append).one_or_more();
        if (field.extras.trailing) arg.trailing();
        if (field.extras.required) arg.required();
    } else if constexpr (is_optional<T>::value) {
        arg.kind<K>();
        if (field.extras.required) arg.required();
    } else {
        arg.kind<K>();
        if (!kind_of<K>.flag) arg.required(field.extras.default_value.empty());
    }
    if (!field.extras.default_value.empty()) arg.default_value(field.extras.default_value);
    if (!field.extras.help.empty()) arg.help(field.extras.help);
    arg.conflicts_with_all(conflicts);
    return arg;
}

template <class T, std::size_t I> inline constexpr auto field_v = typed::get<I>(fields_of<T>());
template <class T, std::size_t I> using field_t = std::remove_cvref_t<decltype(field_v<T, I>)>;
template <class T, std::size_t I>
inline constexpr std::string_view conflicts_v[] = {field_v<T, I>.extras.conflicts_with};
template <class T, std::size_t I>
inline constexpr Arg arg_v =
    make_arg(field_v<T, I>, std::span(conflicts_v<T, I>, field_v<T, I>.extras.conflicts_with.empty() ? 0 : 1));

template <class T> constexpr Command make_command() {
    Command command(Describe<T>::name);
    command.about(Describe<T>::text.about).hide(Describe<T>::text.hidden).version(Describe<T>::text.version);
    return command;
}
template <class T> inline constexpr Command command_v = make_command<T>();

} // namespace detail

template <Alternatives Variant> constexpr void declare_subcommands(CommandRef command);

namespace detail {
// One field, and one alternative, each a function of its own rather than a
// lambda inside a pack expansion: clang 19 crashes instantiating the latter.
template <class T, std::size_t I> constexpr void declare_field(CommandRef command) {
    using F = field_t<T, I>;
    if constexpr (F::form == Form::Nested) {
        declare_subcommands<element_t<typename F::value_type>>(command);
        if constexpr (!is_optional<typename F::value_type>::value) command.subcommand_required().arg_required_else_help();
    } else {
        command.arg(arg_v<T, I>);
    }
}
} // namespace detail

// The arguments of `T`'s fields, and the subcommands of a nested field, in
// `command`.
template <class T> constexpr void declare_fields(CommandRef command) {
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        (detail::declare_field<T, I>(command), ...);
    }(std::make_index_sequence<field_count<T>>{});
}

namespace detail {
template <class Variant, std::size_t I> constexpr void declare_alternative(CommandRef command) {
    using T = std::variant_alternative_t<I, Variant>;
    CommandRef sub = command.subcommand(command_v<T>);
    declare_fields<T>(sub);
    if (!Describe<T>::text.hidden_alias.empty()) sub.hidden_alias(Describe<T>::text.hidden_alias);
}
} // namespace detail

// One subcommand of `command` per alternative of `Variant`, in order.
template <Alternatives Variant> constexpr void declare_subcommands(CommandRef command) {
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        (detail::declare_alternative<Variant, I>(command), ...);
    }(std::make_index_sequence<std::variant_size_v<Variant>>{});
}

// The whole program: `Root`'s command (named by its description) with its
// fields, or with one subcommand required of those its alternatives describe.
template <class Root> constexpr void declare_program(Tree& tree) {
    CommandRef root = tree.root(detail::command_v<Root>);
    if constexpr (Alternatives<Root>) {
        declare_subcommands<Root>(root);
        root.subcommand_required().arg_required_else_help();
    } else {
        declare_fields<Root>(root);
    }
}

// The program's tree, made and checked at compile time (build_checked):
// making it costs nothing, and help, completion and manual pages can be
// made from it.
template <class Root> Tree tree_of(std::pmr::memory_resource* memory = nullptr) {
    return build_checked<&declare_program<Root>>(memory);
}

// ---- reading a match -------------------------------------------------------------

namespace detail {

// Reads one field's argument into its member; a refusal when a value the
// type requires is missing, or when reading a nested group fails.
using ReadMember = std::optional<Refusal> (*)(ArgMatches& m, std::string_view id, void* member);

struct FieldEntry {
    std::string_view id;
    ReadMember read;
    void* (*at)(void* owner); // the member inside its struct
};

struct Alternative {
    std::string_view variant;    // the type's name, as a program shows it
    std::string_view subcommand; // the subcommand's name, as matched
    std::span<const FieldEntry> fields;
    void* (*emplace)(void* variant); // makes this alternative the variant's value, defaulted
};

// Compiled once, in the library: every field, then every alternative.
std::optional<Refusal> read_fields(ArgMatches& m, std::span<const FieldEntry> fields, void* object);
std::optional<Refusal> read_alternative(ArgMatches& m, std::span<const Alternative> alternatives, void* variant);

template <class V, class K> std::optional<Refusal> read_member(ArgMatches& m, std::string_view id, void* p) {
    V& out = *static_cast<V*>(p);
    if constexpr (is_optional<V>::value) {
        if (auto v = m.remove_one<K>(id)) out = typename V::value_type(*v);
    } else if constexpr (is_list<V>::value) {
        const auto values = m.remove_many<K>(id);
        out.reserve(values.size());
        for (auto v : values) out.push_back(typename V::value_type(v));
    } else {
        auto v = m.remove_one<K>(id);
        if (!v) return m.no_value(id);
        out = V(*v);
    }
    return std::nullopt;
}

template <class V> std::optional<Refusal> read_nested(ArgMatches& m, std::string_view, void* p);

template <class F> constexpr ReadMember reader_of() {
    if constexpr (F::form == Form::Nested) return &read_nested<typename F::value_type>;
    else return &read_member<typename F::value_type, field_kind_t<F>>;
}

template <auto Member, class Owner> void* member_at(void* owner) { return &(static_cast<Owner*>(owner)->*Member); }

template <class T, std::size_t I> constexpr FieldEntry field_entry() {
    return {field_t<T, I>::id, reader_of<field_t<T, I>>(), &member_at<field_v<T, I>.member, T>};
}

template <class T>
inline constexpr auto field_entries = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<FieldEntry, sizeof...(I)>{field_entry<T, I>()...};
}(std::make_index_sequence<field_count<T>>{});

template <class Variant, std::size_t I> void* emplace_alternative(void* v) {
    return &static_cast<Variant*>(v)->template emplace<I>();
}

template <class Variant>
inline constexpr auto alternatives = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<Alternative, sizeof...(I)>{
        Alternative{Describe<std::variant_alternative_t<I, Variant>>::variant,
                    Describe<std::variant_alternative_t<I, Variant>>::name,
                    field_entries<std::variant_alternative_t<I, Variant>>, &emplace_alternative<Variant, I>}...};
}(std::make_index_sequence<std::variant_size_v<Variant>>{});

} // namespace detail

// Reads a match into `T`: a described struct from `matches`' arguments, or
// a described variant from its subcommand. A refusal here means the
// description and the match disagree (a value missing that the type
// requires); it is formatted and reported like any other.
template <class T> std::expected<T, Refusal> extract(ArgMatches& matches) {
    std::expected<T, Refusal> result;
    std::optional<Refusal> refusal;
    if constexpr (Alternatives<T>) refusal = detail::read_alternative(matches, detail::alternatives<T>, &*result);
    else refusal = detail::read_fields(matches, detail::field_entries<T>, &*result);
    if (refusal) return std::unexpected(std::move(*refusal));
    return result;
}

namespace detail {
template <class V> std::optional<Refusal> read_nested(ArgMatches& m, std::string_view, void* p) {
    if constexpr (is_optional<V>::value) {
        if (!m.subcommand_name()) return std::nullopt;
        auto nested = extract<typename V::value_type>(m);
        if (!nested) return std::move(nested.error());
        static_cast<V*>(p)->emplace(std::move(*nested));
    } else {
        auto nested = extract<V>(m);
        if (!nested) return std::move(nested.error());
        *static_cast<V*>(p) = std::move(*nested);
    }
    return std::nullopt;
}
} // namespace detail

// Matches `words` against `Root`'s tree and reads the match into a `Root`.
// The refusal refers to the words, which must outlive it; format it against
// `tree_of<Root>()` (format.hpp).
template <class Root> std::expected<Root, Refusal> parse(Words words) {
    const Tree tree = tree_of<Root>();
    auto matched = match(tree, words);
    if (!matched) return std::unexpected(std::move(matched.error()));
    ArgMatches root = matched->root();
    auto value = extract<Root>(root);
    if (!value) value.error().program = words.empty() ? std::string_view() : words[0];
    return value;
}

// The one call of a program: parses its argument vector into a `Root`, or
// reports why not (help, version, a refusal: see run.hpp) and gives the
// status to exit with.
template <class Root> std::expected<Root, int> run(int argc, const char* const* argv) {
    const Tree tree = tree_of<Root>();
    auto matched = cmdline::run(tree, argc, argv);
    if (!matched) return std::unexpected(matched.error());
    ArgMatches root = matched->root();
    auto value = extract<Root>(root);
    if (!value) {
        value.error().program = argc > 0 && argv[0] != nullptr ? std::string_view(argv[0]) : std::string_view();
        return std::unexpected(report(value.error(), tree));
    }
    return std::move(*value);
}

} // namespace vur::cmdline::typed
