// The tree itself: copies of run-time texts, rare settings beside the node,
// inherited globals and what a constant grammar carries.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tool_tree.hpp"

namespace {

using namespace vur::test::tool;

// The builders keep views of texts and lists: a temporary that would dangle
// does not compile, a view or a named value does.
template <class Builder, class List>
concept takes_conflicts = requires(Builder b, List l) { b.conflicts_with_all(static_cast<List&&>(l)); };
template <class Builder, class List>
concept takes_members = requires(Builder b, List l) { b.members(static_cast<List&&>(l)); };
template <class Builder, class Text>
concept takes_help = requires(Builder b, Text t) { b.help(static_cast<Text&&>(t)); };
using Ids = std::vector<std::string_view>;
static_assert(takes_conflicts<vur::cmdline::Arg&, const Ids&> && takes_conflicts<vur::cmdline::Arg&, std::span<const std::string_view>>);
static_assert(!takes_conflicts<vur::cmdline::Arg&, Ids> && !takes_conflicts<vur::cmdline::Arg&, std::array<std::string_view, 1>>);
static_assert(takes_members<vur::cmdline::Group&, Ids&> && !takes_members<vur::cmdline::Group&, Ids>);
static_assert(takes_help<vur::cmdline::Arg&, const std::string&> && !takes_help<vur::cmdline::Arg&, std::string>);




// Texts given at run time are the tree's own: every std::string below is
// overwritten and destroyed before the tree is matched or shown.
TEST(EngineTree, KeepsCopiesOfRunTimeTexts) {
    vur::cmdline::Tree tree;
    {
        std::vector<std::string> texts = {"tool",     "colour", "Paint it with a colour long enough to be on the heap",
                                          "red",      "COLOUR", "plain",
                                          "paint",    "daub",   "Paint things"};
        std::vector<std::string_view> conflicts = {texts[5]};
        auto root = tree.root(texts[0]);
        root.arg(texts[1]).long_name(texts[1]).help(texts[2]).default_value(texts[3]).value_name(texts[4]).conflicts_with_all(
            conflicts);
        root.arg(texts[5]).long_name(texts[5]).flag();
        root.subcommand(vur::cmdline::Command(texts[6]).about(texts[8])).visible_alias(texts[7]);
        for (std::string& t : texts) t.assign(t.size(), 'x');
        conflicts.assign(1, "xxxxx");
    }
    const vur::cmdline::Context context{&tree, "tool", {}};
    const std::string help = vur::cmdline::render_help(context, 0);
    EXPECT_NE(help.find("--colour <COLOUR>  Paint it with a colour long enough to be on the heap [default: red]"),
              std::string::npos)
        << help;
    EXPECT_NE(help.find("paint  Paint things"), std::string::npos) << help;

    const std::vector<std::string_view> daub = {"tool", "daub"}, clash = {"tool", "--plain", "--colour", "blue"},
                                        colour = {"tool", "--colour", "blue"};
    auto m = vur::cmdline::match(tree, vur::cmdline::Words(colour));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->root().remove_one<vur::cmdline::Text>("colour"), "blue");
    auto sub = vur::cmdline::match(tree, vur::cmdline::Words(daub));
    ASSERT_TRUE(sub);
    EXPECT_EQ(sub->root().subcommand_name(), "paint");
    auto refused = vur::cmdline::match(tree, vur::cmdline::Words(clash));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind(), Kind::ConflictingArguments);
}


