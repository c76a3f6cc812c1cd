// A typed field's relations, lists of names and actions are the builder's:
// the guide's table, row by row, and a flattened struct's group.
#include "guide_rows.hpp"

#include "vur/cmdline/completion.hpp"

namespace {

using namespace guide_rows;

// One with a number and a list beside the flag, for a field of text whose
// settings name two ids or other arguments' values.
template <class Make> struct Two : typed::Subcommand<"One", "one", "One setting">, Row {
    // The field under test comes first, then the arguments its settings may name. `number`
    // defaults to 3, so a relation to the value 5 is met only when the line says `-n 5`.
    static constexpr auto fields = typed::field_list(Make{}(), typed::option<&Row::flag>({.short_name = 'f'}),
                                                     typed::option<&Row::number>({.default_value = "3", .short_name = 'n'}),
                                                     typed::option<&Row::list>({.short_name = 'l'}));
};

// The lists some rows' settings name, as a program holds them.
constexpr std::string_view flag_and_number[] = {"flag", "number"};
// The arrays stand at namespace scope because a `static constexpr` field list can refer only to
// objects of static storage, and because a lambda without captures can still name them.
constexpr std::string_view two_longs[] = {"txt", "words"};
constexpr char two_shorts[] = {'x', 'y'};
// The value comes first and the id second here, while `five_or_a` puts the id first. Both are
// pairs of string views, so the compiler would not notice a swapped pair.
constexpr std::pair<std::string_view, std::string_view> x_or_y[] = {{"x", "flag"}, {"y", "number"}};
constexpr std::pair<std::string_view, std::string_view> five_or_a[] = {{"number", "5"}, {"list", "a"}};
constexpr std::string_view two_values[] = {"a", "b"};
constexpr cl::DefaultIf on_flag_two[] = {cl::DefaultIf::present("flag", two_values)};

// A row states no expected result: it holds that both programs give the same text, and a refusal's
// message is part of that text. A line that breaks a relation is therefore as good a row as one
// that keeps it. The lambda making the field must have no captures, as the commands rebuild it
// from its type with `Make{}`.
TEST(GuideTypedFields, EachRelationSettingIsTheBuilders) {
    // typed field                                                  builder setting                           a line
    row<Two>([] { return option<&Row::text>({.conflicts_with_all = flag_and_number}); },
             [](ArgRef a) { a.conflicts_with_all(flag_and_number); }, "--text x -n 4");
    row([] { return option<&Row::text>({.aliases = two_longs}); },      [](ArgRef a) { a.aliases(two_longs); },      "--words x");
    row([] { return option<&Row::text>({.visible_aliases = two_longs}); }, [](ArgRef a) { a.visible_aliases(two_longs); }, "--words x");
    row([] { return option<&Row::text>({.short_aliases = two_shorts}); }, [](ArgRef a) { a.short_aliases(two_shorts); }, "-y z");
    row([] { return option<&Row::text>({.visible_short_aliases = two_shorts}); },
        [](ArgRef a) { a.visible_short_aliases(two_shorts); }, "-y z");
    row([] { return option<&Row::text>({.requires_if = {"x", "flag"}}); }, [](ArgRef a) { a.requires_if("x", "flag"); }, "--text x");
    // `y` picks the second pair, which names `number`. The line leaves `number` at its default, so
    // the row also compares how both programs weigh a default against a requirement.
    row<Two>([] { return option<&Row::text>({.requires_ifs = x_or_y}); }, [](ArgRef a) { a.requires_ifs(x_or_y); }, "--text y");
    row<Two>([] { return option<&Row::text>({.required_if_eq = {"number", "5"}}); },
             [](ArgRef a) { a.required_if_eq("number", "5"); }, "-n 5");
    // The line meets one pair of the two: `number` is 5, but the list has no `a`. That is where
    // "any" and "all" part, so this row and the next share both pairs and line.
    row<Two>([] { return option<&Row::text>({.required_if_eq_any = five_or_a}); },
             [](ArgRef a) { a.required_if_eq_any(five_or_a); }, "-n 5");
    row<Two>([] { return option<&Row::text>({.required_if_eq_all = five_or_a}); },
             [](ArgRef a) { a.required_if_eq_all(five_or_a); }, "-n 5");
    // Here too one id of the two is on the line: the flag is given, `number` has only its default.
    // The next row puts the same case to "all".
    row<Two>([] { return option<&Row::text>({.required_unless_present_any = flag_and_number}); },
             [](ArgRef a) { a.required_unless_present_any(flag_and_number); }, "-f");
    row<Two>([] { return option<&Row::text>({.required_unless_present_all = flag_and_number}); },
             [](ArgRef a) { a.required_unless_present_all(flag_and_number); }, "-f");
    row([] { return option<&Row::list>({.default_values_ifs = on_flag_two}); },
        [](ArgRef a) { a.default_values_ifs(on_flag_two); }, "-f");
    row([] { return option<&Row::toggle>({.action = cl::Action::SetFalse}); },
        [](ArgRef a) { a.action(cl::Action::SetFalse); }, "--toggle");
    row([] { return option<&Row::list>({.action = cl::Action::Set}); }, [](ArgRef a) { a.action(cl::Action::Set); },
        "--list a --list b");
    // The typed setting names only the upper bound and the builder's call names both, so the row
    // also holds the typed field to a lower bound of 0.
    row([] { return option<&Row::toggle>({.max_values = 1}); },         [](ArgRef a) { a.num_args(0, 1); },          "--toggle=false");
}

// What a completer offers: its one candidate, whatever was typed.
std::vector<cl::Candidate> offer(std::string_view, const void*) { return {{"offered", ""}}; }

// The rows' `outcome` never asks for completions, so this test makes the two trees itself, in the
// way `row_from` does.
TEST(GuideTypedFields, ACompleterIsTheBuilders) {
    const auto make = [] { return option<&Row::text>({.completer = &offer}); };
    const cl::Tree typed_tree = typed::tree_of<One<decltype(make)>>();
    cl::Tree builder_tree;
    cl::CommandRef root = builder_tree.root(typed::detail::command_v<One<Bare<decltype(make)>>>);
    typed::declare_fields<One<Bare<decltype(make)>>>(root);
    root.mut_arg("text").completer(&offer);
    // The empty last word, at index 2, is the one being completed: it stands where the value of
    // `--text` goes.
    constexpr std::string_view words[] = {"one", "--text", ""};
    const std::string typed_answer = cl::completion_answer(cl::complete_words(typed_tree, words, 2));
    // Two programs that both offered nothing would also be equal, so the candidate is looked for
    // before the answers are compared.
    EXPECT_NE(typed_answer.find("offered"), std::string::npos) << typed_answer;
    EXPECT_EQ(typed_answer, cl::completion_answer(cl::complete_words(builder_tree, words, 2)));
}

// A flattened struct whose group `Make` says how it relates to the flag.
template <class Make> struct Pair : typed::Args<"Pair"> {
    static constexpr typed::GroupSettings group = Make{}();
    std::optional<std::string> name;
    std::optional<std::string> id;
    static constexpr auto fields = typed::field_list(option<&Pair::name>(), option<&Pair::id>());
};
// The same name and fields as `Pair`, but no `group` member. The builder's side of a row flattens
// this one and then declares the group "Pair" by hand, so the fields of the two structs must stay
// alike.
struct Loose : typed::Args<"Pair"> {
    std::optional<std::string> name;
    std::optional<std::string> id;
    static constexpr auto fields = typed::field_list(option<&Loose::name>(), option<&Loose::id>());
};
template <class P> struct Host : typed::Subcommand<"Host", "host"> {
    P pair;
    bool flag = false;
    static constexpr auto fields = typed::field_list(typed::flatten<&Host::pair>(), option<&Host::flag>({.short_name = 'f'}));
};

TEST(GuideTypedFields, EachGroupSettingIsTheBuilders) {
    constexpr std::string_view members[] = {"name", "id"};
    const auto group_row = [&]<class Make>(Make, auto set, std::string_view line) {
        const cl::Tree typed_tree = typed::tree_of<Host<Pair<Make>>>();
        cl::Tree builder_tree;
        cl::CommandRef root = builder_tree.root(typed::detail::command_v<Host<Loose>>);
        typed::declare_fields<Host<Loose>>(root);
        set(root.group(cl::Group("Pair").members(members).multiple(true)));
        ASSERT_FALSE(cl::find_defect(builder_tree));
        // No fields are read out here: a line that passes counts only as "taken", and what is
        // compared is the help, the manual page and any refusal.
        const auto outcome = [&](const cl::Tree& tree) {
            const cl::Context context{&tree, "host", {}};
            std::string out = cl::render_help(context, 0, cl::HelpForm::Long) + cl::manual_page(tree, {.name = "host"});
            const Line words("host " + std::string(line));
            auto m = cl::match(tree, cl::Words(std::span(words.words)));
            return out + (m ? std::string("taken") : cl::format(m.error(), tree).message);
        };
        EXPECT_EQ(outcome(typed_tree), outcome(builder_tree)) << line;
    };
    // the group's settings                                              builder setting                      a line
    group_row([] { return typed::GroupSettings{.requires_arg = "flag"}; },   [](cl::GroupRef g) { g.requires_arg("flag"); },   "--name x");
    // Only `id` of the two members is given, and neither member names the flag itself, so a
    // conflict can come only through the group.
    group_row([] { return typed::GroupSettings{.conflicts_with = "flag"}; }, [](cl::GroupRef g) { g.conflicts_with("flag"); }, "--id 3 -f");
}

} // namespace
