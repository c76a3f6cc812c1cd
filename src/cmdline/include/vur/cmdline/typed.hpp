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

#include <array>
#include <cstddef>
#include <memory_resource>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "vur/cmdline/check.hpp"
#include "vur/cmdline/describe.hpp"
#include "vur/cmdline/expected.hpp"
#include "vur/cmdline/fast.hpp"
#include "vur/cmdline/matches.hpp"
#include "vur/cmdline/refusal.hpp"
#include "vur/cmdline/run.hpp"
#include "vur/cmdline/tree.hpp"

namespace vur::cmdline::typed {

/// A described variant: each alternative one subcommand. Types deriving
/// from std::variant count when they specialise std::variant_size.
template <class T>
concept Alternatives = requires { std::variant_size<T>::value; };

/// A program whose root is a choice of commands, described in its type:
///
///     using Pack = typed::Program<"pack", "Packs files into an archive", "0.1.0", Add, List>;
///
/// It is the std::variant of its commands (std::get, std::visit apply).
template <Lit Name, Lit About, Lit Version, class... Commands>
struct Program : Subcommand<Name, Name>, std::variant<Commands...> {
    using std::variant<Commands...>::variant;
    /// What help says of the program: its about and its version.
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

// Declaring a field and both paths writing it go through this check, so
// that none takes a member without a kind nor cuts a value short.
template <class V, class K> constexpr void check_member() {
    static_assert(!requires { K::no_kind_given; }, "an enum field without a kind: give it one, as "
                                          "option<&T::member, ValueEnum<E::a, E::b>>(), or specialise FieldKind<E>");
    if constexpr (ParsedKind<K>)
        static_assert(HoldsMadeValue<V, K>, "a field whose member's type is not what its kind makes of a word, nor an "
                                            "optional or a list of it");
    else
        static_assert(HoldsEveryValue<element_t<V>, K>,
                      "a field whose member cannot hold every value of its kind (a narrower type, or one of another "
                      "sign)");
}

// The settings of a field that depend on nothing but its Extras: one
// function for every field, rather than a copy in each field's make_arg.
constexpr void set_extras(Arg& arg, const Extras& e, std::span<const std::string_view> conflicts) {
    if (e.global) arg.global();
    if (e.require_equals) arg.require_equals();
    if (!e.help_heading.empty()) arg.help_heading(e.help_heading);
    if (!e.long_help.empty()) arg.long_help(e.long_help);
    if (e.hide) arg.hide();
    if (e.value_hint != ValueHint::Unknown) arg.value_hint(e.value_hint);
    if (e.negatable) arg.negatable();
    if (e.ignore_case) arg.ignore_case();
    if (e.hide_possible_values) arg.hide_possible_values();
    if (!e.terminator.empty()) arg.value_terminator(e.terminator);
    if (e.allow_hyphen_values) arg.allow_hyphen_values();
    if (e.hide_env) arg.hide_env();
    if (e.hide_env_values) arg.hide_env_values();
    if (e.flag_values != FlagValues::Bool) arg.flag_values(e.flag_values);
    if (!e.overrides_with.empty()) arg.overrides_with(e.overrides_with);
    if (e.exclusive) arg.exclusive();
    if (e.hide_short_help) arg.hide_short_help();
    if (e.hide_long_help) arg.hide_long_help();
    if (e.hide_default_value) arg.hide_default_value();
    if (e.display_order >= 0) arg.display_order(e.display_order);
    if (e.next_line_help) arg.next_line_help();
    if (!e.value_names.empty()) arg.value_names(e.value_names);
    if (!e.overrides_with_all.empty()) arg.overrides_with_all(e.overrides_with_all);
    if (!e.default_value_ifs.empty()) arg.default_value_ifs(e.default_value_ifs);
    if (!e.default_values_ifs.empty()) arg.default_values_ifs(e.default_values_ifs);
    if (e.action) arg.action(*e.action);
    // The list of conflicts is the one given, else the single id; given
    // both, the single id is a relation of its own (declare_field).
    arg.conflicts_with_all(e.conflicts_with_all.empty() ? conflicts : e.conflicts_with_all);
}

// Everything about an argument is known at compile time, so each one is a
// constant that building copies in one go.
template <class F>
constexpr Arg make_arg(const F& field, std::span<const std::string_view> conflicts, std::string_view initial = {}) {
    using T = typename F::value_type;
    using K = field_kind_t<F>;
    check_member<T, K>();
    const Extras& e = field.extras;
    constexpr Shape shape = field_shape<T, K>();
    Arg arg(F::id);
    arg.value_name(e.value_name.empty() ? F::value_name : e.value_name);
    if constexpr (F::form == Form::Option) arg.long_name(e.long_name.empty() ? long_name_of<F> : e.long_name);
    if (e.short_name != 0) arg.short_name(e.short_name);
    if constexpr (appends(shape)) {
        arg.kind<K>().action(Action::Append);
        // One or more values per occurrence unless the field says how many.
        // Groups are read occurrence by occurrence, which the full match
        // tells of an argument with value settings and the common path does
        // not: a count of their own is such a setting, and keeps them off it.
        if (e.max_values != 0) arg.num_args(e.min_values, e.max_values);
        else if (shape == Shape::Groups) arg.num_args(1, open_count);
        else arg.one_or_more();
        if (e.trailing) arg.trailing();
        if (e.required) arg.required();
    } else if constexpr (shape == Shape::OptionalOptional) {
        // Given bare, it holds an empty value.
        arg.kind<K>();
        if (e.max_values == 0) arg.num_args(0, 1);
        if (e.required) arg.required();
    } else if constexpr (shape == Shape::Optional) {
        arg.kind<K>();
        if (field.extras.required) arg.required();
    } else {
        arg.kind<K>();
        if (!kind_of<K>.flag)
            arg.required(field.extras.default_value.empty() && field.extras.default_values.empty() && initial.empty());
    }
    if (!e.default_value.empty()) arg.default_value(e.default_value);
    else if (!initial.empty()) arg.default_value(initial);
    if (!e.default_values.empty()) arg.default_values(e.default_values);
    if (!e.env.empty()) arg.env(e.env);
    if (!e.help.empty()) arg.help(e.help);
    if (e.last) arg.last();
    if (e.delimiter != 0) arg.value_delimiter(e.delimiter);
    if constexpr (!appends(shape))
        if (e.max_values != 0) arg.num_args(e.min_values, e.max_values);
    if (!e.default_missing.empty()) {
        if (e.max_values == 0) arg.num_args(0, 1);
        arg.default_missing_value(e.default_missing);
    }
    if (!e.default_missing_values.empty()) {
        if (e.max_values == 0) arg.num_args(0, shape == Shape::List || shape == Shape::Groups ? open_count : 1);
        arg.default_missing_values(e.default_missing_values);
    }
    set_extras(arg, e, conflicts);
    return arg;
}

template <class T, std::size_t I> inline constexpr auto field_v = typed::get<I>(fields_of<T>());
template <class T, std::size_t I> using field_t = std::remove_cvref_t<decltype(field_v<T, I>)>;
template <class T, std::size_t I>
inline constexpr std::string_view conflicts_v[] = {field_v<T, I>.extras.conflicts_with};

// The text of member I's initializer, for a field whose default it is.
// Made and destroyed in a function: GCC 12 does not take a temporary with
// a destructor in a template argument.
template <class T> constexpr bool make_and_drop() {
    [[maybe_unused]] T made{};
    return true;
}
template <class T, std::size_t I> constexpr bool made_at_compile_time() {
    return requires { typename std::bool_constant<make_and_drop<T>()>; };
}
template <class T, std::size_t I> consteval std::size_t initial_size() {
    using F = field_t<T, I>;
    static_assert(field_shape<typename F::value_type, field_kind_t<F>>() == Shape::Single && !kind_of<field_kind_t<F>>.flag,
                  "a default from the member's initializer on a field of more than one value, or on a flag");
    static_assert(made_at_compile_time<T, I>(),
                  "a default from the member's initializer in a struct that cannot be made at compile time");
    T made{}; // not const: GCC 12 refuses to destroy a const std::string member at compile time
    return text_of<field_kind_t<F>>(made.*(field_v<T, I>.member), nullptr);
}
template <class T, std::size_t I> inline constexpr auto initial_chars = [] {
    std::array<char, initial_size<T, I>()> text{};
    T made{}; // not const: GCC 12 refuses to destroy a const std::string member at compile time
    text_of<field_kind_t<field_t<T, I>>>(made.*(field_v<T, I>.member), text.data());
    return text;
}();
template <class T, std::size_t I> constexpr std::string_view initial_text() {
    if constexpr (field_v<T, I>.extras.default_from_initializer) {
        static_assert(initial_size<T, I>() != 0,
                      "a default from the member's initializer that no text of its kind reads as (an empty text, "
                      "or an enumerator without a name)");
        return {initial_chars<T, I>.data(), initial_chars<T, I>.size()};
    } else {
        return {};
    }
}

template <class T, std::size_t I>
inline constexpr Arg arg_v = make_arg(field_v<T, I>,
                                      std::span(conflicts_v<T, I>, field_v<T, I>.extras.conflicts_with.empty() ? 0 : 1),
                                      initial_text<T, I>());

// A command as its description says: one function for every command.
constexpr Command command_from(std::string_view name, const SubcommandText& d) {
    Command command(name);
    command.about(d.about).hide(d.hidden).version(d.version);
    if (!d.long_about.empty()) command.long_about(d.long_about);
    if (!d.help_template.empty()) command.help_template(d.help_template);
    if (!d.author.empty()) command.author(d.author);
    if (!d.display_name.empty()) command.display_name(d.display_name);
    if (!d.bin_name.empty()) command.bin_name(d.bin_name);
    if (d.flatten_help) command.flatten_help();
    if (!d.before_help.empty()) command.before_help(d.before_help);
    if (!d.after_help.empty()) command.after_help(d.after_help);
    if (d.subcommand_negates_reqs) command.subcommand_negates_reqs();
    if (d.args_override_self) command.args_override_self();
    if (d.disable_help_flag) command.disable_help_flag();
    if (d.disable_version_flag) command.disable_version_flag();
    if (d.propagate_version) command.propagate_version();
    if (d.infer_subcommands) command.infer_subcommands();
    if (d.infer_long_args) command.infer_long_args();
    if (d.short_flag != 0) command.short_flag(d.short_flag);
    if (!d.long_flag.empty()) command.long_flag(d.long_flag);
    if (d.next_line_help) command.next_line_help();
    if (d.negatable_flags) command.negatable_flags();
    if (!d.before_long_help.empty()) command.before_long_help(d.before_long_help);
    if (!d.after_long_help.empty()) command.after_long_help(d.after_long_help);
    if (!d.subcommand_help_heading.empty()) command.subcommand_help_heading(d.subcommand_help_heading);
    if (!d.subcommand_value_name.empty()) command.subcommand_value_name(d.subcommand_value_name);
    if (d.display_order >= 0) command.display_order(d.display_order);
    if (d.arg_required_else_help) command.arg_required_else_help();
    if (!d.long_version.empty()) command.long_version(d.long_version);
    if (d.allow_external_subcommands) command.allow_external_subcommands();
    if (d.external_subcommand_kind.given) command.external_subcommand_kind(*d.external_subcommand_kind.kind);
    if (d.args_conflicts_with_subcommands) command.args_conflicts_with_subcommands();
    if (d.subcommand_precedence_over_arg) command.subcommand_precedence_over_arg();
    if (d.disable_help_subcommand) command.disable_help_subcommand();
    if (d.multicall) command.multicall();
    if (d.allow_missing_positional) command.allow_missing_positional();
    if (d.ignore_errors) command.ignore_errors();
    if (d.no_binary_name) command.no_binary_name();
    if (d.argument_files) command.argument_files();
    if (!d.override_usage.empty()) command.override_usage(d.override_usage);
    if (!d.override_help.empty()) command.override_help(d.override_help);
    if (d.help_expected) command.help_expected();
    // Set before the command's fields are declared, as clap's derive says
    // them: the fields that name no heading or place of their own take these.
    if (!d.next_help_heading.empty()) command.next_help_heading(d.next_help_heading);
    if (d.next_display_order >= 0) command.next_display_order(d.next_display_order);
    if (d.next_display_order_none) command.next_display_order_none();
    return command;
}
// `C`: the case of the variant whose alternative `T` is (command_name_of).
template <class T, Case C> constexpr Command make_command() {
    return command_from(command_name_of<T, C>(), Describe<T>::text);
}
template <class T, Case C = Case::Kebab> inline constexpr Command command_v = make_command<T, C>();

// What the description says of the command's generated argument `id`.
constexpr void set_generated(CommandRef command, std::string_view id, const GeneratedArgText& g) {
    ArgRef arg = command.mut_arg(id);
    if (!g.help.empty()) arg.help(g.help);
    if (!g.long_help.empty()) arg.long_help(g.long_help);
    if (!g.help_heading.empty()) arg.help_heading(g.help_heading);
    if (g.hide) arg.hide();
}
// T's generated arguments as its description shows them, once the
// command is in the tree with them.
template <class T> constexpr void set_generated_args(CommandRef command) {
    constexpr const SubcommandText& d = Describe<T>::text;
    if constexpr (d.help_arg.given()) set_generated(command, "help", d.help_arg);
    if constexpr (d.version_arg.given()) set_generated(command, "version", d.version_arg);
}
// The other names of T's command, nodes of the tree beside it: a
// subcommand's, given once it is in the tree.
template <class T> constexpr void name_subcommand(CommandRef command) {
    constexpr const SubcommandText& d = Describe<T>::text;
    if constexpr (!d.hidden_alias.empty()) command.hidden_alias(d.hidden_alias);
    if constexpr (!d.visible_alias.empty()) command.visible_alias(d.visible_alias);
    if constexpr (!d.aliases.empty()) command.aliases(d.aliases);
    if constexpr (!d.visible_aliases.empty()) command.visible_aliases(d.visible_aliases);
    if constexpr (d.short_flag_alias != 0) command.short_flag_alias(d.short_flag_alias);
    if constexpr (d.visible_short_flag_alias != 0) command.visible_short_flag_alias(d.visible_short_flag_alias);
    if constexpr (!d.long_flag_alias.empty()) command.long_flag_alias(d.long_flag_alias);
    if constexpr (!d.visible_long_flag_alias.empty()) command.visible_long_flag_alias(d.visible_long_flag_alias);
    if constexpr (!d.short_flag_aliases.empty()) command.short_flag_aliases(d.short_flag_aliases);
    if constexpr (!d.visible_short_flag_aliases.empty()) command.visible_short_flag_aliases(d.visible_short_flag_aliases);
    if constexpr (!d.long_flag_aliases.empty()) command.long_flag_aliases(d.long_flag_aliases);
    if constexpr (!d.visible_long_flag_aliases.empty()) command.visible_long_flag_aliases(d.visible_long_flag_aliases);
}

} // namespace detail

// `Update`: declared for update_from, where nothing is required, since the
// value updated already holds what the line leaves out.
template <Alternatives Variant, bool Update = false> constexpr void declare_subcommands(CommandRef command);
template <class T, bool Update = false> constexpr void declare_fields(CommandRef command);

namespace detail {
template <class T, std::size_t I>
inline constexpr bool is_argument = field_t<T, I>::form == Form::Option || field_t<T, I>::form == Form::Positional;
// The ids of a flattened struct's arguments, the members of its group.
template <class T> constexpr auto argument_ids() {
    return []<std::size_t... I>(std::index_sequence<I...>) {
        std::array<std::string_view, (std::size_t{is_argument<T, I>} + ... + 0)> ids{};
        std::size_t n = 0;
        ((is_argument<T, I> ? static_cast<void>(ids[n++] = field_t<T, I>::id) : static_cast<void>(0)), ...);
        return ids;
    }(std::make_index_sequence<field_count<T>>{});
}
template <class T> inline constexpr auto field_ids = argument_ids<T>();
template <class T> constexpr bool holds_flattened() {
    return []<std::size_t... I>(std::index_sequence<I...>) {
        return ((field_t<T, I>::form == Form::Flatten) || ... || false);
    }(std::make_index_sequence<field_count<T>>{});
}
// How many fields of subcommands `T` holds, its flattened structs' included.
template <class T> constexpr std::size_t subcommand_fields();
template <class F> constexpr std::size_t subcommand_fields_of() {
    if constexpr (F::form == Form::Nested) return 1;
    else if constexpr (F::form == Form::Flatten) return subcommand_fields<typename F::value_type>();
    else return 0;
}
template <class T> constexpr std::size_t subcommand_fields() {
    return []<std::size_t... I>(std::index_sequence<I...>) {
        return (std::size_t{0} + ... + subcommand_fields_of<field_t<T, I>>());
    }(std::make_index_sequence<field_count<T>>{});
}

// The relations and names of field I that are nodes of the tree beside its
// argument, given once the argument is in it; each a builder's setting,
// and only those the field says, so that a program pays for no other.
template <class T, std::size_t I> constexpr void relate_field(ArgRef arg) {
    constexpr const Extras& e = field_v<T, I>.extras;
    if constexpr (!e.alias.empty()) arg.alias(e.alias);
    if constexpr (!e.visible_alias.empty()) arg.visible_alias(e.visible_alias);
    if constexpr (e.short_alias != 0) arg.short_alias(e.short_alias);
    if constexpr (e.visible_short_alias != 0) arg.visible_short_alias(e.visible_short_alias);
    if constexpr (!e.requires_arg.empty()) arg.requires_arg(e.requires_arg);
    if constexpr (!e.requires_all.empty()) arg.requires_all(e.requires_all);
    if constexpr (!e.required_unless_present.empty()) arg.required_unless_present(e.required_unless_present);
    if constexpr (!e.conflicts_with.empty() && !e.conflicts_with_all.empty()) arg.conflicts_with(e.conflicts_with);
    if constexpr (!e.aliases.empty()) arg.aliases(e.aliases);
    if constexpr (!e.visible_aliases.empty()) arg.visible_aliases(e.visible_aliases);
    if constexpr (!e.short_aliases.empty()) arg.short_aliases(e.short_aliases);
    if constexpr (!e.visible_short_aliases.empty()) arg.visible_short_aliases(e.visible_short_aliases);
    if constexpr (!e.requires_if.second.empty()) arg.requires_if(e.requires_if.first, e.requires_if.second);
    if constexpr (!e.requires_ifs.empty()) arg.requires_ifs(e.requires_ifs);
    if constexpr (!e.required_if_eq.first.empty()) arg.required_if_eq(e.required_if_eq.first, e.required_if_eq.second);
    if constexpr (!e.required_if_eq_any.empty()) arg.required_if_eq_any(e.required_if_eq_any);
    if constexpr (!e.required_if_eq_all.empty()) arg.required_if_eq_all(e.required_if_eq_all);
    if constexpr (!e.required_unless_present_any.empty()) arg.required_unless_present_any(e.required_unless_present_any);
    if constexpr (!e.required_unless_present_all.empty()) arg.required_unless_present_all(e.required_unless_present_all);
    if constexpr (e.completer.given) arg.completer(e.completer.fn, e.completer.context);
}

// One field, and one alternative, each a function of its own rather than a
// lambda inside a pack expansion: clang 19 crashes instantiating the latter.
template <class T, std::size_t I, bool Update> constexpr void declare_field(CommandRef command) {
    using F = field_t<T, I>;
    if constexpr (F::form == Form::Nested) {
        declare_subcommands<element_t<typename F::value_type>, Update>(command);
        if constexpr (!is_optional<typename F::value_type>::value && !Update)
            command.subcommand_required().arg_required_else_help();
    } else if constexpr (F::form == Form::Flatten) {
        using Inner = typename F::value_type;
        // Its subcommands are the command's; a struct flattened in it is
        // flattened into the command itself, beside it.
        static_assert(!holds_flattened<Inner>(),
                      "a flattened struct holding a flattened struct: flatten both into the command");
        declare_fields<Inner, Update>(command);
        if constexpr (has_group<Inner>()) {
            GroupRef group = command.group(Group(variant_of<Inner>()).members(field_ids<Inner>))
                                 .required(group_of<Inner>().required && !Update)
                                 .multiple(group_of<Inner>().multiple);
            if constexpr (!group_of<Inner>().requires_arg.empty()) group.requires_arg(group_of<Inner>().requires_arg);
            if constexpr (!group_of<Inner>().conflicts_with.empty())
                group.conflicts_with(group_of<Inner>().conflicts_with);
        }
    } else {
        ArgRef arg = command.arg(arg_v<T, I>);
        if constexpr (field_v<T, I>.extras.env_from_id) {
            static_assert(field_v<T, I>.extras.env.empty(),
                          "a field that names its environment variable and takes one from its id too");
            arg.env(env_name_of<field_t<T, I>>);
        }
        relate_field<T, I>(arg);
        if constexpr (Update) arg.required(false);
    }
}
} // namespace detail

/// The arguments of `T`'s fields, and the subcommands of a nested field, in
/// `command`.
template <class T, bool Update> constexpr void declare_fields(CommandRef command) {
    static_assert(detail::subcommand_fields<T>() <= 1,
                  "a command with two fields of subcommands, its own or a flattened struct's: which one a "
                  "subcommand fills would be ambiguous");
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        (detail::declare_field<T, I, Update>(command), ...);
    }(std::make_index_sequence<field_count<T>>{});
}

