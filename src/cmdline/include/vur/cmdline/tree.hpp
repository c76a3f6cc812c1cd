// The command tree: commands, argument groups and arguments in flat storage.
//
// Every node lives in one of a few contiguous arrays, drawn from the memory
// resource the caller hands in, or, for a constant grammar, made at compile
// time and referred to (check.hpp), so a parse does not build its tree.
//
// Lifetime rule: a tree built at run time copies every text it is given
// (names, help, ids, defaults, id lists) into storage of its own, drawn from
// its memory resource, so a std::string may die once it is set. A constant
// grammar (check.hpp) is made at compile time and refers to its literals, at
// no cost. A value builder (`Arg`, `Group`, `Command`) holds its texts by
// view until it is appended, so the overloads that would bind a temporary
// std::string are deleted: the plainest mistake does not compile.
//
// Two ways to build, with the same setters: value builders (`Arg`, `Group`,
// `Command`) that can be constant expressions, appended in one copy; and
// handles (`ArgRef`, `GroupRef`, `CommandRef`) that set a node already in
// the tree. Building works in constant evaluation too, which is how a
// constant grammar is checked at compile time (check.hpp).
#pragma once

#include <array>
#include <atomic>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "vur/cmdline/defect.hpp"
#include "vur/cmdline/value_kind.hpp"

namespace vur::cmdline {

/// The place of a node in its array of the tree: commands, arguments, groups...
using Index = std::uint32_t;
/// No node: the end of a list, or an index not found.
inline constexpr Index none = UINT32_MAX;

/// What sort of thing an argument's value names, for shell completion to
/// offer: file or directory names, commands, users, hosts. Unknown lets the
/// kind decide (a Path kind is a FilePath); Other and Url offer nothing but
/// the argument's own possible values or completer.
enum class ValueHint : std::uint8_t {
    Unknown,        ///< nothing said: as the kind implies
    Other,          ///< none of the others: nothing from the shell
    FilePath,       ///< a file name
    DirPath,        ///< a directory name
    ExecutablePath, ///< the path of a program
    CommandName,    ///< a command found on PATH
    Username,       ///< a user of the system
    Hostname,       ///< a host name
    Url,            ///< a URL
};

/// One value completion offers (completion.hpp defines it).
struct Candidate;
/// What an argument's completer is (ArgRef::completer): called with the
/// part of the word typed so far and the context it was given, it returns
/// the values to offer. Run only by dynamic completion.
using CompleteFn = std::vector<Candidate> (*)(std::string_view partial, const void* context);
/// An argument's completer as the tree holds it, beside the nodes.
struct ArgCompleter {
    Index arg = none;             ///< the argument it completes
    CompleteFn fn = nullptr;      ///< what it calls
    const void* context = nullptr; ///< handed to `fn`
};

/// SetTrue is the action of a flag: choosing it makes the argument a flag,
/// and giving an argument the flag kind chooses it, so the two cannot
/// disagree by accident. SetFalse is a flag that reads false when given;
/// Count a flag that counts how often it was given (read with the Counter
/// kind, which it goes with the same way). Help and Version are flags too:
/// given, they end the match with the command's help or version instead of
/// storing anything. HelpShort and HelpLong show the short or the long help
/// whichever name is used; Help shows the short one for its short name, the
/// long one for its long name.
enum class Action : std::uint8_t {
    Set,       ///< stores the value; a second occurrence is refused
    Append,    ///< each occurrence adds its values
    SetTrue,   ///< a flag: true when given
    Help,      ///< shows help: the short one for its short name, the long one for its long name
    Version,   ///< shows the version
    SetFalse,  ///< a flag: false when given
    Count,     ///< a flag: how often it was given (Counter)
    HelpShort, ///< shows the short help
    HelpLong   ///< shows the long help
};

/// Whether an argument with this action shows help when given.
constexpr bool shows_help(Action action) noexcept {
    return action == Action::Help || action == Action::HelpShort || action == Action::HelpLong;
}
/// Whether an argument with this action takes no value.
constexpr bool takes_no_value(Action action) noexcept {
    return action == Action::SetTrue || action == Action::Version || shows_help(action) ||
           action == Action::SetFalse || action == Action::Count;
}

/// How many values one occurrence of an argument takes: `min` to `max`
/// inclusive, `max` being `open_count` for no bound (which is no minimum).
/// Counts of values given are compared in std::size_t: any number of them.
inline constexpr std::uint16_t open_count = UINT16_MAX;
/// How many values one occurrence of an argument takes (ArgSetters::num_args).
struct ValueCount {
    /// The fewest and the most values, both included.
    ///@{
    std::uint16_t min = 1, max = 1;
    ///@}
    /// Whether the count is one number.
    constexpr bool fixed() const noexcept { return min == max; }
    /// Whether there is no most: `max` is `open_count`.
    constexpr bool open() const noexcept { return max == open_count; }
    /// Whether `given` values are as many as one occurrence takes at most.
    constexpr bool reached(std::size_t given) const noexcept { return !open() && given >= max; }
    /// Whether `given` values are more than one occurrence takes.
    constexpr bool exceeded(std::size_t given) const noexcept { return !open() && given > max; }
    /// Whether one occurrence may take `given` values.
    constexpr bool holds(std::size_t given) const noexcept { return given >= min && !exceeded(given); }
    friend constexpr bool operator==(ValueCount, ValueCount) = default;
};

/// One accepted value of a text argument: what help lists, with its own help
/// text; aliases are accepted as input and never shown; a hidden value is
/// accepted but neither shown nor suggested.
struct PossibleValue {
    std::string_view name; ///< the word that selects it, as help lists it
    std::string_view help_text; ///< its help, which the long help lists beside it
    std::span<const std::string_view> aliases; ///< other words that select it, never shown
    bool hidden = false; ///< accepted, never shown or suggested

    /// The value `value`, shown, without help or aliases.
    constexpr explicit PossibleValue(std::string_view value) noexcept : name(value) {}
    /// The same value with help text `text` (kept; help does not show it yet).
    constexpr PossibleValue help(std::string_view text) const noexcept {
        PossibleValue v = *this;
        v.help_text = text;
        return v;
    }
    /// The same value, also selected by `names`.
    constexpr PossibleValue alias_list(std::span<const std::string_view> names) const noexcept {
        PossibleValue v = *this;
        v.aliases = names;
        return v;
    }
    /// The same value, hidden: accepted, never shown or suggested.
    constexpr PossibleValue hide(bool on = true) const noexcept {
        PossibleValue v = *this;
        v.hidden = on;
        return v;
    }
    /// Whether `word` selects this value, by its name or an alias.
    /// With `ignore_case`, ASCII letters match either case.
    constexpr bool accepts(std::string_view word, bool ignore_case = false) const noexcept {
        const auto same = [&](std::string_view known) {
            return ignore_case ? detail::ascii_iequal(word, known) : word == known;
        };
        if (same(name)) return true;
        for (std::string_view a : aliases)
            if (same(a)) return true;
        return false;
    }
};

/// A caller's enum as a value kind: `Names[i]` (a PossibleValue) names
/// `Values[i]`. An argument of this kind takes the names as its possible
/// values, so that help lists them and a word none of them is refused with
/// the list.
template <const auto& Names, const auto& Values> struct Enum {
    using type = std::remove_cvref_t<decltype(Values[0])>; ///< the enum read
    static_assert(std::is_enum_v<type>, "Enum reads an enum type");
    static_assert(std::size(Names) == std::size(Values), "one name per enumerator");
    static constexpr std::string_view name = "enum"; ///< the kind's name
    static constexpr std::span<const PossibleValue> possible{Names}; ///< the names, which become the possible values
    /// The enum type and each of its names with its value.
    using id_owner = Enum;
    /// What tells it from other kinds: the enum type and its names and values.
    static constexpr KindId id = [] {
        std::uint64_t tag = detail::hash_bytes(detail::hash_seed, spelling::type_text<type>());
        for (std::size_t i = 0; i < std::size(Names); ++i)
            tag = detail::hash_number(detail::hash_bytes(tag, Names[i].name), detail::pack(Values[i]));
        return detail::id_of_values<type>(Representation::Enum, tag);
    }();
    /// The enumerator `word` names, either case (an exact name first).
    static constexpr ValueFault convert(std::string_view word, type& out) noexcept {
        for (std::size_t i = 0; i < std::size(Names); ++i)
            if (Names[i].accepts(word, true)) {
                out = Values[i];
                if (Names[i].accepts(word)) break; // an exact name wins over a case-blind one
            }
        return ValueFault::None; // a word none of the names is refused as such, with the list
    }
};

/// A default that holds when another argument of the command holds a value
/// (`value`), or holds any (`when_present`), at the time defaults are filled
/// in: given, from the environment, or defaulted before. `no_default` makes
/// a condition that holds leave the argument without any default.
struct DefaultIf {
    std::string_view arg; ///< the id of the argument it depends on
    std::string_view value; ///< the value it must hold, unless `when_present`
    std::string_view default_value; ///< the default when the condition holds, unless `default_values`
    bool when_present = false; ///< any value of `arg` will do
    bool no_default = false; ///< holding, the condition leaves no default
    std::span<const std::string_view> default_values{}; ///< several defaults, in place of `default_value`

    /// `fallback` when `arg` holds `value` (clap's `default_value_if` with a value).
    static constexpr DefaultIf equals(std::string_view arg, std::string_view value, std::string_view fallback) noexcept {
        return {arg, value, fallback, false, false};
    }
    /// The values `fallbacks` when `arg` holds `value`.
    static constexpr DefaultIf equals(std::string_view arg, std::string_view value,
                                      std::span<const std::string_view> fallbacks) noexcept {
        return {arg, value, {}, false, false, fallbacks};
    }
    /// `fallback` when `arg` holds any value.
    static constexpr DefaultIf present(std::string_view arg, std::string_view fallback) noexcept {
        return {arg, {}, fallback, true, false};
    }
    /// The values `fallbacks` when `arg` holds any value.
    static constexpr DefaultIf present(std::string_view arg, std::span<const std::string_view> fallbacks) noexcept {
        return {arg, {}, {}, true, false, fallbacks};
    }
    /// No default at all when `arg` holds `value`.
    static constexpr DefaultIf none_if(std::string_view arg, std::string_view value) noexcept {
        return {arg, value, {}, false, true};
    }
    /// The defaults a holding condition gives, in order: none, one, or several.
    constexpr std::span<const std::string_view> defaults() const noexcept {
        if (no_default) return {};
        if (!default_values.empty()) return default_values;
        return {&default_value, 1};
    }
};

/// How a SetTrue or SetFalse flag reads its environment variable
/// (ArgSetters::flag_values); a count reads a number.
enum class FlagValues : std::uint8_t {
    Bool,    ///< `true` or `false` alone, as clap's default: `1` and the empty value are refused
    Boolish, ///< y yes t true on 1, or n no f false off 0, either case; another word is refused
    Falsey,  ///< false when empty or n no f false off 0 (either case); any other value is true
};

/// The value settings of an argument beyond a single word per occurrence,
/// in a record of their own beside the node (ArgNode::values): an
/// argument without any costs one index, and matching and help look no
/// further for it. Read through Tree::values.
struct ValueSettings {
    ValueCount count;     ///< values per occurrence, when `counted`
    bool counted = false; ///< `count` was set; else it follows from the rest
    /// The bounds an integer value must keep, both inclusive; an open bound
    /// is the kind's own (range, range_from, range_to).
    ///@{
    bool ranged = false, range_from_open = false, range_to_open = false;
    ///@}
    char delimiter = 0;                ///< splits every raw value; 0 for none
    bool require_equals = false;       ///< values only as "--name=value"
    bool allow_hyphen = false;         ///< words starting with '-' are values too
    bool has_default_missing = false;  ///< `default_missing` holds
    bool hide_env = false;             ///< help shows no `[env: NAME]`
    bool hide_env_values = false;      ///< help shows `[env: NAME]` without the value
    bool hide_possible_values = false; ///< help does not list them
    bool ignore_case = false;          ///< possible values match either case
    bool has_env = false;              ///< env was set, even to a name no variable has
    bool last = false;                 ///< a positional given only after "--", which it is the one to take
    bool has_flag_values = false;      ///< flag_values was set, which only a flag may be
    FlagValues flag_values = FlagValues::Bool; ///< how a flag reads its environment variable
    /// The bounds themselves, when `ranged`.
    ///@{
    std::int64_t range_min = 0, range_max = 0;
    ///@}
    std::span<const std::string_view> value_names; ///< several placeholders, in order
    std::span<const PossibleValue> possible;       ///< the values accepted, when not empty
    std::span<const std::string_view> overrides;   ///< arguments whose earlier occurrence this one discards, and the reverse
    std::string_view override_id;                  ///< one more, set alone
    std::string_view terminator;                   ///< ends a list of values, itself dropped
    std::string_view default_missing;              ///< the value of a bare occurrence, unless `default_missing_values`
    std::span<const std::string_view> default_missing_values; ///< several values of a bare occurrence
    std::span<const std::string_view> default_values; ///< several defaults; the node holds the first
    std::string_view env;                          ///< the variable read when not given
    std::span<const DefaultIf> defaults_if;        ///< tried in order before the plain default

    /// The values a bare occurrence takes, in order: none, one, or several.
    constexpr std::span<const std::string_view> missing_defaults() const noexcept {
        if (!has_default_missing) return {};
        if (!default_missing_values.empty()) return default_missing_values;
        return {&default_missing, 1};
    }
    /// Whether it discards an earlier occurrence of another argument (overrides_with).
    constexpr bool has_overrides() const noexcept { return !overrides.empty() || !override_id.empty(); }
    /// Whether a later occurrence of this argument discards an earlier one of `other`.
    constexpr bool overridden_by(std::string_view other) const noexcept {
        if (override_id == other) return true;
        for (std::string_view id : overrides)
            if (id == other) return true;
        return false;
    }
    /// Whether a converted integer value (its bits, of `kind`) keeps the range.
    constexpr bool in_range(const KindInfo& kind, std::uint64_t bits) const noexcept {
        if (kind.numeric == Numeric::Signed) {
            const auto v = static_cast<std::int64_t>(bits);
            return (range_from_open || v >= range_min) && (range_to_open || v <= range_max);
        }
        const bool above_min = range_from_open || range_min < 0 || bits >= static_cast<std::uint64_t>(range_min);
        const bool below_max = range_to_open || (range_max >= 0 && bits <= static_cast<std::uint64_t>(range_max));
        return above_min && below_max;
    }
};

/// How help shows an argument, in a record beside the node (ArgNode::layout).
/// Read through Tree::layout.
struct HelpLayout {
    std::string_view value_name;     ///< the placeholder of its value; empty: the id is shown
    std::string_view long_help;      ///< in the long help (--help) instead of `help`
    std::string_view help_heading;   ///< the help section it is listed in; empty: Arguments or Options
    std::int32_t display_order = -1; ///< where it is listed in its section; -1: in declaration order
    bool next_line_help = false;     ///< its section shows help below the names
    bool hide_short_help = false;    ///< left out of the short help (-h)
    bool hide_long_help = false;     ///< left out of the long help (--help)
    bool hide_default_value = false; ///< help does not show its default
    std::uint16_t index = 0;         ///< a positional's place, 1-based, as declared (Arg::index); 0: not said
};

/// An argument as the tree holds it: what its setters (ArgSetters) said that
/// most arguments use; its rarer settings are records beside it (values,
/// layout). Read by matching, help and the generators; a program sets it
/// through the setters.
struct ArgNode {
    std::string_view id;            ///< what the program reads it by, unique in its command
    std::string_view long_name;     ///< without the leading "--"; empty when none
    std::string_view help;          ///< the short help; the long one falls back on it
    std::string_view default_value; ///< the value when not given (with `has_default`)
    std::uint64_t default_bits = 0; ///< the default as its kind converts it, once, when either is set
    std::span<const std::string_view> conflicts; ///< ids, referred to
    const KindInfo* kind = &kind_of<Text>;       ///< what its words are read as
    Index next = none;                           ///< next argument of the same command
    /// Requirements, conflicts, aliases and groups joined: nodes of the tree's own.
    ///@{
    Index first_relation = none, last_relation = none;
    ///@}
    Index values = none; ///< its record of value settings in the tree (Tree::values), none when none
    Index layout = none; ///< its record of help layout in the tree (Tree::layout), none when none
    char32_t short_name = 0;     ///< a Unicode scalar value; 0 when none
    Action action = Action::Set; ///< what an occurrence does
    bool required : 1 = false;    ///< a line without it is refused
    bool has_default : 1 = false; ///< `default_value` holds (an empty default is one)
    bool one_or_more : 1 = false; ///< takes a list of values
    bool trailing : 1 = false;    ///< a positional that, once begun, takes every word after it
    bool hidden : 1 = false;      ///< accepted, never shown in help, usage or completion
    bool exclusive : 1 = false;   ///< given, no other argument may be
    bool global : 1 = false;      ///< accepted, shown and read in every subcommand below too
    bool negatable : 1 = false;   ///< a flag that "--no-<long name>" sets false, the later of the two winning
    bool negation_chosen : 1 = false; ///< `negatable` was said of the argument itself, whatever its command says
    std::uint8_t hint : 4 = 0;        ///< its ValueHint (value_hint), in bits the node had spare

