// The consistency of a tree. A mistake in a tree is a defect of the program,
// not something a user can cause, so it is never reported as a refusal: it
// stops the program with a message naming the id. The same check runs at
// compile time for a constant grammar (`build_checked`), where a defect does
// not compile, and before the first match of any other tree, in every build.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory_resource>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "vur/cmdline/defect.hpp"
#include "vur/cmdline/environment.hpp"
#include "vur/cmdline/fast.hpp"
#include "vur/cmdline/tree.hpp"
#include "vur/cmdline/short_name.hpp"

namespace vur::cmdline {

namespace detail {

// The words of one command that must differ, gathered and sorted so that a
// repeat is found next to its twin: the check takes n log n in the size of
// the tree, not the square of a command's size. Kept from one command to
// the next, so that checking a tree allocates a few times, not per command.
struct SubWord {
    std::string_view word;
    Index command;
    bool alias;
    constexpr bool operator<(const SubWord& o) const noexcept {
        if (word != o.word) return word < o.word;
        if (command != o.command) return command < o.command;
        return alias < o.alias;
    }
};

// Names the commands above hand down (their global arguments' ids, long
// names and aliases, short names), as a walk down the tree sees them: added
// when it leaves a command for its subcommands, taken off as it comes back
// (last in, first out), and hidden below a command that declares the id
// itself. Chained by hash, so that each command is checked against what it
// inherits without going through it: the check stays n log n however deep
// the globals go. Keyed by a text (ids, long names) or a character (short
// names).
template <class Key> class BasicNameScope {
public:
    struct Entry {
        Key key;
        Index arg;
        Index prev;     // the entry before it in its chain
        bool alias;     // a long alias, not the argument's name
        bool hidden;    // a nearer command declares the argument's id
    };
    constexpr void reset(std::size_t entries) {
        std::size_t n = 16;
        while (n < 2 * entries) n *= 2;
        heads_.assign(n, none);
        entries_.clear();
    }
    constexpr void push(Key key, Index arg, bool alias = false) {
        Index& head = heads_[hash(key)];
        entries_.push_back({key, arg, head, alias, false});
        head = static_cast<Index>(entries_.size() - 1);
    }
    constexpr void pop() {
        heads_[hash(entries_.back().key)] = entries_.back().prev;
        entries_.pop_back();
    }
    constexpr std::size_t size() const noexcept { return entries_.size(); }
    // The visible entry of `key`, or none.
    constexpr Index find(Key key) const {
        if (heads_.empty()) return none;
        for (Index e = heads_[hash(key)]; e != none; e = entries_[e].prev)
            if (!entries_[e].hidden && entries_[e].key == key) return e;
        return none;
    }
    // The visible entry of `key` that argument `arg` holds, or none.
    constexpr Index find_of(Key key, Index arg) const {
        if (heads_.empty()) return none;
        for (Index e = heads_[hash(key)]; e != none; e = entries_[e].prev)
            if (!entries_[e].hidden && entries_[e].arg == arg && entries_[e].key == key) return e;
        return none;
    }
    constexpr const Entry& operator[](Index e) const { return entries_[e]; }
    constexpr void hide(Index e, bool on) { entries_[e].hidden = on; }

private:
    constexpr std::size_t hash(Key key) const noexcept {
        std::uint32_t h = 2166136261u; // FNV-1a: names of one scope often differ in a byte or two
        if constexpr (std::is_same_v<Key, char32_t>) {
            h = (h ^ static_cast<std::uint32_t>(key)) * 16777619u;
        } else {
            for (char c : key) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
        }
        return h & (heads_.size() - 1);
    }
    std::vector<Entry> entries_;
    std::vector<Index> heads_;
};
using NameScope = BasicNameScope<std::string_view>;
using ShortScope = BasicNameScope<char32_t>;

// The globals a command inherits, for the check: by id, by long name or
// alias, by short name, and those whose settings name other ids (checked in
// every command that inherits them, since the names must be there too).
struct InheritedScope {
    NameScope ids, longs;
    ShortScope shorts;
    std::vector<Index> naming; // args, in the order handed down
    std::vector<bool> naming_off; // parallel to `naming`: hidden
    struct Hidden {
        NameScope* table;      // the scope of a text it was hidden in, else null
        ShortScope* short_table; // the scope of short names it was hidden in, else null
        Index entry;
        Index naming; // its place in `naming` when it was hidden there, else none
    };
    std::vector<Hidden> hidden; // what the commands on the path hide, theirs last
    struct Mark {
        std::size_t ids, longs, shorts, naming, hidden;
    };
    std::vector<Mark> marks; // per command on the path: the sizes when it was entered

    constexpr void reset(std::size_t globals) {
        any = globals != 0;
        active = false;
        if (!any) return; // nothing is handed down: the walk keeps no scope
        ids.reset(globals);
        longs.reset(2 * globals);
        shorts.reset(globals);
        naming.clear();
        naming_off.clear();
        hidden.clear();
        marks.clear();
    }
    bool active = false; // the command checked inherits globals (a generated help subcommand does not)
    bool any = false;    // the tree declares a global

    // What the command checked inherits: the entry of a long name or alias,
    // of a short name or short alias, or none; whether it inherits an id.
    constexpr Index long_of(std::string_view name) const { return active ? longs.find(name) : none; }
    constexpr Index short_of(char32_t name) const { return active ? shorts.find(name) : none; }
    constexpr bool has(std::string_view id) const { return active && ids.find(id) != none; }
    template <class F> constexpr void for_each_naming(F&& f) const {
        if (!active) return;
        for (std::size_t i = 0; i < naming.size(); ++i)
            if (!naming_off[i]) f(naming[i]);
    }