namespace detail {
template <class Variant, std::size_t I, bool Update> constexpr void declare_alternative(CommandRef command) {
    using T = std::variant_alternative_t<I, Variant>;
    if constexpr (ExternalAlternative<T>) {
        // No subcommand of its own: the words naming none of its siblings.
        command.allow_external_subcommands();
        if constexpr (!std::is_same_v<typename T::external_kind, Raw>)
            command.external_subcommand_kind<typename T::external_kind>();
    } else {
        CommandRef sub = command.subcommand(command_v<T, rename_of<Variant>()>);
        declare_fields<T, Update>(sub);
        name_subcommand<T>(sub);
        set_generated_args<T>(sub);
    }
}
// How many of the first `N` alternatives of `Variant` are external ones.
template <class Variant, std::size_t N = std::variant_size_v<Variant>> constexpr std::size_t externals_before() {
    return []<std::size_t... I>(std::index_sequence<I...>) {
        return (std::size_t{0} + ... + std::size_t{ExternalAlternative<std::variant_alternative_t<I, Variant>>});
    }(std::make_index_sequence<N>{});
}
} // namespace detail

/// One subcommand of `command` per alternative of `Variant`, in order; an
/// external alternative (External) takes the words that name none of them.
template <Alternatives Variant, bool Update> constexpr void declare_subcommands(CommandRef command) {
    static_assert(detail::externals_before<Variant>() <= 1,
                  "a variant with two alternatives for external subcommands: which one a word fills would be "
                  "ambiguous");
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        (detail::declare_alternative<Variant, I, Update>(command), ...);
    }(std::make_index_sequence<std::variant_size_v<Variant>>{});
}