    /// What completion offers for its values (ArgSetters::value_hint).
    constexpr ValueHint value_hint() const noexcept { return static_cast<ValueHint>(hint); }
    /// Whether its command's negatable_flags makes it negatable: a SetTrue
    /// flag with a long name, of which the program said nothing itself.
    constexpr bool negatable_by_command() const noexcept {
        return action == Action::SetTrue && !long_name.empty() && !negation_chosen;
    }

    /// Whether it is a positional: neither a long nor a short name.
    constexpr bool positional() const noexcept { return long_name.empty() && short_name == 0; }
    /// Whether matching and validation have more to look at than a single
    /// word per occurrence: whether it has a record of value settings, which
    /// a flag that stores its value has too (see ArgSetters::action).
    constexpr bool extended() const noexcept { return values != none; }
    /// Whether validation and matching have more to look at than `required`.
    constexpr bool related() const noexcept { return first_relation != none || exclusive; }
    /// Whether it takes values, as opposed to a flag.
    constexpr bool takes_value() const noexcept { return !kind->flag; }
    /// Help and version arguments answer instead of being stored.
    constexpr bool informational() const noexcept { return shows_help(action) || action == Action::Version; }
};
static_assert(sizeof(ArgNode) <= 128, "an argument's node holds what most arguments use; the rest is beside it");

/// A group as the tree holds it: what its setters (GroupSetters) said.
struct GroupNode {
    std::string_view id; ///< what relations and the program name it by
    std::span<const std::string_view> members; ///< the ids of its members, referred to
    Index next = none; ///< the next group of the same command
    bool multiple = false; ///< its members may be given together
    bool required = false; ///< one of its members must be given

