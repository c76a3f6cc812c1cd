// The common path of a constant grammar, laid out at compile time.
//
// Most command lines use a small part of what the engine can do: a
// subcommand or two, options by their exact names, flags, positionals and
// lists, defaults. For those, everything matching looks up is known when a
// constant grammar is compiled, so it is laid out here once: per command, a
// hash table of its subcommand words and one of its long names, its
// positionals in order, and bit sets of what each argument may not be given
// with, what is required and what is filled in when absent. A read over
// this layout takes each word once, resolves it to an index, and hands the
// value straight to where it belongs: through a `Sink` (such as the fields
// of the typed layer's structs), with nothing built and nothing looked up
// by text afterwards, or into a match (`match()` reads a constant grammar's
// line this way first), built as the full matcher builds it. One word loop
// serves both (common_read.hpp in the library).
//
// The read only ever accepts: it declines a line as soon as the line needs
// anything outside the common path (a refusal, help or version, `--`, a
// command with relations, groups, global arguments or the value settings),
// and the caller then matches the line fully, which gives the exact result
// or refusal. A command is on the common path when none of its own settings
// or arguments' settings needs the full matcher; that is decided here, at
// compile time, so a grammar pays nothing for features it does not use,
// and a grammar that uses them keeps them exactly.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "vur/cmdline/tree.hpp"
#include "vur/cmdline/words.hpp"