    // Walking down into `cmd`: the globals whose id it declares are hidden
    // from it and what is below it.
    constexpr void enter(const Tree& tree, Index cmd) {
        if (!any) return;
        marks.push_back({ids.size(), longs.size(), shorts.size(), naming.size(), hidden.size()});
        active = tree.command(cmd).inherits_globals;
        if (!active) return;
        tree.for_each_own_arg(cmd, [&](Index, const ArgNode& own) {
            const Index e = ids.find(own.id);
            if (e == none) return;
            const Index a = ids[e].arg;
            hide(ids, e);
            for_each_name(tree, tree.arg(a), [&](auto& table, auto key, bool) {
                if (const Index n = table.find_of(key, a); n != none) hide(table, n);
            });
            for (std::size_t i = 0; i < naming.size(); ++i)
                if (naming[i] == a && !naming_off[i]) {
                    naming_off[i] = true;
                    hidden.push_back({nullptr, nullptr, none, static_cast<Index>(i)});
                }
        });
    }
    // Leaving `cmd` for its subcommands: its globals join what they inherit.
    constexpr void hand_down(const Tree& tree, Index cmd) {
        if (!any) return;
        tree.for_each_own_arg(cmd, [&](Index a, const ArgNode& arg) {
            if (!arg.global) return;
            ids.push(arg.id, a);
            for_each_name(tree, arg, [&](auto& table, auto key, bool alias) { table.push(key, a, alias); });
            const bool names_ids = arg.first_relation != none || !arg.conflicts.empty() ||
                                   (arg.extended() && (tree.values(arg).has_overrides() || !tree.values(arg).defaults_if.empty()));
            if (names_ids) {
                naming.push_back(a);
                naming_off.push_back(false);
            }
        });
    }
    // Back above `cmd`: what it handed down and hid is as it was.
    constexpr void leave() {
        if (!any) return;
        const Mark m = marks.back();
        marks.pop_back();
        while (ids.size() > m.ids) ids.pop();
        while (longs.size() > m.longs) longs.pop();
        while (shorts.size() > m.shorts) shorts.pop();
        naming.resize(m.naming);
        naming_off.resize(m.naming);
        for (std::size_t i = m.hidden; i < hidden.size(); ++i) {
            if (hidden[i].table != nullptr) hidden[i].table->hide(hidden[i].entry, false);
            else if (hidden[i].short_table != nullptr) hidden[i].short_table->hide(hidden[i].entry, false);
            else if (hidden[i].naming < naming_off.size()) naming_off[hidden[i].naming] = false;
        }
        hidden.resize(m.hidden);
    }

private:
    constexpr void hide(NameScope& table, Index e) {
        table.hide(e, true);
        hidden.push_back({&table, nullptr, e, none});
    }
    constexpr void hide(ShortScope& table, Index e) {
        table.hide(e, true);
        hidden.push_back({nullptr, &table, e, none});
    }
    // Each name of `arg` with the table it goes in, and whether it is an alias.
    template <class F> constexpr void for_each_name(const Tree& tree, const ArgNode& arg, F&& f) {
        if (!arg.long_name.empty()) f(longs, arg.long_name, false);
        if (arg.short_name != 0) f(shorts, arg.short_name, false);
        tree.for_each_relation(arg.first_relation, [&](const RelationNode& r) {
            if (r.kind == RelationKind::Alias) f(longs, r.id, true);
            else if (r.kind == RelationKind::ShortAlias) f(shorts, r.short_name, true);
        });
    }
};

// Who holds each short name of one command: ASCII ones in a table, any
// other character in a list kept sorted (few programs have any).
class ShortHolders {
public:
    constexpr ShortHolders() { ascii_.fill(none); }
    // The holder of `c`, none when free, to read or to set.
    constexpr Index& at(char32_t c) {
        if (c < ascii_.size()) return ascii_[c];
        const auto it = std::lower_bound(other_.begin(), other_.end(), c,
                                         [](const std::pair<char32_t, Index>& e, char32_t v) { return e.first < v; });
        if (it != other_.end() && it->first == c) return it->second;
        return other_.insert(it, {c, none})->second;
    }

private:
    std::array<Index, 128> ascii_{};
    std::vector<std::pair<char32_t, Index>> other_;
};

struct CheckScratch {
    std::vector<std::string_view> ids, long_names, group_ids, members;
    std::vector<SubWord> sub_words;
    ShortHolders short_holder; // the argument (or flag subcommand) with each short name, none when free
    InheritedScope inherited;
    // The first defect found in constant evaluation, where checking goes on
    // so that the caller can name it (see build_checked).
    std::string_view defect_what, defect_id, defect_where;
    bool defective = false;
    bool keep_going = false; // at run time too, record rather than stop (find_defect)

    constexpr CheckScratch() = default;