    // relations and help organisation
    /// Its requirements and conflicts, as ArgNode's.
    ///@{
    Index first_relation = none, last_relation = none;
    ///@}
};

/// What a relation between an argument (or a group) and another argument or
/// group says. Relations are nodes of their own, linked from the argument or
/// group that declares them, so that an argument without any costs two
/// indices and a tree without any costs nothing at all.
enum class RelationKind : std::uint8_t {
    Requires,          ///< given, `id` must be given too
    RequiresIf,        ///< given with the value `value`, `id` must be given too
    RequiredIfEq,      ///< required when `id` is given with the value `value` (any such pair)
    RequiredIfEqAll,   ///< required when every such pair holds
    RequiredUnless,    ///< required unless one of the `id`s of this kind is given
    RequiredUnlessAll, ///< required unless every `id` of this kind is given
    ConflictsWith,     ///< never given together with `id`
    Alias,             ///< `id` is another long name of the argument
    ShortAlias,        ///< `short_name` is another short name of the argument
    InGroup,           ///< the argument is a member of the group `id`, beside the group's own list
};

/// Whether the relation is another name of its argument.
constexpr bool is_alias(RelationKind kind) noexcept { return kind == RelationKind::Alias || kind == RelationKind::ShortAlias; }

/// One relation, alias or group membership an argument or group declares.
struct RelationNode {
    std::string_view id;    ///< an argument or group of the same command; for a long alias, the name
    std::string_view value; ///< for RequiresIf and the RequiredIfEq kinds
    Index next = none; ///< the next relation of the same argument or group
    RelationKind kind = RelationKind::Requires; ///< what the relation says
    bool visible = false; ///< an alias that help shows
    char32_t short_name = 0; ///< ShortAlias: the other short name (`id` is empty)
};

namespace detail {
// A short name given as a char: an ASCII character is itself; a byte above
// 0x7F is a piece of UTF-8, no character, and becomes a value past Unicode
// that the tree's check refuses (char32_t names any character).
constexpr char32_t short_of(char c) noexcept {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x80 ? char32_t{byte} : char32_t{0x110000} + byte;
}
} // namespace detail

/// How an alias of a command is typed: as a word, or as a flag of its
/// parent's for a subcommand chosen like one (short_flag, long_flag).
enum class AliasForm : std::uint8_t {
    Name,      ///< a word in the subcommand's place
    ShortFlag, ///< "-c", `short_flag` its character (`name` is empty)
    LongFlag,  ///< "--name"
};

/// Another name of a command.
struct AliasNode {
    std::string_view name; ///< the other name
    Index next = none; ///< the next alias of the same command
    bool hidden = true; ///< accepted, never shown; a visible alias is shown beside the name
    AliasForm form = AliasForm::Name; ///< a word, or a flag
    char32_t short_flag = 0; ///< ShortFlag: the character after '-'
};

/// What choosing a command does: run (the program's own commands), or show
/// the help of the parent's subcommands named by the words after it (the
/// generated `help` subcommand).
enum class CommandRole : std::uint8_t {
    Run,           ///< the program's own command
    HelpOfSiblings ///< the generated `help` subcommand
};

namespace detail {
// What help does for a command with a help template (help_template.cpp),
// referred to by the command's settings once a template is set, so that a
// program whose commands have none does not carry it.
struct TemplateOps;
extern const TemplateOps template_ops;
// Likewise the flattened help of a command with flatten_help (help.cpp).
struct FlatOps;
extern const FlatOps flat_ops;
// What matching does for argument files (argument_files.cpp). A tree refers
// to it only when its root turns them on (CommandSetters::argument_files),
// so that a program that never does carries none of it.
struct ArgumentFileOps;
extern const ArgumentFileOps argument_file_ops;
} // namespace detail

/// The rarer texts and settings of a command, in a record beside its node
/// (CommandNode::settings). Read through Tree::settings.
struct CommandSettings {
    std::string_view long_about;       ///< the long help's about; the short one shows `about` only
    std::string_view before_help;      ///< a text shown before the rest of its help
    std::string_view before_long_help; ///< the long help's, in place of before_help
    std::string_view after_help;       ///< a text shown after the rest of its help
    std::string_view after_long_help;  ///< the long help's, in place of after_help
    std::string_view next_heading;     ///< the heading given to arguments added from now on
    std::string_view long_version;     ///< what --version shows; -V shows `version`, each falling back on the other
    std::string_view long_flag;        ///< also chosen as "--sync" (without the dashes), empty when not
    std::string_view subcommand_heading;    ///< in place of "Commands" in help
    std::string_view subcommand_value_name; ///< in place of "COMMAND" in usage
    std::string_view override_usage;   ///< the usage shown instead of the one made from the arguments
    std::string_view override_help;    ///< the help shown instead of the one made from the tree
    std::string_view help_template;    ///< the help's layout, with `{usage}` and the like in it
    std::string_view author;           ///< shown only where a help template asks for it
    std::string_view display_name;     ///< its name in -V and a template's `{name}`, in place of the path
    std::string_view bin_name;         ///< in place of the path to it in usage lines
    const detail::TemplateOps* template_ops = nullptr; ///< set with help_template
    const detail::FlatOps* flat_ops = nullptr;         ///< set with flatten_help
    const KindInfo* external_kind = nullptr; ///< what an external subcommand's words are read as; null: Raw
    std::int32_t display_order = -1;   ///< where its parent lists it; -1: in declaration order
    /// What the next arguments added get as display order: -1 their place,
    /// -2 the order after all others (they sort by name), else this number and on.
    std::int32_t next_order = -1;
    char32_t short_flag = 0;           ///< also chosen as "-S" (then the letters after it are its own), 0 when not
    bool next_line_help = false;       ///< help below the names, here and in every subcommand
    bool infer_subcommands = false;    ///< a unique prefix of a subcommand's name or alias selects it; here and below
    bool infer_long_args = false;      ///< a unique prefix of a long name or alias selects it; here and below
    bool help_expected = false;        ///< every shown argument here and below has a help text: the check says so
    bool negatable_flags = false;      ///< its SetTrue flags with long names are negatable; here and below
    bool no_binary_name = false;       ///< the root's: element 0 of the words is an argument, not the program's name
    bool allow_missing_positional = false; ///< the second-to-last positional may be left out, its word the last one's
    bool ignore_errors = false;        ///< the root's: a refusal (help and version aside) gives the match as it stood
    bool argument_files = false;       ///< the root's: a word "@path" stands for the words of that file
    /// What reads them, set with the flag. A constant grammar's image tests
    /// the flag: whether an address is null is no constant where null checks
    /// are kept, as the sanitizers keep them.
    const detail::ArgumentFileOps* argument_file_ops = nullptr;
};

/// A command as the tree holds it: what its setters (CommandSetters) said
/// that most commands use, and the links to its arguments, groups, aliases
/// and subcommands; its rarer settings are a record beside it (settings).
struct CommandNode {
    std::string_view name;    ///< what selects it; the root's is the program's
    std::string_view about;   ///< what help says of it, one line
    std::string_view version; ///< what -V shows; empty: no -V
    Index parent = none;      ///< the command above; none for the root
    /// The program's own arguments, then the generated help and version
    /// arguments, which stay last: `last_arg` is the program's last one.
    ///@{
    Index first_arg = none, last_arg = none;
    ///@}
    /// The generated -h and -V, none when turned off.
    ///@{
    Index help_arg = none, version_arg = none;
    ///@}
    /// Likewise the subcommands: the generated `help` one stays last.
    ///@{
    Index first_sub = none, last_sub = none, next_sibling = none, help_sub = none;
    ///@}
    /// Its aliases, linked through AliasNode::next.
    ///@{
    Index first_alias = none, last_alias = none;
    ///@}
    /// Its groups, linked through GroupNode::next.
    ///@{
    Index first_group = none, last_group = none;
    ///@}
    Index settings = none; ///< its record of rarer settings in the tree (Tree::settings), none when none
    CommandRole role = CommandRole::Run; ///< what choosing it does
    bool hidden : 1 = false;                 ///< accepted, never listed
    bool hidden_alone : 1 = false;           ///< listed only beside a listed sibling
    bool subcommand_required : 1 = false;    ///< a line that names none of its subcommands is refused
    bool arg_required_else_help : 1 = false; ///< given nothing, it shows its help
    bool external_subcommands : 1 = false;   ///< words naming no subcommand are taken as one
    bool no_help_flag : 1 = false;           ///< goes without the generated -h, --help, here and below
    bool no_version_flag : 1 = false;        ///< goes without the generated -V, --version, here and below
    bool no_help_subcommand : 1 = false;     ///< goes without the generated `help` subcommand, here and below
    bool args_override_self : 1 = false;     ///< a repeated argument replaces its earlier occurrence; here and below
    bool declares_globals : 1 = false;       ///< one of its own arguments is global
    bool inherits_globals : 1 = false;       ///< a command above it declares a global argument
    bool related : 1 = false;                ///< an argument or group declares a relation or is exclusive: what validation reads
    bool propagate_version : 1 = false;      ///< subcommands without a version of their own take this one
    bool version_inherited : 1 = false;      ///< its version came from the command above
    bool args_conflicts_with_subcommands : 1 = false; ///< once an argument is given, no subcommand is (negates reqs too)
    bool subcommand_negates_reqs : 1 = false;         ///< a subcommand used, what this command requires is not
    bool subcommand_precedence_over_arg : 1 = false;  ///< a subcommand's name ends a list of values
    /// The program's name (element 0, without directory and extension) is
    /// the first subcommand's; the root then has no name, no arguments and no
    /// generated -h or -V of its own, and needs a subcommand.
    bool multicall : 1 = false;
};
static_assert(sizeof(CommandNode) <= 128, "a command's node holds what most commands use; the rest is beside it");

namespace detail {
// What a node without a record of its own reads.
inline constexpr ValueSettings no_value_settings{};
inline constexpr HelpLayout no_help_layout{};
inline constexpr CommandSettings no_command_settings{};
} // namespace detail

/// How many values one occurrence of an argument takes: as set, else as the
/// names and the list settings imply. `v` is the argument's value settings.
constexpr ValueCount arity(const ArgNode& a, const ValueSettings& v) noexcept {
    if (!a.takes_value()) return {0, 0};
    if (v.counted) return v.count;
    if (v.value_names.size() > 1)
        return {static_cast<std::uint16_t>(v.value_names.size()), static_cast<std::uint16_t>(v.value_names.size())};
    if (a.one_or_more || a.trailing) return {1, open_count};
    return {1, 1};
}
/// Whether an argument can hold more than one value (`v`: its value settings).
constexpr bool many(const ArgNode& a, const ValueSettings& v) noexcept {
    return a.one_or_more || a.trailing || a.action == Action::Append || (a.extended() && arity(a, v).max > 1);
}

/// A temporary that owns its text or its ids would dangle: texts and lists
/// are referred to, not copied. The overloads that would take one are deleted
/// by shape, not by a list of types: any class object that is not an lvalue
/// (a std::string, const or not, a std::pmr::string, a container) unless it
/// is a view whose elements outlive it (std::string_view, std::span).
/// Deduced through a forwarding reference, `T` is a reference for an lvalue.
template <class T>
concept owning_temporary = !std::is_lvalue_reference_v<T> && std::is_class_v<std::remove_cvref_t<T>> &&
                           !std::ranges::enable_borrowed_range<std::remove_cvref_t<T>>;
/// A temporary that owns a text: deleted where a text is referred to.
template <class S>
concept temporary_string = owning_temporary<S> && std::convertible_to<S, std::string_view>;
/// A temporary that owns a list: deleted where a list is referred to.
template <class R>
concept temporary_list = owning_temporary<R>;

// ---- setters, shared by value builders and handles ------------------------------

/// Applies a change to the node of `Self` (a value builder or a handle).
template <class Self, class Node> class Setter {
protected:
    // A handle then copies the node's new texts into the tree (memory
    // running out there ends the program: setters do not fail).
    /// Applies `f` to the node and returns the builder.
    template <class F> constexpr Self& set(F&& f) noexcept {
        Self& self = static_cast<Self&>(*this);
        f(static_cast<Node&>(self.node()));
        self.keep_texts();
        return self;
    }
    /// A change to one of the node's records beside it, made first when the
    /// node has none.
    template <class Record, class F> constexpr Self& set_record(F&& f) noexcept {
        Self& self = static_cast<Self&>(*this);
        f(self.template record<Record>());
        self.keep_texts();
        return self;
    }
};

/// The settings of an argument, shared by the value builder Arg and the
/// handle ArgRef. Each returns the builder, so that settings chain.
template <class Self> class ArgSetters : public Setter<Self, ArgNode> {
public:
    /// `--name` (without the dashes) selects it.
    constexpr Self& long_name(std::string_view name) noexcept { return set([&](ArgNode& n) { n.long_name = name; }); }
    /// `-n` selects it: an ASCII character.
    constexpr Self& short_name(char name) noexcept { return short_name(detail::short_of(name)); }
    /// `-é` selects it: any character help shows as typed (the tree's check
    /// refuses '-', '=', controls, spaces and marks).
    constexpr Self& short_name(char32_t name) noexcept { return set([&](ArgNode& n) { n.short_name = name; }); }
    /// The placeholder of its value in help and usage: `<FILE>`; the id when none.
    constexpr Self& value_name(std::string_view name) noexcept { return set_layout([&](HelpLayout& l) { l.value_name = name; }); }
    /// What help says of it (the short help; the long help too, unless long_help).
    constexpr Self& help(std::string_view text) noexcept { return set([&](ArgNode& n) { n.help = text; }); }
    /// A line without it is refused (a default satisfies it).
    constexpr Self& required(bool on = true) noexcept { return set([&](ArgNode& n) { n.required = on; }); }
    /// Its words are read as `kind` (kind_of<K>); a flag kind makes it a flag.
    constexpr Self& kind(const KindInfo& kind) noexcept {
        return set([&](ArgNode& n) {
            n.kind = &kind;
            if (kind.id.representation == Representation::Counter) n.action = Action::Count;
            else if (kind.flag && (!takes_no_value(n.action) || n.action == Action::Count)) n.action = Action::SetTrue;
            else if (!kind.flag && takes_no_value(n.action)) n.action = Action::Set;
            convert_default(n);
        });
    }
    /// Its words are read as `K`, whose possible values it takes when `K` names some (Enum, ValueEnum).
    template <ValueKind K> constexpr Self& kind() noexcept {
        kind(kind_of<K>);
        // A kind that names its values (Enum) brings them as possible values.
        if constexpr (requires { K::possible; }) possible_values(K::possible);
        return static_cast<Self&>(*this);
    }
    Self& kind(const KindInfo&&) = delete; ///< the tree refers to the kind
    /// A flag in one call: takes no word, reads true when given.
    constexpr Self& flag() noexcept { return kind(kind_of<Flag>); }
    /// What an occurrence does (Action); a flag action makes it a flag.
    constexpr Self& action(Action action) noexcept {
        // SetFalse stores its value (false given, true not), so that reading
        // a flag need not ask which sort it is: matching and validation look
        // at it as at an argument with value settings.
        if (action == Action::SetFalse) set_values([](ValueSettings&) {});
        return set([&](ArgNode& n) {
            n.action = action;
            if (action == Action::Count) n.kind = &kind_of<Counter>;
            else if (takes_no_value(action)) n.kind = &kind_of<Flag>;
            convert_default(n);
        });
    }
    /// The value when it is not given; its kind must accept it (a tree check).
    constexpr Self& default_value(std::string_view text) noexcept {
        // Replaces a list set before, which only an argument with value settings can hold.
        if (static_cast<Self&>(*this).node().values != none) set_values([](ValueSettings& v) { v.default_values = {}; });
        return set([&](ArgNode& n) {
            n.default_value = text;
            n.has_default = true;
            convert_default(n);
        });
    }
    /// The values when it is not given, in order; one is default_value, none
    /// is no default. Each must be accepted by its kind (a tree check).
    constexpr Self& default_values(std::span<const std::string_view> texts) noexcept {
        if (texts.size() == 1) return default_value(texts[0]);
        if (texts.empty()) {
            if (static_cast<Self&>(*this).node().values != none) set_values([](ValueSettings& v) { v.default_values = {}; });
            return set([](ArgNode& n) {
                n.default_value = {};
                n.has_default = false;
                convert_default(n);
            });
        }
        set_values([&](ValueSettings& v) { v.default_values = texts; });
        return set([&](ArgNode& n) {
            n.default_value = texts[0];
            n.has_default = true;
            convert_default(n);
        });
    }
    /// Refused when given with any of the arguments or groups `ids`.
    constexpr Self& conflicts_with_all(std::span<const std::string_view> ids) noexcept {
        return set([&](ArgNode& n) { n.conflicts = ids; });
    }
    /// Takes one or more values in one occurrence; a positional, every word
    /// left for it. A second occurrence is refused unless Action::Append.
    constexpr Self& one_or_more(bool on = true) noexcept { return set([&](ArgNode& n) { n.one_or_more = on; }); }
    /// A positional list that, once begun, takes every word after it, options too.
    constexpr Self& trailing(bool on = true) noexcept { return set([&](ArgNode& n) { n.trailing = on; }); }
    /// What completion offers for its values (file names, hosts...): ValueHint.
    constexpr Self& value_hint(ValueHint hint) noexcept {
        return set([&](ArgNode& n) { n.hint = static_cast<std::uint8_t>(hint) & 0xF; });
    }
    /// Accepted, never shown in help, usage, completion or the manual page.
    constexpr Self& hide(bool on = true) noexcept { return set([&](ArgNode& n) { n.hidden = on; }); }
    /// Given, no other argument of the command may be, and nothing is required.
    constexpr Self& exclusive(bool on = true) noexcept { return set([&](ArgNode& n) { n.exclusive = on; }); }
    /// Declared once, accepted before or after any subcommand below, listed in
    /// their help, and read with the same value from every command on the way.
    constexpr Self& global(bool on = true) noexcept { return set([&](ArgNode& n) { n.global = on; }); }
    /// A SetTrue flag with a long name that "--no-<long name>" sets false
    /// too; of the two, the later on the line wins. Help shows "--[no-]name".
    constexpr Self& negatable(bool on = true) noexcept {
        return set([&](ArgNode& n) {
            n.negatable = on;
            n.negation_chosen = true;
        });
    }

    /// Values per occurrence: exactly `n`, or `min` to `max` (`open_count`
    /// for no bound). None on an argument without a kind of its own makes it
    /// a flag.
    constexpr Self& num_args(std::uint16_t n) noexcept { return num_args(n, n); }
    /// From `min` to `max` values per occurrence.
    constexpr Self& num_args(std::uint16_t min, std::uint16_t max) noexcept {
        set_values([&](ValueSettings& v) {
            v.counted = true;
            v.count = {min, max};
        });
        return set([&](ArgNode& n) {
            if (max == 0 && n.kind->id.representation == Representation::Text && n.action == Action::Set) {
                n.kind = &kind_of<Flag>;
                n.action = Action::SetTrue;
            }
        });
    }
    /// The placeholders of the values, in order ("--size <W> <H>"); without
    /// num_args, as many values as names.
    constexpr Self& value_names(std::span<const std::string_view> names) noexcept {
        return set_values([&](ValueSettings& v) { v.value_names = names; });
    }
    /// The values a text argument accepts; the value stored is the word as typed.
    constexpr Self& possible_values(std::span<const PossibleValue> values) noexcept {
        return set_values([&](ValueSettings& v) { v.possible = values; });
    }

    /// When this argument and `id` are both given, the later one wins and the
    /// earlier is discarded (either way round); the argument's own id makes a
    /// repeat replace the earlier occurrence instead of being refused.
    constexpr Self& overrides_with(std::string_view id) noexcept {
        return set_values([&](ValueSettings& v) { v.override_id = id; });
    }
    /// As overrides_with, for each of `ids`.
    constexpr Self& overrides_with_all(std::span<const std::string_view> ids) noexcept {
        return set_values([&](ValueSettings& v) { v.overrides = ids; });
    }

    /// The values an integer argument accepts: `min` to `max` inclusive, or
    /// from `min` up, or up to `max`.
    constexpr Self& range(std::int64_t min, std::int64_t max) noexcept { return set_range(min, max, false, false); }
    /// An integer from `min` up.
    constexpr Self& range_from(std::int64_t min) noexcept { return set_range(min, 0, false, true); }
    /// An integer up to `max`.
    constexpr Self& range_to(std::int64_t max) noexcept { return set_range(0, max, true, false); }

    /// Every raw value is split at `c` ("a,b,c" is three values).
    constexpr Self& value_delimiter(char c) noexcept {
        return set_values([&](ValueSettings& v) { v.delimiter = c; });
    }
    /// The word that ends this argument's list of values.
    constexpr Self& value_terminator(std::string_view word) noexcept {
        return set_values([&](ValueSettings& v) { v.terminator = word; });
    }
    /// The value of an occurrence given without one (with num_args(0, n)).
    constexpr Self& default_missing_value(std::string_view text) noexcept {
        return set_values([&](ValueSettings& v) {
            v.has_default_missing = true;
            v.default_missing = text;
            v.default_missing_values = {};
        });
    }
    /// The values of an occurrence given without one, in order; one is
    /// default_missing_value, none is no such default.
    constexpr Self& default_missing_values(std::span<const std::string_view> texts) noexcept {
        if (texts.size() == 1) return default_missing_value(texts[0]);
        return set_values([&](ValueSettings& v) {
            v.has_default_missing = !texts.empty();
            v.default_missing = {};
            v.default_missing_values = texts;
        });
    }
    /// Values only attached with '=': "--color=always", "-c=always".
    constexpr Self& require_equals(bool on = true) noexcept {
        return set_values([&](ValueSettings& v) { v.require_equals = on; });
    }
    /// Words starting with '-' are taken as values while the argument wants them.
    constexpr Self& allow_hyphen_values(bool on = true) noexcept {
        return set_values([&](ValueSettings& v) { v.allow_hyphen = on; });
    }
    /// A positional, the command's final one, that only the words after
    /// "--" fill: every word after it goes here, and none before it does.
    /// Usage shows it as `[-- <NAME>]`.
    constexpr Self& last(bool on = true) noexcept {
        return set_values([&](ValueSettings& v) { v.last = on; });
    }

    /// The environment variable that gives the value when the command line
    /// does not; a flag reads `true` or `false` (flag_values), a count a
    /// number. A name no variable can have
    /// (is_environment_name) is a defect of the tree.
    constexpr Self& env(std::string_view name) noexcept {
        return set_values([&](ValueSettings& v) {
            v.env = name;
            v.has_env = true;
        });
    }
    /// How a flag reads its environment variable: `true` or `false` alone
    /// (FlagValues::Bool, the default), the boolish words (`1`, `yes`,
    /// `on`...) or anything but a false word (Falsey). Only on a SetTrue or
    /// SetFalse flag (a tree check).
    constexpr Self& flag_values(FlagValues values) noexcept {
        return set_values([&](ValueSettings& v) {
            v.flag_values = values;
            v.has_flag_values = true;
        });
    }
    /// Help shows "[env: NAME]" without the value (for secrets), or nothing.
    constexpr Self& hide_env_values(bool on = true) noexcept { return set_values([&](ValueSettings& v) { v.hide_env_values = on; }); }
    /// Help shows no `[env: NAME]` at all.
    constexpr Self& hide_env(bool on = true) noexcept { return set_values([&](ValueSettings& v) { v.hide_env = on; }); }
    // Help does not list the possible values (a refusal still does).
    /// Help does not list the possible values (a refusal still does).
    constexpr Self& hide_possible_values(bool on = true) noexcept {
        return set_values([&](ValueSettings& v) { v.hide_possible_values = on; });
    }
    /// Possible values match whatever the case of their ASCII letters.
    constexpr Self& ignore_case(bool on = true) noexcept {
        return set_values([&](ValueSettings& v) { v.ignore_case = on; });
    }
    /// Defaults that depend on other arguments, tried in order; the first
    /// that holds wins over the plain default.
    constexpr Self& default_value_ifs(std::span<const DefaultIf> conditions) noexcept {
        return set_values([&](ValueSettings& v) { v.defaults_if = conditions; });
    }
    /// The same setter under clap's name for conditions of several values
    /// (DefaultIf::equals and DefaultIf::present with a list).
    constexpr Self& default_values_ifs(std::span<const DefaultIf> conditions) noexcept {
        return default_value_ifs(conditions);
    }

    template <class S> requires temporary_string<S> Self& env(S&&) = delete;
    template <class R> requires temporary_list<R> Self& default_value_ifs(R&&) = delete;
    template <class R> requires temporary_list<R> Self& default_values_ifs(R&&) = delete;
    template <class R> requires temporary_list<R> Self& default_values(R&&) = delete;
    template <class R> requires temporary_list<R> Self& default_missing_values(R&&) = delete;
    template <class S> requires temporary_string<S> Self& value_terminator(S&&) = delete;
    template <class S> requires temporary_string<S> Self& default_missing_value(S&&) = delete;
    template <class S> requires temporary_string<S> Self& overrides_with(S&&) = delete;
    template <class R> requires temporary_list<R> Self& overrides_with_all(R&&) = delete;
    template <class R> requires temporary_list<R> Self& value_names(R&&) = delete;
    template <class R> requires temporary_list<R> Self& possible_values(R&&) = delete;
    /// What the long help (--help) says of it in place of `help`.
    constexpr Self& long_help(std::string_view text) noexcept { return set_layout([&](HelpLayout& l) { l.long_help = text; }); }
    /// The section of help it is listed under, in place of Arguments or Options.
    constexpr Self& help_heading(std::string_view heading) noexcept {
        return set_layout([&](HelpLayout& l) { l.help_heading = heading; });
    }
    /// A positional's place among the command's positionals, 1-based, as
    /// clap's Arg::index: declared in that order, which the tree check holds
    /// (two at one place, a gap, or another order is a defect).
    constexpr Self& index(std::uint16_t place) noexcept { return set_layout([&](HelpLayout& l) { l.index = place; }); }
    /// Its place in its section: lower first, then declaration order.
    constexpr Self& display_order(std::int32_t order) noexcept { return set_layout([&](HelpLayout& l) { l.display_order = order; }); }
    /// Its section of help shows each help text on the line below the names.
    constexpr Self& next_line_help(bool on = true) noexcept { return set_layout([&](HelpLayout& l) { l.next_line_help = on; }); }
    /// Left out of the short help (-h), shown in the long one.
    constexpr Self& hide_short_help(bool on = true) noexcept { return set_layout([&](HelpLayout& l) { l.hide_short_help = on; }); }
    /// Left out of the long help (--help), shown in the short one.
    constexpr Self& hide_long_help(bool on = true) noexcept { return set_layout([&](HelpLayout& l) { l.hide_long_help = on; }); }
    /// Its default is used but not shown in help or the manual page.
    constexpr Self& hide_default_value(bool on = true) noexcept {
        return set_layout([&](HelpLayout& l) { l.hide_default_value = on; });
    }

    template <class S> requires temporary_string<S> Self& long_help(S&&) = delete;
    template <class S> requires temporary_string<S> Self& help_heading(S&&) = delete;
    template <class S> requires temporary_string<S> Self& long_name(S&&) = delete;
    template <class S> requires temporary_string<S> Self& value_name(S&&) = delete;
    template <class S> requires temporary_string<S> Self& help(S&&) = delete;
    template <class S> requires temporary_string<S> Self& default_value(S&&) = delete;
    template <class R> requires temporary_list<R> Self& conflicts_with_all(R&&) = delete;

private:
    using Setter<Self, ArgNode>::set;
    template <class F> constexpr Self& set_values(F&& f) noexcept { return this->template set_record<ValueSettings>(f); }
    template <class F> constexpr Self& set_layout(F&& f) noexcept { return this->template set_record<HelpLayout>(f); }
    // A default the kind refuses keeps 0: the tree check reports it.
    // A kind that cannot convert at compile time leaves it to the check too.
    static constexpr void convert_default(ArgNode& n) noexcept {
        n.default_bits = 0;
        if (std::is_constant_evaluated()) {
            if (!n.kind->constant) return;
        }
        if (n.has_default && (!n.kind->flag || n.action == Action::Count) &&
            n.kind->convert(n.default_value, n.default_bits) != ValueFault::None)
            n.default_bits = 0;
    }
    constexpr Self& set_range(std::int64_t min, std::int64_t max, bool from_open, bool to_open) noexcept {
        return set_values([&](ValueSettings& v) {
            v.ranged = true;
            v.range_min = min;
            v.range_max = max;
            v.range_from_open = from_open;
            v.range_to_open = to_open;
        });
    }
};

/// The settings of a group, shared by the value builder Group and the handle GroupRef.
template <class Self> class GroupSetters : public Setter<Self, GroupNode> {
public:
    /// Its members may be given together; otherwise they exclude one another.
    constexpr Self& multiple(bool on = true) noexcept { return set([&](GroupNode& n) { n.multiple = on; }); }
    /// One of its members must be given.
    constexpr Self& required(bool on = true) noexcept { return set([&](GroupNode& n) { n.required = on; }); }
    /// The ids of its members, arguments of the same command.
    constexpr Self& members(std::span<const std::string_view> ids) noexcept {
        return set([&](GroupNode& n) { n.members = ids; });
    }
    template <class R> requires temporary_list<R> Self& members(R&&) = delete;

private:
    using Setter<Self, GroupNode>::set;
};

/// The settings of a command, shared by the value builder Command and the
/// handle CommandRef. Each returns the builder, so that settings chain.
template <class Self> class CommandSetters : public Setter<Self, CommandNode> {
public:
    /// What help says of it, one line: under its parent's commands and atop its own help.
    constexpr Self& about(std::string_view text) noexcept { return set([&](CommandNode& n) { n.about = text; }); }
    /// What -V shows; a command with a version gets -V, --version.
    constexpr Self& version(std::string_view text) noexcept { return set([&](CommandNode& n) { n.version = text; }); }
    /// Accepted, never listed in help, completion or the manual page.
    constexpr Self& hide(bool on = true) noexcept { return set([&](CommandNode& n) { n.hidden = on; }); }
    /// A line that ends without a subcommand is refused.
    constexpr Self& subcommand_required(bool on = true) noexcept {
        return set([&](CommandNode& n) { n.subcommand_required = on; });
    }
    /// Given nothing, it shows its help (on standard error, status 2).
    constexpr Self& arg_required_else_help(bool on = true) noexcept {
        return set([&](CommandNode& n) { n.arg_required_else_help = on; });
    }
    /// The generated `-h, --help`, `-V, --version` and `help` subcommand,
    /// turned off here and in every subcommand.
    constexpr Self& disable_help_flag(bool on = true) noexcept {
        return set([&](CommandNode& n) { n.no_help_flag = on; });
    }
    /// No -V, --version, here and in every subcommand.
    constexpr Self& disable_version_flag(bool on = true) noexcept {
        return set([&](CommandNode& n) { n.no_version_flag = on; });
    }
    /// No `help` subcommand, here and in every subcommand.
    constexpr Self& disable_help_subcommand(bool on = true) noexcept {
        return set([&](CommandNode& n) { n.no_help_subcommand = on; });
    }
    /// A repeated argument's later occurrence replaces the earlier one instead
    /// of being refused, here and in every subcommand.
    constexpr Self& args_override_self(bool on = true) noexcept {
        return set([&](CommandNode& n) { n.args_override_self = on; });
    }
    /// Words naming no subcommand are accepted as one, their own name and
    /// every later word stored as its values (SubcommandMatch::external);
    /// after "--", a word naming a subcommand is refused, never taken as an
    /// external one.
    constexpr Self& allow_external_subcommands(bool on = true) noexcept {
        return set([&](CommandNode& n) { n.external_subcommands = on; });
    }
    /// The words after an external subcommand's name are read as `K` (Text:
    /// valid UTF-8), each refused as a value is when `K` refuses it; without
    /// this they are taken as given (Raw).
    template <ValueKind K> constexpr Self& external_subcommand_kind() noexcept { return external_subcommand_kind(kind_of<K>); }
    /// The same, with the kind as `kind_of<K>` gives it (the typed layer's
    /// SubcommandText holds it so).
    constexpr Self& external_subcommand_kind(const KindInfo& kind) noexcept {
        return set_settings([&](CommandSettings& c) { c.external_kind = &kind; });
    }
    Self& external_subcommand_kind(const KindInfo&&) = delete; ///< the tree refers to the kind

    /// What the long help (--help) says of it in place of `about`.
    constexpr Self& long_about(std::string_view text) noexcept { return set_settings([&](CommandSettings& c) { c.long_about = text; }); }
    /// A text shown before the rest of its help.
    constexpr Self& before_help(std::string_view text) noexcept { return set_settings([&](CommandSettings& c) { c.before_help = text; }); }
    /// The long help's text before the rest, in place of before_help.
    constexpr Self& before_long_help(std::string_view text) noexcept {
        return set_settings([&](CommandSettings& c) { c.before_long_help = text; });
    }
    /// A text shown after the rest of its help.
    constexpr Self& after_help(std::string_view text) noexcept { return set_settings([&](CommandSettings& c) { c.after_help = text; }); }
    /// The long help's text after the rest, in place of after_help.
    constexpr Self& after_long_help(std::string_view text) noexcept {
        return set_settings([&](CommandSettings& c) { c.after_long_help = text; });
    }
    /// Arguments added after this call (to a handle) are listed under `heading`
    /// unless they name their own; an empty one goes back to the default sections.
    constexpr Self& next_help_heading(std::string_view heading) noexcept {
        return set_settings([&](CommandSettings& c) { c.next_heading = heading; });
    }
    /// Its place where its parent lists it: lower first, then declaration order.
    constexpr Self& display_order(std::int32_t order) noexcept { return set_settings([&](CommandSettings& c) { c.display_order = order; }); }
    /// Help shows each help text on the line below the names, here and in every subcommand.
    constexpr Self& next_line_help(bool on = true) noexcept { return set_settings([&](CommandSettings& c) { c.next_line_help = on; }); }
    /// What --version shows; -V shows `version`, each falling back on the other.
    constexpr Self& long_version(std::string_view text) noexcept {
        return set_settings([&](CommandSettings& c) { c.long_version = text; });
    }
    /// Subcommands (added before or after) without a version take this
    /// command's, and with it the generated -V and --version.
    constexpr Self& propagate_version(bool on = true) noexcept {
        return set([&](CommandNode& n) { n.propagate_version = on; });
    }

    /// The root's: a word "@path" of the command line is replaced by the
    /// words of the file at `path` (argument_files.hpp), as GCC reads
    /// response files, before anything is matched; "--" ends it. On a
    /// subcommand it is a defect.
    constexpr Self& argument_files(bool on = true) noexcept {
        return set_settings([&](CommandSettings& c) {
            c.argument_files = on;
            c.argument_file_ops = on ? &detail::argument_file_ops : nullptr;
        });
    }
    /// A unique prefix of a subcommand's name or alias selects it, here and below.
    constexpr Self& infer_subcommands(bool on = true) noexcept {
        return set_settings([&](CommandSettings& c) { c.infer_subcommands = on; });
    }
    /// A unique prefix of a long name or alias selects the option, here and below.
    constexpr Self& infer_long_args(bool on = true) noexcept {
        return set_settings([&](CommandSettings& c) { c.infer_long_args = on; });
    }
    /// Every SetTrue flag with a long name is negatable (ArgSetters::negatable),
    /// here and below, unless the flag says otherwise itself.
    constexpr Self& negatable_flags(bool on = true) noexcept {
        return set_settings([&](CommandSettings& c) { c.negatable_flags = on; });
    }
    /// On the root: the words matched hold no program name first, every
    /// one is an argument (a line read from a prompt or a file). Usage and
    /// refusals name the program by the root's name.
    constexpr Self& no_binary_name(bool on = true) noexcept {
        return set_settings([&](CommandSettings& c) { c.no_binary_name = on; });
    }
    /// The second-to-last positional may be left out: a word for it that is
    /// the line's last (or that an option follows) fills the last positional
    /// instead (`prog [FROM] <TO>`), and after "--" the words go to the last
    /// one. A required positional may then follow an optional one.
    constexpr Self& allow_missing_positional(bool on = true) noexcept {
        return set_settings([&](CommandSettings& c) { c.allow_missing_positional = on; });
    }
    /// On the root: a line the match would refuse gives what it matched
    /// before the refusal instead, best effort: the words up to the fault,
    /// the environment and defaults filled in, nothing required or checked.
    /// Help and version asked for are still answered.
    constexpr Self& ignore_errors(bool on = true) noexcept {
        return set_settings([&](CommandSettings& c) { c.ignore_errors = on; });
    }
    /// A subcommand chosen like a flag of its parent too: "-S", "--sync".
    constexpr Self& short_flag(char name) noexcept { return short_flag(detail::short_of(name)); }
    /// The same for any character, as ArgSetters::short_name takes it.
    constexpr Self& short_flag(char32_t name) noexcept { return set_settings([&](CommandSettings& c) { c.short_flag = name; }); }
    /// Also chosen as `--name` in its parent's place of options.
    constexpr Self& long_flag(std::string_view name) noexcept { return set_settings([&](CommandSettings& c) { c.long_flag = name; }); }
    /// The program's name (element 0, without directory and extension) chooses
    /// the subcommand, as one program installed under many names is called; the
    /// root then has no name, no arguments and no -h or -V of its own.
    constexpr Self& multicall(bool on = true) noexcept { return set([&](CommandNode& n) { n.multicall = on; }); }
    /// The heading of its subcommands in help, in place of "Commands".
    constexpr Self& subcommand_help_heading(std::string_view heading) noexcept {
        return set_settings([&](CommandSettings& c) { c.subcommand_heading = heading; });
    }
    /// The placeholder of a subcommand in usage, in place of "COMMAND".
    constexpr Self& subcommand_value_name(std::string_view name) noexcept {
        return set_settings([&](CommandSettings& c) { c.subcommand_value_name = name; });
    }
    /// The usage shown after "Usage: ", in help and refusals, instead of
    /// the one made from the arguments; its lines as written.
    constexpr Self& override_usage(std::string_view text) noexcept {
        return set_settings([&](CommandSettings& c) { c.override_usage = text; });
    }
    /// The whole help shown for -h and --help instead of the one made from
    /// the tree, as written.
    constexpr Self& override_help(std::string_view text) noexcept {
        return set_settings([&](CommandSettings& c) { c.override_help = text; });
    }
    /// The help's layout: its text as written, each placeholder replaced
    /// with a part of the help: `{name}`, `{bin}`, `{version}`, `{author}`,
    /// `{author-with-newline}`, `{author-section}`, `{about}`,
    /// `{about-with-newline}`, `{about-section}`, `{usage-heading}`,
    /// `{usage}`, `{all-args}` (every section with its heading), `{options}`,
    /// `{positionals}`, `{subcommands}` (their rows alone), `{tab}`,
    /// `{before-help}`, `{after-help}`. Any other `{word}` stays as written.
    /// This command's only; override_help wins over it.
    constexpr Self& help_template(std::string_view text) noexcept {
        return set_settings([&](CommandSettings& c) {
            c.help_template = text;
            c.template_ops = text.empty() ? nullptr : &detail::template_ops;
        });
    }
    /// Who wrote it: shown where a help template says `{author}`.
    constexpr Self& author(std::string_view text) noexcept { return set_settings([&](CommandSettings& c) { c.author = text; }); }
    /// Its name in -V and in a help template's `{name}`, in place of the
    /// names from the root joined by '-'.
    constexpr Self& display_name(std::string_view name) noexcept {
        return set_settings([&](CommandSettings& c) { c.display_name = name; });
    }
    /// What usage lines (in help and refusals) show in place of the path to
    /// it: the program's name for the root, "prog sub" for a subcommand.
    constexpr Self& bin_name(std::string_view name) noexcept { return set_settings([&](CommandSettings& c) { c.bin_name = name; }); }
    /// Its help lists after its own sections each subcommand's usage and
    /// arguments, as one help for the whole command.
    constexpr Self& flatten_help(bool on = true) noexcept {
        return set_settings([&](CommandSettings& c) { c.flat_ops = on ? &detail::flat_ops : nullptr; });
    }
    /// Every argument shown in help, here and in every subcommand, must have
    /// a help text: the tree's check names the first that has none.
    constexpr Self& help_expected(bool on = true) noexcept { return set_settings([&](CommandSettings& c) { c.help_expected = on; }); }
    /// Arguments and subcommands added after this call (to a handle) are
    /// listed from `order` on (those past INT32_MAX at INT32_MAX, by name),
    /// or, with next_display_order_none, after all others by name.
    constexpr Self& next_display_order(std::int32_t order) noexcept {
        return set_settings([&](CommandSettings& c) { c.next_order = order < 0 ? -1 : order; });
    }
    /// Arguments and subcommands added after this call are listed after all others, by name.
    constexpr Self& next_display_order_none() noexcept { return set_settings([&](CommandSettings& c) { c.next_order = -2; }); }
    /// Once one of its arguments is given, no subcommand may be (and its requirements hold).
    constexpr Self& args_conflicts_with_subcommands(bool on = true) noexcept {
        return set([&](CommandNode& n) { n.args_conflicts_with_subcommands = on; });
    }
    /// With a subcommand given, what this command requires need not be given.
    constexpr Self& subcommand_negates_reqs(bool on = true) noexcept {
        return set([&](CommandNode& n) { n.subcommand_negates_reqs = on; });
    }
    /// A subcommand's name ends a list of values that would take it.
    constexpr Self& subcommand_precedence_over_arg(bool on = true) noexcept {
        return set([&](CommandNode& n) { n.subcommand_precedence_over_arg = on; });
    }

    template <class S> requires temporary_string<S> Self& long_version(S&&) = delete;
    template <class S> requires temporary_string<S> Self& long_flag(S&&) = delete;
    template <class S> requires temporary_string<S> Self& subcommand_help_heading(S&&) = delete;
    template <class S> requires temporary_string<S> Self& subcommand_value_name(S&&) = delete;
    template <class S> requires temporary_string<S> Self& override_usage(S&&) = delete;
    template <class S> requires temporary_string<S> Self& override_help(S&&) = delete;
    template <class S> requires temporary_string<S> Self& help_template(S&&) = delete;
    template <class S> requires temporary_string<S> Self& author(S&&) = delete;
    template <class S> requires temporary_string<S> Self& display_name(S&&) = delete;
    template <class S> requires temporary_string<S> Self& bin_name(S&&) = delete;
    template <class S> requires temporary_string<S> Self& about(S&&) = delete;
    template <class S> requires temporary_string<S> Self& version(S&&) = delete;
    template <class S> requires temporary_string<S> Self& long_about(S&&) = delete;
    template <class S> requires temporary_string<S> Self& before_help(S&&) = delete;
    template <class S> requires temporary_string<S> Self& before_long_help(S&&) = delete;
    template <class S> requires temporary_string<S> Self& after_help(S&&) = delete;
    template <class S> requires temporary_string<S> Self& after_long_help(S&&) = delete;
    template <class S> requires temporary_string<S> Self& next_help_heading(S&&) = delete;

private:
    using Setter<Self, CommandNode>::set;
    template <class F> constexpr Self& set_settings(F&& f) noexcept {
        return this->template set_record<CommandSettings>(f);
    }
};

// ---- value builders -----------------------------------------------------------------

namespace detail {
// The index in a node that refers to its record of each sort.
template <class Record> struct RecordIndex;
template <> struct RecordIndex<ValueSettings> {
    static constexpr Index ArgNode::*index = &ArgNode::values;
};
template <> struct RecordIndex<HelpLayout> {
    static constexpr Index ArgNode::*index = &ArgNode::layout;
};
template <> struct RecordIndex<CommandSettings> {
    static constexpr Index CommandNode::*index = &CommandNode::settings;
};

// The records a value builder holds beside its node until it is appended.
template <class Node> struct Records {};
template <> struct Records<ArgNode> {
    ValueSettings values;
    HelpLayout layout;
    template <class R> constexpr R& get() noexcept {
        if constexpr (std::is_same_v<R, ValueSettings>) return values;
        else return layout;
    }
    template <class R> constexpr const R& get() const noexcept {
        if constexpr (std::is_same_v<R, ValueSettings>) return values;
        else return layout;
    }
};
template <> struct Records<CommandNode> {
    CommandSettings settings;
    template <class R> constexpr R& get() noexcept { return settings; }
    template <class R> constexpr const R& get() const noexcept { return settings; }
};
} // namespace detail

// A node made as a value, constant-expression friendly, appended in one copy.
/// A node made as a value, constant-expression friendly, appended in one copy.
template <class Node, template <class> class Setters, std::string_view Node::*Name>
class ValueBuilder : public Setters<ValueBuilder<Node, Setters, Name>> {
public:
    /// A node with this id (or, for a command, this name) and no other setting.
    constexpr explicit ValueBuilder(std::string_view name) noexcept { node_.*Name = name; }
    template <class S> requires temporary_string<S> explicit ValueBuilder(S&&) = delete;
    /// The node as set so far.
    constexpr Node& node() noexcept { return node_; }
    /// The node as set so far.
    constexpr const Node& node() const noexcept { return node_; }
    /// Nothing: a value builder's texts are copied when it is appended.
    constexpr void keep_texts() const noexcept {} // copied when appended
    /// The builder's own record of this sort, which the node then has (its
    /// index is 0 until the node is appended, when the record is too).
    template <class Record> constexpr Record& record() noexcept {
        node_.*detail::RecordIndex<Record>::index = 0;
        return records_.template get<Record>();
    }
    /// The builder's record of this sort: what the node has when its index
    /// is not none (a default record otherwise).
    template <class Record> constexpr const Record& held_record() const noexcept {
        return records_.template get<Record>();
    }

private:
    Node node_;
    detail::Records<Node> records_;
};

/// An argument made as a value: `Arg("level").long_name("level")`, appended with CommandRef::arg.
using Arg = ValueBuilder<ArgNode, ArgSetters, &ArgNode::id>;
/// A group made as a value, appended with CommandRef::group.
using Group = ValueBuilder<GroupNode, GroupSetters, &GroupNode::id>;
/// A command made as a value, appended with CommandRef::subcommand or Tree::root.
using Command = ValueBuilder<CommandNode, CommandSetters, &CommandNode::name>;

// ---- storage --------------------------------------------------------------------------

namespace detail {
// A growing array of trivially copyable nodes from a memory resource, or from
// std::allocator during constant evaluation (where no resource can be used).
template <class T> class NodeArray {
public:
    constexpr explicit NodeArray(std::pmr::memory_resource* memory) noexcept : memory_(memory) {}
    constexpr NodeArray(NodeArray&& other) noexcept
        : memory_(other.memory_), data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)),
          capacity_(std::exchange(other.capacity_, 0)) {}
    NodeArray(const NodeArray&) = delete;
    NodeArray& operator=(const NodeArray&) = delete;
    NodeArray& operator=(NodeArray&&) = delete;
    constexpr ~NodeArray() { release(data_, capacity_); }