/// The whole program: `Root`'s command (named by its description) with its
/// fields, or with one subcommand required of those its alternatives describe.
template <class Root> constexpr void declare_program(Tree& tree) {
    CommandRef root = tree.root(detail::command_v<Root>);
    if constexpr (Alternatives<Root>) {
        declare_subcommands<Root>(root);
        root.subcommand_required().arg_required_else_help();
    } else {
        declare_fields<Root>(root);
    }
    detail::set_generated_args<Root>(root);
}

/// The program's tree for update_from: `Root`'s, with nothing required.
template <class Root> constexpr void declare_update(Tree& tree) {
    CommandRef root = tree.root(detail::command_v<Root>);
    if constexpr (Alternatives<Root>) declare_subcommands<Root, true>(root);
    else declare_fields<Root, true>(root);
    detail::set_generated_args<Root>(root);
}

/// The program's tree, made and checked at compile time (build_checked):
/// making it costs nothing, and help, completion and manual pages can be
/// made from it.
template <class Root> Tree tree_of(std::pmr::memory_resource* memory = nullptr) {
    return build_checked<&declare_program<Root>>(memory);
}
/// The tree update_from matches against, for formatting its refusals:
/// `Root`'s, with no argument, group or subcommand required.
template <class Root> Tree tree_for_update(std::pmr::memory_resource* memory = nullptr) {
    return build_checked<&declare_update<Root>>(memory);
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
    // For the external alternative (named by no subcommand), reads the
    // subcommand's name and words into it.
    std::optional<Refusal> (*external)(SubcommandMatch& sub, void* alternative) = nullptr;
};

