// A typed command's description says the rest of the builder's command
// settings: its other names, its generated arguments, the places of its
// fields, and the settings of a program's root. The guide's table, row by row.
#include <variant>

#include "guide_rows.hpp"

namespace {

using namespace guide_rows;

// A subcommand of a root row, its fields with help.
struct Leaf : typed::Subcommand<"Leaf", "sub">, Row {
    static constexpr auto fields = typed::field_list(typed::option<&Row::text>({.help = "Some text"}));
};
// The members of a root row: a row's, and a subcommand's.
struct Root : Row {
    std::optional<std::variant<Leaf>> sub;
};
// The fields of a root row: a flag and a list beside a subcommand, the
// subcommand alone, two positionals, or a list and a flag of a place of
// its own beside a subcommand.
struct WithSub {
    static constexpr auto fields =
        typed::field_list(typed::option<&Root::flag>({.help = "A flag", .short_name = 'f'}),
                          typed::option<&Root::list>({.help = "Some items"}), typed::nested<&Root::sub>());
};
struct SubOnly {
    static constexpr auto fields = typed::field_list(typed::nested<&Root::sub>());
};
struct TwoPlaces {
    static constexpr auto fields = typed::field_list(typed::positional<&Root::text>({.help = "Some text"}),
                                                     typed::positional<&Root::number>({.help = "A number"}));
};
struct Ordered {
    static constexpr auto fields = typed::field_list(typed::option<&Root::list>({.help = "Some items"}),
                                                     typed::option<&Root::flag>({.help = "A flag", .display_order = 2}),
                                                     typed::nested<&Root::sub>());
};
// The root whose description `Make` gives, of the fields `Fields` gives.
template <class Make, class Fields> struct RootOf : typed::Subcommand<"Top", "top">, Root {
    static constexpr typed::SubcommandText text = Make{}();
    static constexpr auto fields = Fields::fields;
};

// The root's description `Make` makes and the bare one with the builder's
// setting `set` applied to the root give the same program: the same help,
// manual page and reading of `line`, whose first word is the program's
// name unless the row says there is none. `First`: the setting is given
// before the root's fields.
template <class Fields, bool First = false, class Make, class Set> void root_row(Make, Set set, std::string_view line) {
    using Typed = RootOf<Make, Fields>;
    const cl::Tree typed_tree = typed::tree_of<Typed>();
    cl::Tree builder_tree;
    cl::CommandRef root = builder_tree.root(typed::detail::command_v<RootOf<NoText, Fields>>);
    if constexpr (First) set(root);
    typed::declare_fields<RootOf<NoText, Fields>>(root);
    if constexpr (!First) set(root);
    ASSERT_FALSE(cl::find_defect(builder_tree));
    const auto outcome = [&](const cl::Tree& tree) {
        const cl::Context context{&tree, "top", {}};
        std::string out = cl::render_help(context, 0, cl::HelpForm::Short) + cl::render_help(context, 0, cl::HelpForm::Long) +
                          cl::manual_page(tree, {.name = "top"});
        const Line words(line);
        auto m = cl::match(tree, cl::Words(std::span(words.words)));
        if (!m) return out + cl::format(m.error(), tree).message;
        cl::ArgMatches matches = m->root();
        auto top = typed::extract<Typed>(matches);
        if (!top) return out + cl::format(top.error(), tree).message;
        const Root& r = *top;
        out += "text=" + r.text.value_or("-") + " number=" + std::to_string(r.number) + " flag=" + (r.flag ? "yes" : "no");
        for (const std::string& item : r.list) out += " " + item;
        if (r.sub) out += " sub: text=" + std::get<0>(*r.sub).text.value_or("-");
        return out;
    };
    EXPECT_EQ(outcome(typed_tree), outcome(builder_tree)) << line;
}

// The lists some rows' settings name, as a program holds them.
constexpr std::string_view two_names[] = {"uno", "dos"};
constexpr char two_letters[] = {'T', 'U'};

TEST(GuideTypedFields, EachNameAndPlaceOfACommandIsTheBuilders) {
    // a command's description                                                builder setting                   a line
    command_row([] { return SubcommandText{.about = "", .aliases = two_names}; },  [](CommandRef c) { c.aliases(two_names); }, "dos --text x");
    command_row([] { return SubcommandText{.about = "", .visible_aliases = two_names}; },
                [](CommandRef c) { c.visible_aliases(two_names); }, "dos --text x");
    command_row([] { return SubcommandText{.about = "", .short_flag = 'S', .short_flag_alias = 'T'}; },
                [](CommandRef c) { c.short_flag('S').short_flag_alias('T'); }, "-T --text x");
    command_row([] { return SubcommandText{.about = "", .short_flag = 'S', .visible_short_flag_alias = 'T'}; },
                [](CommandRef c) { c.short_flag('S').visible_short_flag_alias('T'); }, "-T --text x");
    command_row([] { return SubcommandText{.about = "", .long_flag = "go", .long_flag_alias = "run"}; },
                [](CommandRef c) { c.long_flag("go").long_flag_alias("run"); }, "--run --text x");
    command_row([] { return SubcommandText{.about = "", .long_flag = "go", .visible_long_flag_alias = "run"}; },
                [](CommandRef c) { c.long_flag("go").visible_long_flag_alias("run"); }, "--run --text x");
    command_row([] { return SubcommandText{.about = "", .short_flag = 'S', .short_flag_aliases = two_letters}; },
                [](CommandRef c) { c.short_flag('S').short_flag_aliases(two_letters); }, "-U --text x");
    command_row([] { return SubcommandText{.about = "", .short_flag = 'S', .visible_short_flag_aliases = two_letters}; },
                [](CommandRef c) { c.short_flag('S').visible_short_flag_aliases(two_letters); }, "-U --text x");
    command_row([] { return SubcommandText{.about = "", .long_flag = "go", .long_flag_aliases = two_names}; },
                [](CommandRef c) { c.long_flag("go").long_flag_aliases(two_names); }, "--dos --text x");
    command_row([] { return SubcommandText{.about = "", .long_flag = "go", .visible_long_flag_aliases = two_names}; },
                [](CommandRef c) { c.long_flag("go").visible_long_flag_aliases(two_names); }, "--dos --text x");
    command_row([] { return SubcommandText{.about = "", .version = "1.2", .long_version = "1.2 (at length)"}; },
                [](CommandRef c) { c.version("1.2").long_version("1.2 (at length)"); }, "sub --version");
    command_row([] { return SubcommandText{.about = "", .allow_external_subcommands = true}; },
                [](CommandRef c) { c.allow_external_subcommands(); }, "sub other 7");
    command_row([] { return SubcommandText{.about = "", .allow_external_subcommands = true,
                                           .external_subcommand_kind = cl::kind_of<typed::Integer<unsigned>>}; },
                [](CommandRef c) { c.allow_external_subcommands().external_subcommand_kind<typed::Integer<unsigned>>(); },
                "sub other x");
    command_row([] { return SubcommandText{.about = "", .override_usage = "sub [THINGS]"}; },
                [](CommandRef c) { c.override_usage("sub [THINGS]"); }, "sub --bad");
    command_row([] { return SubcommandText{.about = "", .override_help = "All of it"}; },
                [](CommandRef c) { c.override_help("All of it"); }, "sub -h");
    command_row([] { return SubcommandText{.about = "", .help_arg = {.help = "Says how", .help_heading = "Asking"}}; },
                [](CommandRef c) { c.mut_arg("help").help("Says how").help_heading("Asking"); }, "sub -h");
    command_row([] { return SubcommandText{.about = "", .version = "1.2", .version_arg = {.long_help = "Says which", .hide = true}}; },
                [](CommandRef c) { c.version("1.2").mut_arg("version").long_help("Says which").hide(); }, "sub --help");
    // given before the fields, as the builder's settings of what follows them
    command_row<true>([] { return SubcommandText{.about = "", .next_help_heading = "Looks"}; },
                      [](CommandRef c) { c.next_help_heading("Looks"); }, "sub --help");
}

TEST(GuideTypedFields, EachSettingOfARootIsTheBuilders) {
    // the root's description                                                 builder setting                   a line
    root_row<SubOnly>([] { return SubcommandText{.about = "", .multicall = true}; },
                      [](CommandRef c) { c.multicall(); }, "sub --text x");
    root_row<WithSub>([] { return SubcommandText{.about = "", .ignore_errors = true}; },
                      [](CommandRef c) { c.ignore_errors(); }, "top -f --bad");
    root_row<WithSub>([] { return SubcommandText{.about = "", .no_binary_name = true}; },
                      [](CommandRef c) { c.no_binary_name(); }, "-f sub");
    root_row<WithSub>([] { return SubcommandText{.about = "", .argument_files = true}; },
                      [](CommandRef c) { c.argument_files(); }, "top @no-such-file");
    root_row<WithSub>([] { return SubcommandText{.about = "", .args_conflicts_with_subcommands = true}; },
                      [](CommandRef c) { c.args_conflicts_with_subcommands(); }, "top -f sub");
    root_row<WithSub>([] { return SubcommandText{.about = "", .subcommand_precedence_over_arg = true}; },
                      [](CommandRef c) { c.subcommand_precedence_over_arg(); }, "top --list a sub");
    root_row<WithSub>([] { return SubcommandText{.about = "", .disable_help_subcommand = true}; },
                      [](CommandRef c) { c.disable_help_subcommand(); }, "top help");
    root_row<WithSub>([] { return SubcommandText{.about = "", .help_expected = true}; },
                      [](CommandRef c) { c.help_expected(); }, "top -f");
    root_row<TwoPlaces>([] { return SubcommandText{.about = "", .allow_missing_positional = true}; },
                        [](CommandRef c) { c.allow_missing_positional(); }, "top 5");
    // given before the fields, as the builder's settings of what follows them
    root_row<Ordered, true>([] { return SubcommandText{.about = "", .next_display_order = 5}; },
                            [](CommandRef c) { c.next_display_order(5); }, "top -h");
    root_row<Ordered, true>([] { return SubcommandText{.about = "", .next_display_order_none = true}; },
                            [](CommandRef c) { c.next_display_order_none(); }, "top -h");
}

} // namespace
