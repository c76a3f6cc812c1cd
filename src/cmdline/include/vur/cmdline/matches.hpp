// Matching an argument vector against a tree, and reading what matched.
#pragma once

#include <cstdint>
#include <expected>
#include <memory_resource>
#include <optional>
#include <string_view>

#include "vur/cmdline/error.hpp"
#include "vur/cmdline/output.hpp"
#include "vur/cmdline/tree.hpp"
#include "vur/cmdline/words.hpp"

namespace vur::cmdline {

namespace detail {
struct Value {
    std::string_view text;
    std::uint64_t number = 0;
    Index next = none;
};
struct Slot {
    Index arg = none;
    Index first = none, last = none; // into values
    std::uint32_t occurrences = 0;
    bool removed = false;
};
struct Level {
    Index command = none; // none for an external subcommand
    Index first_slot = 0;
    Index slot_count = 0;
    Index sub_level = none;
    std::string_view sub_name;
    Index external_first = none; // words of an external subcommand
    bool sub_removed = false;
    bool external_removed = false;
};
} // namespace detail

class Matches;

// The values of one argument, or the words of an external subcommand, in
// command-line order.
class ValueList {
public:
    class iterator {
    public:
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        iterator() = default;
        iterator(const detail::Value* values, Index i) : values_(values), i_(i) {}
        std::string_view operator*() const { return values_[i_].text; }
        iterator& operator++() {
            i_ = values_[i_].next;
            return *this;
        }
        iterator operator++(int) {
            auto copy = *this;
            ++*this;
            return copy;
        }
        bool operator==(const iterator& o) const { return i_ == o.i_; }

    private:
        const detail::Value* values_ = nullptr;
        Index i_ = none;
    };
    ValueList(const detail::Value* values, Index first) : values_(values), first_(first) {}
    iterator begin() const { return {values_, first_}; }
    iterator end() const { return {values_, none}; }
    std::size_t size() const;

private:
    const detail::Value* values_;
    Index first_;
};

struct SubcommandMatch;

// A view of one command's part of a match. Every read removes what it reads;
// reading an id the command does not declare, or reading it as another kind
// than declared, is a defect and stops the program.
class ArgMatches {
public:
    ArgMatches(Matches& matches, Index level) noexcept : m_(&matches), level_(level) {}

    std::optional<std::string_view> subcommand_name() const noexcept;
    std::optional<SubcommandMatch> remove_subcommand() noexcept;
    bool has_external_values() const noexcept;
    std::optional<ValueList> remove_external_values() noexcept;

    std::optional<std::string_view> remove_text(std::string_view id);
    std::optional<std::string_view> remove_path(std::string_view id);
    std::optional<std::uint64_t> remove_u64(std::string_view id);
    std::optional<std::uint32_t> remove_u32(std::string_view id);
    std::optional<bool> remove_flag(std::string_view id);
    std::optional<ValueList> remove_texts(std::string_view id);

    // Whether the argument was given on the command line (not defaulted).
    bool given(std::string_view id) const;

private:
    detail::Slot& slot(std::string_view id, ValueKind kind) const;
    detail::Level& level() const noexcept;
    Matches* m_;
    Index level_;
};

struct SubcommandMatch {
    std::string_view name;
    ArgMatches matches;
};

class Matches {
public:
    explicit Matches(const Tree& tree, std::pmr::memory_resource* memory)
        : tree_(&tree), levels_(memory), slots_(memory), values_(memory) {}

    ArgMatches root() noexcept { return {*this, 0}; }
    const Tree& tree() const noexcept { return *tree_; }

private:
    friend class ArgMatches;
    friend class Matcher;
    const Tree* tree_;
    std::pmr::vector<detail::Level> levels_;
    std::pmr::vector<detail::Slot> slots_;
    std::pmr::vector<detail::Value> values_;
};

// Matches `words` (element 0 being the program's name) against the tree.
// Help, version and help-on-empty come back as refusals carrying their text.
// The texts of the words are referred to, not copied: the words and the tree
// must outlive the match.
std::expected<Matches, ParseError> match(const Tree& tree, Words words, const Style& style = {},
                                         std::pmr::memory_resource* memory = std::pmr::get_default_resource());

} // namespace vur::cmdline