// Compiled once, in the library: every field, then every alternative.
std::optional<Refusal> read_fields(ArgMatches& m, std::span<const FieldEntry> fields, void* object);
std::optional<Refusal> read_alternative(ArgMatches& m, std::span<const Alternative> alternatives, void* variant);

template <class V, class K> std::optional<Refusal> read_member(ArgMatches& m, std::string_view id, void* p) {
    check_member<V, K>();
    V& out = *static_cast<V*>(p);
    using E = field_element_t<V, K>;
    constexpr Shape shape = field_shape<V, K>();
    if constexpr (shape == Shape::Optional && kind_of<K>.flag) {
        // A flag always reads as a value; an optional one holds it only
        // when the line or the environment gave it.
        const std::optional<ValueSource> source = m.value_source(id);
        const auto v = m.remove_one<K>(id);
        if (v && source && *source != ValueSource::Default) out = E(*v);
    } else if constexpr (shape == Shape::Optional) {
        if (auto v = m.remove_one<K>(id)) out = element_from<E, K>(*v);
    } else if constexpr (shape == Shape::OptionalOptional) {
        if (auto v = m.remove_one<K>(id)) out.emplace(element_from<E, K>(*v));
        else if (m.given(id)) out.emplace(); // given without a value
    } else if constexpr (shape == Shape::List || shape == Shape::OptionalList) {
        // An optional list is empty only when nothing gave it a value.
        if (shape == Shape::List || m.value_source(id)) {
            const auto values = m.remove_many<K>(id);
            auto& list = [&]() -> std::vector<E>& {
                if constexpr (shape == Shape::List) return out;
                else return out.emplace();
            }();
            list.reserve(values.size());
            for (auto v : values) list.push_back(element_from<E, K>(v));
        }
    } else if constexpr (shape == Shape::Groups) {
        // The values of each occurrence, as clap's indices tell them apart.
        for (const auto& occurrence : m.remove_occurrences<K>(id)) {
            auto& group = out.emplace_back();
            for (auto v : occurrence) group.push_back(element_from<E, K>(v));
        }
    } else {
        auto v = m.remove_one<K>(id);
        if (!v) return m.no_value(id);
        out = element_from<V, K>(*v);
    }
    return std::nullopt;
}

