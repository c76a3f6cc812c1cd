// The typed layer's vocabulary: a program declares its commands as plain
// structs and describes each once, with a specialisation of `Describe`:
//
//     struct Add { bool dry_run = false; std::vector<std::string> files; };
//     template <> struct typed::Describe<Add> : typed::Subcommand<"Add"> {
//         static constexpr typed::SubcommandText text{"Add files"};
//         static constexpr auto fields = typed::field_list(
//             typed::option<&Add::dry_run>({.help = "Only say what would be added", .short_name = 'n'}),
//             typed::positional<&Add::files>());
//     };
//
// Building the tree, reading a match into the structs and showing them all
// walk these descriptions (typed.hpp), so they cannot drift apart.
//
// Names follow from one another at compile time: a field's id is its
// member's name unless one is given (`option<"id">(&Add::member, ...)`), the
// command name is the type's name (given to `Subcommand`, or read from the
// code for `Subcommand<>`) in kebab case unless one is given, the
// long option is the id in kebab case (`FOO_OPTION` is `--foo-option`), both
// by the one case rule of case.hpp (or in the case `rename_all` names: the
// struct's for its long options, the variant's for its alternatives'
// command names); the value name is the id in upper case.
//
// What a field's type makes of its argument:
//   bool                          a flag
//   std::optional<bool>           a flag, empty when not given
//   T                             required, unless it has a default
//   std::optional<T>              may be left out
//   std::vector<T>                one or more values, each read as T
//   std::optional<std::vector<T>> empty when not given, else its values
//   std::optional<std::optional<T>> not given, given bare, or given a value
//   std::vector<std::vector<T>>   the values of each occurrence apart
//   a described variant           a group of subcommands, one required
//                                 (an External alternative: any other name)
//   std::optional<variant>        a group of subcommands, none required
//   a described struct, flattened its fields, the command's own arguments,
//                                 and its nested field the command's subcommands
// where T is read with the kind FieldKind<T> names (text for std::string,
// a path for a path type, an integer kind for an integer type), unless the
// field names its own: Bounded<unsigned, 1, 5> for a range, Counter for how
// often a flag was given, ValueEnum<E::a, E::b> for an enum's values. The
// member holds every value of that kind (HoldsEveryValue), or the field does
// not compile: a number is never cut short nor its sign turned.
// A kind that makes its values (Parsed, parsed.hpp) takes these shapes
// around what it makes: a field of `Parsed<&parse_point>` is a Point, an
// optional or a list of Points; what it makes is one value even when it is
// a std::vector (HoldsMadeValue).
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "vur/cmdline/case.hpp"
#include "vur/cmdline/enum.hpp"
#include "vur/cmdline/parsed.hpp"
#include "vur/cmdline/spelling.hpp"
#include "vur/cmdline/value_kind.hpp"

