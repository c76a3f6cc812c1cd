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
#include <string_view>
#include <vector>

#include "vur/cmdline/tree.hpp"

namespace vur::cmdline {

// Stops the program: a defect, reported with the offending id. In constant
// evaluation, reaching it is a compile error that points here.
[[noreturn]] void defect(std::string_view what, std::string_view id);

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

struct CheckScratch {
    std::vector<std::string_view> ids, long_names, group_ids, members;
    std::vector<SubWord> sub_words;
    std::array<Index, 256> short_holder{}; // the argument with each short name, none when free
    // The first defect found in constant evaluation, where checking goes on
    // so that the caller can name it (see build_checked).
    std::string_view defect_what, defect_id;
    bool defective = false;

    constexpr CheckScratch() { short_holder.fill(none); }

    // A defect: at run time the program stops here; at compile time it is
    // recorded, the first one only.
    constexpr void fail(std::string_view what, std::string_view id) {
        if consteval {
            if (!defective) {
                defect_what = what;
                defect_id = id;
                defective = true;
            }
        } else {
            defect(what, id);
        }
    }
};

// Sorts `words` and returns one that occurs twice, or nothing.
constexpr const std::string_view* repeated(std::vector<std::string_view>& words) {
    std::sort(words.begin(), words.end());
    const auto twin = std::adjacent_find(words.begin(), words.end());
    return twin == words.end() ? nullptr : &*twin;
}

constexpr bool holds_blank(std::string_view word) noexcept {
    return word.find_first_of(" \t\n\r\v\f") != std::string_view::npos;
}

// A short name typed as "-x": a visible ASCII character, where '=' would be
// read as the start of a value and '-' makes "--".
constexpr bool typable_short(char name) noexcept {
    const auto c = static_cast<unsigned char>(name);
    return c > 0x20 && c < 0x7F && name != '=' && name != '-';
}

constexpr void check_args(const Tree& tree, Index cmd, CheckScratch& s) {
    const CommandNode& c = tree.command(cmd);
    s.ids.clear();
    s.long_names.clear();
    bool optional_positional_seen = false;
    bool list_positional_seen = false;
    tree.for_each_arg(cmd, [&](Index a, const ArgNode& arg) {
        if (arg.id.empty()) s.fail("an argument without an id in command", c.name);
        s.ids.push_back(arg.id);
        if (!arg.long_name.empty()) s.long_names.push_back(arg.long_name);
        if (arg.short_name != 0) {
            Index& holder = s.short_holder[static_cast<unsigned char>(arg.short_name)];
            // The generated help and version come last: a clash with one
            // of them says how to free the name.
            if (holder != none)
                s.fail(arg.informational() ? "a name of the generated help or version, which disable_help_flag or disable_version_flag frees, taken by"
                                           : "duplicate short name of",
                       tree.arg(holder).id);
            holder = a;
        }
        if (arg.long_name.starts_with('-')) s.fail("a long name written with its dashes, argument", arg.id);
        // Neither can be given as meant: '=' ends the name in "--name=x", and
        // "-" alone is a value, "--" the end of options.
        if (arg.long_name.contains('=')) s.fail("a long name holding '=', argument", arg.id);
        if (arg.short_name == '-') s.fail("a short name '-', argument", arg.id);
        if (arg.short_name == '=') s.fail("a short name '=', argument", arg.id);
        if (arg.short_name != 0 && !typable_short(arg.short_name))
            s.fail("a short name that is not a visible ASCII character, argument", arg.id);
        if (arg.action == Action::Version && c.version.empty()) s.fail("a version argument without a version", arg.id);
        // Kinds are static objects (kind_of<K>), never null: only a
        // hand-made KindInfo can lack its name and conversion.
        if (arg.kind->name.empty()) s.fail("an argument without a value kind", arg.id);
        if (arg.kind->flag != takes_no_value(arg.action))
            s.fail("a flag kind with a value-taking action, or the reverse, argument", arg.id);
        // A flag is false unless given: its default would be shown, never read.
        if (arg.has_default && arg.kind->flag) s.fail("a default value on a flag, argument", arg.id);
        if (arg.trailing && !arg.positional()) s.fail("trailing values on a non-positional argument", arg.id);
        for (std::string_view id : arg.conflicts)
            if (id == arg.id) s.fail("an argument that conflicts with itself", arg.id);
        if (arg.required && arg.has_default) s.fail("an argument both required and defaulted", arg.id);
        if (arg.has_default && !arg.kind->flag) {
            bool convertible = true;
            if consteval {
                convertible = arg.kind->constant;
            }
            std::uint64_t bits = 0;
            if (!convertible) s.fail("a default of a kind whose conversion is not constexpr, argument", arg.id);
            else if (arg.kind->convert(arg.default_value, bits) != ValueFault::None)
                s.fail("a default that its value kind refuses, argument", arg.id);
        }
        if (arg.positional()) {
            if (arg.kind->flag) s.fail("a positional of flag kind", arg.id);
            if (list_positional_seen) s.fail("a positional after a list positional", arg.id);
            if (arg.required && optional_positional_seen) s.fail("a required positional after an optional one", arg.id);
            if (!arg.required) optional_positional_seen = true;
            if (arg.many()) list_positional_seen = true;
        }
    });
    tree.for_each_arg(cmd, [&](Index, const ArgNode& arg) {
        if (arg.short_name != 0) s.short_holder[static_cast<unsigned char>(arg.short_name)] = none;
    });
    if (const auto* twin = repeated(s.ids)) s.fail("duplicate argument id", *twin);
    if (const auto* twin = repeated(s.long_names)) {
        std::string_view mine, generated;
        tree.for_each_arg(cmd, [&](Index, const ArgNode& arg) {
            if (arg.long_name == *twin) (arg.informational() ? generated : mine) = arg.id;
        });
        if (!generated.empty() && !mine.empty()) s.fail("a name of the generated help or version, which disable_help_flag or disable_version_flag frees, taken by", mine);
        s.fail("duplicate long name", *twin);
    }
    tree.for_each_arg(cmd, [&](Index, const ArgNode& arg) {
        for (std::string_view id : arg.conflicts)
            if (!std::binary_search(s.ids.begin(), s.ids.end(), id)) s.fail("a conflict with an undeclared argument", id);
    });
}

// After check_args: s.ids holds the command's argument ids, sorted.
constexpr void check_groups(const Tree& tree, Index cmd, CheckScratch& s) {
    const auto declared = [&](std::string_view id) { return std::binary_search(s.ids.begin(), s.ids.end(), id); };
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
    if (const auto* twin = repeated(s.group_ids)) s.fail("duplicate group id", *twin);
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
            // An empty word would select it.
            if (alias.name.empty()) s.fail("an empty alias of subcommand", sub.name);
            if (alias.name.starts_with('-')) s.fail("an alias starting with '-'", alias.name);
            if (holds_blank(alias.name)) s.fail("an alias holding whitespace", alias.name);
            s.sub_words.push_back({alias.name, sub_index, true});
        });
    });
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
// an optional one, a positional after a list, a default that its own value
// kind refuses, a name of the generated help or version, a flag kind paired with
// a value-taking action, a default on a flag, a group member named twice, a
// name or alias that could never be typed. The time it takes grows as
// n log n in the tree's size, and its stack does not grow with the depth.
namespace detail {
constexpr void check_tree_into(const Tree& tree, CheckScratch& scratch) {
    if (tree.command_count() == 0) scratch.fail("an empty tree without a root", "");
    if (tree.has_second_root()) scratch.fail("a second root command", tree.command(tree.second_root()).name);
    // Every command is in the flat array: a loop over it rather than a walk
    // down the tree, whose depth is the program's to choose.
    for (Index cmd = 0; cmd < tree.command_count(); ++cmd) {
        check_args(tree, cmd, scratch);
        check_groups(tree, cmd, scratch);
        check_subcommands(tree, cmd, scratch);
    }
}
} // namespace detail