    // Refers to constant nodes instead of owning any: the first change
    // copies them into storage of its own (a borrowed array has no capacity).
    constexpr void borrow(std::span<const T> nodes) noexcept {
        release(data_, capacity_);
        data_ = const_cast<T*>(nodes.data()); // never written: see own()
        size_ = nodes.size();
        capacity_ = 0;
    }
    constexpr void reserve(std::size_t n) {
        if (n <= capacity_ || n < size_) return;
        T* fresh;
        if (std::is_constant_evaluated()) {
            fresh = std::allocator<T>{}.allocate(n);
        } else {
            fresh = static_cast<T*>(memory_->allocate(n * sizeof(T), alignof(T)));
        }
        for (std::size_t i = 0; i < size_; ++i) std::construct_at(fresh + i, data_[i]);
        release(data_, capacity_);
        data_ = fresh;
        capacity_ = n;
    }
    constexpr Index push_back(const T& node) {
        if (size_ >= capacity_) [[unlikely]]
            grow();
        std::construct_at(data_ + size_, node);
        return static_cast<Index>(size_++);
    }
    constexpr T& operator[](std::size_t i) {
        own();
        return data_[i];
    }
    constexpr const T& operator[](std::size_t i) const noexcept { return data_[i]; }
    constexpr std::size_t size() const noexcept { return size_; }

private:
    // Out of line, so that an append that fits (the usual case once the tree
    // is reserved) stays a copy and a link.
    [[gnu::noinline]] constexpr void grow() { reserve(size_ < 4 ? 8 : 2 * size_); }
    constexpr void own() {
        if (capacity_ < size_) [[unlikely]]
            reserve(size_);
    }
    constexpr void release(T* data, std::size_t capacity) noexcept {
        if (data == nullptr || capacity == 0) return;
        if (std::is_constant_evaluated()) {
            std::destroy(data, data + size_);
            std::allocator<T>{}.deallocate(data, capacity);
        } else {
            memory_->deallocate(data, capacity * sizeof(T), alignof(T));
        }
    }