    // A defect: at run time the program stops here unless asked to go on;
    // at compile time it is recorded, the first one only.
    constexpr void fail(std::string_view what, std::string_view id) {
        if (!std::is_constant_evaluated()) {
            if (!keep_going) defect(what, id);
        }
        if (!defective) {
            defect_what = what;
            defect_id = id;
            defective = true;
        }
    }
    constexpr void fail_in(std::string_view what, std::string_view id, std::string_view where) {
        if (!std::is_constant_evaluated()) {
            if (!keep_going) defect(what, id, where);
        }
        if (!defective) {
            defect_what = what;
            defect_id = id;
            defect_where = where;
            defective = true;
        }
    }
};

// Sorts `words` and returns one that occurs twice, or nothing.
constexpr const std::string_view* repeated(std::vector<std::string_view>& words) {
    std::sort(words.begin(), words.end());
    const auto twin = std::adjacent_find(words.begin(), words.end());
    return twin == words.end() ? nullptr : &*twin;
}

// How `name` sorts against "no-" followed by `flag`, without making that text.
constexpr int negation_order(std::string_view name, std::string_view flag) noexcept {
    constexpr std::string_view no = "no-";
    const std::string_view head = name.substr(0, name.size() < 3 ? name.size() : 3);
    if (head != no) return head < no ? -1 : 1;
    const std::string_view rest = name.substr(3);
    return rest == flag ? 0 : rest < flag ? -1 : 1;
}

constexpr bool holds_blank(std::string_view word) noexcept {
    return word.find_first_of(" \t\n\r\v\f") != std::string_view::npos;
}

// A value the program gives (a default): each piece, split at the
// delimiter, must convert, keep the range and be a possible value.
constexpr void check_value(CheckScratch& s, const ArgNode& arg, const ValueSettings& values, std::string_view text,
                           std::string_view what) {
    for (std::size_t at = 0;;) {
        const std::size_t cut = values.delimiter != 0 ? text.find(values.delimiter, at) : std::string_view::npos;
        const std::string_view piece = text.substr(at, cut - at);
        std::uint64_t bits = 0;
        if (arg.kind->convert(piece, bits) != ValueFault::None) s.fail(what, arg.id);
        if (values.ranged && !values.in_range(*arg.kind, bits)) s.fail("a default outside the argument's range", arg.id);
        if (!values.possible.empty()) {
            bool known = false;
            for (const PossibleValue& v : values.possible) known |= v.accepts(piece, values.ignore_case);
            if (!known) s.fail("a default that is none of the possible values, argument", arg.id);
        }
        if (cut == std::string_view::npos) return;
        at = cut + 1;
    }
}

// The value settings of one argument, whichever command it is in.
constexpr void check_values(CheckScratch& s, const ArgNode& arg, const ValueSettings& v) {
    const ValueCount n = arity(arg, v);
    if (n.min > n.max) s.fail("a value count whose minimum exceeds its maximum, argument", arg.id);
    // open_count is no bound, and no number of values one must give.
    if (n.min == open_count) s.fail("a value count whose minimum is no bound, argument", arg.id);
    if (v.value_names.size() >= open_count) s.fail("more value names than a value count holds, argument", arg.id);
    if (v.value_names.size() > n.max) s.fail("more value names than values, argument", arg.id);
    // A flag takes at most the one optional word of SetTrue or SetFalse.
    if (v.counted && !arg.takes_value() &&
        v.count.max > ((arg.action == Action::SetTrue || arg.action == Action::SetFalse) ? 1 : 0))
        s.fail("a value count that the flag's action does not take, argument", arg.id);
    if (arg.takes_value() && n.max == 0) s.fail("a value-taking argument with no values, argument", arg.id);
    if (v.ranged) {
        const KindInfo& k = *arg.kind;
        if (k.numeric == Numeric::None) s.fail("a range on an argument whose kind is no integer", arg.id);
        if (!v.range_from_open && !v.range_to_open && v.range_min > v.range_max)
            s.fail("a range whose start exceeds its end, argument", arg.id);
        const auto beyond = [&](std::int64_t v) {
            return v < k.lowest || (v >= 0 && static_cast<std::uint64_t>(v) > k.highest);
        };
        if ((!v.range_from_open && beyond(v.range_min)) || (!v.range_to_open && beyond(v.range_max)))
            s.fail("a range beyond what its kind holds, argument", arg.id);
    }
    if ((v.ignore_case || v.hide_possible_values) && !arg.takes_value())
        s.fail("a possible-values setting on an argument that takes no value", arg.id);
    if (!v.possible.empty() && !arg.takes_value()) s.fail("possible values on an argument that takes none", arg.id);
    if (v.last && !arg.positional()) s.fail("a last positional with a name, argument", arg.id);
    if (!arg.takes_value() && (v.require_equals || v.allow_hyphen || v.delimiter != 0 ||
                               !v.terminator.empty() || v.has_default_missing || v.last))
        s.fail("a value setting on an argument that takes no value", arg.id);
    // A flag's conditional default says whether it holds; a count's, how often.
    const bool switch_flag = arg.action == Action::SetTrue || arg.action == Action::SetFalse;
    if (!v.defaults_if.empty() && !arg.takes_value() && !switch_flag && arg.action != Action::Count)
        s.fail("a conditional default on a flag, argument", arg.id);
    for (const DefaultIf& c : v.defaults_if)
        for (std::string_view text : c.defaults()) {
            if (!switch_flag) check_value(s, arg, v, text, "a conditional default that its value kind refuses, argument");
            else if (text != "true" && text != "false")
                s.fail("a conditional default of a flag that is neither true nor false, argument", arg.id);
        }
    if (v.require_equals && n.min > 1) s.fail("values after '=' for an argument that needs more than one", arg.id);
}

// A positional whose place (Arg::index) is not the one its declaration
// gives: which mistake that is, as clap tells them apart. An unsaid place
// is the declaration's.
constexpr void fail_place(const Tree& tree, Index cmd, CheckScratch& s, const ArgNode& arg) {
    const std::size_t place = tree.layout(arg).index;
    std::size_t positionals = 0;
    bool taken = false;
    tree.for_each_own_arg(cmd, [&](Index, const ArgNode& other) {
        if (!other.positional()) return;
        ++positionals;
        const std::size_t at = tree.layout(other).index != 0 ? tree.layout(other).index : positionals;
        taken |= &other != &arg && at == place;
    });
    if (place > positionals) s.fail("a positional index past the positionals declared, leaving a gap, argument", arg.id);
    else if (taken) s.fail("a positional at the index of another, argument", arg.id);
    else s.fail("a positional declared out of the order of its index, argument", arg.id);
}

// Positionals' places said with Arg::index, 1-based as clap's: declared in
// that order, each where its declaration puts it; on a named argument, a
// defect.
constexpr void check_places(const Tree& tree, Index cmd, CheckScratch& s) {
    std::size_t ordinal = 0;
    tree.for_each_own_arg(cmd, [&](Index, const ArgNode& arg) {
        const std::uint16_t place = tree.layout(arg).index;
        if (!arg.positional()) {
            if (place != 0) s.fail("an index on an argument with a name", arg.id);
            return;
        }
        ++ordinal;
        if (place != 0 && place != ordinal) fail_place(tree, cmd, s, arg);
    });
}

// A global argument's relation that names an argument or group the
// command `cmd` below does not have: declared beside it, not global.
constexpr void fail_inherited(const Tree& tree, Index cmd, CheckScratch& s, const ArgNode& arg) {
    s.fail_in("a relation of a global argument to one not global, which its subcommands lack, argument",
              arg.id, tree.command(cmd).name);
}

constexpr void check_args(const Tree& tree, Index cmd, CheckScratch& s) {
    const CommandNode& c = tree.command(cmd);
    s.ids.clear();
    s.long_names.clear();
    bool optional_positional_seen = false;
    bool list_positional_seen = false;
    bool list_follower_seen = false; // the one positional a list may have after it
    bool last_positional_seen = false; // one that only "--" reaches, which must be the final one
    const InheritedScope& up = s.inherited;
    // A name inherited: the generated help and version say how to free theirs.
    const auto inherited_name = [&](const ArgNode& arg, const auto& holder) {
        s.fail(arg.informational() ? "a name of the generated help or version, which disable_help_flag or disable_version_flag frees, taken by"
                                   : "duplicate short name of",
               arg.informational() ? tree.arg(holder.arg).id : arg.id);
    };
    // The command's own arguments; an inherited one was checked where it is
    // declared, and its names are met through the scope.
    tree.for_each_own_arg(cmd, [&](Index a, const ArgNode& arg) {
        if (arg.id.empty()) s.fail("an argument without an id in command", c.name);
        s.ids.push_back(arg.id);
        if (!arg.long_name.empty()) s.long_names.push_back(arg.long_name);
        if (arg.short_name != 0) {
            Index& holder = s.short_holder.at(arg.short_name);
            // The generated help and version come last: a clash with one
            // of them says how to free the name.
            if (holder != none)
                s.fail(arg.informational() ? "a name of the generated help or version, which disable_help_flag or disable_version_flag frees, taken by"
                                           : "duplicate short name of",
                       tree.arg(holder).id);
            holder = a;
            if (up.active)
                if (const Index e = up.short_of(arg.short_name); e != none) inherited_name(arg, up.shorts[e]);
        }
        if (arg.long_name.starts_with('-')) s.fail("a long name written with its dashes, argument", arg.id);
        // Neither can be given as meant: '=' ends the name in "--name=x", and
        // "-" alone is a value, "--" the end of options.
        if (arg.long_name.find('=') != std::string_view::npos) s.fail("a long name holding '=', argument", arg.id);
        if (arg.short_name == '-') s.fail("a short name '-', argument", arg.id);
        if (arg.short_name == '=') s.fail("a short name '=', argument", arg.id);
        if (arg.short_name != 0 && !typable_short(arg.short_name))
            s.fail(arg.short_name < 0x80 || arg.short_name > 0x10FFFF // a byte of UTF-8 given as a char among them
                       ? "a short name that is not a visible ASCII character, argument"
                       : "a short name that help would show escaped, argument",
                   arg.id);
        // Aliases are names like the first: each typable, none taken twice.
        tree.for_each_relation(arg.first_relation, [&](const RelationNode& r) {
            if (r.kind == RelationKind::Alias) {
                if (r.id.empty()) s.fail("an empty alias of argument", arg.id);
                if (r.id.starts_with('-')) s.fail("a long alias written with its dashes, argument", arg.id);
                if (r.id.find('=') != std::string_view::npos) s.fail("a long alias holding '=', argument", arg.id);
                s.long_names.push_back(r.id);
            } else if (r.kind == RelationKind::ShortAlias) {
                if (!typable_short(r.short_name)) s.fail("a short alias that cannot be typed as -x, argument", arg.id);
                Index& holder = s.short_holder.at(r.short_name);
                if (holder != none) s.fail("duplicate short name of", tree.arg(holder).id);
                holder = a;
                if (up.active && up.short_of(r.short_name) != none) s.fail("duplicate short name of", arg.id);
            }
        });
        if (arg.action == Action::Version && c.version.empty() && tree.settings(c).long_version.empty())
            s.fail("a version argument without a version", arg.id);
        // Kinds are static objects (kind_of<K>), never null: only a
        // hand-made KindInfo can lack its name and conversion.
        if (arg.kind->name.empty()) s.fail("an argument without a value kind", arg.id);
        if (arg.kind->flag != takes_no_value(arg.action))
            s.fail("a flag kind with a value-taking action, or the reverse, argument", arg.id);
        // A flag is false unless given: its default would be shown, never read.
        // A count may start elsewhere than 0 (read as a number), a flag not.
        if (arg.has_default && arg.kind->flag && arg.action != Action::Count)
            s.fail("a default value on a flag, argument", arg.id);
        if (arg.trailing && !arg.positional()) s.fail("trailing values on a non-positional argument", arg.id);
        for (std::string_view id : arg.conflicts)
            if (id == arg.id) s.fail("an argument that conflicts with itself", arg.id);
        if (arg.required && arg.has_default) s.fail("an argument both required and defaulted", arg.id);
        if (arg.has_default && (!arg.kind->flag || arg.action == Action::Count)) {
            // In a constant grammar the default is converted by the compiler.
            bool convertible = true;
            if (std::is_constant_evaluated()) {
                convertible = arg.kind->constant;
            }
            if (!convertible) s.fail("a default of a kind whose conversion is not constexpr, argument", arg.id);
            else
                for (std::string_view text : tree.defaults(arg))
                    check_value(s, arg, tree.values(arg), text, "a default that its value kind refuses, argument");
        }
        if (arg.extended()) {
            const ValueSettings& v = tree.values(arg);
            for (std::string_view text : v.missing_defaults())
                check_value(s, arg, v, text, "a missing-value default that its value kind refuses, argument");
            check_values(s, arg, v);
        }
        // Looked up, such a name would read another variable or none.
        if (tree.values(arg).has_env && !is_environment_name(tree.values(arg).env))
            s.fail("an environment variable name that is empty or holds '=' or NUL, argument", arg.id);
        // Only a flag reads yes or no from its variable; a count reads a number.
        if (tree.values(arg).has_flag_values && arg.action != Action::SetTrue && arg.action != Action::SetFalse)
            s.fail("flag_values on what is no SetTrue or SetFalse flag, argument", arg.id);
        if ((arg.action == Action::Count) != (arg.kind->id.representation == Representation::Counter))
            s.fail("a count action without the Counter kind, or the reverse, argument", arg.id);
        if (arg.negatable && (arg.action != Action::SetTrue || arg.long_name.empty()))
            s.fail("a negatable argument that is no SetTrue flag with a long name", arg.id);
        if (arg.global && arg.required) s.fail("an argument both global and required", arg.id);
        if (arg.global && arg.positional()) s.fail("a global positional", arg.id);
        if (arg.positional() && last_positional_seen) s.fail("a positional after the last one, argument", arg.id);
        if (arg.positional() && tree.values(arg).last) {
            // Only "--" reaches it: it follows any other positional, required or not.
            last_positional_seen = true;
            if (arg.required && c.first_sub != none && !c.subcommand_negates_reqs)
                s.fail("a required last positional beside subcommands, without subcommand_negates_reqs, argument", arg.id);
        } else if (arg.positional()) {
            if (arg.kind->flag) s.fail("a positional of flag kind", arg.id);
            // After a list, one positional may come, required and of one
            // value: the list leaves it the last word (`cp SRC... DEST`).
            if (list_positional_seen) {
                if (list_follower_seen || !arg.required || tree.many(arg))
                    s.fail("a positional after a list positional", arg.id);
                list_follower_seen = true;
            }
            if (arg.required && optional_positional_seen && !tree.settings(c).allow_missing_positional)
                s.fail("a required positional after an optional one", arg.id);
            if (!arg.required) optional_positional_seen = true;
            // A list that a terminator ends may have a positional after it.
            if (tree.many(arg)) list_positional_seen = tree.values(arg).terminator.empty();
        }
    });
    check_places(tree, cmd, s);
    tree.for_each_own_arg(cmd, [&](Index, const ArgNode& arg) {
        if (arg.short_name != 0) s.short_holder.at(arg.short_name) = none;
        tree.for_each_relation(arg.first_relation, [&](const RelationNode& r) {
            if (r.kind == RelationKind::ShortAlias) s.short_holder.at(r.short_name) = none;
        });
    });
    if (const auto* twin = repeated(s.ids)) s.fail("duplicate argument id", *twin);
    if (const auto* twin = repeated(s.long_names)) {
        std::string_view mine, generated;
        tree.for_each_own_arg(cmd, [&](Index, const ArgNode& arg) {
            if (arg.long_name == *twin) (arg.informational() ? generated : mine) = arg.id;
        });
        if (!generated.empty() && !mine.empty()) s.fail("a name of the generated help or version, which disable_help_flag or disable_version_flag frees, taken by", mine);
        s.fail("duplicate long name", *twin);
    }
    // "--no-<name>" of a negatable flag is no other name of the command
    // (the names are sorted: one search each).
    tree.for_each_own_arg(cmd, [&](Index, const ArgNode& arg) {
        if (!arg.negatable || arg.long_name.empty()) return;
        const auto it = std::lower_bound(s.long_names.begin(), s.long_names.end(), arg.long_name,
                                         [](std::string_view name, std::string_view flag) { return negation_order(name, flag) < 0; });
        if (it != s.long_names.end() && negation_order(*it, arg.long_name) == 0)
            s.fail("a negation '--no-<name>' that another argument's name is, argument", arg.id);
    });
    // A name of the command's own that one it inherits has.
    if (up.active) tree.for_each_own_arg(cmd, [&](Index, const ArgNode& arg) {
        const auto clash = [&](std::string_view name) {
            const Index e = up.long_of(name);
            if (e == none) return;
            if (arg.informational() && !up.longs[e].alias) inherited_name(arg, up.longs[e]);
            s.fail("duplicate long name", name);
        };
        if (!arg.long_name.empty()) clash(arg.long_name);
        tree.for_each_relation(arg.first_relation, [&](const RelationNode& r) {
            if (r.kind == RelationKind::Alias) clash(r.id);
        });
    });
    const auto declared = [&](std::string_view id) {
        return std::binary_search(s.ids.begin(), s.ids.end(), id) || (up.active && up.has(id));
    };
    const auto names_declared = [&](const ArgNode& arg, bool inherited) {
        for (std::string_view id : arg.conflicts)
            if (!declared(id)) {
                if (inherited) fail_inherited(tree, cmd, s, arg);
                s.fail("a conflict with an undeclared argument", id);
            }
        if (!arg.extended()) return;
        const ValueSettings& v = tree.values(arg);
        for (std::string_view id : v.overrides)
            if (!declared(id)) s.fail("an override of an undeclared argument", id);
        if (!v.override_id.empty() && !declared(v.override_id)) s.fail("an override of an undeclared argument", v.override_id);
        for (const DefaultIf& c : v.defaults_if)
            if (!declared(c.arg)) s.fail("a default depending on an undeclared argument", c.arg);
    };
    tree.for_each_own_arg(cmd, [&](Index, const ArgNode& arg) { names_declared(arg, false); });
    if (up.active) up.for_each_naming([&](Index a) { names_declared(tree.arg(a), true); });
}

// After check_args: s.ids holds the command's argument ids, sorted.
constexpr void check_groups(const Tree& tree, Index cmd, CheckScratch& s) {
    const auto declared = [&](std::string_view id) {
        return std::binary_search(s.ids.begin(), s.ids.end(), id) || (s.inherited.active && s.inherited.has(id));
    };
    s.group_ids.clear();
    for (Index g = tree.command(cmd).first_group; g != none; g = tree.group(g).next) {
        const GroupNode& group = tree.group(g);
        if (declared(group.id)) s.fail("a group id that is also an argument id", group.id);
        s.group_ids.push_back(group.id);
        for (std::string_view member : group.members)
            if (!declared(member)) s.fail("a group member that is not an argument", member);
        // Named twice, a member would be refused as conflicting with itself.
        s.members.assign(group.members.begin(), group.members.end());
        if (const auto* twin = repeated(s.members)) s.fail("a group member named twice", *twin);
    }
    if (const auto* twin = repeated(s.group_ids)) s.fail("duplicate group id", *twin); // sorts them too
}

// After check_groups: s.ids and s.group_ids hold the command's ids, sorted.
// Every relation names an argument or group of the command, never its own
// holder; `required` is unconditional, so it does not go with a condition.
constexpr void check_relations(const Tree& tree, Index cmd, CheckScratch& s) {
    const auto declared = [&](std::string_view id) {
        return std::binary_search(s.ids.begin(), s.ids.end(), id) || (s.inherited.active && s.inherited.has(id)) ||
               std::binary_search(s.group_ids.begin(), s.group_ids.end(), id);
    };
    const auto check = [&](std::string_view holder, const RelationNode& r, const ArgNode* inherited = nullptr) {
        if (!declared(r.id)) {
            if (inherited != nullptr && !is_alias(r.kind) && r.kind != RelationKind::InGroup)
                fail_inherited(tree, cmd, s, *inherited);
            switch (r.kind) {
            case RelationKind::Requires:
            case RelationKind::RequiresIf: s.fail("a requirement of an undeclared argument or group", r.id);
                return;
            case RelationKind::RequiredIfEq:
            case RelationKind::RequiredIfEqAll: s.fail("a required_if_eq condition on an undeclared argument", r.id);
                return;
            case RelationKind::RequiredUnless:
            case RelationKind::RequiredUnlessAll: s.fail("a required_unless_present exception of an undeclared argument or group", r.id);
                return;
            case RelationKind::ConflictsWith: s.fail("a conflict with an undeclared argument", r.id);
                return;
            case RelationKind::InGroup: s.fail("joining an undeclared group, argument", holder); return;
            case RelationKind::Alias:
            case RelationKind::ShortAlias: break;
            }
        }
        if (r.id == holder) {
            if (r.kind == RelationKind::ConflictsWith) s.fail("an argument that conflicts with itself", holder);
            if (r.kind == RelationKind::Requires || r.kind == RelationKind::RequiresIf)
                s.fail("an argument that requires itself", holder);
            s.fail("an argument whose requirement depends on itself", holder);
        }
    };
    const auto relations_of = [&](const ArgNode& arg, bool inherited) {
        tree.for_each_relation(arg.first_relation, [&](const RelationNode& r) {
            if (is_alias(r.kind)) return; // names, checked with the others
            if (r.kind == RelationKind::InGroup) {
                if (!std::binary_search(s.group_ids.begin(), s.group_ids.end(), r.id))
                    s.fail("joining an undeclared group, argument", arg.id);
                // Listed twice, it would be refused as conflicting with itself.
                for (Index g = tree.command(cmd).first_group; g != none; g = tree.group(g).next)
                    if (tree.group(g).id == r.id && std::ranges::find(tree.group(g).members, arg.id) != tree.group(g).members.end())
                        s.fail("a group member named twice", arg.id);
                return;
            }
            check(arg.id, r, inherited ? &arg : nullptr);
            if (arg.required && r.kind != RelationKind::Requires && r.kind != RelationKind::RequiresIf &&
                r.kind != RelationKind::ConflictsWith)
                s.fail(r.kind == RelationKind::RequiredIfEq || r.kind == RelationKind::RequiredIfEqAll
                           ? "an argument both required and required_if_eq"
                           : "an argument both required and required_unless_present",
                       arg.id);
        });
    };
    tree.for_each_own_arg(cmd, [&](Index, const ArgNode& arg) { relations_of(arg, false); });
    if (s.inherited.active) s.inherited.for_each_naming([&](Index a) { relations_of(tree.arg(a), true); });
    for (Index g = tree.command(cmd).first_group; g != none; g = tree.group(g).next) {
        const GroupNode& group = tree.group(g);
        tree.for_each_relation(group.first_relation, [&](const RelationNode& r) {
            if (r.kind != RelationKind::Requires && r.kind != RelationKind::ConflictsWith)
                s.fail("a group with a condition only arguments take", group.id);
            check(group.id, r);
        });
    }
}

// The names and aliases of the subcommands of `cmd`: each must be a word a
// user can type, and lead to one subcommand only.
constexpr void check_subcommands(const Tree& tree, Index cmd, CheckScratch& s) {
    s.sub_words.clear();
    tree.for_each_sub(cmd, [&](Index sub_index, const CommandNode& sub) {
        if (sub.name.empty()) s.fail("a subcommand without a name under", tree.command(cmd).name);
        if (sub.name.starts_with('-')) s.fail("a subcommand name starting with '-'", sub.name);
        if (holds_blank(sub.name)) s.fail("a subcommand name holding whitespace", sub.name);
        s.sub_words.push_back({sub.name, sub_index, false});
        tree.for_each_alias(sub_index, [&](const AliasNode& alias) {
            if (alias.form != AliasForm::Name) return; // a flag: with the flags below
            // An empty word would select it.
            if (alias.name.empty()) s.fail("an empty alias of subcommand", sub.name);
            if (alias.name.starts_with('-')) s.fail("an alias starting with '-'", alias.name);
            if (holds_blank(alias.name)) s.fail("an alias holding whitespace", alias.name);
            s.sub_words.push_back({alias.name, sub_index, true});
        });
    });
    // Flags choosing a subcommand: typable, and no other subcommand's or
    // argument's name (only commands with such subcommands look).
    s.long_names.clear();
    bool flags = false;
    tree.for_each_sub(cmd, [&](Index sub_index, const CommandNode& sub) {
        const CommandSettings& flag = tree.settings(sub);
        const auto short_flag = [&](char32_t c) {
            flags = true;
            if (!typable_short(c)) s.fail("a short flag that cannot be typed as -x, subcommand", sub.name);
            Index& holder = s.short_holder.at(c);
            if (holder != none) s.fail("a short flag of two subcommands", sub.name);
            holder = sub_index;
        };
        const auto long_flag = [&](std::string_view name) {
            flags = true;
            if (name.empty()) s.fail("an empty long flag of subcommand", sub.name);
            if (name.starts_with('-')) s.fail("a long flag written with its dashes, subcommand", sub.name);
            if (name.find('=') != std::string_view::npos) s.fail("a long flag holding '=', subcommand", sub.name);
            s.long_names.push_back(name);
        };
        if (flag.short_flag != 0) short_flag(flag.short_flag);
        if (!flag.long_flag.empty()) long_flag(flag.long_flag);
        // Its flag aliases are flags like the first.
        tree.for_each_alias(sub_index, [&](const AliasNode& alias) {
            if (alias.form == AliasForm::ShortFlag) short_flag(alias.short_flag);
            else if (alias.form == AliasForm::LongFlag) long_flag(alias.name);
        });
    });
    if (flags) {
        if (const auto* twin = repeated(s.long_names)) s.fail("a long flag of two subcommands", *twin);
        // An inherited name: found through the scope, from each flag.
        if (s.inherited.active) tree.for_each_sub(cmd, [&](Index sub_index, const CommandNode& sub) {
            const CommandSettings& flag = tree.settings(sub);
            const InheritedScope& up = s.inherited;
            const auto short_flag = [&](char32_t c) {
                if (const Index e = up.short_of(c); e != none)
                    s.fail(up.shorts[e].alias ? "a short flag of a subcommand that an argument's alias is, argument"
                                              : "a short flag of a subcommand that an argument has, argument",
                           tree.arg(up.shorts[e].arg).id);
            };
            const auto long_flag = [&](std::string_view name) {
                if (const Index e = up.long_of(name); e != none)
                    s.fail(up.longs[e].alias ? "a long flag of a subcommand that an argument's alias is, argument"
                                             : "a long flag of a subcommand that an argument has, argument",
                           tree.arg(up.longs[e].arg).id);
            };
            if (flag.short_flag != 0) short_flag(flag.short_flag);
            if (!flag.long_flag.empty()) long_flag(flag.long_flag);
            tree.for_each_alias(sub_index, [&](const AliasNode& alias) {
                if (alias.form == AliasForm::ShortFlag) short_flag(alias.short_flag);
                else if (alias.form == AliasForm::LongFlag) long_flag(alias.name);
            });
        });
        tree.for_each_own_arg(cmd, [&](Index, const ArgNode& arg) {
            if (arg.short_name != 0 && s.short_holder.at(arg.short_name) != none)
                s.fail("a short flag of a subcommand that an argument has, argument", arg.id);
            if (!arg.long_name.empty() && std::binary_search(s.long_names.begin(), s.long_names.end(), arg.long_name))
                s.fail("a long flag of a subcommand that an argument has, argument", arg.id);
            // An alias is a name like any other.
            tree.for_each_relation(arg.first_relation, [&](const RelationNode& r) {
                if (r.kind == RelationKind::ShortAlias && s.short_holder.at(r.short_name) != none)
                    s.fail("a short flag of a subcommand that an argument's alias is, argument", arg.id);
                if (r.kind == RelationKind::Alias && std::binary_search(s.long_names.begin(), s.long_names.end(), r.id))
                    s.fail("a long flag of a subcommand that an argument's alias is, argument", arg.id);
            });
        });
        tree.for_each_sub(cmd, [&](Index sub_index, const CommandNode& sub) {
            const char32_t flag = tree.settings(sub).short_flag;
            if (flag != 0) s.short_holder.at(flag) = none;
            tree.for_each_alias(sub_index, [&](const AliasNode& alias) {
                if (alias.form == AliasForm::ShortFlag) s.short_holder.at(alias.short_flag) = none;
            });
        });
    }
    // Sorted, the words of a run lead to the run's first subcommand unless
    // two subcommands share one (a subcommand may repeat its own name).
    std::sort(s.sub_words.begin(), s.sub_words.end());
    for (std::size_t i = 1; i < s.sub_words.size(); ++i) {
        const SubWord& w = s.sub_words[i];
        const SubWord& prev = s.sub_words[i - 1];
        if (w.word != prev.word || w.command == prev.command) continue;
        s.fail(w.alias ? "duplicate subcommand name or alias" : "duplicate subcommand name", w.word);
    }
}

} // namespace detail

// Stops the program with a message naming what is wrong when the tree is
// inconsistent: duplicate ids, names or aliases within a command, a group
// member or conflict target that does not exist, a required positional after
// an optional one, a positional after a list, a relation naming no argument
// or group of its command (or its own holder), required with a condition,
// global with required, a global positional, an alias or a subcommand's
// flag taken twice, propagate_version without a version, an argument on a
// multicall root, argument files below the root, a default that its own value
// kind refuses, a name of the generated help or version, a flag kind paired with
// a value-taking action, a default on a flag, a group member named twice, a
// name or alias that could never be typed, an environment variable name no
// variable can have, an argument without help under help_expected. The time it takes grows as
// n log n in the tree's size, and its stack does not grow with the depth.
namespace detail {
constexpr void check_tree_into(const Tree& tree, CheckScratch& scratch) {
    if (tree.command_count() == 0) scratch.fail("an empty tree without a root", "");
    if (tree.has_second_root()) scratch.fail("a second root command", tree.command(tree.second_root()).name);
    if (tree.command_count() == 0) return;
    // What help_expected asks of each command, from the first that asks:
    // a command is checked after the one above it.
    std::vector<unsigned char> help_expected;
    const auto check = [&](Index cmd) {
        const CommandNode& c = tree.command(cmd);
        if (tree.settings(c).help_expected || (c.parent != none && !help_expected.empty() && help_expected[c.parent] != 0)) {
            while (help_expected.size() < tree.command_count()) help_expected.push_back(0);
            help_expected[cmd] = 1;
            for (Index a = c.first_arg; a != none; a = tree.arg(a).next)
                if (const ArgNode& arg = tree.arg(a); !arg.hidden && arg.help.empty() && tree.layout(arg).long_help.empty())
                    scratch.fail_in("no help text, which help_expected asks for, on argument", arg.id, c.name);
        }
        if (c.multicall && c.first_arg != none)
            scratch.fail("an argument on a multicall command, argument", tree.arg(c.first_arg).id);
        // The program's name chooses a multicall root's subcommand: a line without one has none to choose.
        if (tree.settings(c).ignore_errors && cmd != 0) scratch.fail("ignore_errors on a subcommand, command", c.name);
        if (tree.settings(c).no_binary_name && (c.multicall || cmd != 0))
            scratch.fail(c.multicall ? "no_binary_name on a multicall command" : "no_binary_name on a subcommand, command", c.name);
        if (cmd != 0 && tree.settings(c).argument_files)
            scratch.fail("argument files turned on below the root, command", c.name);
        if (c.propagate_version && c.version.empty() && tree.settings(c).long_version.empty())
            scratch.fail("propagate_version without a version to propagate, command", c.name);
        check_args(tree, cmd, scratch);
        check_groups(tree, cmd, scratch);
        check_relations(tree, cmd, scratch);
        check_subcommands(tree, cmd, scratch);
    };
    // A walk down the tree with its path in the scope, not on the call
    // stack, whose depth is the program's to choose: each command is checked
    // with the globals it inherits at hand.
    std::size_t globals = 0;
    for (Index cmd = 0; cmd < tree.command_count(); ++cmd)
        if (tree.command(cmd).declares_globals)
            tree.for_each_own_arg(cmd, [&](Index, const ArgNode& a) { globals += a.global ? 1 : 0; });
    InheritedScope& up = scratch.inherited;
    up.reset(globals);
    Index cmd = 0;
    up.enter(tree, cmd);
    check(cmd);
    for (;;) {
        if (tree.command(cmd).first_sub != none) {
            up.hand_down(tree, cmd);
            cmd = tree.command(cmd).first_sub;
            up.enter(tree, cmd);
            check(cmd);
            continue;
        }
        for (;;) {
            up.leave();
            if (cmd == 0) return;
            if (tree.command(cmd).next_sibling != none) {
                cmd = tree.command(cmd).next_sibling;
                up.enter(tree, cmd);
                check(cmd);
                break;
            }
            cmd = tree.command(cmd).parent;
        }
    }
}
} // namespace detail

/// Checks `tree` for defects of the program (a duplicate name, a conflict
/// with an undeclared id, a default its kind refuses...): in a constant
/// expression a defect does not compile; at run time it stops the program,
/// naming the defect. Matching checks a tree before its first match.
constexpr void check_tree(const Tree& tree) {
    detail::CheckScratch scratch;
    detail::check_tree_into(tree, scratch);
    if (std::is_constant_evaluated()) {
        if (scratch.defective) defect(scratch.defect_what, scratch.defect_id); // not a constant expression
    }
}

/// What check_tree would stop on, as a value: the first defect's description,
/// the id it names and, for a defect that shows in one command only, that
/// command, as the stop's message gives them ("what 'id' in command 'where'").
struct Defect {
    std::string_view what; ///< a fixed text of the check
    std::string id;        ///< the id or name it is about, copied
    std::string where{};   ///< the command it shows in, when only one; else empty
    /// Equal when the description, the id and the command are.
    friend bool operator==(const Defect&, const Defect&) = default;
};

/// The first defect of the tree, or nothing when it is sound: the same check
/// as check_tree, for a caller that builds trees from outside data and must
/// refuse a defective one instead of stopping. It leaves the tree unproven:
/// matching checks it again (or mark_verified records that it passed).
inline std::optional<Defect> find_defect(const Tree& tree) {
    detail::CheckScratch scratch;
    scratch.keep_going = true;
    detail::check_tree_into(tree, scratch);
    if (!scratch.defective) return std::nullopt;
    return Defect{scratch.defect_what, std::string(scratch.defect_id), std::string(scratch.defect_where)};
}

namespace detail {
// The nodes of a constant grammar, made and checked at compile time.
template <TreeSize Size> struct TreeImage {
    std::array<CommandNode, Size.commands> commands{};
    std::array<ArgNode, Size.args> args{};
    std::array<GroupNode, Size.groups> groups{};
    std::array<AliasNode, Size.aliases> aliases{};
    std::array<RelationNode, Size.relations> relations{};
    std::array<ValueSettings, Size.values> values{};
    std::array<HelpLayout, Size.layouts> layouts{};
    std::array<CommandSettings, Size.settings> settings{};
    std::array<ArgCompleter, Size.completers> completers{};
};

// A defect and its id as one text, fit to be a template argument: the
// compiler shows it where it names the template below.
struct DefectText {
    char text[160]{};