template <class V> std::optional<Refusal> read_nested(ArgMatches& m, std::string_view, void* p);
template <class V> std::optional<Refusal> read_flattened(ArgMatches& m, std::string_view, void* p);

template <class F> constexpr ReadMember reader_of() {
    if constexpr (F::form == Form::Nested) return &read_nested<typename F::value_type>;
    else if constexpr (F::form == Form::Flatten) return &read_flattened<typename F::value_type>;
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

// The name, then the words, of an external subcommand, read as T's kind.
template <class T> std::optional<Refusal> read_external(SubcommandMatch& sub, void* p) {
    auto& words = static_cast<T*>(p)->words;
    const auto values = sub.matches.remove_external_values<typename T::external_kind>();
    words.reserve(values.size() + 1);
    words.emplace_back(sub.name);
    for (auto v : values) words.emplace_back(v);
    return std::nullopt;
}

template <class Variant, std::size_t I> constexpr Alternative alternative_entry() {
    using T = std::variant_alternative_t<I, Variant>;
    if constexpr (ExternalAlternative<T>) return {variant_of<T>(), {}, {}, &emplace_alternative<Variant, I>, &read_external<T>};
    else return {variant_of<T>(), command_name_of<T, rename_of<Variant>()>(), field_entries<T>, &emplace_alternative<Variant, I>};
}

template <class Variant>
inline constexpr auto alternatives = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<Alternative, sizeof...(I)>{alternative_entry<Variant, I>()...};
}(std::make_index_sequence<std::variant_size_v<Variant>>{});

} // namespace detail

/// Reads a match into `T`: a described struct from `matches`' arguments, or
/// a described variant from its subcommand. A refusal here means the
/// description and the match disagree (a value missing that the type
/// requires); it is formatted and reported like any other.
template <class T> Expected<T, Refusal> extract(ArgMatches& matches);

/// Reads a match into `out`, a freshly made `T`, where it lives: as
/// extract, without moving the result. Nothing when it is read, else the
/// refusal, with `out` then to be discarded.
template <class T> std::optional<Refusal> extract_into(ArgMatches& matches, T& out) {
    if constexpr (Alternatives<T>) return detail::read_alternative(matches, detail::alternatives<T>, &out);
    else return detail::read_fields(matches, detail::field_entries<T>, &out);
}

template <class T> Expected<T, Refusal> extract(ArgMatches& matches) {
    Expected<T, Refusal> result;
    if (auto refusal = extract_into(matches, *result)) return Unexpected(std::move(*refusal));
    return result;
}

namespace detail {
// A nested struct or variant is read where it lives: a refusal discards
// the whole result, so what it leaves half read is never seen.
template <class V> std::optional<Refusal> read_nested(ArgMatches& m, std::string_view, void* p) {
    if constexpr (is_optional<V>::value) {
        if (!m.subcommand_name()) return std::nullopt;
        return extract_into(m, static_cast<V*>(p)->emplace());
    } else {
        return extract_into(m, *static_cast<V*>(p));
    }
}
// A flattened struct's fields, read from the command's own arguments.
template <class V> std::optional<Refusal> read_flattened(ArgMatches& m, std::string_view, void* p) {
    return read_fields(m, field_entries<V>, p);
}
} // namespace detail