    std::pmr::memory_resource* memory_;
    T* data_ = nullptr;
    std::size_t size_ = 0, capacity_ = 0;
};
} // namespace detail

namespace detail {
// The texts a tree built at run time was given, copied into blocks from its
// memory resource and released with it. Never used in constant evaluation,
// where a tree refers to its literals.
class TextStore {
public:
    constexpr explicit TextStore(std::pmr::memory_resource* memory) noexcept : memory_(memory) {}
    constexpr TextStore(TextStore&& other) noexcept
        : memory_(other.memory_), last_(std::exchange(other.last_, nullptr)), used_(std::exchange(other.used_, 0)) {}
    TextStore(const TextStore&) = delete;
    TextStore& operator=(const TextStore&) = delete;
    TextStore& operator=(TextStore&&) = delete;
    constexpr ~TextStore() {
        if (!std::is_constant_evaluated()) {
            if (last_ != nullptr) release(); // a constant grammar's tree holds none
        }
    }

    // A copy of `text` (or of every text of `list`, and the list) held here;
    // what is held here already is returned as it is.
    std::string_view keep(std::string_view text);
    std::span<const std::string_view> keep(std::span<const std::string_view> list);
    std::span<const PossibleValue> keep(std::span<const PossibleValue> list);
    std::span<const DefaultIf> keep(std::span<const DefaultIf> list);

private:
    struct Block {
        Block* previous;
        std::size_t size; // bytes after the header
    };
    bool holds(const void* p) const noexcept;
    void* allocate(std::size_t bytes, std::size_t align);
    void release() noexcept;

    std::pmr::memory_resource* memory_;
    Block* last_ = nullptr;
    std::size_t used_ = 0; // bytes used of the last block
};
} // namespace detail

/// How many nodes of each sort a tree holds: what to reserve for the next one.
struct TreeSize {
    /// How many commands, arguments, groups, aliases and relations.
    ///@{
    std::size_t commands = 0, args = 0, groups = 0, aliases = 0, relations = 0;
    ///@}
    /// How many records beside the nodes: value settings, help layouts, command settings.
    ///@{
    std::size_t values = 0, layouts = 0, settings = 0;
    ///@}
    /// How many completers, kept beside the arguments (ArgRef::completer).
    std::size_t completers = 0;

    /// Bytes a tree of this size takes from its memory resource, alignment included.
    constexpr std::size_t bytes() const noexcept {
        constexpr auto padded = [](std::size_t n) { return (n + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) * alignof(std::max_align_t); };
        return padded(commands * sizeof(CommandNode)) + padded(args * sizeof(ArgNode)) +
               padded(groups * sizeof(GroupNode)) + padded(aliases * sizeof(AliasNode)) +
               padded(relations * sizeof(RelationNode)) + padded(values * sizeof(ValueSettings)) +
               padded(layouts * sizeof(HelpLayout)) + padded(settings * sizeof(CommandSettings)) +
               padded(completers * sizeof(ArgCompleter));
    }
};

// ---- handles --------------------------------------------------------------------------

class Tree;

namespace detail {
// The globals `cmd` inherits, as Tree::for_each_inherited_global gives them
// (tree.cpp): one copy of the walk for every caller, which only a tree with
// global arguments reaches.
void for_each_inherited_global(const Tree& tree, Index cmd, void* f, void (*call)(void*, Index, const ArgNode&));
} // namespace detail

/// A handle on an argument or a group already in the tree.
///
/// Relations (requirements and conflicts) are set on handles only: each is a
/// node of the tree, linked from the argument or group that declares it.
/// `requires` being a keyword, clap's `requires` is `requires_arg` here.
template <class Node, template <class> class Setters> class NodeRef : public Setters<NodeRef<Node, Setters>> {
public:
    /// Node `index` of `tree`, which must outlive the handle.
    constexpr NodeRef(Tree& tree, Index index) noexcept : tree_(&tree), index_(index) {}
    /// A handle that knows the command declaring the node (as CommandRef's arg and group return).
    constexpr NodeRef(Tree& tree, Index index, Index owner) noexcept : tree_(&tree), index_(index), owner_(owner) {}
    /// The node, for the setters (a constant grammar's is copied first).
    constexpr Node& node() const noexcept;
    /// Copies the node's texts into the tree's storage (a tree built at run time).
    constexpr void keep_texts() const noexcept;
    /// The node's record of this sort in the tree, made when it has none.
    template <class Record> constexpr Record& record() const;

    /// Given, `id` (an argument or group) must be given too.
    constexpr NodeRef& requires_arg(std::string_view id) { return relate(RelationKind::Requires, id, {}); }
    /// Given, each of `ids` must be given too.
    constexpr NodeRef& requires_all(std::span<const std::string_view> ids) {
        for (std::string_view id : ids) relate(RelationKind::Requires, id, {});
        return *this;
    }
    /// Never given together with `id` (an argument or group); either side may say so.
    constexpr NodeRef& conflicts_with(std::string_view id) { return relate(RelationKind::ConflictsWith, id, {}); }

    /// Arguments only.
    /// Other names, hidden from help unless visible; errors and usage show the first.
    constexpr NodeRef& alias(std::string_view name)
        requires std::is_same_v<Node, ArgNode>
    {
        return relate(RelationKind::Alias, name, {}, false);
    }
    /// Another long name, shown in help as `[aliases: --name]`.
    constexpr NodeRef& visible_alias(std::string_view name)
        requires std::is_same_v<Node, ArgNode>
    {
        return relate(RelationKind::Alias, name, {}, true);
    }
    /// Other long names, hidden unless `visible`.
    constexpr NodeRef& aliases(std::span<const std::string_view> names, bool visible = false)
        requires std::is_same_v<Node, ArgNode>
    {
        for (std::string_view name : names) relate(RelationKind::Alias, name, {}, visible);
        return *this;
    }
    /// Other long names, shown in help.
    constexpr NodeRef& visible_aliases(std::span<const std::string_view> names)
        requires std::is_same_v<Node, ArgNode>
    {
        return aliases(names, true);
    }
    /// Another short name, hidden from help; a char32_t for any character
    /// (as ArgSetters::short_name).
    ///@{
    constexpr NodeRef& short_alias(char name)
        requires std::is_same_v<Node, ArgNode>
    {
        return relate_short(detail::short_of(name), false);
    }
    constexpr NodeRef& short_alias(char32_t name)
        requires std::is_same_v<Node, ArgNode>
    {
        return relate_short(name, false);
    }
    ///@}
    /// Another short name, shown in help.
    ///@{
    constexpr NodeRef& visible_short_alias(char name)
        requires std::is_same_v<Node, ArgNode>
    {
        return relate_short(detail::short_of(name), true);
    }
    constexpr NodeRef& visible_short_alias(char32_t name)
        requires std::is_same_v<Node, ArgNode>
    {
        return relate_short(name, true);
    }
    ///@}
    /// Other short names, hidden unless `visible`.
    ///@{
    constexpr NodeRef& short_aliases(std::span<const char> names, bool visible = false)
        requires std::is_same_v<Node, ArgNode>
    {
        for (char name : names) relate_short(detail::short_of(name), visible);
        return *this;
    }
    constexpr NodeRef& short_aliases(std::span<const char32_t> names, bool visible = false)
        requires std::is_same_v<Node, ArgNode>
    {
        for (char32_t name : names) relate_short(name, visible);
        return *this;
    }
    ///@}
    /// Other short names, shown in help.
    ///@{
    constexpr NodeRef& visible_short_aliases(std::span<const char> names)
        requires std::is_same_v<Node, ArgNode>
    {
        return short_aliases(names, true);
    }
    constexpr NodeRef& visible_short_aliases(std::span<const char32_t> names)
        requires std::is_same_v<Node, ArgNode>
    {
        return short_aliases(names, true);
    }
    ///@}
    template <class S> requires temporary_string<S> NodeRef& alias(S&&) = delete;
    template <class S> requires temporary_string<S> NodeRef& visible_alias(S&&) = delete;
    template <class R> requires temporary_list<R> NodeRef& aliases(R&&, bool = false) = delete;
    template <class R> requires temporary_list<R> NodeRef& visible_aliases(R&&) = delete;
    template <class R> requires temporary_list<R> NodeRef& short_aliases(R&&, bool = false) = delete;
    template <class R> requires temporary_list<R> NodeRef& visible_short_aliases(R&&) = delete;
    /// Joins the group `id` of the same command, as if the group listed it.
    constexpr NodeRef& group(std::string_view id)
        requires std::is_same_v<Node, ArgNode>
    {
        return relate(RelationKind::InGroup, id, {});
    }
    /// Joins each of the groups `ids`, as group.
    constexpr NodeRef& groups(std::span<const std::string_view> ids)
        requires std::is_same_v<Node, ArgNode>
    {
        for (std::string_view id : ids) relate(RelationKind::InGroup, id, {});
        return *this;
    }
    template <class S> requires temporary_string<S> NodeRef& group(S&&) = delete;
    /// The function dynamic completion (completion.hpp) calls for its values,
    /// handed the part typed so far and `context`; kept beside the nodes, so
    /// an argument without one costs nothing. Set again, the last one holds.
    constexpr NodeRef& completer(CompleteFn fn, const void* context = nullptr)
        requires std::is_same_v<Node, ArgNode>;
    template <class R> requires temporary_list<R> NodeRef& groups(R&&) = delete;
    /// As the value builder's, and the subcommands learn of it.
    constexpr NodeRef& global(bool on = true)
        requires std::is_same_v<Node, ArgNode>;
    /// As the value builder's, and the command learns of it.
    constexpr NodeRef& exclusive(bool on = true)
        requires std::is_same_v<Node, ArgNode>;
    /// Given with the value `value`, `id` must be given too.
    constexpr NodeRef& requires_if(std::string_view value, std::string_view id)
        requires std::is_same_v<Node, ArgNode>
    {
        return relate(RelationKind::RequiresIf, id, value);
    }
    /// Pairs of (value, id), each as requires_if.
    constexpr NodeRef& requires_ifs(std::span<const std::pair<std::string_view, std::string_view>> pairs)
        requires std::is_same_v<Node, ArgNode>
    {
        for (const auto& [value, id] : pairs) relate(RelationKind::RequiresIf, id, value);
        return *this;
    }
    /// Required when `id` is given with the value `value`; several calls: any one suffices.
    constexpr NodeRef& required_if_eq(std::string_view id, std::string_view value)
        requires std::is_same_v<Node, ArgNode>
    {
        return relate(RelationKind::RequiredIfEq, id, value);
    }
    /// Pairs of (id, value): required when any holds, or only when all hold.
    constexpr NodeRef& required_if_eq_any(std::span<const std::pair<std::string_view, std::string_view>> pairs)
        requires std::is_same_v<Node, ArgNode>
    {
        for (const auto& [id, value] : pairs) relate(RelationKind::RequiredIfEq, id, value);
        return *this;
    }
    /// Required when every pair (id, value) holds.
    constexpr NodeRef& required_if_eq_all(std::span<const std::pair<std::string_view, std::string_view>> pairs)
        requires std::is_same_v<Node, ArgNode>
    {
        for (const auto& [id, value] : pairs) relate(RelationKind::RequiredIfEqAll, id, value);
        return *this;
    }
    /// Required unless `id` is given; several calls: any one of them suffices.
    constexpr NodeRef& required_unless_present(std::string_view id)
        requires std::is_same_v<Node, ArgNode>
    {
        return relate(RelationKind::RequiredUnless, id, {});
    }
    /// Required unless any one of `ids` is given.
    constexpr NodeRef& required_unless_present_any(std::span<const std::string_view> ids)
        requires std::is_same_v<Node, ArgNode>
    {
        for (std::string_view id : ids) relate(RelationKind::RequiredUnless, id, {});
        return *this;
    }
    /// Required unless every one of `ids` is given.
    constexpr NodeRef& required_unless_present_all(std::span<const std::string_view> ids)
        requires std::is_same_v<Node, ArgNode>
    {
        for (std::string_view id : ids) relate(RelationKind::RequiredUnlessAll, id, {});
        return *this;
    }

    template <class S> requires temporary_string<S> NodeRef& requires_arg(S&&) = delete;
    template <class S> requires temporary_string<S> NodeRef& conflicts_with(S&&) = delete;
    template <class S> requires temporary_string<S> NodeRef& required_unless_present(S&&) = delete;
    template <class S, class T> requires(temporary_string<S> || temporary_string<T>)
    NodeRef& requires_if(S&&, T&&) = delete;
    template <class S, class T> requires(temporary_string<S> || temporary_string<T>)
    NodeRef& required_if_eq(S&&, T&&) = delete;
    template <class R> requires temporary_list<R> NodeRef& requires_all(R&&) = delete;
    template <class R> requires temporary_list<R> NodeRef& required_if_eq_any(R&&) = delete;
    template <class R> requires temporary_list<R> NodeRef& requires_ifs(R&&) = delete;
    template <class R> requires temporary_list<R> NodeRef& required_if_eq_all(R&&) = delete;
    template <class R> requires temporary_list<R> NodeRef& required_unless_present_any(R&&) = delete;
    template <class R> requires temporary_list<R> NodeRef& required_unless_present_all(R&&) = delete;

private:
    constexpr NodeRef& relate(RelationKind kind, std::string_view id, std::string_view value, bool visible = false);
    // A short alias: a relation whose name is a character, not a text.
    constexpr NodeRef& relate_short(char32_t name, bool visible);
    constexpr Index owner();
    Tree* tree_;
    Index index_;
    Index owner_ = none; // found when first needed, unless known
};