// The rarer settings live in records beside the nodes. Whether an argument
// has value settings (what sends matching off its plain path) follows from
// its record, whichever setter made it and whether it was set on a value
// builder or a handle; help layout alone never does.
TEST(EngineTree, RareSettingsLiveBesideTheNode) {
    using vur::cmdline::Arg;
    using vur::cmdline::ArgRef;
    struct Case {
        const char* setting;
        void (*on_builder)(Arg&);
        void (*on_handle)(ArgRef&);
        bool values, layout;
    };
    static constexpr std::array<std::string_view, 2> names{"W", "H"};
    const std::array<Case, 10> cases{{
        {"env", [](Arg& a) { a.env("X"); }, [](ArgRef& a) { a.env("X"); }, true, false},
        {"hide_env", [](Arg& a) { a.hide_env(); }, [](ArgRef& a) { a.hide_env(); }, true, false},
        {"hide_env_values", [](Arg& a) { a.hide_env_values(); }, [](ArgRef& a) { a.hide_env_values(); }, true, false},
        {"value_delimiter", [](Arg& a) { a.value_delimiter(','); }, [](ArgRef& a) { a.value_delimiter(','); }, true, false},
        {"num_args", [](Arg& a) { a.num_args(2); }, [](ArgRef& a) { a.num_args(2); }, true, false},
        {"value_names", [](Arg& a) { a.value_names(names); }, [](ArgRef& a) { a.value_names(names); }, true, false},
        {"value_name", [](Arg& a) { a.value_name("V"); }, [](ArgRef& a) { a.value_name("V"); }, false, true},
        {"help_heading", [](Arg& a) { a.help_heading("Extra"); }, [](ArgRef& a) { a.help_heading("Extra"); }, false, true},
        {"display_order", [](Arg& a) { a.display_order(3); }, [](ArgRef& a) { a.display_order(3); }, false, true},
        {"plain", [](Arg&) {}, [](ArgRef&) {}, false, false},
    }};
    for (const Case& c : cases) {
        vur::cmdline::Tree tree;
        auto root = tree.root("tool");
        Arg built("built");
        built.long_name("built");
        c.on_builder(built);
        root.arg(built);
        ArgRef handle = root.arg("handle").long_name("handle");
        c.on_handle(handle);
        for (std::string_view id : {"built", "handle"}) {
            const vur::cmdline::ArgNode& a = tree.arg(tree.find_arg(0, id));
            EXPECT_EQ(a.extended(), c.values) << c.setting << " on " << id;
            EXPECT_EQ(a.values != vur::cmdline::none, c.values) << c.setting << " on " << id;
            EXPECT_EQ(a.layout != vur::cmdline::none, c.layout) << c.setting << " on " << id;
        }
        EXPECT_EQ(tree.values(tree.arg(tree.find_arg(0, "built"))).env, tree.values(tree.arg(tree.find_arg(0, "handle"))).env);
        EXPECT_EQ(tree.arity(tree.arg(tree.find_arg(0, "built"))), tree.arity(tree.arg(tree.find_arg(0, "handle"))));
    }
}


// A command's own id hides the global of that id from above, for it and
// what is below it, whether few arguments are in play or enough for the
// lookup to go through a table of the ids below.
TEST(EngineTree, NearerIdHidesGlobalWhateverTheSize) {
    for (const std::size_t n : {std::size_t{2}, std::size_t{40}}) {
        std::vector<std::string> ids, own;
        for (std::size_t i = 0; i < n; ++i) {
            ids.push_back("g" + std::to_string(i));
            own.push_back("own" + std::to_string(i));
        }
        vur::cmdline::Tree tree;
        auto root = tree.root("p");
        for (const std::string& id : ids) root.arg(id).long_name(id).flag().global();
        auto mid = root.subcommand("mid");
        for (const std::string& id : own) mid.arg(id).long_name(id).flag();
        mid.arg("g1").long_name("mine").flag(); // hides the root's g1 below
        auto leaf = mid.subcommand("leaf");
        std::vector<std::string_view> inherited;
        tree.for_each_inherited_global(tree.find_subcommand(tree.find_subcommand(0, "mid"), "leaf"),
                                       [&](vur::cmdline::Index, const vur::cmdline::ArgNode& a) { inherited.push_back(a.id); });
        std::vector<std::string_view> expected(ids.begin(), ids.end());
        expected.erase(expected.begin() + 1);
        EXPECT_EQ(inherited, expected) << n;
        (void)leaf;
        const std::array<std::string_view, 4> given{"p", "mid", "leaf", "--g0"}, hiding{"p", "mid", "leaf", "--g1"};
        EXPECT_TRUE(vur::cmdline::match(tree, vur::cmdline::Words(std::span(given)))) << n;
        auto hidden = vur::cmdline::match(tree, vur::cmdline::Words(std::span(hiding)));
        ASSERT_FALSE(hidden) << n;
        EXPECT_EQ(hidden.error().kind(), Kind::UnexpectedArgument) << n;
    }
}


