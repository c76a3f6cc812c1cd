// Matching an argument vector against a tree, what a match holds, and
// reading it as typed values.
//
// Every read removes what it reads. Reading an id the command does not
// declare, or reading it as another kind than declared, is a defect and
// stops the program. An external subcommand, whose name the user chose,
// declares nothing: reading its matches as a command's finds nothing, and
// its no_value is the refusal of an unknown subcommand.
#pragma once

#include <cstdint>
#include <memory_resource>
#include <memory>
#include <optional>
#include <string_view>
#include <type_traits>
#include <vector>

#include "vur/cmdline/environment.hpp"
#include "vur/cmdline/expected.hpp"
#include "vur/cmdline/refusal.hpp"
#include "vur/cmdline/tree.hpp"
#include "vur/cmdline/value_kind.hpp"
#include "vur/cmdline/words.hpp"

namespace vur::cmdline {

/// Where an argument's values came from, in order of precedence.
enum class ValueSource : std::uint8_t {
    CommandLine, ///< given on the command line
    Environment, ///< read from the argument's environment variable
    Default      ///< its default (or, for a flag, not given)
};

namespace detail {
struct ArgumentFileMatch;
struct CommonWriter;
struct Value {
    std::string_view text;
    std::uint64_t bits = 0; // the converted value, unless the kind's value is the text
    Index next = none;
    Index at = none; // clap's index of a value the words gave (ArgMatches::indices_of)
};
struct Slot {
    Index arg = none;
    Index first = none, last = none; // into values
    std::uint32_t occurrences = 0;
    Index seen = none; // when it first occurred: clap's index of its name, or a positional's of its first value
    bool removed = false;
    bool shared = false; // a global given at another level of the path, not this one's words
    ValueSource source = ValueSource::CommandLine; // of an argument that occurred
};
// Appends a value to a slot's chain: every source (the words, the
// environment, defaults) stores its values this one way.
inline void append_value(std::pmr::vector<Value>& values, Slot& slot, std::string_view text, std::uint64_t bits,
                         Index at = none) {
    const auto v = static_cast<Index>(values.size());
    values.push_back({text, bits, none, at});
    if (slot.last == none) slot.first = v;
    else values[slot.last].next = v;
    slot.last = v;
}
struct Level {
    Index command = none; // none for an external subcommand
    Index first_slot = 0;
    Index slot_count = 0;
    Index sub_level = none;
    std::string_view sub_name;
    Index external_first = none; // words of an external subcommand
    Index parent_level = none;   // an external subcommand's: the level it stands under
    bool sub_removed = false;
    bool external_removed = false;
    bool related = false; // some argument or group of the command declares a relation
    bool partial = false; // holds only the inherited globals its words gave: the rest are read above it
    Index read_at = 0; // where the next read looks first: after the last one found, as reads go in order
};
} // namespace detail

/// The values of one argument, or the words of an external subcommand, in
/// command-line order, read as the kind `K`; empty when none are stored. A
/// plain value, so `for (auto v : m.remove_many<K>(id))` is safe.
template <class K> class ValueList {
public:
    /// A forward iterator over the values, each read as `K::type`.
    class iterator {
    public:
        using value_type = typename K::type;    ///< what a value reads as
        using difference_type = std::ptrdiff_t; ///< as iterators have
        iterator() = default;
        /// At value `i` of the match's `values`; `none` is the end.
        iterator(const detail::Value* values, Index i) : values_(values), i_(i) {}
        /// The value here, read as its kind.
        value_type operator*() const {
            return detail::unpack<value_type>(values_[i_].text, values_[i_].bits);
        }
        /// The next value.
        iterator& operator++() {
            i_ = values_[i_].next;
            return *this;
        }
        /// The next value, returning this one.
        iterator operator++(int) {
            auto copy = *this;
            ++*this;
            return copy;
        }
        /// Whether both are at the same value.
        bool operator==(const iterator& o) const { return i_ == o.i_; }
        /// Which occurrence of its argument the value here came from,
        /// counting from 1 (`--tag a b --tag c`: 1, 1, 2), for a reading
        /// that keeps each occurrence's values apart. Told for values the
        /// line gives an argument with value settings (a count of values, a
        /// delimiter, ...); 0 for others.

    private:
        const detail::Value* values_ = nullptr;
        Index i_ = none;
    };
    ValueList() = default;
    /// The values linked from `first` in the match's `values`, up to `stop`
    /// (a value of the same list, or none for all).
    ValueList(const detail::Value* values, Index first, Index stop = none)
        : values_(values), first_(first), stop_(stop) {}
    iterator begin() const { return {values_, first_}; } ///< the first value
    iterator end() const { return {values_, stop_}; }    ///< past the last value
    bool empty() const noexcept { return first_ == stop_; } ///< whether none is stored
    explicit operator bool() const noexcept { return !empty(); } ///< whether any is stored
    /// How many values, counted (a walk of the list).
    std::size_t size() const {
        std::size_t n = 0;
        for (Index i = first_; i != stop_; i = values_[i].next) ++n;
        return n;
    }

private:
    const detail::Value* values_ = nullptr;
    Index first_ = none;
    Index stop_ = none;
};

class Matches;
struct SubcommandMatch;

/// A view of one command's part of a match.
class ArgMatches {
public:
    /// The part of `matches` that level `level` holds (0: the root command).
    ArgMatches(Matches& matches, Index level) noexcept : m_(&matches), level_(level) {}