namespace vur::cmdline::typed {

using cmdline::Case;

/// A string usable as a template argument; the storage of derived names.
template <std::size_t N> struct Lit {
    char s[N]{};         ///< the characters, then at least one zero
    std::size_t len = 0; ///< how many characters
    constexpr Lit() = default;
    /// A string literal, "add".
    constexpr Lit(const char (&a)[N]) : len(N - 1) {
        for (std::size_t i = 0; i < N; ++i) s[i] = a[i];
    }
    constexpr std::string_view view() const { return {s, len}; } ///< the characters as a view
};

namespace derived {
template <Lit S> constexpr auto upper() {
    Lit<sizeof(S.s)> out;
    for (std::size_t i = 0; i < S.len; ++i) {
        const char c = S.s[i];
        out.s[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    out.len = S.len;
    return out;
}
/// The one case rule (case.hpp), for command names from types and long
/// names from members.
template <Lit S> constexpr auto kebab() {
    Lit<2 * sizeof(S.s)> out;
    out.len = cmdline::detail::kebab(S.view(), out.s);
    return out;
}
/// The name of the member `Member` points to (spelling.hpp); empty when it
/// cannot be read, which the field's check reports.
template <auto Member> inline constexpr std::string_view member_view = spelling::name<Member>();
// A name read from the code as a literal of its own length.
template <std::size_t N> consteval Lit<N> lit_of(std::string_view name) {
    Lit<N> out;
    for (std::size_t i = 0; i + 1 < N; ++i) out.s[i] = name[i];
    out.len = N - 1;
    return out;
}
template <auto Member>
inline constexpr Lit<member_view<Member>.size() + 1> member_lit = lit_of<member_view<Member>.size() + 1>(member_view<Member>);

/// `S` in the case `C` (case.hpp).
template <Lit S, Case C> constexpr auto renamed() {
    Lit<2 * sizeof(S.s)> out;
    out.len = cmdline::detail::renamed(S.view(), C, out.s);
    return out;
}

/// The name of the class `T` (spelling.hpp); empty when it cannot be read.
template <class T> inline constexpr std::string_view type_view = spelling::type_name<T>();
template <class T> inline constexpr Lit<type_view<T>.size() + 1> type_lit = lit_of<type_view<T>.size() + 1>(type_view<T>);

template <Lit S> inline constexpr auto upper_lit = upper<S>();
template <Lit S> inline constexpr auto kebab_lit = kebab<S>();
template <Lit S, Case C> inline constexpr auto renamed_lit = renamed<S, C>();
} // namespace derived

/// `S` in capitals, as a value name is shown: "dry_run" is "DRY_RUN".
template <Lit S> inline constexpr std::string_view upper_v = derived::upper_lit<S>.view();
/// `S` in kebab case (case.hpp): "dry_run" is "dry-run", "HTTPServer" "http-server".
template <Lit S> inline constexpr std::string_view kebab_v = derived::kebab_lit<S>.view();
/// `S` in the case `C` (case.hpp): "dry_run" is "dryRun" in Case::Camel.
template <Lit S, Case C> inline constexpr std::string_view renamed_v = derived::renamed_lit<S, C>.view();

// ---- subcommands ----------------------------------------------------------------

/// A kind a description may name, or none: `kind_of<K>` given where one is
/// asked for. It says whether it holds one in a flag of its own, since a
/// build that keeps null checks (a sanitising one) cannot compare an
/// address with null at compile time.
struct KindRef {
    const KindInfo* kind = nullptr; ///< the kind; null when none is given
    bool given = false;             ///< whether one is given
    constexpr KindRef() = default;
    /// The kind `k`, which the description refers to.
    constexpr KindRef(const KindInfo& k) : kind(&k), given(true) {}
    KindRef(const KindInfo&&) = delete; ///< the description refers to the kind
};
/// A field's completer (ArgRef::completer), or none: `&fn`, or `{&fn,
/// &context}`. It says whether it holds one in a flag of its own, as KindRef.
struct CompleterRef {
    CompleteFn fn = nullptr;       ///< what dynamic completion calls for its values
    const void* context = nullptr; ///< handed to `fn`
    bool given = false;            ///< whether one is given
    constexpr CompleterRef() = default;
    /// The completer `f`, handed `c`.
    constexpr CompleterRef(CompleteFn f, const void* c = nullptr) : fn(f), context(c), given(true) {}
};

/// How a command shows one of its generated arguments, `-h, --help` or
/// `-V, --version`: clap's `mut_arg("help", ...)` on the command, each
/// setting the builder's on that argument.
struct GeneratedArgText {
    std::string_view help{};         ///< what help says of it
    std::string_view long_help{};    ///< what the long help says of it instead
    std::string_view help_heading{}; ///< the help section it is listed in
    bool hide = false;               ///< accepted, never shown
    /// Whether it says anything.
    constexpr bool given() const { return !help.empty() || !long_help.empty() || !help_heading.empty() || hide; }
};

/// What help says of a command, and how it is reached: `version` gives a
/// command (usually the program's root) a `-V, --version`; a hidden alias is
/// a second name that help does not list.
struct SubcommandText {
    std::string_view about;          ///< what help says of the command
    bool hidden = false;             ///< left out of help and completion
    std::string_view hidden_alias{}; ///< another name, accepted and never shown
    std::string_view version{};      ///< what -V shows; empty: no -V
    std::string_view visible_alias{}; ///< another name, shown in help and completion
    std::string_view long_about{};    ///< what the long help (--help) says of the command instead of `about`
    std::string_view help_template{}; ///< the layout of its help (CommandSetters::help_template)
    std::string_view author{};        ///< who wrote it: a help template's `{author}`, the manual's AUTHORS
    std::string_view display_name{};  ///< its name in -V and a template's `{name}`
    std::string_view bin_name{};      ///< what usage lines show in place of the path to it
    bool flatten_help = false;        ///< its help shows each subcommand's usage and arguments too
    std::string_view before_help{};   ///< a text shown before the rest of its help
    std::string_view after_help{};    ///< a text shown after the rest of its help
    bool subcommand_negates_reqs = false;  ///< a subcommand given stands in for what it requires
    bool args_override_self = false;       ///< a repeated argument's later occurrence replaces the earlier one
    bool disable_help_flag = false;        ///< no -h, --help, here and below
    bool disable_version_flag = false;     ///< no -V, --version, here and below
    bool propagate_version = false;        ///< its subcommands take its version
    bool infer_subcommands = false;        ///< a unique prefix selects a subcommand, here and below
    bool infer_long_args = false;          ///< a unique prefix selects a long option, here and below
    char32_t short_flag = 0;               ///< also chosen as "-S" (any character, as CommandSetters::short_flag) in its parent's place of options
    std::string_view long_flag{};          ///< also chosen as "--name" in its parent's place of options
    bool next_line_help = false;           ///< help below the names, here and below
    bool negatable_flags = false;          ///< its flags with long names are negatable, here and below
    std::string_view before_long_help{};   ///< the long help's text before the rest, in place of before_help
    std::string_view after_long_help{};    ///< the long help's text after the rest, in place of after_help
    std::string_view subcommand_help_heading{}; ///< the heading of its subcommands in help, in place of "Commands"
    std::string_view subcommand_value_name{};   ///< in place of "COMMAND" in its usage
    std::int32_t display_order = -1;       ///< where its parent lists it; -1: in declaration order
    bool arg_required_else_help = false;   ///< given nothing, it shows its help
    std::string_view long_version{};       ///< what --version shows, in place of `version`
    bool allow_external_subcommands = false; ///< a word naming none of its subcommands is one, with the words after it
    KindRef external_subcommand_kind{};    ///< what an external subcommand's words are read as: `kind_of<K>`
    bool args_conflicts_with_subcommands = false; ///< once one of its arguments is given, no subcommand
    bool subcommand_precedence_over_arg = false;  ///< a subcommand's name ends a list of values
    bool disable_help_subcommand = false;  ///< no `help` subcommand, here and below
    bool multicall = false;                ///< the root's: the program's name chooses the subcommand
    bool allow_missing_positional = false; ///< the second-to-last positional may be left out
    bool ignore_errors = false;            ///< the root's: a line it would refuse gives what was matched before
    bool no_binary_name = false;           ///< the root's: the words hold no program name first
    bool argument_files = false;           ///< the root's: a word `@path` is replaced by the words of that file
    std::string_view override_usage{};     ///< the usage shown, in place of the one made from its arguments
    std::string_view override_help{};      ///< the whole help shown, in place of the one made from the tree
    bool help_expected = false;            ///< an argument shown without help is a defect, here and below
    /// The help section of its fields that name none, the flattened ones
    /// too (the builder's next_help_heading, given before the fields).
    std::string_view next_help_heading{};
    /// The place of its first field (and subcommand) that names none, the
    /// next ones after it (the builder's next_display_order, given before
    /// the fields); -1: in declaration order.
    std::int32_t next_display_order = -1;
    bool next_display_order_none = false;  ///< its fields that name no place are listed after all others, by name
    std::span<const std::string_view> aliases{};         ///< other names, accepted and never shown
    std::span<const std::string_view> visible_aliases{}; ///< other names, shown in help and completion
    char short_flag_alias = 0;                  ///< another short flag choosing it, never shown
    char visible_short_flag_alias = 0;          ///< another short flag choosing it, shown in help
    std::string_view long_flag_alias{};         ///< another long flag choosing it, never shown
    std::string_view visible_long_flag_alias{}; ///< another long flag choosing it, shown in help
    std::span<const char> short_flag_aliases{};  ///< other short flags choosing it, never shown
    std::span<const char> visible_short_flag_aliases{}; ///< other short flags choosing it, shown in help
    std::span<const std::string_view> long_flag_aliases{}; ///< other long flags choosing it, never shown
    std::span<const std::string_view> visible_long_flag_aliases{}; ///< other long flags choosing it, shown in help
    GeneratedArgText help_arg{};    ///< what its generated -h, --help says and where (the builder's mut_arg("help"))
    GeneratedArgText version_arg{}; ///< what its generated -V, --version says and where (mut_arg("version"))
};

/// Base of every description: the type's name as the program shows it, and
/// the name of its command (the type's name in kebab case unless given; for
/// the root, the program's name).
/// `About`, when given, is what help says of the command, for a struct that
/// carries its own description and needs nothing else of `SubcommandText`.
/// An empty `Variant` (`Subcommand<>`, or `Subcommand<"", "", "About">`)
/// names the command after the type that describes itself with it, as
/// clap's derive names a subcommand after its variant.
template <Lit Variant = "", Lit Name = "", Lit About = ""> struct Subcommand {
    using subcommand_type = Subcommand; ///< how a description finds its base
    static constexpr std::string_view variant = Variant.view(); ///< the type's name, as the program shows it
    /// The command's name: `Name`, or the type's name in kebab case (or in
    /// the case of the variant it is an alternative of: command_name_of).
    static constexpr std::string_view name = Name.len != 0 ? Name.view() : kebab_v<Variant>;
    /// The name given, `Name`: empty when the name is the type's, spelled
    /// in the case its parent names its subcommands in (command_name_of).
    static constexpr std::string_view given_name = Name.view();
    static constexpr SubcommandText about_text{About.view()}; ///< what help says, from `About`
};

// ---- fields -----------------------------------------------------------------------

/// What a field is on the command line.
enum class Form : unsigned char {
    Positional, ///< a value by its place
    Option,     ///< `--name`, or a flag
    Nested,     ///< a group of subcommands
    Flatten     ///< a described struct whose fields are the command's own arguments
};

/// The settings of a field beside its name, given as designated initialisers:
/// `{.help = "Level", .default_value = "3"}`, each named after the
/// builder's setting it gives (docs/guide.md's settings index).
struct Extras {
    std::string_view help{};          ///< what help says of it
    std::string_view default_value{}; ///< the value when it is not given
    std::string_view env{}; ///< an environment variable that gives the value when the line does not
    /// The variable is the field's id in its struct's `rename_all_env` case
    /// (env_rename_of: DRY_RUN for `dry_run` unless it says), as clap's bare
    /// `#[arg(env)]`; for a field that names none in `env`.
    bool env_from_id = false;
    std::string_view conflicts_with{}; ///< the id of an argument it may not be given with
    char32_t short_name = 0;           ///< `-s`, any character ArgSetters::short_name takes; 0 for none
    bool trailing = false;             ///< a list that, once begun, takes every word after it
    bool required = false; ///< for a list or an optional, which may otherwise be left out
    std::string_view value_name{};     ///< the placeholder in place of the id in upper case
    std::string_view long_name{};      ///< `--name` in place of the member's name in kebab case
    std::string_view alias{};          ///< another long name, accepted and never shown
    std::string_view visible_alias{};  ///< another long name, shown in help
    char delimiter = 0;                ///< splits each value: `--tags a,b`
    std::string_view default_missing{}; ///< the value of a bare occurrence, which may then come without one
    bool global = false;               ///< accepted, shown and read in every subcommand below too
    std::uint16_t min_values = 0; ///< the fewest values per occurrence, with max_values (num_args)
    std::uint16_t max_values = 0; ///< the most values per occurrence (num_args); 0: as the field's type says
    bool require_equals = false;       ///< a value only as `--name=value`
    std::string_view help_heading{};   ///< the help section it is listed in
    std::string_view long_help{};      ///< what the long help (--help) says instead of `help`
    bool hide = false;                 ///< accepted, never shown
    ValueHint value_hint = ValueHint::Unknown; ///< what completion offers for its values (file names, hosts...)
    bool negatable = false;            ///< a bool flag that `--no-<name>` sets false too
    /// The member's initializer is the default (clap's `default_value_t`):
    /// `unsigned level = 3;` reads 3 when not given, and help shows it.
    bool default_from_initializer = false;
    bool last = false;                 ///< a positional given only after `--`, which it takes every word after
    std::span<const std::string_view> default_values{}; ///< several values when it is not given (a list)
    std::span<const std::string_view> default_missing_values{}; ///< several values of a bare occurrence (a list)
    bool ignore_case = false;          ///< its possible values match whatever the letters' case
    bool hide_possible_values = false; ///< help lists none of its possible values
    std::string_view terminator{};     ///< the word that ends a list of its values (value_terminator)
    bool allow_hyphen_values = false;  ///< a value may begin with '-'
    bool hide_env = false;             ///< help does not show its environment variable
    bool hide_env_values = false;      ///< help shows its variable's name, never its value
    /// How a bool field's variable is read: `true` or `false` alone (Bool),
    /// the boolish words or anything but a false word (flag_values).
    FlagValues flag_values = FlagValues::Bool;
    std::string_view overrides_with{}; ///< the id of an argument a later occurrence of either replaces
    bool exclusive = false;            ///< given, no other argument of the command may be
    bool hide_short_help = false;      ///< left out of the short help (-h)
    bool hide_long_help = false;       ///< left out of the long help (--help)
    bool hide_default_value = false;   ///< help does not show its default
    std::int32_t display_order = -1;   ///< where it is listed in its section; -1: in declaration order
    bool next_line_help = false;       ///< its section shows help below the names
    std::string_view requires_arg{};   ///< the id of an argument that must be given with it
    std::string_view required_unless_present{}; ///< required unless the argument of this id is given
    char32_t short_alias = 0;          ///< another short name (any character), accepted and never shown
    char32_t visible_short_alias = 0;  ///< another short name (any character), shown in help
    std::span<const std::string_view> value_names{}; ///< one placeholder per value, and as many values
    std::span<const std::string_view> requires_all{}; ///< the ids of arguments that must be given with it
    std::span<const std::string_view> overrides_with_all{}; ///< the ids a later occurrence of either replaces
    std::span<const DefaultIf> default_value_ifs{}; ///< defaults that depend on other arguments
    std::span<const DefaultIf> default_values_ifs{}; ///< defaults of several values that depend on other arguments
    std::span<const std::string_view> conflicts_with_all{}; ///< the ids of arguments it may not be given with
    std::span<const std::string_view> aliases{};         ///< other long names, accepted and never shown
    std::span<const std::string_view> visible_aliases{}; ///< other long names, shown in help
    std::span<const char> short_aliases{};               ///< other short names, accepted and never shown
    std::span<const char> visible_short_aliases{};       ///< other short names, shown in help
    /// (value, id): given with `value`, the argument `id` must be given too.
    std::pair<std::string_view, std::string_view> requires_if{};
    std::span<const std::pair<std::string_view, std::string_view>> requires_ifs{}; ///< pairs (value, id), each as requires_if
    /// (id, value): required when the argument `id` holds `value`.
    std::pair<std::string_view, std::string_view> required_if_eq{};
    std::span<const std::pair<std::string_view, std::string_view>> required_if_eq_any{}; ///< pairs (id, value): required when any holds
    std::span<const std::pair<std::string_view, std::string_view>> required_if_eq_all{}; ///< pairs (id, value): required when all hold
    std::span<const std::string_view> required_unless_present_any{}; ///< required unless any of these ids is given
    std::span<const std::string_view> required_unless_present_all{}; ///< required unless all of these ids are given
    CompleterRef completer{};          ///< what dynamic completion offers for its values: `&fn`, or `{&fn, &context}`
    /// What an occurrence does, in place of what the member's type says: `SetFalse` for a
    /// bool flag that reads false when given, `Set` for a list given once.
    std::optional<Action> action{};
};

/// `Kind` is the value kind the field's words are read as; void: the one
/// FieldKind gives its type.
template <Lit Id, Form F, class Owner, class T, class Kind = void> struct Field {
    using owner_type = Owner; ///< the struct it is a member of
    using value_type = T;     ///< the member's type
    using kind_type = Kind;   ///< its own kind, or void
    static constexpr std::string_view id = Id.view();           ///< the argument's id
    static constexpr auto id_lit = Id;                          ///< the id, as a template argument
    static constexpr std::string_view long_name = kebab_v<Id>;  ///< `--long-name`, without the dashes
    static constexpr std::string_view value_name = upper_v<Id>; ///< shown as `<VALUE_NAME>`
    static constexpr Form form = F;                             ///< what it is on the command line
    T Owner::*member; ///< where its value goes
    Extras extras;    ///< its settings
};

/// A positional: its place follows from the order of the fields. `Kind`,
/// when given, reads the words with another kind than the type's own (a
/// number within bounds, say).
template <Lit Id, class Kind = void, class Owner, class T>
constexpr Field<Id, Form::Positional, Owner, T, Kind> positional(T Owner::*m, Extras e = {}) {
    return {m, e};
}
/// An option or flag: `--id-with-hyphens`, a flag when the field is a bool.
template <Lit Id, class Kind = void, class Owner, class T>
constexpr Field<Id, Form::Option, Owner, T, Kind> option(T Owner::*m, Extras e = {}) {
    return {m, e};
}
/// A field that holds the value of a nested group of subcommands: a variant
/// whose alternatives are described (required), or an optional one.
template <Lit Id, class Owner, class T> constexpr Field<Id, Form::Nested, Owner, T> nested(T Owner::*m) {
    return {m, {}};
}

/// A field holding a described struct whose fields join the command's own
/// arguments, as clap's `#[command(flatten)]`: a set of options several
/// commands share, declared once. The struct's description may make its
/// arguments a group (`GroupSettings`); its nested field, if any, is the
/// command's subcommands.
template <Lit Id, class Owner, class T> constexpr Field<Id, Form::Flatten, Owner, T> flatten(T Owner::*m) {
    return {m, {}};
}

// The same four, named after the member itself, as clap's derive names an
// argument after its field: `option<&Add::dry_run>({...})` is
// `option<"dry_run">(&Add::dry_run, {...})`, so the name is written once.

/// The struct and the member type of a pointer to member `P`.
template <class P> struct member_pointer;
/// A pointer to a member `T` of `Owner`.
template <class Owner, class T> struct member_pointer<T Owner::*> {
    using owner = Owner; ///< the struct
    using type = T;      ///< the member's type
};
/// A pointer to a data member whose name the compiler spells.
template <auto Member>
concept named_member = std::is_member_object_pointer_v<decltype(Member)> && requires {
    requires !derived::member_view<Member>.empty();
};
/// The field named after `Member`.
template <auto Member, Form F, class Kind = void>
using MemberField = Field<derived::member_lit<Member>, F, typename member_pointer<decltype(Member)>::owner,
                          typename member_pointer<decltype(Member)>::type, Kind>;

/// A positional named after its member.
template <auto Member, class Kind = void>
    requires named_member<Member>
constexpr MemberField<Member, Form::Positional, Kind> positional(Extras e = {}) {
    return {Member, e};
}
/// An option or flag named after its member.
template <auto Member, class Kind = void>
    requires named_member<Member>
constexpr MemberField<Member, Form::Option, Kind> option(Extras e = {}) {
    return {Member, e};
}
/// A nested group of subcommands named after its member.
template <auto Member>
    requires named_member<Member>
constexpr MemberField<Member, Form::Nested> nested() {
    return {Member, {}};
}
/// A flattened struct named after its member.
template <auto Member>
    requires named_member<Member>
constexpr MemberField<Member, Form::Flatten> flatten() {
    return {Member, {}};
}

/// A command's fields, in order: a plain aggregate of one slot per field.
/// std::tuple would do, but its constructors are costly to instantiate, and
/// a program of many commands would pay for it in every file that reads the
/// descriptions (tens of MB of compiler memory per file).
template <std::size_t I, class T> struct Slot {
    T value; ///< the field
};
/// The fields `T...` of a command, at the places `Seq` numbers.
template <class Seq, class... T> struct FieldList;
/// The fields `T...`, field `I` in `Slot<I, T>`.
template <std::size_t... I, class... T> struct FieldList<std::index_sequence<I...>, T...> : Slot<I, T>... {
    static constexpr std::size_t size = sizeof...(T); ///< how many fields
};
/// The list of `fields`, in the order the command takes them.
template <class... T> constexpr FieldList<std::index_sequence_for<T...>, T...> field_list(const T&... fields) {
    return {{fields}...};
}
/// The field at `I`.
template <std::size_t I, class T> constexpr const T& get(const Slot<I, T>& slot) { return slot.value; }
/// f(field...) over every field, in order.
template <class F, std::size_t... I, class... T>
constexpr decltype(auto) apply(F&& f, const FieldList<std::index_sequence<I...>, T...>& fields) {
    return f(static_cast<const Slot<I, T>&>(fields).value...);
}

/// f(id, member) over every field of `object`, in order, a flattened
/// struct's fields in its place: for a program's own uses of its
/// descriptions, such as showing a command.
template <class T, class F> constexpr void for_each_field(T& object, F&& f);

/// The group a flattened struct's arguments form, as clap's `#[group(...)]` on
/// a struct deriving `Args`: given as the struct's (or its description's)
/// `static constexpr typed::GroupSettings group{...};`. The group's id is
/// the type's name (`Subcommand`'s first argument); a struct without a
/// `group` forms none.
struct GroupSettings {
    bool required = false; ///< one of its fields must be given
    bool multiple = true;  ///< its fields may be given together; false: one at most
    std::string_view requires_arg{};   ///< the id of an argument (or group) that must be given with it
    std::string_view conflicts_with{}; ///< the id of an argument (or group) it may not be given with
};

/// Every described type specialises this with a `Subcommand` base, a `text`
/// and a `fields` list (which a command without arguments may leave out).
/// The program's root is a described struct, or a described variant whose
/// alternatives are its subcommands.
template <class T> struct Describe;

namespace detail {
// A static member only: a data member of the same name is the program's own.
template <class T, bool = requires { requires !std::is_member_pointer_v<decltype(&T::fields)>; }> struct own_fields {};
template <class T> struct own_fields<T, true> {
    static constexpr const auto& fields = T::fields;
};
} // namespace detail

/// What a struct that carries its description says of itself.
template <class T> constexpr const SubcommandText& own_text() {
    if constexpr (requires { { &T::text } -> std::convertible_to<const SubcommandText*>; }) return T::text;
    else return T::subcommand_type::about_text;
}
/// A struct may carry its own description instead: deriving from its
/// `Subcommand` and holding `fields` (and `text`, unless the base's `About`
/// says all) as static members, it needs no specialisation. Static members
/// may name its own members only once they are declared, so they come last:
///
///     struct Add : typed::Subcommand<"Add", "add", "Add files"> {
///         bool dry_run = false;
///         static constexpr auto fields = typed::field_list(typed::option<&Add::dry_run>());
///     };
template <class T>
    requires requires { typename T::subcommand_type; }
struct Describe<T> : T::subcommand_type, detail::own_fields<T> {
    static constexpr const SubcommandText& text = own_text<T>(); ///< its own `text`, or its base's
    /// The type's name, as its base gives it or as the type is named.
    static constexpr std::string_view variant =
        T::subcommand_type::variant.empty() ? derived::type_view<T> : T::subcommand_type::variant;
    /// The command's name, as its base gives it or the type's name in kebab case.
    static constexpr std::string_view name =
        T::subcommand_type::name.empty() ? kebab_v<derived::type_lit<T>> : T::subcommand_type::name;
};

/// The base of a struct described for flattening into commands (clap's
/// `#[derive(Args)]`): its name, which is the id of the group it may form.
template <Lit Name> using Args = Subcommand<Name>;

/// The alternative of a variant of subcommands that takes every subcommand
/// its siblings do not name, as clap's `#[command(external_subcommand)]
/// Other(Vec<OsString>)`: `words` holds the name as typed, then each word
/// after it (the builder's allow_external_subcommands). They are read as
/// `K` (external_subcommand_kind): as given with `Raw`, valid UTF-8 with
/// `Text`, each refused as a value is. A program whose external
/// subcommands run programs of their own derives a type of its own from
/// it, or takes it as it is: `std::variant<Add, List, typed::External<>>`.
template <class K = cmdline::Raw> struct External {
    using external_kind = K; ///< how its words are read
    /// One word: a text as a std::string, else the kind's type, made from
    /// the name too.
    using word_type =
        std::conditional_t<std::is_same_v<typename K::type, std::string_view>, std::string, typename K::type>;
    static_assert(std::is_constructible_v<word_type, std::string_view>,
                  "an external subcommand's words read as a kind whose values are not texts: its name is one of them");
    std::vector<word_type> words; ///< the subcommand's name, then its words
    friend bool operator==(const External&, const External&) = default;
};
/// Whether `T` is an alternative for external subcommands (External).
template <class T>
concept ExternalAlternative = requires { typename T::external_kind; };

/// The empty list of fields.
inline constexpr auto no_fields = field_list();
/// The fields of `T`'s description; none when it lists none.
template <class T> constexpr const auto& fields_of() {
    if constexpr (requires { Describe<T>::fields; }) return Describe<T>::fields;
    else return no_fields;
}
/// How many fields `T`'s description lists.
template <class T> inline constexpr std::size_t field_count = std::remove_cvref_t<decltype(fields_of<T>())>::size;

/// The type's name as the program shows it: its description's, or the
/// name the type is declared with.
template <class T> constexpr std::string_view variant_of() {
    constexpr std::string_view given = [] {
        if constexpr (requires { std::string_view(Describe<T>::variant); }) return std::string_view(Describe<T>::variant);
        else return std::string_view();
    }();
    static_assert(!given.empty() || !derived::type_view<T>.empty(),
                  "a described type whose name the compiler's spelling does not give: name it, Subcommand<\"Name\">");
    return given.empty() ? derived::type_view<T> : given;
}
/// The case the names `T` derives are spelled in: its description's
/// `rename_all` (`static constexpr auto rename_all = typed::Case::Snake;`,
/// clap's `#[command(rename_all = "snake_case")]`), else kebab case. A
/// struct's names its fields' long names; a variant's (described, as a
/// root of alternatives or by a `Describe` of the variant type holding
/// `rename_all` alone) its alternatives' command names.
template <class T> constexpr Case rename_of() {
    if constexpr (requires { Case{Describe<T>::rename_all}; }) return Describe<T>::rename_all;
    else if constexpr (requires { { &T::rename_all } -> std::convertible_to<const Case*>; }) return T::rename_all;
    else return Case::Kebab;
}
namespace detail {
// The name `T`'s description gives its command, empty when it gives none.
template <class T> constexpr std::string_view given_name_of() {
    if constexpr (requires { std::string_view(Describe<T>::given_name); }) return Describe<T>::given_name;
    else if constexpr (requires { std::string_view(Describe<T>::name); }) return Describe<T>::name;
    else return {};
}
// The name `T`'s description spells, given or in kebab case; empty when
// it has none.
template <class T> constexpr std::string_view described_name_of() {
    if constexpr (requires { std::string_view(Describe<T>::name); }) return Describe<T>::name;
    else return {};
}
template <class T>
inline constexpr auto variant_lit = derived::lit_of<variant_of<T>().size() + 1>(variant_of<T>());
} // namespace detail
/// The name of `T`'s command: the one its description gives, or else the
/// type's name (variant_of) in the case `C`, the case of the variant whose
/// alternative it is (rename_of), kebab case for a root.
template <class T, Case C = Case::Kebab> constexpr std::string_view command_name_of() {
    constexpr std::string_view given = detail::given_name_of<T>();
    // In kebab case, the description's own name: spelled already.
    constexpr std::string_view kebab = C == Case::Kebab ? detail::described_name_of<T>() : std::string_view();
    if constexpr (!given.empty()) return given;
    else if constexpr (!kebab.empty()) return kebab;
    else return renamed_v<detail::variant_lit<T>, C>;
}

/// The case `T`'s fields' environment variables are named in from their
/// ids (`Extras::env_from_id`): its description's `rename_all_env`
/// (`static constexpr auto rename_all_env = typed::Case::Kebab;`, clap's
/// `#[command(rename_all_env = "kebab-case")]`), else screaming snake case.
template <class T> constexpr Case env_rename_of() {
    if constexpr (requires { Case{Describe<T>::rename_all_env}; }) return Describe<T>::rename_all_env;
    else if constexpr (requires { { &T::rename_all_env } -> std::convertible_to<const Case*>; }) return T::rename_all_env;
    else return Case::ScreamingSnake;
}
/// Whether `T`'s description makes its fields a group.
template <class T> constexpr bool has_group() {
    return requires { { &Describe<T>::group } -> std::convertible_to<const GroupSettings*>; } ||
           requires { { &T::group } -> std::convertible_to<const GroupSettings*>; };
}
/// The settings of the group `T`'s fields form (has_group).
template <class T> constexpr GroupSettings group_of() {
    if constexpr (requires { { &Describe<T>::group } -> std::convertible_to<const GroupSettings*>; })
        return Describe<T>::group;
    else if constexpr (requires { { &T::group } -> std::convertible_to<const GroupSettings*>; }) return T::group;
    else return {};
}
/// The long name of field `F` without the dashes: its member's name (or its
/// id) in its struct's case.
template <class F>
inline constexpr std::string_view long_name_of = renamed_v<F::id_lit, rename_of<typename F::owner_type>()>;
/// The environment variable field `F` takes from its id
/// (`Extras::env_from_id`): the id in its struct's `rename_all_env` case.
template <class F>
inline constexpr std::string_view env_name_of = renamed_v<F::id_lit, env_rename_of<typename F::owner_type>()>;


/// The engine's kinds, which a field may name, under the vocabulary's roof.
using cmdline::Bounded;
using cmdline::Counter;
using cmdline::Enum;
using cmdline::Flag;
using cmdline::Integer;
using cmdline::Parsed;
using cmdline::Path;
using cmdline::Raw;
using cmdline::Text;
using cmdline::ValueEnum;

// ---- kinds of field types ------------------------------------------------------------

/// The value kind a member type is read as; specialise it for a type of your
/// own (`using kind = ...;`). The member is made from the kind's value with
/// `T(value)`, which must lose nothing (HoldsEveryValue). A type without one
/// does not compile as a field.
template <class T> struct FieldKind;
/// A std::string is read as Text.
template <> struct FieldKind<std::string> {
    using kind = Text; ///< the kind it is read with
};
/// A bool is a flag.
template <> struct FieldKind<bool> {
    using kind = Flag; ///< the kind it is read with
};
/// An integer type is read as an Integer of that type.
template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
struct FieldKind<T> {
    using kind = Integer<T>; ///< the kind it is read with
};
namespace detail {
// What an enum without a kind reads as, so that the field's one complaint
// is that it has none.
template <class E> struct no_kind {
    static constexpr bool no_kind_given = true;
    using type = E;
    static constexpr std::string_view name = "enum";
    static constexpr ValueFault convert(std::string_view, type&) noexcept { return ValueFault::None; }
};
} // namespace detail
/// An enum has no kind of its own: its field names one (a ValueEnum), or
/// the program specialises FieldKind for it.
template <class T>
    requires std::is_enum_v<T>
struct FieldKind<T> {
    using kind = detail::no_kind<T>; ///< none, which the field's check reports
};
/// A path type (std::filesystem::path, or one like it), known by its
/// separator so that this header need not include `<filesystem>`.
template <class T>
    requires requires { T::preferred_separator; }
struct FieldKind<T> {
    using kind = Path; ///< the kind it is read with
};

namespace detail {
template <class T> inline constexpr bool plain_integer = std::is_integral_v<T> && !std::is_same_v<T, bool>;
template <class K, class T = typename K::type> constexpr T lowest_value() {
    if constexpr (requires { K::lowest; }) return K::lowest;
    else return std::numeric_limits<T>::min();
}
template <class K, class T = typename K::type> constexpr T highest_value() {
    if constexpr (requires { K::highest; }) return K::highest;
    else return std::numeric_limits<T>::max();
}
// The text `v` is written as, which kind `K` reads back as `v`: an
// integer in decimal, a text as it is, an enumerator by the name of its
// kind's possible values that reads as it. Writes to `out` when given;
// returns the length, 0 when there is no such text.
template <class K, class V> constexpr std::size_t text_of(const V& v, char* out) {
    std::size_t n = 0;
    const auto put = [&](char c) {
        if (out != nullptr) out[n] = c;
        ++n;
    };
    if constexpr (std::is_enum_v<V> && requires { K::possible; }) {
        for (const PossibleValue& p : K::possible) {
            typename K::type read{};
            if (K::convert(p.name, read) == ValueFault::None && read == v) {
                for (const char c : p.name) put(c);
                break;
            }
        }
    } else if constexpr (plain_integer<V>) {
        using U = std::make_unsigned_t<V>;
        U u = v < 0 ? static_cast<U>(U{0} - static_cast<U>(v)) : static_cast<U>(v);
        char digits[24]{};
        std::size_t k = 0;
        do {
            digits[k++] = static_cast<char>('0' + u % 10);
            u /= 10;
        } while (u != 0);
        if (v < 0) put('-');
        while (k != 0) put(digits[--k]);
    } else if constexpr (requires { std::string_view(v); }) {
        for (const char c : std::string_view(v)) put(c);
    }
    return n;
}

template <class M, class K> constexpr bool holds_every_value() {
    using T = typename K::type;
    if constexpr (std::is_same_v<M, T>) return true;
    else if constexpr (plain_integer<M> && plain_integer<T>)
        return std::cmp_less_equal(std::numeric_limits<M>::min(), lowest_value<K>()) &&
               std::cmp_less_equal(highest_value<K>(), std::numeric_limits<M>::max());
    else return requires(T value) { M{value}; }; // list-initialisation refuses to narrow
}
} // namespace detail

/// Whether a member of type `M` holds every value the kind `K` reads: its own
/// type; for an integer, a type whose range takes the kind's (a Bounded
/// kind's bounds, or its type's); else a type made from the value without
/// narrowing.
template <class M, class K>
concept HoldsEveryValue = ValueKind<K> && detail::holds_every_value<M, K>();

template <class T> struct is_optional : std::false_type {};
/// A std::optional.
template <class T> struct is_optional<std::optional<T>> : std::true_type {};
/// Whether `T` is a std::vector: a field of several values.
template <class T> struct is_list : std::false_type {};
/// A std::vector.
template <class T> struct is_list<std::vector<T>> : std::true_type {};

/// What a member's type makes of its argument, beside the kind of its values.
enum class Shape : unsigned char {
    Single,           ///< `T`: one value
    Optional,         ///< `std::optional<T>`: one value, or none
    List,             ///< `std::vector<T>`: the values of every occurrence
    OptionalList,     ///< `std::optional<std::vector<T>>`: empty when not given, else its values
    OptionalOptional, ///< `std::optional<std::optional<T>>`: not given, given bare, or given a value
    Groups            ///< `std::vector<std::vector<T>>`: the values of each occurrence apart
};
/// The shape of a member of type `T`.
template <class T> constexpr Shape shape_of() {
    if constexpr (is_optional<T>::value) {
        if constexpr (is_list<typename T::value_type>::value) return Shape::OptionalList;
        else if constexpr (is_optional<typename T::value_type>::value) return Shape::OptionalOptional;
        else return Shape::Optional;
    } else if constexpr (is_list<T>::value) {
        if constexpr (is_list<typename T::value_type>::value) return Shape::Groups;
        else return Shape::List;
    } else {
        return Shape::Single;
    }
}
/// Whether the shape `S` holds the values of several occurrences.
constexpr bool appends(Shape s) { return s == Shape::List || s == Shape::OptionalList || s == Shape::Groups; }

/// The type one value is read into: T of std::optional<T>, std::vector<T>
/// and the shapes made of them.
template <class T> struct element {
    using type = T; ///< the type itself
};
/// The value of an optional.
template <class T> struct element<std::optional<T>> {
    using type = typename element<T>::type; ///< what it holds
};
/// An element of a list.
template <class T> struct element<std::vector<T>> {
    using type = typename element<T>::type; ///< what it holds
};
/// The type one value of a `T` field is read into.
template <class T> using element_t = typename element<T>::type;

namespace detail {
// The shapes of a member of a kind that makes its values (ParsedKind):
// the value itself, whatever its type, or an optional or list of it.
template <class V, class R> constexpr Shape made_shape() {
    if constexpr (std::is_same_v<V, R>) return Shape::Single;
    else if constexpr (std::is_same_v<V, std::optional<R>>) return Shape::Optional;
    else if constexpr (std::is_same_v<V, std::vector<R>>) return Shape::List;
    else if constexpr (std::is_same_v<V, std::optional<std::vector<R>>>) return Shape::OptionalList;
    else if constexpr (std::is_same_v<V, std::optional<std::optional<R>>>) return Shape::OptionalOptional;
    else if constexpr (std::is_same_v<V, std::vector<std::vector<R>>>) return Shape::Groups;
    else return Shape::Single; // none: the field's check says so
}
} // namespace detail
/// Whether a member of type `V` holds what the kind `K` makes of a word, or
/// an optional or list of it, when `K` makes its values (ParsedKind).
template <class V, class K>
concept HoldsMadeValue = ParsedKind<K> && (detail::made_shape<V, typename K::result_type>() != Shape::Single ||
                                           std::is_same_v<V, typename K::result_type>);
/// The shape of a member of type `V` read with the kind `K`: its type's, or
/// for a kind that makes its values, the shape around the value it makes,
/// which may be a list itself (a std::vector<int> from one word is Single).
template <class V, class K> constexpr Shape field_shape() {
    if constexpr (ParsedKind<K>) return detail::made_shape<V, typename K::result_type>();
    else return shape_of<V>();
}
/// The type one value of a `V` member read with `K` goes into.
template <class V, class K> struct field_element {
    using type = element_t<V>; ///< as the member's shape says
};
/// What a kind that makes its values makes.
template <class V, ParsedKind K> struct field_element<V, K> {
    using type = typename K::result_type; ///< the value made
};
/// The type one value of a `V` member read with `K` goes into.
template <class V, class K> using field_element_t = typename field_element<V, K>::type;
/// One value of a member read with `K`, from what the match holds: made by
/// the kind when it makes its values, else `E` made of the value.
template <class E, class K, class W> constexpr E element_from(const W& value) {
    if constexpr (ParsedKind<K>) return K::make(value);
    else return E(value);
}

/// The kind field `F` is read with: its own, or its type's.
template <class T, class Kind> struct field_kind {
    using type = Kind; ///< the field's own kind
};
/// A field without a kind of its own: its type's.
template <class T> struct field_kind<T, void> {
    using type = typename FieldKind<element_t<T>>::kind; ///< what FieldKind names for its type
};
/// The kind field `F` is read with.
template <class F> using field_kind_t = typename field_kind<typename F::value_type, typename F::kind_type>::type;

namespace detail {
template <class Field, class T, class F> constexpr void visit_field(const Field& field, T& object, F& f) {
    if constexpr (Field::form == Form::Flatten) for_each_field(object.*(field.member), f);
    else f(Field::id, object.*(field.member));
}
} // namespace detail

// A flattened struct's fields are visited in its place, as the command's own.
template <class T, class F> constexpr void for_each_field(T& object, F&& f) {
    typed::apply([&]<class... Fields>(const Fields&... field) { (detail::visit_field(field, object, f), ...); },
                 fields_of<std::remove_const_t<T>>());
}

} // namespace vur::cmdline::typed