// A record's texts are copied as the node's are.
TEST(EngineTree, KeepsCopiesOfRecordTexts) {
    vur::cmdline::Tree tree;
    {
        std::vector<std::string> texts = {"tool", "Long about the tool", "mode", "MODE_VAR", "The long help of mode", "Modes", "M"};
        auto root = tree.root(vur::cmdline::Command(texts[0]).long_about(texts[1]));
        root.arg(texts[2]).long_name(texts[2]).env(texts[3]).long_help(texts[4]).help_heading(texts[5]).value_name(texts[6]);
        for (std::string& t : texts) t.assign(t.size(), 'x');
    }
    const vur::cmdline::ArgNode& mode = tree.arg(tree.find_arg(0, "mode"));
    EXPECT_EQ(tree.settings(tree.command(0)).long_about, "Long about the tool");
    EXPECT_EQ(tree.values(mode).env, "MODE_VAR");
    EXPECT_EQ(tree.layout(mode).long_help, "The long help of mode");
    EXPECT_EQ(tree.layout(mode).help_heading, "Modes");
    EXPECT_EQ(tree.layout(mode).value_name, "M");
}


constexpr void plain_grammar(vur::cmdline::Tree& t) { t.root("p").arg("v").short_name('v').flag(); }
constexpr void required_grammar(vur::cmdline::Tree& t) { t.root("p").arg("name").long_name("name").required(); }
constexpr void split_grammar(vur::cmdline::Tree& t) { t.root("p").arg("list").long_name("list").value_delimiter(','); }

// A constant grammar carries the parts of validation and matching that its
// arguments use, and no others; what it carries works as on any tree.
TEST(EngineTree, ConstantGrammarCarriesWhatItUses) {
    const vur::cmdline::Tree plain = vur::cmdline::build_checked<plain_grammar>(nullptr);
    const vur::cmdline::Tree required = vur::cmdline::build_checked<required_grammar>(nullptr);
    const vur::cmdline::Tree split = vur::cmdline::build_checked<split_grammar>(nullptr);
    EXPECT_EQ(plain.relation_ops(), nullptr);
    EXPECT_EQ(plain.value_ops(), nullptr);
    EXPECT_NE(required.relation_ops(), nullptr);
    EXPECT_EQ(required.value_ops(), nullptr);
    EXPECT_EQ(split.relation_ops(), nullptr);
    EXPECT_NE(split.value_ops(), nullptr);

    const std::vector<std::string_view> bare{"p"}, flag{"p", "-v"}, listed{"p", "--list", "a,b"};
    auto m = vur::cmdline::match(plain, vur::cmdline::Words(std::span(flag)));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->root().remove_one<Flag>("v"), true);
    auto missing = vur::cmdline::match(required, vur::cmdline::Words(std::span(bare)));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind(), Kind::RequiredArgumentMissing);
    auto values = vur::cmdline::match(split, vur::cmdline::Words(std::span(listed)));
    ASSERT_TRUE(values);
    EXPECT_EQ(values->root().remove_many<Text>("list").size(), 2u);

    // Changed at run time, a tree may have anything: it carries every part.
    vur::cmdline::Tree changed = vur::cmdline::build_checked<plain_grammar>(nullptr);
    vur::cmdline::CommandRef(changed, 0).arg("name").long_name("name").required();
    EXPECT_NE(changed.relation_ops(), nullptr);
    EXPECT_NE(changed.value_ops(), nullptr);
    auto now_missing = vur::cmdline::match(changed, vur::cmdline::Words(std::span(flag)));
    ASSERT_FALSE(now_missing);
    EXPECT_EQ(now_missing.error().kind(), Kind::RequiredArgumentMissing);
}

} // namespace