    /// The tree matched: a refusal made here is formatted against it.
    const Tree& tree() const noexcept;
    /// The name of the subcommand chosen, as declared (an alias or inferred
    /// prefix reads as the name; an external one as given); nothing when none
    /// was chosen or it was read.
    std::optional<std::string_view> subcommand_name() const noexcept;
    /// The subcommand chosen and its part of the match; nothing when none was
    /// chosen or it was read before.
    std::optional<SubcommandMatch> remove_subcommand() noexcept;
    /// Whether this is the part of an external subcommand
    /// (allow_external_subcommands) whose words are not read yet.
    bool has_external_values() const noexcept;
    /// The words after an external subcommand's name, in this part of
    /// the match, read as `K`: Raw (as given) unless the command names a kind
    /// for them (external_subcommand_kind), and reading them as another is a
    /// defect. Empty in another part, or when they were read before.
    template <ValueKind K = Raw> ValueList<K> remove_external_values() noexcept {
        const Index first = take_external(kind_of<K>);
        return first == none ? ValueList<K>() : ValueList<K>(values(), first);
    }

    /// The one value of `id` (a flag: whether it was given), or nothing when
    /// none is stored or it was read before.
    template <ValueKind K> std::optional<typename K::type> remove_one(std::string_view id) {
        const detail::Slot* s = take(id, kind_of<K>);
        if (s == nullptr) return std::nullopt;
        if constexpr (std::is_same_v<K, Flag> || std::is_same_v<K, Counter>) return flag_value<K>(*s);
        else return detail::unpack<typename K::type>(values()[s->first].text, values()[s->first].bits);
    }
    /// Every value of `id`, in command-line order; an empty list when none
    /// is stored or they were read before.
    template <ValueKind K> ValueList<K> remove_many(std::string_view id) {
        const detail::Slot* s = take(id, kind_of<K>);
        if (s == nullptr) return {};
        return ValueList<K>(values(), s->first);
    }
    /// The values of `id` grouped by the occurrence that gave them, in
    /// command-line order (clap's remove_occurrences); the environment's
    /// value or the defaults are one occurrence. Empty when none is stored
    /// or they were read before. An occurrence that gave no value (a bare
    /// optional one without a missing-value default) is not among them.
    template <ValueKind K>
        requires(!std::is_same_v<K, Flag> && !std::is_same_v<K, Counter>)
    std::vector<ValueList<K>> remove_occurrences(std::string_view id) {
        const detail::Slot* s = take(id, kind_of<K>);
        std::vector<ValueList<K>> out;
        if (s == nullptr) return out;
        for (Index first = s->first; first != none;) {
            const Index stop = occurrence_end(first);
            out.emplace_back(values(), first, stop);
            first = stop;
        }
        return out;
    }