/// A handle on an argument in the tree: its settings and its relations.
using ArgRef = NodeRef<ArgNode, ArgSetters>;
/// A handle on a group in the tree: its settings and its relations.
using GroupRef = NodeRef<GroupNode, GroupSetters>;

/// A handle on a command already in the tree: its settings, and the
/// arguments, groups and subcommands added to it.
class CommandRef : public CommandSetters<CommandRef> {
public:
    /// The command `index` of `tree`, which must outlive the handle.
    constexpr CommandRef(Tree& tree, Index index) noexcept : tree_(&tree), index_(index) {}

    /// Another name that chooses this command. As on arguments (and in
    /// clap), `alias` is hidden: accepted, never shown, suggested or
    /// completed; `visible_alias` is shown beside the name in help, the
    /// manual page and completion. `hidden_alias` says the same as `alias`.
    constexpr CommandRef& alias(std::string_view name) { return add_alias(name, true); }
    /// Another name, shown beside the name in help, the manual page and completion.
    constexpr CommandRef& visible_alias(std::string_view name) { return add_alias(name, false); }
    /// Another name, accepted and never shown: the same as alias.
    constexpr CommandRef& hidden_alias(std::string_view name) { return add_alias(name, true); }
    /// Other names, each as alias.
    constexpr CommandRef& aliases(std::span<const std::string_view> names) {
        for (std::string_view n : names) add_alias(n, true);
        return *this;
    }
    /// Other names, each as visible_alias.
    constexpr CommandRef& visible_aliases(std::span<const std::string_view> names) {
        for (std::string_view n : names) add_alias(n, false);
        return *this;
    }
    template <class S> requires temporary_string<S> CommandRef& alias(S&&) = delete;
    template <class S> requires temporary_string<S> CommandRef& visible_alias(S&&) = delete;
    template <class S> requires temporary_string<S> CommandRef& hidden_alias(S&&) = delete;
    template <class R> requires temporary_list<R> CommandRef& aliases(R&&) = delete;
    template <class R> requires temporary_list<R> CommandRef& visible_aliases(R&&) = delete;

    /// Another short flag that chooses this subcommand as its short_flag
    /// does: accepted, never shown; a char32_t for any character.
    ///@{
    constexpr CommandRef& short_flag_alias(char c) { return short_flag_alias(detail::short_of(c)); }
    constexpr CommandRef& short_flag_alias(char32_t c) { return add_short_flag_alias(c, true); }
    ///@}
    /// Another short flag, shown in help beside its names (`[aliases: -x]`).
    ///@{
    constexpr CommandRef& visible_short_flag_alias(char c) { return visible_short_flag_alias(detail::short_of(c)); }
    constexpr CommandRef& visible_short_flag_alias(char32_t c) { return add_short_flag_alias(c, false); }
    ///@}
    /// Other short flags, each as short_flag_alias.
    ///@{
    constexpr CommandRef& short_flag_aliases(std::span<const char> cs) {
        for (char c : cs) short_flag_alias(c);
        return *this;
    }
    constexpr CommandRef& short_flag_aliases(std::span<const char32_t> cs) {
        for (char32_t c : cs) short_flag_alias(c);
        return *this;
    }
    ///@}
    /// Other short flags, each as visible_short_flag_alias.
    ///@{
    constexpr CommandRef& visible_short_flag_aliases(std::span<const char> cs) {
        for (char c : cs) visible_short_flag_alias(c);
        return *this;
    }
    constexpr CommandRef& visible_short_flag_aliases(std::span<const char32_t> cs) {
        for (char32_t c : cs) visible_short_flag_alias(c);
        return *this;
    }
    ///@}
    /// Another long flag (without the dashes) that chooses this subcommand
    /// as its long_flag does: accepted, never shown.
    constexpr CommandRef& long_flag_alias(std::string_view name) { return add_alias(name, true, AliasForm::LongFlag); }
    /// Another long flag, shown in help beside its names (`[aliases: --name]`).
    constexpr CommandRef& visible_long_flag_alias(std::string_view name) {
        return add_alias(name, false, AliasForm::LongFlag);
    }
    /// Other long flags, each as long_flag_alias.
    constexpr CommandRef& long_flag_aliases(std::span<const std::string_view> names) {
        for (std::string_view n : names) long_flag_alias(n);
        return *this;
    }
    /// Other long flags, each as visible_long_flag_alias.
    constexpr CommandRef& visible_long_flag_aliases(std::span<const std::string_view> names) {
        for (std::string_view n : names) visible_long_flag_alias(n);
        return *this;
    }
    template <class S> requires temporary_string<S> CommandRef& long_flag_alias(S&&) = delete;
    template <class S> requires temporary_string<S> CommandRef& visible_long_flag_alias(S&&) = delete;
    template <class R> requires temporary_list<R> CommandRef& long_flag_aliases(R&&) = delete;
    template <class R> requires temporary_list<R> CommandRef& visible_long_flag_aliases(R&&) = delete;

    /// Adds the group `id` to this command; the handle sets it.
    constexpr GroupRef group(std::string_view id) { return group(Group(id)); }
    /// Appends a group made as a value.
    constexpr GroupRef group(const Group& group);
    /// Adds the argument `id` to this command, after its others; the handle sets it.
    constexpr ArgRef arg(std::string_view id) { return arg(Arg(id)); }
    /// Appends an argument made as a value.
    constexpr ArgRef arg(const Arg& arg);
    /// The argument `id` this command declares, the generated "help" and
    /// "version" too, to change it in place (clap's mut_arg); an id it does
    /// not declare is a defect of the program.
    constexpr ArgRef mut_arg(std::string_view id);
    /// Creates a command and appends it to this one's subcommands; the returned
    /// handle builds the new command.
    constexpr CommandRef subcommand(std::string_view name) { return subcommand(Command(name)); }
    /// Appends a subcommand made as a value.
    constexpr CommandRef subcommand(const Command& command);
    template <class S> requires temporary_string<S> GroupRef group(S&&) = delete;
    template <class S> requires temporary_string<S> ArgRef arg(S&&) = delete;
    template <class S> requires temporary_string<S> CommandRef subcommand(S&&) = delete;

    // Settings that change the generated nodes: these update them at once.

    /// As CommandSetters::version, and -V and --version follow.
    constexpr CommandRef& version(std::string_view text);
    template <class S> requires temporary_string<S> CommandRef& version(S&&) = delete;
    /// As CommandSetters::long_version, and -V and --version follow.
    constexpr CommandRef& long_version(std::string_view text);
    template <class S> requires temporary_string<S> CommandRef& long_version(S&&) = delete;
    /// As CommandSetters::propagate_version, for the subcommands already added too.
    constexpr CommandRef& propagate_version(bool on = true);
    /// As CommandSetters::multicall, and the root loses its -h and -V.
    constexpr CommandRef& multicall(bool on = true);
    // Settings of the whole subtree: set here, they hold below too.

    /// As CommandSetters::infer_subcommands, for the subcommands already added too.
    constexpr CommandRef& infer_subcommands(bool on = true);
    /// As CommandSetters::infer_long_args, for the subcommands already added too.
    constexpr CommandRef& infer_long_args(bool on = true);
    /// As CommandSetters::negatable_flags, for the arguments and subcommands already added too.
    constexpr CommandRef& negatable_flags(bool on = true);
    /// No -h, --help, here and in every subcommand, those already added too.
    constexpr CommandRef& disable_help_flag(bool on = true);
    /// No -V, --version, here and in every subcommand, those already added too.
    constexpr CommandRef& disable_version_flag(bool on = true);
    /// No `help` subcommand, here and in every subcommand, those already added too.
    constexpr CommandRef& disable_help_subcommand(bool on = true);
    /// As CommandSetters::args_override_self, for the subcommands already added too.
    constexpr CommandRef& args_override_self(bool on = true);

    /// The command's node, for the setters (a constant grammar's is copied first).
    constexpr CommandNode& node() const noexcept;
    /// The command's index in the tree.
    constexpr Index index() const noexcept { return index_; }
    /// Copies the node's texts into the tree's storage (a tree built at run time).
    constexpr void keep_texts() const noexcept;
    /// The command's record of rarer settings in the tree, made when it has none.
    template <class Record> constexpr Record& record() const;

private:
    constexpr CommandRef& add_alias(std::string_view name, bool hidden, AliasForm form = AliasForm::Name);
    constexpr CommandRef& add_short_flag_alias(char32_t c, bool hidden);
    Tree* tree_;
    Index index_;
};

namespace detail {
// The consistency check (check.hpp) of a tree built or changed at run time.
// A tree refers to it only then, so a program whose trees are all constant
// grammars, checked when compiled, does not carry it.
void check_at_run_time(const Tree& tree);
// What validation does for relations, groups and required arguments
// (validate.cpp). A tree refers to it when it may have any: always when
// made or changed at run time; a constant grammar only when it has some, so
// that a program whose grammars have none does not carry it.
struct RelationOps;
extern const RelationOps relation_ops;
// Likewise what matching and validation do for arguments with value
// settings (match.cpp).
struct ValueOps;
extern const ValueOps value_ops;
} // namespace detail

namespace fast {
struct Layout;
/// The subcommand of `cmd` whose name or alias is `word`, through the
/// layout's table (fast.cpp).
Index subcommand_of(const Layout& layout, Index cmd, std::string_view word) noexcept;
} // namespace fast

/// A program's commands, arguments and groups, in flat storage: built with
/// root() and the handles it returns, or by build_checked, then matched
/// (match, run) and shown (help, completion, manual page).
class Tree {
public:
    /// Without a resource, the default one (or, in constant evaluation, std::allocator).
    constexpr explicit Tree(std::pmr::memory_resource* memory = nullptr) : Tree(Resource{resource(memory)}) {
        check_ = &detail::check_at_run_time;
        relation_ops_ = &detail::relation_ops;
        value_ops_ = &detail::value_ops;
    }

    /// How many nodes of each sort it holds, to reserve a tree like it.
    constexpr TreeSize size() const noexcept {
        return {commands_.size(), args_.size(), groups_.size(), aliases_.size(), relations_.size(),
                values_.size(),   layouts_.size(), settings_.size(), completers_.size()};
    }

    /// Creates the root command (index 0). A tree has exactly one root.
    constexpr CommandRef root(std::string_view name) { return root(Command(name)); }
    /// Creates the root command from a command made as a value.
    constexpr CommandRef root(const Command& command) {
        // A defect the check reports, naming the first root too many.
        if (commands_.size() != 0 && second_root_ == none) second_root_ = static_cast<Index>(commands_.size());
        return {*this, add_command(command.node(), command.held_record<CommandSettings>(), none)};
    }
    template <class S> requires temporary_string<S> CommandRef root(S&&) = delete;

    /// Command `i`; the root is 0.
    constexpr const CommandNode& command(Index i) const noexcept { return commands_[i]; }
    /// Argument `i`.
    constexpr const ArgNode& arg(Index i) const noexcept { return args_[i]; }
    /// Group `i`.
    constexpr const GroupNode& group(Index i) const noexcept { return groups_[i]; }
    /// Command alias `i`.
    constexpr const AliasNode& alias(Index i) const noexcept { return aliases_[i]; }
    /// Relation `i`.
    constexpr const RelationNode& relation(Index i) const noexcept { return relations_[i]; }
    /// The value settings of argument `a` of this tree; an argument without
    /// any reads the defaults.
    constexpr const ValueSettings& values(const ArgNode& a) const noexcept {
        return a.values != none ? values_[a.values] : detail::no_value_settings;
    }
    /// The defaults of argument `a`, in order: none, one (on the node), or
    /// several (in its value settings, the node holding the first).
    constexpr std::span<const std::string_view> defaults(const ArgNode& a) const noexcept {
        if (!a.has_default) return {};
        if (a.values != none && !values_[a.values].default_values.empty()) return values_[a.values].default_values;
        return {&a.default_value, 1};
    }
    /// The help layout of argument `a`, likewise.
    constexpr const HelpLayout& layout(const ArgNode& a) const noexcept {
        return a.layout != none ? layouts_[a.layout] : detail::no_help_layout;
    }
    /// The rarer settings of command `c`, likewise.
    constexpr const CommandSettings& settings(const CommandNode& c) const noexcept {
        return c.settings != none ? settings_[c.settings] : detail::no_command_settings;
    }
    /// How many values one occurrence of argument `a` takes.
    constexpr ValueCount arity(const ArgNode& a) const noexcept { return cmdline::arity(a, values(a)); }
    /// Whether argument `a` can hold more than one value.
    constexpr bool many(const ArgNode& a) const noexcept { return cmdline::many(a, values(a)); }
    /// How many commands, the generated help subcommands included.
    constexpr std::size_t command_count() const noexcept { return commands_.size(); }
    /// Whether root() was called twice: a defect that the check reports.
    constexpr bool has_second_root() const noexcept { return second_root_ != none; }
    /// The command the second root() call made; none when there was none.
    constexpr Index second_root() const noexcept { return second_root_; }

    // Iteration over the linked children of a command.

    /// Calls `f(index, node)` for every argument `cmd` takes: its own, then
    /// the global ones of the commands above it (nearest first) that no
    /// nearer command declares an id of, then the generated help and version.
    template <class F> constexpr void for_each_arg(Index cmd, F&& f) const {
        const CommandNode& c = commands_[cmd];
        if (!c.inherits_globals) {
            for (Index a = c.first_arg; a != none; a = args_[a].next) f(a, args_[a]);
            return;
        }
        bool inherited = false;
        for (Index a = c.first_arg; a != none; a = args_[a].next) {
            if (!inherited && (a == c.help_arg || a == c.version_arg)) {
                for_each_inherited_global(cmd, f);
                inherited = true;
            }
            f(a, args_[a]);
        }
        if (!inherited) for_each_inherited_global(cmd, f);
    }
    /// The ids of the members of `group` (of command `cmd`): the group's list,
    /// then the arguments that joined it themselves (only a command with
    /// relations has any).
    template <class F> constexpr void for_each_member(Index cmd, const GroupNode& group, F&& f) const {
        for (std::string_view id : group.members) f(id);
        if (!commands_[cmd].related) return;
        for (Index a = commands_[cmd].first_arg; a != none; a = args_[a].next)
            for (Index r = args_[a].first_relation; r != none; r = relations_[r].next)
                if (relations_[r].kind == RelationKind::InGroup && relations_[r].id == group.id) f(args_[a].id);
    }
    /// A command's own arguments alone, the generated ones included.
    template <class F> constexpr void for_each_own_arg(Index cmd, F&& f) const {
        for (Index a = commands_[cmd].first_arg; a != none; a = args_[a].next) f(a, args_[a]);
    }
    /// The global arguments `cmd` inherits from the commands above it, nearest first,
    /// those a nearer command declares an id of left out.
    template <class F> constexpr void for_each_inherited_global(Index cmd, F&& f) const {
        const Index parent = commands_[cmd].parent;
        if (parent == none || (!commands_[parent].declares_globals && !commands_[parent].inherits_globals)) return;
        if (std::is_constant_evaluated()) {
            walk_inherited_globals(cmd, f);
            return;
        }
        void* g = const_cast<void*>(static_cast<const void*>(std::addressof(f)));
        detail::for_each_inherited_global(*this, cmd, g, [](void* g, Index a, const ArgNode& arg) {
            (*static_cast<std::remove_reference_t<F>*>(g))(a, arg);
        });
    }
    /// for_each_inherited_global's walk: each global above looked for among
    /// the arguments of every command below its own (a long path looks them
    /// up in a table of those ids instead, tree.cpp).
    template <class F> constexpr void walk_inherited_globals(Index cmd, F&& f) const {
        for (Index p = commands_[cmd].parent; p != none; p = commands_[p].parent) {
            if (!commands_[p].declares_globals && !commands_[p].inherits_globals) return;
            if (!commands_[p].declares_globals) continue;
            for (Index a = commands_[p].first_arg; a != none; a = args_[a].next) {
                if (!args_[a].global) continue;
                bool shadowed = false;
                for (Index q = cmd; q != p && !shadowed; q = commands_[q].parent) shadowed = find_own_arg(q, args_[a].id) != none;
                if (!shadowed) f(a, args_[a]);
            }
        }
    }
    /// Whether finding the globals `cmd` inherits, each looked for among the
    /// arguments of every command below its own, would cost more than a
    /// table of those arguments' ids.
    constexpr bool inherited_walk_is_long(Index cmd) const noexcept {
        std::size_t below = 0, globals = 0;
        for (Index q = cmd; q != none; q = commands_[q].parent) {
            if (q != cmd && !commands_[q].declares_globals && !commands_[q].inherits_globals) break;
            for (Index a = commands_[q].first_arg; a != none; a = args_[a].next) {
                ++below;
                globals += args_[a].global ? 1 : 0;
            }
        }
        return below * globals > 256;
    }
    /// Every subcommand of `cmd`, in order, the generated `help` one last.
    template <class F> constexpr void for_each_sub(Index cmd, F&& f) const {
        for (Index s = commands_[cmd].first_sub; s != none; s = commands_[s].next_sibling) f(s, commands_[s]);
    }
    /// Every alias of `cmd`, in order.
    template <class F> constexpr void for_each_alias(Index cmd, F&& f) const {
        for (Index a = commands_[cmd].first_alias; a != none; a = aliases_[a].next) f(aliases_[a]);
    }
    /// The relations an argument or group declares, in declaration order.
    template <class F> constexpr void for_each_relation(Index first, F&& f) const {
        for (Index r = first; r != none; r = relations_[r].next) f(relations_[r]);
    }