    constexpr DefectText() = default;
    constexpr DefectText(std::string_view what, std::string_view id, std::string_view where = {}) {
        std::size_t n = 0;
        const auto put = [&](std::string_view part) {
            for (char c : part)
                if (n + 1 < sizeof text) text[n++] = c;
        };
        put(what);
        put(" '");
        put(id);
        put("'");
        if (where.empty()) return;
        put(" in command '");
        put(where);
        put("'");
    }
    constexpr bool empty() const noexcept { return text[0] == 0; }
    constexpr std::size_t size() const noexcept {
        std::size_t n = 0;
        while (n < sizeof text && text[n] != 0) ++n;
        return n;
    }
    constexpr const char* data() const noexcept { return text; }
};

// Instantiated only for a defective constant grammar, whose defect and id
// it carries: the compiler's first line names it, e.g. GCC's
//   In instantiation of 'struct vur::cmdline::detail::defect_in_constant_grammar<
//       vur::cmdline::detail::DefectText{"duplicate long name 'name'"}>'
// A compiler that takes a computed message (C++26) says it in the message.
template <DefectText Defect> struct defect_in_constant_grammar {
#if __cpp_static_assert >= 202306L
    static_assert(Defect.empty(), Defect);
#else
    static_assert(Defect.empty(), "the constant grammar has the defect named in the line above");
#endif
};

// Clang shows a text held in a template argument as numbers, cut short
// after ten; as a list of characters the defect and its id can be read in
// the note that follows the error:
//   in instantiation of template class 'vur::cmdline::detail::
//       defect_in_constant_grammar_spelled<'d', 'u', 'p', ...>'
template <char... Text> struct defect_in_constant_grammar_spelled {
    static_assert(sizeof...(Text) == 0, "the constant grammar has the defect spelled out in the note below");
};
template <DefectText Defect, std::size_t... I> constexpr void spell_defect(std::index_sequence<I...>) {
    (void)defect_in_constant_grammar_spelled<Defect.text[I]...>{};
}
template <DefectText Defect> constexpr void report_defect() {
#if defined(__clang__) && !(__cpp_static_assert >= 202306L)
    spell_defect<Defect>(std::make_index_sequence<Defect.size()>{});
#else
    (void)defect_in_constant_grammar<Defect>{};
#endif
}

struct Measured {
    TreeSize size;
    DefectText defect;
};

template <auto Build> consteval Measured measure_checked() {
    Tree tree;
    Build(tree);
    CheckScratch scratch;
    check_tree_into(tree, scratch);
    return {tree.size(), scratch.defective ? DefectText(scratch.defect_what, scratch.defect_id, scratch.defect_where)
                                           : DefectText()};
}

template <auto Build> consteval TreeSize measure() {
    constexpr Measured measured = measure_checked<Build>();
    if constexpr (!measured.defect.empty()) report_defect<measured.defect>();
    return measured.size;
}

// Whether a constant grammar has what validation's relation part looks at:
// a command with relations or an exclusive argument, a required argument, a
// list of conflicts, or a group.
template <class I> consteval bool needs_relation_ops(const I& image) {
    for (const CommandNode& c : image.commands)
        if (c.related) return true;
    for (const ArgNode& a : image.args)
        if (a.required || !a.conflicts.empty()) return true;
    // Any group: one that takes one member is validated there too.
    return image.groups.size() != 0;
}

// Whether an argument of a constant grammar has value settings.
template <class I> consteval bool needs_value_ops(const I& image) {
    for (const ArgNode& a : image.args)
        if (a.extended()) return true;
    return false;
}

template <auto Build, TreeSize Size> consteval TreeImage<Size> image() {
    Tree tree;
    Build(tree);
    TreeImage<Size> out;
    for (std::size_t i = 0; i < Size.commands; ++i) out.commands[i] = tree.command(static_cast<Index>(i));
    for (std::size_t i = 0; i < Size.args; ++i) out.args[i] = tree.arg(static_cast<Index>(i));
    for (std::size_t i = 0; i < Size.groups; ++i) out.groups[i] = tree.group(static_cast<Index>(i));
    for (std::size_t i = 0; i < Size.aliases; ++i) out.aliases[i] = tree.alias(static_cast<Index>(i));
    for (std::size_t i = 0; i < Size.relations; ++i) out.relations[i] = tree.relation(static_cast<Index>(i));
    // Every record is its one node's.
    for (std::size_t i = 0; i < Size.args; ++i) {
        const ArgNode& a = tree.arg(static_cast<Index>(i));
        if (a.values != none) out.values[a.values] = tree.values(a);
        if (a.layout != none) out.layouts[a.layout] = tree.layout(a);
    }
    for (std::size_t i = 0; i < Size.commands; ++i) {
        const CommandNode& c = tree.command(static_cast<Index>(i));
        if (c.settings != none) out.settings[c.settings] = tree.settings(c);
    }
    for (std::size_t i = 0; i < Size.completers; ++i) out.completers[i] = tree.completer_at(static_cast<Index>(i));
    return out;
}
} // namespace detail

/// The size of the tree `Build` makes, measured (and checked) at compile time.
template <auto Build> inline constexpr TreeSize checked_size = detail::measure<Build>();

namespace detail {
template <auto Build> inline constexpr TreeImage<checked_size<Build>> tree_image = image<Build, checked_size<Build>>();
} // namespace detail

namespace fast {
namespace detail {
template <auto Build> inline constexpr Size size_v = measure(cmdline::detail::tree_image<Build>);
template <auto Build> inline constexpr Image<size_v<Build>> image_v =
    lay_out<size_v<Build>>(cmdline::detail::tree_image<Build>);
} // namespace detail

/// The layout of the constant grammar `Build` for the common path (fast.hpp),
/// made at compile time. Its commands are numbered as the tree's; each
/// command's slots are its own arguments in order, from `first_slot` on.
template <auto Build>
inline constexpr Layout layout_of{detail::image_v<Build>.commands.data(),    detail::image_v<Build>.slots.data(),
                                  detail::image_v<Build>.names.data(),       detail::image_v<Build>.buckets.data(),
                                  detail::image_v<Build>.positionals.data(), detail::image_v<Build>.children.data(),
                                  detail::image_v<Build>.defaults.data()};
/// How many slots the layout of `Build` has: one per argument of each command.
template <auto Build> inline constexpr std::size_t slot_count = detail::size_v<Build>.slots;
/// How many commands the tree of `Build` has.
template <auto Build> inline constexpr std::size_t command_count = detail::size_v<Build>.commands;
} // namespace fast

/// Builds a constant grammar: `Build` (a constexpr function taking a Tree&)
/// runs at compile time, where the tree is checked and its nodes become a
/// constant image; the tree returned refers to that image, so building costs
/// nothing at run time, and is marked as checked so that matching does not
/// check it again, and carries the layout made for it (fast.hpp), through
/// which it finds subcommands by their names. A defect in the grammar does not
/// compile. Changing the tree afterwards first copies the nodes into `memory`.
template <auto Build> Tree build_checked(std::pmr::memory_resource* memory) {
    const auto& image = detail::tree_image<Build>;
    Tree tree(Tree::Resource{Tree::resource(memory)}); // the one constructor that does not bring the run-time check
    tree.commands_.borrow(image.commands);
    tree.args_.borrow(image.args);
    tree.groups_.borrow(image.groups);
    tree.aliases_.borrow(image.aliases);
    if constexpr (checked_size<Build>.relations != 0) tree.relations_.borrow(image.relations);
    if constexpr (checked_size<Build>.values != 0) tree.values_.borrow(image.values);
    if constexpr (checked_size<Build>.layouts != 0) tree.layouts_.borrow(image.layouts);
    if constexpr (checked_size<Build>.settings != 0) tree.settings_.borrow(image.settings);
    if constexpr (checked_size<Build>.completers != 0) tree.completers_.borrow(image.completers);
    if constexpr (detail::needs_relation_ops(detail::tree_image<Build>)) tree.relation_ops_ = &detail::relation_ops;
    if constexpr (detail::needs_value_ops(detail::tree_image<Build>)) tree.value_ops_ = &detail::value_ops;
    tree.verified_ = true;
    tree.layout_ = &fast::layout_of<Build>;
    return tree;
}

} // namespace vur::cmdline