    /// Whether the argument was given on the command line (not from the
    /// environment, not defaulted); never, in an external subcommand.
    bool given(std::string_view id) const;
    /// Where the argument's value came from; nothing when it has none. A flag
    /// always has one (Default when not given).
    std::optional<ValueSource> value_source(std::string_view id) const;

    /// clap's index of each value of `id`, in order: the command's name is
    /// 0, and each word after it, each letter of a cluster and each value
    /// (each piece a delimiter makes, each missing-value default) takes the
    /// next; "--" takes none. A flag's is its name's where it first occurred.
    /// Values from the environment, then defaults, in declaration order,
    /// take the indices after the words. Empty when `id` holds no value.
    /// A subcommand counts from 0 again, its name being 0.
    std::vector<std::size_t> indices_of(std::string_view id) const;
    /// The first of indices_of(id); nothing when it holds no value.
    std::optional<std::size_t> index_of(std::string_view id) const;
    /// Whether any argument was given on the command line or by the
    /// environment (a global given at another level of the path too).
    bool args_present() const;
    /// The ids of the arguments that hold a value, a default or a flag's
    /// absence included, in clap's order: given on the command line as
    /// they first occurred, then from the environment, then defaulted, each
    /// in declaration order. Help and version arguments are never among them.
    std::vector<std::string_view> ids() const;
    /// The part of the match of the subcommand `name` (as declared, or an
    /// external one as typed) when it is the one chosen; nothing otherwise,
    /// or when it was read before (remove_subcommand).
    std::optional<ArgMatches> subcommand_matches(std::string_view name) const noexcept;

    /// Refusals for a caller whose typed model finds the match wanting; format
    /// them like any other (format.hpp). In an external subcommand each is
    /// shown against the command it stands under, and no_value refuses the
    /// external subcommand's name as an unknown subcommand.
    Refusal no_value(std::string_view id) const;
    Refusal no_subcommand() const; ///< the command needs a subcommand
    Refusal unknown_subcommand(std::string_view name) const; ///< `name` names no subcommand

private:
    // A flag's value: a stored one (from the environment, or a SetFalse
    // flag's) if any, else whether it was given, or how often (at most 255)
    // for a count.
    template <class K> typename K::type flag_value(const detail::Slot& s) const {
        if (s.first != none) [[unlikely]]
            return detail::unpack<typename K::type>(values()[s.first].text, values()[s.first].bits);
        if constexpr (std::is_same_v<K, Counter>) return static_cast<std::uint8_t>(s.occurrences < 255 ? s.occurrences : 255);
        else return s.occurrences != 0;
    }
    // The slot of `id`, marked as read; null when it holds no value (a flag
    // always has one) or was read before.
    const detail::Slot* take(std::string_view id, const KindInfo& kind);
    const detail::Value* values() const noexcept;
    // The first word of the external subcommand of this part, marked as read;
    // none when there is none to read. Read as another kind than the command
    // gives its words, a defect.
    Index take_external(const KindInfo& kind) noexcept;
    detail::Level& level() const noexcept;
    // The value after the last of the occurrence that begins at `first`:
    // where clap's indices stop following one another, or none.
    Index occurrence_end(Index first) const noexcept;
    // Appends the indices of slot `s` (this level's, or one above it reads) to `out`.
    void indices(Index s, std::vector<std::size_t>& out) const;
    // The slots the level reads: its own, then the globals it reads above.
    std::vector<Index> held() const;
    // The slot of `id` in this level, or none: looked for from where the
    // last one was found, so reading every argument in order is linear.
    Index slot_of(std::string_view id) const noexcept;
    Index inherited_slot_of(std::string_view id) const noexcept;
    bool holds_slot(Index s) const noexcept; // whether slot `s` is this level's own
    Index shown_command() const noexcept;
    Refusal reading(Reason reason, std::string_view word) const;
    Matches* m_;
    Index level_;
};

/// A subcommand of the tree, or an external one (a word the command takes
/// as the name of a program of its own, see allow_external_subcommands):
/// its name as typed and its words in `matches.remove_external_values()`.
/// An external one never carries the name or alias of a subcommand of the
/// tree, so a program may dispatch on `name` alone; `external` says which
/// it is without comparing names.
struct SubcommandMatch {
    std::string_view name; ///< as declared; an external one's as typed
    ArgMatches matches; ///< its arguments and its own subcommand
    bool external = false; ///< an external subcommand
};

/// What a command line matched: the values of each command chosen on the
/// way down, read through root() and the subcommands' ArgMatches. Refers to
/// the tree and the words, which must outlive it.
class Matches {
public:
    /// An empty match of `tree`, storing into `memory`; made by match().
    Matches(const Tree& tree, std::pmr::memory_resource* memory, const Environment* env = nullptr)
        : tree_(&tree), env_(env), levels_(memory), slots_(memory), values_(memory), read_above_(nullptr, &free) {}

