// The rows of the guide's table of typed fields beside the builder's
// settings: each row's program made both ways, from a typed field (or a
// command's description) and from the bare field with the builder's setting,
// and held to show and read alike. The tables are two tests of their own
// (guide_fields_test.cpp, guide_commands_test.cpp), each a compile of its own.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vur/cmdline/check.hpp"
#include "vur/cmdline/format.hpp"
#include "vur/cmdline/help.hpp"
#include "vur/cmdline/manpage.hpp"
#include "vur/cmdline/matches.hpp"
#include "vur/cmdline/tree.hpp"
#include "vur/cmdline/typed.hpp"
#include "vur/cmdline/words.hpp"

#include "guide_line.hpp"

namespace guide_rows {

namespace cl = vur::cmdline;

using guide::Line;

// ---- --------------------------------

namespace typed = cl::typed;

// The members a row's field is made of, and a flag its conflicts can name.
struct Row {
    std::optional<std::string> text;
    std::vector<std::string> list;
    unsigned number = 3, times = 0;
    bool flag = false, toggle = false;
};
// A command of one row's field and the flag.
template <class Make> struct One : typed::Subcommand<"One", "one", "One setting">, Row {
    static constexpr auto fields = typed::field_list(Make{}(), typed::option<&Row::flag>({.short_name = 'f'}));
};
// The same field without its settings.
template <class Make> struct Bare {
    constexpr auto operator()() const {
        auto field = Make{}();
        field.extras = {};
        return field;
    }
};

// What a tree shows and makes of `line`: its help, long help and manual
// page, and the row read from the line, or the refusal.
template <template <class> class Command, class Make> std::string outcome(const cl::Tree& tree, std::string_view line) {
    const cl::Context context{&tree, "one", {}};
    std::string out = cl::render_help(context, 0, cl::HelpForm::Short) + cl::render_help(context, 0, cl::HelpForm::Long) +
                      cl::manual_page(tree, {.name = "one"});
    const Line words(line.empty() ? "one" : "one " + std::string(line));
    auto m = cl::match(tree, cl::Words(std::span(words.words)));
    if (!m) return out + cl::format(m.error(), tree).message;
    cl::ArgMatches root = m->root();
    auto row = typed::extract<Command<Make>>(root);
    if (!row) return out + cl::format(row.error(), tree).message;
    const Row& r = *row;
    out += "text=" + r.text.value_or("-") + " number=" + std::to_string(r.number) + " flag=" + (r.flag ? "yes" : "no") +
           " toggle=" + (r.toggle ? "yes" : "no");
    for (const std::string& item : r.list) out += " " + item;
    return out;
}

// The typed field `Make` makes, and the field `Base` makes (by default the
// same field bare) with the builder's setting `set` applied to its
// argument, give the same program: the same help, manual page and reading
// of `line`. The field is one of `Command`'s: One's, or another like it.
template <template <class> class Command = One, class Make, class Base, class Set>
void row_from(Make, Base, Set set, std::string_view line) {
    const cl::Tree typed_tree = typed::tree_of<Command<Make>>();
    cl::Tree builder_tree;
    cl::CommandRef root = builder_tree.root(typed::detail::command_v<Command<Base>>);
    typed::declare_fields<Command<Base>>(root);
    set(root.mut_arg(decltype(Make{}())::id));
    ASSERT_FALSE(cl::find_defect(builder_tree));
    EXPECT_EQ((outcome<Command, Make>(typed_tree, line)), (outcome<Command, Make>(builder_tree, line))) << line;
}
template <template <class> class Command = One, class Make, class Set> void row(Make make, Set set, std::string_view line) {
    row_from<Command>(make, Bare<Make>{}, set, line);
}

// A subcommand whose description `Make` gives, under a root of its own.
template <class Make> struct Sub : typed::Subcommand<"Sub", "sub">, Row {
    static constexpr typed::SubcommandText text = Make{}();
    static constexpr auto fields = typed::field_list(typed::option<&Row::text>());
};
template <class Make> using Top = typed::Program<"top", "Top", "", Sub<Make>>;
struct NoText {
    constexpr typed::SubcommandText operator()() const { return {}; }
};

// The typed description `Make` makes and the bare one with the builder's
// setting `set` applied to the subcommand give the same program: the same
// help of either command, manual page and reading of `line`.
// `First`: the setting is given before the subcommand's fields, as the
// builder's settings of what is declared after them are.
template <bool First = false, class Make, class Set> void command_row(Make, Set set, std::string_view line) {
    const cl::Tree typed_tree = typed::tree_of<Top<Make>>();
    cl::Tree builder_tree;
    cl::CommandRef root = builder_tree.root(typed::detail::command_v<Top<NoText>>);
    root.subcommand_required().arg_required_else_help();
    cl::CommandRef sub = root.subcommand(typed::detail::command_v<Sub<NoText>>);
    if constexpr (First) set(sub);
    typed::declare_fields<Sub<NoText>>(sub);
    if constexpr (!First) set(sub);
    ASSERT_FALSE(cl::find_defect(builder_tree));
    const auto outcome = [&](const cl::Tree& tree) {
        const cl::Context context{&tree, "top", {}};
        std::string out = cl::render_help(context, 0, cl::HelpForm::Long) + cl::manual_page(tree, {.name = "top"});
        if (const cl::Index at = tree.find_subcommand(0, "sub"); at != cl::none)
            out += cl::render_help(context, at, cl::HelpForm::Short) + cl::render_help(context, at, cl::HelpForm::Long);
        const Line words("top " + std::string(line));
        auto m = cl::match(tree, cl::Words(std::span(words.words)));
        if (!m) return out + cl::format(m.error(), tree).message;
        cl::ArgMatches matches = m->root();
        auto top = typed::extract<Top<Make>>(matches);
        if (!top) return out + cl::format(top.error(), tree).message;
        const Row& row = std::get<0>(*top); // Sub's own static `text` is its description
        return out + "text=" + row.text.value_or("-");
    };
    EXPECT_EQ(outcome(typed_tree), outcome(builder_tree)) << line;
}

using cl::CommandRef;
using typed::Bounded;
using typed::Counter;
using typed::SubcommandText;

using cl::ArgRef;
using typed::option;
using typed::positional;

} // namespace guide_rows