// ---- updating a value -------------------------------------------------------------

// update_from's tables, made only for a program that updates: each field
// changed only when the line gives it, read as extraction reads it.
namespace detail {

// A value the line or the environment gives replaces the member's, as
// clap's update_from takes them; a default does not, since the member's
// own value is what an earlier line gave.
template <class V, class K> std::optional<Refusal> update_member(ArgMatches& m, std::string_view id, void* p) {
    const std::optional<ValueSource> source = m.value_source(id);
    if (!source || *source == ValueSource::Default) return std::nullopt;
    V fresh{};
    if (auto refusal = read_member<V, K>(m, id, &fresh)) return refusal;
    *static_cast<V*>(p) = std::move(fresh);
    return std::nullopt;
}
template <class V> std::optional<Refusal> update_nested(ArgMatches& m, std::string_view, void* p);
template <class V> std::optional<Refusal> update_flattened(ArgMatches& m, std::string_view, void* p);

template <class F> constexpr ReadMember updater_of() {
    if constexpr (F::form == Form::Nested) return &update_nested<typename F::value_type>;
    else if constexpr (F::form == Form::Flatten) return &update_flattened<typename F::value_type>;
    else return &update_member<typename F::value_type, field_kind_t<F>>;
}
template <class T>
inline constexpr auto update_entries = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<FieldEntry, sizeof...(I)>{
        FieldEntry{field_t<T, I>::id, updater_of<field_t<T, I>>(), &member_at<field_v<T, I>.member, T>}...};
}(std::make_index_sequence<field_count<T>>{});

template <class Variant, std::size_t I> void* alternative_at(void* v) { return &std::get<I>(*static_cast<Variant*>(v)); }
// Per alternative: its fields to update, and where it lies in the variant.
struct AlternativeUpdate {
    std::span<const FieldEntry> fields;
    void* (*at)(void* variant);
};
template <class Variant>
inline constexpr auto updates = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<AlternativeUpdate, sizeof...(I)>{
        AlternativeUpdate{update_entries<std::variant_alternative_t<I, Variant>>, &alternative_at<Variant, I>}...};
}(std::make_index_sequence<std::variant_size_v<Variant>>{});

// The subcommand the line names, if any: the variant's alternative updated
// when it is the one the variant holds, else made afresh from the line.
template <class Variant> std::optional<Refusal> update_alternative(ArgMatches& m, Variant& variant) {
    const std::optional<std::string_view> name = m.subcommand_name();
    if (!name) return std::nullopt;
    const std::size_t held = variant.index();
    // A name of the tree's is never an external subcommand's.
    if (held < alternatives<Variant>.size() && alternatives<Variant>[held].subcommand == *name) {
        auto sub = m.remove_subcommand();
        return read_fields(sub->matches, updates<Variant>[held].fields, updates<Variant>[held].at(&variant));
    }
    return read_alternative(m, alternatives<Variant>, &variant);
}
template <class V> std::optional<Refusal> update_nested(ArgMatches& m, std::string_view id, void* p) {
    if constexpr (is_optional<V>::value) {
        V& out = *static_cast<V*>(p);
        if (!out) return read_nested<V>(m, id, p);
        return update_alternative(m, *out);
    } else {
        return update_alternative(m, *static_cast<V*>(p));
    }
}
template <class V> std::optional<Refusal> update_flattened(ArgMatches& m, std::string_view, void* p) {
    return read_fields(m, update_entries<V>, p);
}

} // namespace detail

// ---- the common path ---------------------------------------------------------------