    ArgMatches root() noexcept { return {*this, 0}; }    ///< the root command's part
    const Tree& tree() const noexcept { return *tree_; } ///< the tree matched

private:
    friend class ArgMatches;
    friend class Matcher;
    friend class Validator;
    friend struct detail::ArgumentFileMatch;
    friend struct detail::CommonWriter;
    const Tree* tree_;
    const Environment* env_; // where variables are read while matching; null for the process's
    std::pmr::vector<detail::Level> levels_;
    std::pmr::vector<detail::Slot> slots_;
    std::pmr::vector<detail::Value> values_;
    // The slots of levels above that a level read as its inherited globals':
    // each read once at each level, as its own are. Made at the first such read.
    struct ReadAbove;
    static void free(ReadAbove* r) noexcept;
    std::unique_ptr<ReadAbove, void (*)(ReadAbove*) noexcept> read_above_;
    detail::KeptWords kept_; // the words read from argument files, which values refer to
};

/// Matches `words` (element 0 being the program's name) against the tree.
/// Help, version and help-on-empty come back as refusals too. A tree not
/// built by `build_checked` is checked first (a defect stops the program).
/// The words and the tree are referred to, not copied: they must outlive the
/// match and the refusal.
Expected<Matches, Refusal> match(const Tree& tree, Words words,
                                 std::pmr::memory_resource* memory = std::pmr::get_default_resource());

/// As match(), for a line the common path has read and declined already
/// (`typed::read_common` returned false): the full matcher reads it at once.
Expected<Matches, Refusal> match_declined(const Tree& tree, Words words,
                                          std::pmr::memory_resource* memory = std::pmr::get_default_resource());

namespace detail {
/// The match the common path (fast.hpp) makes of `words` over `layout`, a
/// layout of the checked `tree`; none when the line needs the full matcher.
/// What match() gives a constant grammar's line the common path takes: for
/// holding the two against each other on any tree.
std::optional<Matches> match_common(const Tree& tree, const fast::Layout& layout, Words words,
                                    std::pmr::memory_resource* memory = std::pmr::get_default_resource());
} // namespace detail
/// The same, reading the arguments' environment variables from `env`
/// rather than the process's environment.
Expected<Matches, Refusal> match(const Tree& tree, Words words, const Environment& env,
                                 std::pmr::memory_resource* memory = std::pmr::get_default_resource());

} // namespace vur::cmdline