    /// Whether help, usage and completion list the subcommand `sub`.
    constexpr bool listed(Index sub) const noexcept {
        const CommandNode& s = commands_[sub];
        if (s.hidden) return false;
        if (!s.hidden_alone) return true;
        for (Index o = commands_[s.parent].first_sub; o != none; o = commands_[o].next_sibling)
            if (!commands_[o].hidden && !commands_[o].hidden_alone) return true;
        return false;
    }
    /// Whether `cmd` has a subcommand that help lists.
    constexpr bool lists_subcommands(Index cmd) const noexcept {
        for (Index s = commands_[cmd].first_sub; s != none; s = commands_[s].next_sibling)
            if (!commands_[s].hidden && !commands_[s].hidden_alone) return true;
        return false;
    }
    /// Every command reachable from the root, parents before children, each
    /// command's subcommands in order; no recursion, so any depth is walked.
    template <class F> constexpr void for_each_command(F&& f) const {
        if (commands_.size() == 0) return;
        Index c = 0;
        for (;;) {
            f(c, commands_[c]);
            if (commands_[c].first_sub != none) {
                c = commands_[c].first_sub;
                continue;
            }
            while (c != 0 && commands_[c].next_sibling == none) c = commands_[c].parent;
            if (c == 0) return;
            c = commands_[c].next_sibling;
        }
    }

    /// The subcommand of `cmd` whose name or alias is `word`, or none.
    constexpr Index find_subcommand(Index cmd, std::string_view word) const noexcept {
        // A constant grammar's tree looks it up in the table laid out for it.
        if (!std::is_constant_evaluated()) {
            if (layout_ != nullptr) return fast::subcommand_of(*layout_, cmd, word);
        }
        for (Index s = commands_[cmd].first_sub; s != none; s = commands_[s].next_sibling) {
            const CommandNode& sub = commands_[s];
            if (sub.name == word) return s;
            for (Index a = sub.first_alias; a != none; a = aliases_[a].next)
                if (aliases_[a].form == AliasForm::Name && aliases_[a].name == word) return s;
        }
        return none;
    }
    /// The subcommand of `cmd` chosen by the flag "-c" or "--name", or none.
    constexpr Index find_flag_subcommand(Index cmd, char32_t c, std::string_view name) const noexcept {
        for (Index s = commands_[cmd].first_sub; s != none; s = commands_[s].next_sibling) {
            const CommandSettings& sub = settings(commands_[s]);
            if (c != 0 ? sub.short_flag == c : !sub.long_flag.empty() && sub.long_flag == name) return s;
            for (Index a = commands_[s].first_alias; a != none; a = aliases_[a].next) {
                const AliasNode& alias = aliases_[a];
                if (c != 0 ? alias.form == AliasForm::ShortFlag && alias.short_flag == c
                           : alias.form == AliasForm::LongFlag && alias.name == name)
                    return s;
            }
        }
        return none;
    }
    /// The argument of `cmd` with this id, or none; an inherited global one too.
    constexpr Index find_arg(Index cmd, std::string_view id) const noexcept {
        const Index own = find_own_arg(cmd, id);
        if (own != none || !commands_[cmd].inherits_globals) return own;
        Index found = none;
        for_each_inherited_global(cmd, [&](Index a, const ArgNode& arg) {
            if (found == none && arg.id == id) found = a;
        });
        return found;
    }
    /// The argument `cmd` declares itself with this id, or none.
    constexpr Index find_own_arg(Index cmd, std::string_view id) const noexcept {
        for (Index a = commands_[cmd].first_arg; a != none; a = args_[a].next)
            if (args_[a].id == id) return a;
        return none;
    }

    /// Completer `i`, in the order they were given (a constant grammar's image copies them).
    constexpr const ArgCompleter& completer_at(Index i) const noexcept { return completers_[i]; }
    /// The completer of argument `arg` (ArgRef::completer), or null.
    constexpr const ArgCompleter* completer(Index arg) const noexcept {
        const ArgCompleter* found = nullptr;
        for (std::size_t i = 0; i < completers_.size(); ++i)
            if (completers_[i].arg == arg) found = &completers_[i];
        return found;
    }

    /// Whether the tree's consistency has been proven since its last change:
    /// when it was built (a grammar checked at compile time, see check.hpp) or
    /// by the first match. Any change makes it unproven again.
    constexpr bool verified() const noexcept {
        if (std::is_constant_evaluated()) {
            return verified_;
        } else {
            return std::atomic_ref<bool>(verified_).load(std::memory_order_acquire);
        }
    }
    /// Records that the tree, as it is now, passed the check. A const tree may
    /// be matched by several threads at once, each of which may record it.
    void mark_verified() const noexcept { std::atomic_ref<bool>(verified_).store(true, std::memory_order_release); }
    /// Validation of relations, groups and required arguments; null for a
    /// constant grammar that has none of them.
    constexpr const detail::RelationOps* relation_ops() const noexcept { return relation_ops_; }
    /// Matching and validation of value settings; null for a constant
    /// grammar whose arguments have none.
    constexpr const detail::ValueOps* value_ops() const noexcept { return value_ops_; }
    /// The layout of a constant grammar's common path (fast.hpp), made with
    /// it; null for a tree built or changed at run time.
    constexpr const fast::Layout* common_layout() const noexcept { return layout_; }
    /// Checks the tree unless it is proven already, and records that it is:
    /// what matching does first. A defect stops the program (check.hpp).
    void verify() const {
        if (verified()) return;
        check_(*this);
        mark_verified();
    }

private:
    friend class CommandRef;
    template <class Node, template <class> class Setters> friend class NodeRef;
    template <auto Build> friend Tree build_checked(std::pmr::memory_resource*);

    // The resource, looked up once for every array.
    struct Resource {
        std::pmr::memory_resource* memory;
    };
    constexpr explicit Tree(Resource r)
        : commands_(r.memory), args_(r.memory), groups_(r.memory), aliases_(r.memory), relations_(r.memory),
          values_(r.memory), layouts_(r.memory), settings_(r.memory), completers_(r.memory), texts_(r.memory) {}

    static constexpr std::pmr::memory_resource* resource(std::pmr::memory_resource* memory) noexcept {
        if (std::is_constant_evaluated()) {
            return memory;
        } else {
            return memory != nullptr ? memory : std::pmr::get_default_resource();
        }
    }

    constexpr Index add_command(const CommandNode& node, const CommandSettings& settings, Index parent);
    template <class Record, class Node> constexpr Record& edit_record(Node& n);
    // Copies the node's texts into the tree's storage, at run time.
    constexpr void keep_texts(ArgNode& n) noexcept;
    // `n`, of command `cmd`, is negatable when the command's flags are and it says nothing itself.
    constexpr void negate_by_command(Index cmd, ArgNode& n) noexcept {
        if (cmd != none && n.negatable_by_command() && settings(commands_[cmd]).negatable_flags) n.negatable = true;
    }
    constexpr void keep_texts(GroupNode& n) noexcept;
    constexpr void keep_texts(CommandNode& n) noexcept;
    constexpr void keep_texts(AliasNode& n) noexcept;
    constexpr void link_arg(Index cmd, Index a);
    constexpr void sync_generated(Index cmd);
    constexpr void mark_globals(Index cmd);
    constexpr void spread_version(Index cmd);
    template <class F> constexpr void for_each_descendant(Index cmd, F&& f);

    // What is known of the tree as it was: proven sound, laid out.
    constexpr void changed() noexcept {
        verified_ = false;
        layout_ = nullptr;
        check_ = &detail::check_at_run_time;
        relation_ops_ = &detail::relation_ops;
        value_ops_ = &detail::value_ops;
    }

    // Every change to the nodes, through a handle or by appending, goes
    // through here: whatever the check proved of the tree before no longer
    // holds.
    template <class Node> constexpr detail::NodeArray<Node>& edit() noexcept {
        changed();
        if constexpr (std::is_same_v<Node, CommandNode>) return commands_;
        else if constexpr (std::is_same_v<Node, ArgNode>) return args_;
        else if constexpr (std::is_same_v<Node, GroupNode>) return groups_;
        else if constexpr (std::is_same_v<Node, RelationNode>) return relations_;
        else if constexpr (std::is_same_v<Node, ValueSettings>) return values_;
        else if constexpr (std::is_same_v<Node, HelpLayout>) return layouts_;
        else if constexpr (std::is_same_v<Node, CommandSettings>) return settings_;
        else return aliases_;
    }

    detail::NodeArray<CommandNode> commands_;
    detail::NodeArray<ArgNode> args_;
    detail::NodeArray<GroupNode> groups_;
    detail::NodeArray<AliasNode> aliases_;
    detail::NodeArray<RelationNode> relations_;
    detail::NodeArray<ValueSettings> values_;
    detail::NodeArray<HelpLayout> layouts_;
    detail::NodeArray<CommandSettings> settings_;
    detail::NodeArray<ArgCompleter> completers_; // read by dynamic completion alone
    detail::TextStore texts_;
    // The layout of the constant image a tree from build_checked refers to
    // (fast.hpp), until the tree changes.
    const fast::Layout* layout_ = nullptr;
    // What proves the tree sound before its first match: set whenever the
    // tree is made or changed at run time, never for a constant grammar's.
    void (*check_)(const Tree&) = nullptr;
    const detail::RelationOps* relation_ops_ = nullptr;
    const detail::ValueOps* value_ops_ = nullptr;
    Index second_root_ = none;
    bool negatable_flags_ = false; // some command has negatable_flags: arguments made flags look at their command
    // Written by const matches (mark_verified), read and written atomically
    // outside constant evaluation.
    alignas(std::atomic_ref<bool>::required_alignment) mutable bool verified_ = false;
};

// ---- handle operations ----------------------------------------------------------------

template <class Node, template <class> class Setters>
constexpr Node& NodeRef<Node, Setters>::node() const noexcept {
    return tree_->template edit<Node>()[index_];
}

template <class Node, template <class> class Setters>
constexpr NodeRef<Node, Setters>& NodeRef<Node, Setters>::relate(RelationKind kind, std::string_view id,
                                                                std::string_view value, bool visible) {
    auto& relations = tree_->template edit<RelationNode>();
    const Index r = relations.push_back({id, value, none, kind, visible});
    if (!std::is_constant_evaluated()) {
        relations[r].id = tree_->texts_.keep(id);
        relations[r].value = tree_->texts_.keep(value);
    }
    Node& n = node();
    if (n.last_relation == none) n.first_relation = r;
    else relations[n.last_relation].next = r;
    n.last_relation = r;
    if (const Index c = owner(); c != none) tree_->template edit<CommandNode>()[c].related = true;
    return *this;
}

template <class Node, template <class> class Setters>
constexpr NodeRef<Node, Setters>& NodeRef<Node, Setters>::relate_short(char32_t name, bool visible) {
    relate(RelationKind::ShortAlias, {}, {}, visible);
    tree_->template edit<RelationNode>()[node().last_relation].short_name = name;
    return *this;
}

template <class Node, template <class> class Setters>
constexpr NodeRef<Node, Setters>& NodeRef<Node, Setters>::completer(CompleteFn fn, const void* context)
    requires std::is_same_v<Node, ArgNode>
{
    tree_->completers_.push_back({index_, fn, context});
    return *this;
}

/// The command whose list holds the node.
template <class Node, template <class> class Setters> constexpr Index NodeRef<Node, Setters>::owner() {
    if (owner_ != none) return owner_;
    for (Index c = 0; c < tree_->command_count() && owner_ == none; ++c) {
        if constexpr (std::is_same_v<Node, ArgNode>) {
            for (Index a = tree_->command(c).first_arg; a != none; a = tree_->arg(a).next)
                if (a == index_) owner_ = c;
        } else {
            for (Index g = tree_->command(c).first_group; g != none; g = tree_->group(g).next)
                if (g == index_) owner_ = c;
        }
    }
    return owner_;
}
constexpr CommandNode& CommandRef::node() const noexcept { return tree_->edit<CommandNode>()[index_]; }
template <class Node, template <class> class Setters>
template <class Record>
constexpr Record& NodeRef<Node, Setters>::record() const {
    return tree_->template edit_record<Record>(node());
}
template <class Record> constexpr Record& CommandRef::record() const {
    return tree_->edit_record<Record>(node());
}
template <class Record, class Node> constexpr Record& Tree::edit_record(Node& n) {
    auto& records = edit<Record>();
    Index& i = n.*detail::RecordIndex<Record>::index;
    if (i == none) i = records.push_back(Record{});
    return records[i];
}
template <class Node, template <class> class Setters>
constexpr void NodeRef<Node, Setters>::keep_texts() const noexcept {
    tree_->keep_texts(node());
    // An argument made a flag through its handle, in a command whose flags
    // are negatable (only a tree with such a command looks).
    if constexpr (std::is_same_v<Node, ArgNode>) {
        if (tree_->negatable_flags_ && node().negatable_by_command() && !node().negatable)
            tree_->negate_by_command(const_cast<NodeRef*>(this)->owner(), node());
    }
}
constexpr void CommandRef::keep_texts() const noexcept { tree_->keep_texts(node()); }