// Where the common path (fast.hpp) writes: one sink per slot of the layout,
// made from the same descriptions, and one way in per command, which makes
// the command's alternative the value of its parent's nested field.
namespace detail {

// One value into a member: shared by every field of its type and kind.
template <class V, class K> [[gnu::noinline]] void write_value(V& out, std::string_view text, std::uint64_t bits) {
    check_member<V, K>();
    // A kind that makes its values makes this one here (parsed.hpp).
    auto v = [&] {
        const auto word = cmdline::detail::unpack<typename K::type>(text, bits);
        if constexpr (ParsedKind<K>) return K::make(word);
        else return word;
    }();
    constexpr Shape shape = field_shape<V, K>();
    // A flag not given (written as false) leaves an optional member empty.
    if constexpr (shape == Shape::Optional && kind_of<K>.flag) {
        if (bits != 0) out.emplace(v);
    } else if constexpr (shape == Shape::Optional || shape == Shape::OptionalOptional) out.emplace(std::move(v));
    else if constexpr (shape == Shape::List) out.emplace_back(std::move(v));
    else if constexpr (shape == Shape::OptionalList) {
        if (!out) out.emplace();
        out->emplace_back(std::move(v));
    } else if constexpr (shape == Shape::Groups) {
        // Never on the common path (make_arg); one group if it were.
        if (out.empty()) out.emplace_back();
        out.back().emplace_back(std::move(v));
    } else if constexpr (std::is_same_v<V, std::string> && std::is_same_v<decltype(v), std::string_view>) out.assign(v);
    else out = V(std::move(v));
}
// The way from a command's object to the struct a field is a member of:
// the object itself, or through the flattened members on the way.
struct Here {
    static void* at(void* object) { return object; }
};
template <class Before, class Outer, std::size_t I> struct Then {
    static void* at(void* object) { return &(static_cast<Outer*>(Before::at(object))->*(field_v<Outer, I>.member)); }
};

// The field's own entry: finds the member and goes on to the shared code.
template <class T, std::size_t I, class Path>
void write_field(void* object, std::string_view text, std::uint64_t bits) {
    using F = field_t<T, I>;
    write_value<typename F::value_type, field_kind_t<F>>(static_cast<T*>(Path::at(object))->*(field_v<T, I>.member),
                                                         text, bits);
}
template <class T, std::size_t I, class Path> void reserve_field(void* object, std::size_t n) {
    auto& out = static_cast<T*>(Path::at(object))->*(field_v<T, I>.member);
    out.reserve(out.size() + n);
}
template <class T, std::size_t I, class Path> constexpr void (*reserver_of())(void*, std::size_t) {
    using F = field_t<T, I>;
    if constexpr (field_shape<typename F::value_type, field_kind_t<F>>() == Shape::List) return &reserve_field<T, I, Path>;
    else return nullptr;
}

using Enter = void* (*)(void* parent);

// Alternative K of the variant field I of T holds (or, optional, may hold),
// made its value, value-initialised as extraction makes it; T reached from
// the command's object by `Path`, through a flattened struct holding it.
template <class T, std::size_t I, std::size_t K, class Path> void* enter_alternative(void* owner) {
    auto& field = static_cast<T*>(Path::at(owner))->*(field_v<T, I>.member);
    if constexpr (is_optional<std::remove_cvref_t<decltype(field)>>::value)
        return &std::get<K>(field.emplace(std::in_place_index<K>));
    else return &field.template emplace<K>();
}
template <class Root, std::size_t K> void* enter_root_alternative(void* root) {
    return &static_cast<Root*>(root)->template emplace<K>();
}
template <class T, std::size_t I, class Path> struct NestedEnters {
    template <std::size_t K> static constexpr Enter at = &enter_alternative<T, I, K, Path>;
};
template <class Root> struct RootEnters {
    template <std::size_t K> static constexpr Enter at = &enter_root_alternative<Root, K>;
};

// Whether member I of a freshly made T is false: a flag left out then needs
// no writing. Known only for a type that can be made at compile time.
template <class T, std::size_t I> constexpr bool starts_false() { return !(T{}.*(field_v<T, I>.member)); }
template <class T, std::size_t I> constexpr bool fresh_flag() {
    using F = field_t<T, I>;
    if constexpr (std::is_same_v<typename F::value_type, bool> && std::is_same_v<field_kind_t<F>, Flag>)
        return requires { typename std::bool_constant<starts_false<T, I>()>; } && starts_false<T, I>();
    else return false;
}

template <auto Build> struct SinkTables {
    std::array<fast::SlotSink, fast::slot_count<Build> + 1> slots{};
    std::array<Enter, fast::command_count<Build>> enter{};
    std::array<std::uint64_t, fast::command_count<Build>> fresh{};
    bool agrees = true;       // the descriptions describe the tree, field for argument
    bool kinds_agree = true;  // each field is read with the kind its argument is declared with
};

template <auto Build, class T> constexpr void sink_fields(SinkTables<Build>& out, Index cmd);

template <auto Build, class Variant, class Enters, std::size_t K>
constexpr void sink_alternative(SinkTables<Build>& out, Index cmd) {
    using T = std::variant_alternative_t<K, Variant>;
    // An external alternative is no subcommand of the tree, and its
    // command's lines take the full path.
    if constexpr (!ExternalAlternative<T>) {
        constexpr auto& layout = fast::detail::image_v<Build>;
        const fast::Command& c = layout.commands[cmd];
        constexpr std::size_t n = K - externals_before<Variant, K>(); // the subcommand's place
        if (n >= c.child_count) {
            out.agrees = false;
            return;
        }
        const Index child = layout.children[c.first_child + n];
        out.enter[child] = Enters::template at<K>;
        sink_fields<Build, T>(out, child);
    }
}
template <auto Build, class Variant, class Enters, std::size_t... K>
constexpr void sink_alternatives(SinkTables<Build>& out, Index cmd, std::index_sequence<K...>) {
    (sink_alternative<Build, Variant, Enters, K>(out, cmd), ...);
    // Past the alternatives, only the generated help subcommand.
    const fast::Command& c = fast::detail::image_v<Build>.commands[cmd];
    for (Index k = sizeof...(K) - externals_before<Variant>(); k < c.child_count; ++k)
        if (cmdline::detail::tree_image<Build>.commands[fast::detail::image_v<Build>.children[c.first_child + k]].role !=
            CommandRole::HelpOfSiblings)
            out.agrees = false;
}

// The `j`th argument `cmd` declares, in the tree.
template <auto Build> constexpr const ArgNode& own_arg(Index cmd, Index j) {
    constexpr auto& image = cmdline::detail::tree_image<Build>;
    Index a = image.commands[cmd].first_arg;
    while (j-- > 0) a = image.args[a].next;
    return image.args[a];
}

template <auto Build, class T, class Path, std::size_t... I>
constexpr void sink_list(SinkTables<Build>& out, Index cmd, Index& j, std::index_sequence<I...>);

template <auto Build, class T, std::size_t I, class Path>
constexpr void sink_field(SinkTables<Build>& out, Index cmd, Index& j) {
    using F = field_t<T, I>;
    using V = typename F::value_type;
    if constexpr (F::form == Form::Nested) {
        using Variant = element_t<V>;
        sink_alternatives<Build, Variant, NestedEnters<T, I, Path>>(out, cmd,
                                                              std::make_index_sequence<std::variant_size_v<Variant>>{});
    } else if constexpr (F::form == Form::Flatten) {
        // Its fields are the command's next arguments, reached through it.
        sink_list<Build, V, Then<Path, T, I>>(out, cmd, j, std::make_index_sequence<field_count<V>>{});
    } else {
        const fast::Command& c = fast::detail::image_v<Build>.commands[cmd];
        if (j >= c.slot_count) {
            out.agrees = false;
            return;
        }
        // The argument is the field's: its id, and the field's kind.
        const ArgNode& arg = own_arg<Build>(cmd, j);
        if (arg.id != F::id) out.agrees = false;
        if (arg.kind->id != kind_of<field_kind_t<F>>.id) out.kinds_agree = false;
        out.slots[c.first_slot + j] = {&write_field<T, I, Path>, reserver_of<T, I, Path>()};
        // A flattened struct's member is as fresh as its owner makes it,
        // which only its own initializer says: none is assumed.
        if (std::is_same_v<Path, Here> && fresh_flag<T, I>() && j < fast::max_slots)
            out.fresh[cmd] |= std::uint64_t{1} << j;
        ++j;
    }
}
template <auto Build, class T, class Path, std::size_t... I>
constexpr void sink_list(SinkTables<Build>& out, Index cmd, Index& j, std::index_sequence<I...>) {
    (sink_field<Build, T, I, Path>(out, cmd, j), ...);
    static_cast<void>(cmd); // a struct without fields
}
template <auto Build, class T, std::size_t... I>
constexpr void sink_each_field(SinkTables<Build>& out, Index cmd, std::index_sequence<I...> fields) {
    Index j = 0;
    sink_list<Build, T, Here>(out, cmd, j, fields);
    // The command's other arguments are the generated help and version.
    const fast::Command& c = fast::detail::image_v<Build>.commands[cmd];
    for (Index k = j; k < c.slot_count; ++k)
        if (!fast::detail::image_v<Build>.slots[c.first_slot + k].informational) out.agrees = false;
}
template <auto Build, class T> constexpr void sink_fields(SinkTables<Build>& out, Index cmd) {
    sink_each_field<Build, T>(out, cmd, std::make_index_sequence<field_count<T>>{});
}

template <auto Build, class Root> consteval SinkTables<Build> make_sink() {
    SinkTables<Build> out;
    if constexpr (Alternatives<Root>) {
        sink_alternatives<Build, Root, RootEnters<Root>>(out, 0, std::make_index_sequence<std::variant_size_v<Root>>{});
        sink_each_field<Build, Root>(out, 0, std::index_sequence<>{});
    } else {
        sink_fields<Build, Root>(out, 0);
    }
    return out;
}
template <auto Build, class Root> inline constexpr SinkTables<Build> sink_tables = make_sink<Build, Root>();
template <auto Build, class Root>
inline constexpr fast::Sink sink_of{sink_tables<Build, Root>.slots.data(), sink_tables<Build, Root>.enter.data(),
                                    sink_tables<Build, Root>.fresh.data()};

} // namespace detail