constexpr void check_tree(const Tree& tree) {
    detail::CheckScratch scratch;
    detail::check_tree_into(tree, scratch);
    if consteval {
        if (scratch.defective) defect(scratch.defect_what, scratch.defect_id); // not a constant expression
    }
}

namespace detail {
// The nodes of a constant grammar, made and checked at compile time.
template <TreeSize Size> struct TreeImage {
    std::array<CommandNode, Size.commands> commands{};
    std::array<ArgNode, Size.args> args{};
    std::array<GroupNode, Size.groups> groups{};
    std::array<AliasNode, Size.aliases> aliases{};
};

// A defect and its id as one text, fit to be a template argument: the
// compiler shows it where it names the template below.
struct DefectText {
    char text[160]{};

    constexpr DefectText() = default;
    constexpr DefectText(std::string_view what, std::string_view id) {
        std::size_t n = 0;
        const auto put = [&](std::string_view part) {
            for (char c : part)
                if (n + 1 < sizeof text) text[n++] = c;
        };
        put(what);
        put(" '");
        put(id);
        put("'");
    }
    constexpr bool empty() const noexcept { return text[0] == 0; }
};

// Instantiated only for a defective constant grammar, whose defect and id
// it carries: the compiler's first line names it, e.g.
//   In instantiation of 'struct vur::cmdline::detail::defect_in_constant_grammar<
//       vur::cmdline::detail::DefectText{"duplicate long name 'name'"}>'
template <DefectText Defect> struct defect_in_constant_grammar {
    static_assert(Defect.empty(), "the constant grammar has the defect named in the line above");
};

struct Measured {
    TreeSize size;
    DefectText defect;
};

template <auto Build> consteval Measured measure_checked() {
    Tree tree;
    Build(tree);
    CheckScratch scratch;
    check_tree_into(tree, scratch);
    return {tree.size(), scratch.defective ? DefectText(scratch.defect_what, scratch.defect_id) : DefectText()};
}

template <auto Build> consteval TreeSize measure() {
    constexpr Measured measured = measure_checked<Build>();
    if constexpr (!measured.defect.empty()) (void)defect_in_constant_grammar<measured.defect>{};
    return measured.size;
}

template <auto Build, TreeSize Size> consteval TreeImage<Size> image() {
    Tree tree;
    Build(tree);
    TreeImage<Size> out;
    for (std::size_t i = 0; i < Size.commands; ++i) out.commands[i] = tree.command(static_cast<Index>(i));
    for (std::size_t i = 0; i < Size.args; ++i) out.args[i] = tree.arg(static_cast<Index>(i));
    for (std::size_t i = 0; i < Size.groups; ++i) out.groups[i] = tree.group(static_cast<Index>(i));
    for (std::size_t i = 0; i < Size.aliases; ++i) out.aliases[i] = tree.alias(static_cast<Index>(i));
    return out;
}
} // namespace detail

// The size of the tree `Build` makes, measured (and checked) at compile time.
template <auto Build> inline constexpr TreeSize checked_size = detail::measure<Build>();

namespace detail {
template <auto Build> inline constexpr TreeImage<checked_size<Build>> tree_image = image<Build, checked_size<Build>>();
} // namespace detail

// Builds a constant grammar: `Build` (a constexpr function taking a Tree&)
// runs at compile time, where the tree is checked and its nodes become a
// constant image; the tree returned refers to that image, so building costs
// nothing at run time, and is marked as checked so that matching does not
// check it again. A defect in the grammar does not compile. Changing the
// tree afterwards first copies the nodes into `memory`.
template <auto Build> Tree build_checked(std::pmr::memory_resource* memory) {
    const auto& image = detail::tree_image<Build>;
    Tree tree(memory);
    tree.commands_.borrow(image.commands);
    tree.args_.borrow(image.args);
    tree.groups_.borrow(image.groups);
    tree.aliases_.borrow(image.aliases);
    tree.verified_ = true;
    return tree;
}

} // namespace vur::cmdline