constexpr void Tree::keep_texts(ArgNode& n) noexcept {
    if (!std::is_constant_evaluated()) {
        n.id = texts_.keep(n.id);
        n.long_name = texts_.keep(n.long_name);
        n.help = texts_.keep(n.help);
        n.default_value = texts_.keep(n.default_value);
        n.conflicts = texts_.keep(n.conflicts);
        if (n.values != none) {
            ValueSettings& v = values_[n.values];
            v.value_names = texts_.keep(v.value_names);
            v.possible = texts_.keep(v.possible);
            v.overrides = texts_.keep(v.overrides);
            v.override_id = texts_.keep(v.override_id);
            v.terminator = texts_.keep(v.terminator);
            v.default_missing = texts_.keep(v.default_missing);
            v.default_missing_values = texts_.keep(v.default_missing_values);
            v.default_values = texts_.keep(v.default_values);
            v.env = texts_.keep(v.env);
            v.defaults_if = texts_.keep(v.defaults_if);
        }
        if (n.layout != none) {
            HelpLayout& l = layouts_[n.layout];
            l.value_name = texts_.keep(l.value_name);
            l.long_help = texts_.keep(l.long_help);
            l.help_heading = texts_.keep(l.help_heading);
        }
    }
}
constexpr void Tree::keep_texts(GroupNode& n) noexcept {
    if (!std::is_constant_evaluated()) {
        n.id = texts_.keep(n.id);
        n.members = texts_.keep(n.members);
    }
}
constexpr void Tree::keep_texts(CommandNode& n) noexcept {
    if (!std::is_constant_evaluated()) {
        n.name = texts_.keep(n.name);
        n.about = texts_.keep(n.about);
        n.version = texts_.keep(n.version);
        if (n.settings != none) {
            CommandSettings& c = settings_[n.settings];
            c.long_about = texts_.keep(c.long_about);
            c.before_help = texts_.keep(c.before_help);
            c.before_long_help = texts_.keep(c.before_long_help);
            c.after_help = texts_.keep(c.after_help);
            c.after_long_help = texts_.keep(c.after_long_help);
            c.next_heading = texts_.keep(c.next_heading);
            c.long_version = texts_.keep(c.long_version);
            c.long_flag = texts_.keep(c.long_flag);
            c.subcommand_heading = texts_.keep(c.subcommand_heading);
            c.subcommand_value_name = texts_.keep(c.subcommand_value_name);
            c.override_usage = texts_.keep(c.override_usage);
            c.override_help = texts_.keep(c.override_help);
            c.help_template = texts_.keep(c.help_template);
            c.author = texts_.keep(c.author);
            c.display_name = texts_.keep(c.display_name);
            c.bin_name = texts_.keep(c.bin_name);
        }
    }
}
constexpr void Tree::keep_texts(AliasNode& n) noexcept {
    if (!std::is_constant_evaluated()) {
        n.name = texts_.keep(n.name);
    }
}

namespace detail {
// Links node `i` of `array` last in a command's list of such nodes.
template <class Node>
constexpr void link_last(NodeArray<Node>& array, Index i, Index& first, Index& last, Index Node::*next) noexcept {
    if (last == none) first = i;
    else array[last].*next = i;
    last = i;
}
} // namespace detail

namespace detail {
// The nodes the tree builder adds unless the program turns them off.
inline constexpr ArgNode help_flag = [] {
    ArgNode n;
    n.id = n.long_name = "help";
    n.help = "Print help";
    n.kind = &kind_of<Flag>;
    n.short_name = 'h';
    n.action = Action::Help;
    return n;
}();
inline constexpr ArgNode version_flag = [] {
    ArgNode n;
    n.id = n.long_name = "version";
    n.help = "Print version";
    n.kind = &kind_of<Flag>;
    n.short_name = 'V';
    n.action = Action::Version;
    return n;
}();
inline constexpr CommandNode help_command = [] {
    CommandNode n;
    n.name = "help";
    n.about = "Print this message or the help of the given subcommand(s)";
    n.role = CommandRole::HelpOfSiblings;
    n.hidden_alone = true;
    n.no_help_flag = n.no_version_flag = n.no_help_subcommand = true;
    return n;
}();
inline constexpr ArgNode help_command_names = [] {
    ArgNode n;
    n.id = "subcommand";
    n.help = "Print help for the subcommand(s)";
    n.one_or_more = true;
    return n;
}();
inline constexpr std::string_view help_command_value_name = "COMMAND";
} // namespace detail

/// Links a program's argument after its others, before the generated ones.
constexpr void Tree::link_arg(Index cmd, Index a) {
    changed();
    CommandNode& c = commands_[cmd];
    args_[a].next = c.help_arg != none ? c.help_arg : c.version_arg;
    if (c.last_arg == none) c.first_arg = a;
    else args_[c.last_arg].next = a;
    c.last_arg = a;
}

/// Makes the generated help and version arguments agree with the command's
/// settings, linked last (help before version). A node turned off stays in
/// storage, linked nowhere.
constexpr void Tree::sync_generated(Index cmd) {
    changed();
    const bool answers = commands_[cmd].role == CommandRole::Run && !commands_[cmd].multicall;
    const bool help = answers && !commands_[cmd].no_help_flag;
    const bool version = answers && !commands_[cmd].no_version_flag &&
                         (!commands_[cmd].version.empty() || !settings(commands_[cmd]).long_version.empty());
    if (help && commands_[cmd].help_arg == none) commands_[cmd].help_arg = args_.push_back(detail::help_flag);
    if (!help) commands_[cmd].help_arg = none;
    if (version && commands_[cmd].version_arg == none) commands_[cmd].version_arg = args_.push_back(detail::version_flag);
    if (!version) commands_[cmd].version_arg = none;
    CommandNode& c = commands_[cmd];
    Index tail = none;
    if (c.version_arg != none) args_[tail = c.version_arg].next = none;
    if (c.help_arg != none) {
        args_[c.help_arg].next = tail;
        tail = c.help_arg;
    }
    if (c.last_arg == none) c.first_arg = tail;
    else args_[c.last_arg].next = tail;

    // The help subcommand, once there is a subcommand to show the help of.
    const bool help_sub = c.role == CommandRole::Run && !c.no_help_subcommand && c.last_sub != none;
    if (help_sub && c.help_sub == none) {
        const Index h = commands_.push_back(detail::help_command);
        commands_[h].parent = cmd;
        commands_[cmd].help_sub = h;
        const Index names = args_.push_back(detail::help_command_names);
        edit_record<HelpLayout>(args_[names]).value_name = detail::help_command_value_name;
        commands_[h].first_arg = commands_[h].last_arg = names;
    }
    if (!help_sub) commands_[cmd].help_sub = none;
    CommandNode& d = commands_[cmd];
    if (d.help_sub != none) commands_[d.help_sub].next_sibling = none;
    if (d.last_sub != none) commands_[d.last_sub].next_sibling = d.help_sub;
}

constexpr Index Tree::add_command(const CommandNode& node, const CommandSettings& settings, Index parent) {
    changed();
    const Index s = commands_.push_back(node);
    if (node.settings != none) commands_[s].settings = settings_.push_back(settings);
    if (node.settings != none && settings.negatable_flags) negatable_flags_ = true;
    keep_texts(commands_[s]);
    CommandNode& c = commands_[s];
    c.parent = parent;
    c.first_arg = c.last_arg = c.help_arg = c.version_arg = none;
    c.first_sub = c.last_sub = c.next_sibling = c.help_sub = none;
    if (parent != none) {
        // Turning a generated node off holds for the whole subtree.
        const CommandNode& p = commands_[parent];
        c.no_help_flag |= p.no_help_flag;
        c.no_version_flag |= p.no_version_flag;
        c.no_help_subcommand |= p.no_help_subcommand;
        c.args_override_self |= p.args_override_self;
        c.declares_globals = false;
        c.related = false;
        c.inherits_globals = c.role == CommandRole::Run && (p.declares_globals || p.inherits_globals);
        c.version_inherited = false;
        // Copied before a record is made: making one may move the others.
        const CommandSettings above = this->settings(p);
        if (above.infer_subcommands) edit_record<CommandSettings>(c).infer_subcommands = true;
        if (above.infer_long_args) edit_record<CommandSettings>(c).infer_long_args = true;
        // The parent's next display order reaches its subcommands too, counted
        // with its arguments, as the arguments' own orders are (CommandRef::arg).
        if (above.next_order != -1 && this->settings(c).display_order < 0) {
            edit_record<CommandSettings>(c).display_order = above.next_order == -2 ? 999 : above.next_order;
            if (above.next_order >= 0 && above.next_order < INT32_MAX) ++edit_record<CommandSettings>(commands_[parent]).next_order;
        }
        if (above.negatable_flags) edit_record<CommandSettings>(c).negatable_flags = true;
        if (p.propagate_version && c.role == CommandRole::Run) {
            c.propagate_version = true;
            if (c.version.empty() && this->settings(c).long_version.empty()) {
                c.version = p.version;
                if (!above.long_version.empty()) edit_record<CommandSettings>(c).long_version = above.long_version;
                c.version_inherited = true;
            }
        }
        if (p.last_sub == none) commands_[parent].first_sub = s;
        else commands_[p.last_sub].next_sibling = s;
        commands_[parent].last_sub = s;
        sync_generated(parent);
    }
    sync_generated(s);
    return s;
}

/// `cmd` and every command under it, without recursion.
template <class F> constexpr void Tree::for_each_descendant(Index cmd, F&& f) {
    Index c = cmd;
    for (;;) {
        f(c);
        if (commands_[c].first_sub != none) {
            c = commands_[c].first_sub;
            continue;
        }
        while (c != cmd && commands_[c].next_sibling == none) c = commands_[c].parent;
        if (c == cmd) return;
        c = commands_[c].next_sibling;
    }
}

constexpr ArgRef CommandRef::arg(const Arg& arg) {
    const Index a = tree_->edit<ArgNode>().push_back(arg.node());
    {
        ArgNode& n = tree_->args_[a];
        // A builder's node with a record refers to it as 0, its own.
        if (n.values != none) n.values = tree_->values_.push_back(arg.held_record<ValueSettings>());
        if (n.layout != none) n.layout = tree_->layouts_.push_back(arg.held_record<HelpLayout>());
    }
    tree_->keep_texts(tree_->args_[a]);
    tree_->link_arg(index_, a);
    if (tree_->negatable_flags_) tree_->negate_by_command(index_, tree_->args_[a]);
    if (arg.node().global) tree_->mark_globals(index_);
    if (arg.node().exclusive) node().related = true;
    // What the command gives the arguments added from now on.
    if (node().settings != none) {
        const CommandSettings c = tree_->settings(node());
        const HelpLayout own = tree_->layout(tree_->args_[a]);
        if (own.help_heading.empty() && !c.next_heading.empty())
            tree_->edit_record<HelpLayout>(tree_->args_[a]).help_heading = c.next_heading;
        if (own.display_order < 0 && c.next_order != -1) {
            tree_->edit_record<HelpLayout>(tree_->args_[a]).display_order = c.next_order == -2 ? 999 : c.next_order;
            // The orders count up from the one asked for and stay at the last
            // one there is: arguments past it share it and go by name.
            if (c.next_order >= 0 && c.next_order < INT32_MAX) ++record<CommandSettings>().next_order;
        }
    }
    return {*tree_, a, index_};
}

/// `cmd` declares a global argument: every command below inherits it (the
/// generated help subcommands aside, which take no arguments of their own).
constexpr void Tree::mark_globals(Index cmd) {
    changed();
    commands_[cmd].declares_globals = true;
    for_each_descendant(cmd, [&](Index c) {
        if (c != cmd && commands_[c].role == CommandRole::Run) commands_[c].inherits_globals = true;
    });
}

template <class Node, template <class> class Setters>
constexpr NodeRef<Node, Setters>& NodeRef<Node, Setters>::global(bool on)
    requires std::is_same_v<Node, ArgNode>
{
    node().global = on;
    if (const Index c = owner(); on && c != none) tree_->mark_globals(c);
    return *this;
}

template <class Node, template <class> class Setters>
constexpr NodeRef<Node, Setters>& NodeRef<Node, Setters>::exclusive(bool on)
    requires std::is_same_v<Node, ArgNode>
{
    node().exclusive = on;
    if (const Index c = owner(); on && c != none) tree_->template edit<CommandNode>()[c].related = true;
    return *this;
}

constexpr GroupRef CommandRef::group(const Group& group) {
    auto& groups = tree_->edit<GroupNode>();
    const Index g = groups.push_back(group.node());
    tree_->keep_texts(groups[g]);
    detail::link_last(groups, g, node().first_group, node().last_group, &GroupNode::next);
    return {*tree_, g, index_};
}

constexpr ArgRef CommandRef::mut_arg(std::string_view id) {
    const Index a = tree_->find_own_arg(index_, id);
    if (a == none) defect("changing an undeclared argument id", id);
    return {*tree_, a};
}

constexpr CommandRef CommandRef::subcommand(const Command& command) {
    return {*tree_, tree_->add_command(command.node(), command.held_record<CommandSettings>(), index_)};
}

constexpr CommandRef& CommandRef::add_alias(std::string_view name, bool hidden, AliasForm form) {
    auto& aliases = tree_->edit<AliasNode>();
    const Index a = aliases.push_back({name, none, hidden, form});
    tree_->keep_texts(aliases[a]);
    detail::link_last(aliases, a, node().first_alias, node().last_alias, &AliasNode::next);
    return *this;
}
constexpr CommandRef& CommandRef::add_short_flag_alias(char32_t c, bool hidden) {
    auto& aliases = tree_->edit<AliasNode>();
    const Index a = aliases.push_back({{}, none, hidden, AliasForm::ShortFlag, c});
    detail::link_last(aliases, a, node().first_alias, node().last_alias, &AliasNode::next);
    return *this;
}

constexpr CommandRef& CommandRef::version(std::string_view text) {
    node().version = text;
    keep_texts();
    node().version_inherited = false;
    tree_->sync_generated(index_);
    if (node().propagate_version) tree_->spread_version(index_);
    return *this;
}

constexpr CommandRef& CommandRef::long_version(std::string_view text) {
    record<CommandSettings>().long_version = text;
    keep_texts();
    node().version_inherited = false;
    tree_->sync_generated(index_);
    if (node().propagate_version) tree_->spread_version(index_);
    return *this;
}

constexpr CommandRef& CommandRef::multicall(bool on) {
    node().multicall = on;
    tree_->sync_generated(index_);
    return *this;
}

constexpr CommandRef& CommandRef::infer_subcommands(bool on) {
    tree_->for_each_descendant(index_, [&](Index c) {
        CommandNode& n = tree_->edit<CommandNode>()[c];
        if (on || n.settings != none) tree_->edit_record<CommandSettings>(n).infer_subcommands = on;
    });
    return *this;
}

constexpr CommandRef& CommandRef::infer_long_args(bool on) {
    tree_->for_each_descendant(index_, [&](Index c) {
        CommandNode& n = tree_->edit<CommandNode>()[c];
        if (on || n.settings != none) tree_->edit_record<CommandSettings>(n).infer_long_args = on;
    });
    return *this;
}

constexpr CommandRef& CommandRef::negatable_flags(bool on) {
    if (on) tree_->negatable_flags_ = true;
    tree_->for_each_descendant(index_, [&](Index c) {
        CommandNode& n = tree_->edit<CommandNode>()[c];
        if (on || n.settings != none) tree_->edit_record<CommandSettings>(n).negatable_flags = on;
        for (Index a = n.first_arg; a != none; a = tree_->args_[a].next)
            if (tree_->args_[a].negatable_by_command()) tree_->edit<ArgNode>()[a].negatable = on;
    });
    return *this;
}

constexpr CommandRef& CommandRef::propagate_version(bool on) {
    node().propagate_version = on;
    if (on) tree_->spread_version(index_);
    return *this;
}

/// Every command below `cmd` propagates too, and takes the version of the
/// command above it unless it has one of its own (parents come first in the
/// walk, so a version travels all the way down).
constexpr void Tree::spread_version(Index cmd) {
    for_each_descendant(cmd, [&](Index d) {
        if (d == cmd || commands_[d].role != CommandRole::Run) return;
        CommandNode& c = commands_[d];
        const CommandNode& p = commands_[c.parent];
        c.propagate_version = true;
        if (c.version_inherited || (c.version.empty() && settings(c).long_version.empty())) {
            c.version = p.version;
            const std::string_view long_version = settings(p).long_version;
            if (!long_version.empty() || c.settings != none) edit_record<CommandSettings>(c).long_version = long_version;
            c.version_inherited = true;
        }
        sync_generated(d);
    });
}

constexpr CommandRef& CommandRef::disable_help_flag(bool on) {
    tree_->for_each_descendant(index_, [&](Index c) {
        tree_->commands_[c].no_help_flag = on;
        tree_->sync_generated(c);
    });
    return *this;
}

constexpr CommandRef& CommandRef::disable_version_flag(bool on) {
    tree_->for_each_descendant(index_, [&](Index c) {
        tree_->commands_[c].no_version_flag = on;
        tree_->sync_generated(c);
    });
    return *this;
}

constexpr CommandRef& CommandRef::args_override_self(bool on) {
    tree_->for_each_descendant(index_, [&](Index c) { tree_->edit<CommandNode>()[c].args_override_self = on; });
    return *this;
}

constexpr CommandRef& CommandRef::disable_help_subcommand(bool on) {
    tree_->for_each_descendant(index_, [&](Index c) {
        tree_->commands_[c].no_help_subcommand = on;
        tree_->sync_generated(c);
    });
    return *this;
}

} // namespace vur::cmdline