/// Reads `words` straight into `out` when the line takes the common path of
/// the constant grammar `Build` (fast.hpp), whose root command `Root`
/// describes: a struct whose fields are the root's arguments, or a variant
/// whose alternatives are its subcommands. False when the line needs the
/// full match, which then gives the result or the refusal; what was written
/// to `out` is then to be discarded. `out` is freshly made (`Root()`): what
/// a freshly made struct already holds is not written again. A description
/// that does not describe the tree does not compile.
template <auto Build, class Root> bool read_common(Words words, Root& out) {
    static_assert(detail::sink_tables<Build, Root>.agrees,
                  "the description of the root type does not describe the tree Build makes, field for argument");
    static_assert(!detail::sink_tables<Build, Root>.agrees || detail::sink_tables<Build, Root>.kinds_agree,
                  "a field read with another kind than its argument is declared with in the tree Build makes");
    return fast::read(fast::layout_of<Build>, detail::sink_of<Build, Root>, words, &out);
}

/// Matches `words` against `Root`'s tree and reads the match into a `Root`.
/// The refusal refers to the words, which must outlive it; format it against
/// `tree_of<Root>()` (format.hpp).
template <class Root> Expected<Root, Refusal> parse(Words words) {
    {
        Expected<Root, Refusal> common;
        if (read_common<&declare_program<Root>>(words, *common)) return common;
    }
    const Tree tree = tree_of<Root>();
    auto matched = match_declined(tree, words);
    if (!matched) return Unexpected(std::move(matched.error()));
    ArgMatches root = matched->root();
    auto value = extract<Root>(root);
    if (!value) value.error().program = words.empty() ? std::string_view() : words[0];
    return value;
}

/// Parses `words` again into `value`, changing only what they give, as
/// clap's `update_from`: a field the line gives takes its value (a list its
/// new values), as does one its environment variable gives; one left out
/// keeps its own, whatever its default; a subcommand named is
/// updated when `value` holds it already, else made afresh. Matched against
/// `tree_for_update<Root>()`, where nothing is required; nothing when the
/// update is made, else the refusal (format it against that tree), with
/// `value` then partly updated. The refusal refers to the words.
template <class Root> std::optional<Refusal> update_from(Root& value, Words words) {
    const Tree tree = tree_for_update<Root>();
    auto matched = match(tree, words);
    if (!matched) return std::move(matched.error());
    ArgMatches root = matched->root();
    std::optional<Refusal> refusal;
    if constexpr (Alternatives<Root>) refusal = detail::update_alternative(root, value);
    else refusal = detail::read_fields(root, detail::update_entries<Root>, &value);
    if (refusal) refusal->program = words.empty() ? std::string_view() : words[0];
    return refusal;
}

/// The one call of a program: parses its argument vector into a `Root`, or
/// reports why not (help, version, a refusal: see run.hpp) and gives the
/// status to exit with. Whichever of `answers` (a completion script, a
/// manual page: run.hpp) the environment asks for is answered first.
template <class Root, EnvAnswer... A>
Expected<Root, int> run(int argc, const char* const* argv, const A&... answers) {
    if constexpr (sizeof...(A) != 0) {
        if (auto status = answer_environment([] { return tree_of<Root>(); }, answers...))
            return Unexpected(*status);
    }
    {
        Expected<Root, int> common;
        const Words words(std::span<const char* const>(argv, argc < 0 ? 0 : static_cast<std::size_t>(argc)));
        if (read_common<&declare_program<Root>>(words, *common)) return common;
    }
    const Tree tree = tree_of<Root>();
    auto matched = cmdline::run(tree, argc, argv);
    if (!matched) return Unexpected(matched.error());
    ArgMatches root = matched->root();
    auto value = extract<Root>(root);
    if (!value) {
        value.error().program = argc > 0 && argv[0] != nullptr ? std::string_view(argv[0]) : std::string_view();
        return Unexpected(report(value.error(), tree));
    }
    return std::move(*value);
}

} // namespace vur::cmdline::typed