namespace vur::cmdline::fast {

/// A command with more arguments than bits in a set takes the full path.
inline constexpr std::size_t max_slots = 64;

/// One argument of a command, in the command's own order (generated help and
/// version last).
struct Slot {
    const KindInfo* kind = nullptr; ///< what converts its values
    std::uint64_t conflicts = 0; ///< the command's slots it may not be given with, either side naming the other
    Index fill = none;           ///< its default, in the layout's defaults; none without one
    char short_name = 0;              ///< 0 when none; always ASCII (common_command)
    bool positional : 1 = false;      ///< named by its place, not by a flag
    bool flag : 1 = false;            ///< takes no value: its value is whether it was given
    bool repeatable : 1 = false;      ///< appends: a later occurrence adds values
    bool takes_following : 1 = false; ///< an option whose value is followed by more, while they are no options
    bool list : 1 = false;            ///< a positional of several values
    bool trailing : 1 = false;        ///< a positional that, once begun, takes every word after it
    bool informational : 1 = false;   ///< help or version: the full path answers
};

/// The default of a slot that has one: as written, and as its kind converted
/// it when the grammar was compiled.
struct Default {
    std::string_view text;  ///< as the grammar wrote it
    std::uint64_t bits = 0; ///< as its kind converted it
};

/// A word that selects something: a subcommand (by name or alias; `target`
/// its place among the command's subcommands) or a long option (its slot).
struct Name {
    std::string_view text; ///< the word, without dashes
    Index target = none;   ///< the subcommand's place or the option's slot
};

/// One command of the layout, numbered as the tree's commands.
struct Command {
    /// Its slots: `slot_count` from `first_slot` on, in the layout's slots.
    ///@{
    Index first_slot = 0, slot_count = 0;
    ///@}
    /// Its positionals, in order: where they start in the layout's positionals, and how many.
    ///@{
    Index first_positional = 0, positional_count = 0;
    ///@}
    /// Its subcommands, in order: where they start in the layout's children, and how many.
    ///@{
    Index first_child = 0, child_count = 0;
    ///@}
    /// Hash tables into `names` of its subcommand words and of its long
    /// names: where each starts in the buckets, and `*_size` buckets (a power
    /// of two, at least twice the entries, so a probe always ends), none when empty.
    ///@{
    Index sub_table = 0, sub_size = 0;
    Index long_table = 0, long_size = 0;
    ///@}
    std::uint64_t required = 0; ///< slots that must be given: required, with no default
    std::uint64_t filled = 0;   ///< flags and defaulted slots: written at the end, given or not
    bool common = false;        ///< this command's lines can take the common path
    bool help_when_empty = false;  ///< given nothing, it shows its help (the full path answers)
    bool needs_subcommand = false; ///< a line that ends without a subcommand is refused
};

/// The layout, as the read sees it.
struct Layout {
    const Command* commands = nullptr;  ///< per command of the tree
    const Slot* slots = nullptr;        ///< every command's slots, command after command
    const Name* names = nullptr;        ///< the entries of the hash tables
    const Index* buckets = nullptr;     ///< the hash tables: indices into `names`, none for empty
    const Index* positionals = nullptr; ///< the slot numbers of each command's positionals
    const Index* children = nullptr;    ///< the tree indices of each command's subcommands
    const Default* defaults = nullptr;  ///< the defaults slots fill in
};

/// Where the values go. Each command has an object, made when the command is
/// entered (`enter`, from its parent's object); each slot writes into its
/// command's object. The arrays run parallel to the layout's commands and
/// slots; a null `enter` makes entering that command decline the line.
struct SlotSink {
    /// Stores one value (`text` as typed, `bits` as the kind converted it)
    /// where the slot's value lives in `object`; a list adds it.
    void (*write)(void* object, std::string_view text, std::uint64_t bits) = nullptr;
    void (*reserve)(void* object, std::size_t values) = nullptr; ///< lists: room for this many more
};
/// Where a read writes: per slot how, per command how its object is made.
struct Sink {
    const SlotSink* slots = nullptr; ///< parallel to the layout's slots
    /// Parallel to the layout's commands: makes the command's object inside
    /// its parent's and returns it; null declines a line that enters it.
    void* (* const* enter)(void* parent) = nullptr;
    /// Per command, the flags whose absent value (false) a freshly made
    /// object already holds: not written again.
    const std::uint64_t* fresh = nullptr;
};

/// Reads `words` (element 0 being the program's name) over `layout` into
/// `root` (the root command's object) through `sink`. True when the line
/// took the common path to its end and everything is written; false when it
/// declined, after which what was written to `root` is to be discarded.
/// `root` is freshly made, as the sink's `enter` makes the other commands'
/// objects. What the sink throws (running out of memory) goes through.
bool read(const Layout& layout, const Sink& sink, Words words, void* root);

// ---- laying a constant grammar out -------------------------------------------------

/// The hash of a word in a table: its length and three of its bytes, which
/// tell the names of one command apart well enough for a probe or two.
constexpr std::size_t hash(std::string_view word) noexcept {
    const std::size_t n = word.size();
    if (n == 0) return 0;
    const auto at = [&](std::size_t i) { return static_cast<std::size_t>(static_cast<unsigned char>(word[i])); };
    return n * 7 + at(0) * 3 + at(n - 1) + at(n / 2) * 5;
}

/// How many of each array a layout has: the sizes of its Image.
struct Size {
    /// The length of each of Layout's arrays of the same name.
    ///@{
    std::size_t commands = 0, slots = 0, names = 0, buckets = 0, positionals = 0, children = 0, defaults = 0;
    ///@}
};

/// The arrays of a layout, made at compile time and kept as a constant; a
/// Layout points into them. Each array but the commands has one element
/// more than it needs, so that none is of size zero.
template <Size S> struct Image {
    std::array<Command, S.commands> commands{};         ///< as Layout::commands
    std::array<Slot, S.slots + 1> slots{};              ///< as Layout::slots
    std::array<Name, S.names + 1> names{};              ///< as Layout::names
    std::array<Index, S.buckets + 1> buckets{};         ///< as Layout::buckets
    std::array<Index, S.positionals + 1> positionals{}; ///< as Layout::positionals
    std::array<Index, S.children + 1> children{};       ///< as Layout::children
    std::array<Default, S.defaults + 1> defaults{};     ///< as Layout::defaults
};

namespace detail {

constexpr std::size_t table_size(std::size_t entries) noexcept {
    if (entries == 0) return 0;
    std::size_t n = 2;
    while (n < 2 * entries) n *= 2;
    return n;
}

// Whether the full matcher has nothing to do for `cmd` that this layout
// does not: every setting that changes how its words are matched or
// validated sends its lines down the full path.
template <class I> constexpr const CommandSettings& settings_of(const I& image, const CommandNode& c) {
    if constexpr (requires { image.settings_of(c); }) return image.settings_of(c); // a tree's own lookup
    else return c.settings != none ? image.settings[c.settings] : cmdline::detail::no_command_settings;
}

template <class I> constexpr bool common_command(const I& image, Index cmd) {
    const CommandNode& c = image.commands[cmd];
    const CommandSettings& settings = settings_of(image, c);
    // A word of any command may name an argument file, which the full path reads.
    if (settings_of(image, image.commands[0]).argument_files) return false;
    if (c.role != CommandRole::Run || c.external_subcommands || settings.infer_subcommands || settings.infer_long_args ||
        c.multicall || c.args_conflicts_with_subcommands || c.subcommand_precedence_over_arg ||
        c.subcommand_negates_reqs || c.related || c.inherits_globals || c.declares_globals || c.args_override_self ||
        c.first_group != none || settings.no_binary_name || settings.allow_missing_positional ||
        settings.ignore_errors)
        return false;
    std::size_t count = 0;
    bool list_seen = false; // a positional after a list takes the list's last word: the full path's
    for (Index a = c.first_arg; a != none; a = image.args[a].next) {
        const ArgNode& arg = image.args[a];
        ++count;
        if (arg.positional()) {
            if (list_seen) return false;
            list_seen = many(arg, cmdline::detail::no_value_settings); // with value settings, it returns below
        }
        if (arg.extended() || arg.exclusive || arg.global || arg.first_relation != none) return false;
        // The read takes a cluster byte by byte: a short name past ASCII is the full path's.
        if (arg.short_name >= 0x80) return false;
        switch (arg.action) {
        case Action::Set:
        case Action::Append:
        case Action::SetTrue:
        case Action::Help:
        case Action::HelpShort:
        case Action::HelpLong:
        case Action::Version: break;
        default: return false;
        }
    }
    if (count > max_slots) return false;
    // Subcommands chosen as flags are looked for among the options.
    for (Index s = c.first_sub; s != none; s = image.commands[s].next_sibling) {
        if (settings_of(image, image.commands[s]).short_flag != 0 || !settings_of(image, image.commands[s]).long_flag.empty())
            return false;
        for (Index a = image.commands[s].first_alias; a != none; a = image.aliases[a].next)
            if (image.aliases[a].form != AliasForm::Name) return false;
    }
    return true;
}

template <class I> constexpr Size measure(const I& image) {
    Size size;
    size.commands = image.commands.size();
    for (Index cmd = 0; cmd < image.commands.size(); ++cmd) {
        const CommandNode& c = image.commands[cmd];
        std::size_t words = 0, longs = 0;
        for (Index s = c.first_sub; s != none; s = image.commands[s].next_sibling) {
            ++size.children;
            ++words;
            for (Index a = image.commands[s].first_alias; a != none; a = image.aliases[a].next)
                words += image.aliases[a].form == AliasForm::Name;
        }
        for (Index a = c.first_arg; a != none; a = image.args[a].next) {
            ++size.slots;
            if (image.args[a].has_default && image.args[a].takes_value()) ++size.defaults;
            if (image.args[a].positional()) ++size.positionals;
            if (!image.args[a].long_name.empty()) ++longs;
        }
        size.names += words + longs;
        size.buckets += table_size(words) + table_size(longs);
    }
    return size;
}

template <class O> constexpr void add_to_table(O& out, Index table, Index table_size, Index& next_name,
                                       std::string_view text, Index target) {
    out.names[next_name] = {text, target};
    for (std::size_t i = hash(text);; ++i) {
        Index& bucket = out.buckets[table + (i & (table_size - 1))];
        if (bucket == none) {
            bucket = next_name++;
            return;
        }
    }
}

// Lays `image` (a tree's nodes) out into `out`, whose arrays have the sizes
// measure() gives: an Image at compile time, vectors at run time.
template <class O, class I> constexpr void lay_out_into(O& out, const I& image) {
    for (Index& b : out.buckets) b = none;
    Index slot = 0, name = 0, bucket = 0, positional = 0, child = 0, fill = 0;
    for (Index cmd = 0; cmd < image.commands.size(); ++cmd) {
        const CommandNode& c = image.commands[cmd];
        Command& fc = out.commands[cmd];
        fc.common = common_command(image, cmd);
        fc.help_when_empty = c.arg_required_else_help;
        fc.needs_subcommand = c.subcommand_required || c.multicall;

        // Subcommands, in order, and the words that choose them.
        fc.first_child = child;
        std::size_t words = 0;
        for (Index s = c.first_sub; s != none; s = image.commands[s].next_sibling) {
            out.children[child++] = s;
            ++words;
            for (Index a = image.commands[s].first_alias; a != none; a = image.aliases[a].next)
                words += image.aliases[a].form == AliasForm::Name;
        }
        fc.child_count = child - fc.first_child;
        fc.sub_table = bucket;
        fc.sub_size = static_cast<Index>(table_size(words));
        bucket += fc.sub_size;
        Index ordinal = 0;
        for (Index s = c.first_sub; s != none; s = image.commands[s].next_sibling, ++ordinal) {
            add_to_table(out, fc.sub_table, fc.sub_size, name, image.commands[s].name, ordinal);
            for (Index a = image.commands[s].first_alias; a != none; a = image.aliases[a].next)
                if (image.aliases[a].form == AliasForm::Name)
                    add_to_table(out, fc.sub_table, fc.sub_size, name, image.aliases[a].name, ordinal);
        }

        // Arguments, in order.
        fc.first_slot = slot;
        fc.first_positional = positional;
        std::size_t longs = 0;
        for (Index a = c.first_arg; a != none; a = image.args[a].next) {
            const ArgNode& arg = image.args[a];
            const Index j = slot - fc.first_slot;
            Slot& fs = out.slots[slot++];
            fs.kind = arg.kind;
            fs.short_name = arg.short_name < 0x80 ? static_cast<char>(arg.short_name) : 0;
            fs.positional = arg.positional();
            fs.flag = !arg.takes_value();
            fs.repeatable = arg.action == Action::Append;
            fs.takes_following = !arg.positional() && arg.one_or_more;
            // Only an argument without value settings is read here (common_command).
            fs.list = arg.positional() && many(arg, cmdline::detail::no_value_settings);
            fs.trailing = arg.positional() && arg.trailing;
            fs.informational = arg.informational();
            const bool has_default = arg.has_default && arg.takes_value();
            if (has_default) {
                fs.fill = fill;
                out.defaults[fill++] = {arg.default_value, arg.default_bits};
            }
            if (arg.positional()) out.positionals[positional++] = j;
            if (!arg.long_name.empty()) ++longs;
            if (j < max_slots) {
                const std::uint64_t bit = std::uint64_t{1} << j;
                if (arg.required && !has_default) fc.required |= bit;
                if ((!arg.takes_value() && !arg.informational()) || has_default) fc.filled |= bit;
            }
        }
        fc.slot_count = slot - fc.first_slot;
        fc.positional_count = positional - fc.first_positional;
        fc.long_table = bucket;
        fc.long_size = static_cast<Index>(table_size(longs));
        bucket += fc.long_size;
        for (Index a = c.first_arg, j = 0; a != none; a = image.args[a].next, ++j)
            if (!image.args[a].long_name.empty())
                add_to_table(out, fc.long_table, fc.long_size, name, image.args[a].long_name, j);

        // Conflicts hold both ways: each side's set names the other. One
        // with what is not an argument of the command (a group) needs the
        // full path.
        if (fc.common) {
            for (Index a = c.first_arg, j = 0; a != none; a = image.args[a].next, ++j)
                for (std::string_view id : image.args[a].conflicts) {
                    bool own = false;
                    for (Index b = c.first_arg, k = 0; b != none; b = image.args[b].next, ++k)
                        if (image.args[b].id == id) {
                            own = true;
                            out.slots[fc.first_slot + j].conflicts |= std::uint64_t{1} << k;
                            out.slots[fc.first_slot + k].conflicts |= std::uint64_t{1} << j;
                        }
                    fc.common = fc.common && own;
                }
        }
    }
}

template <Size S, class I> constexpr Image<S> lay_out(const I& image) {
    Image<S> out;
    lay_out_into(out, image);
    return out;
}

} // namespace detail

/// The layout of a tree built at run time, made from its nodes as a constant
/// grammar's is made at compile time, by the same rules. It refers to the
/// tree's names: valid while the tree lives unchanged. The tree is to be
/// checked first (matching checks it), so that its generated arguments are in it.
class TreeLayout {
public:
    /// Lays `tree` out; it must stay unchanged while the layout is used.
    explicit TreeLayout(const Tree& tree);
    TreeLayout(const TreeLayout&) = delete;
    TreeLayout& operator=(const TreeLayout&) = delete;
    /// The layout, as the read takes it.
    const Layout& layout() const noexcept { return layout_; }
    /// How many commands it lays out, as the tree has.
    std::size_t command_count() const noexcept { return commands.size(); }
    /// How many slots, every command's together and one more: the length a Sink's slots need.
    std::size_t slot_count() const noexcept { return slots.size(); }

private:
    template <class O, class I> friend constexpr void detail::lay_out_into(O& out, const I& image);
    template <class O>
    friend constexpr void detail::add_to_table(O& out, Index table, Index table_size, Index& next_name,
                                               std::string_view text, Index target);
    // The arrays `layout_` points into, each one element longer than it needs.
    std::vector<Command> commands;
    std::vector<Slot> slots;
    std::vector<Name> names;
    std::vector<Index> buckets, positionals, children;
    std::vector<Default> defaults;
    Layout layout_;
};

// `layout_of<Build>`, the layout of a constant grammar, is made where the
// grammar's image is (check.hpp).

} // namespace vur::cmdline::fast
