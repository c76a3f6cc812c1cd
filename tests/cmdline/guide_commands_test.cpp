// A typed command's description is the builder's command settings: the guide's table, row by row.
#include "guide_rows.hpp"

namespace {

using namespace guide_rows;

// Each row states one setting twice, as a field of SubcommandText and as a call on a CommandRef,
// and adds a line chosen to bring that setting into play. A new setting needs all three, and the
// line matters most: one that never touches the setting would tell nothing about it.
TEST(GuideTypedFields, EachCommandSettingIsTheBuilders) {
    // a command's description                                                builder setting                   a line
    command_row([] { return SubcommandText{.about = "Says what"}; },                 [](CommandRef c) { c.about("Says what"); },      "sub");
    // The line asks with --help, the long form of help, because -h is the short one and a long
    // description belongs to the former.
    command_row([] { return SubcommandText{.about = "", .long_about = "At length"}; }, [](CommandRef c) { c.long_about("At length"); }, "sub --help");
    command_row([] { return SubcommandText{.about = "", .version = "1.2"}; },        [](CommandRef c) { c.version("1.2"); },          "sub -V");
    // The hidden command is called by its name, so this row is about how its arguments are read
    // and not about the help that leaves it out.
    command_row([] { return SubcommandText{.about = "", .hidden = true}; },          [](CommandRef c) { c.hide(); },                  "sub --text x");
    command_row([] { return SubcommandText{.about = "", .hidden_alias = "uno"}; },   [](CommandRef c) { c.hidden_alias("uno"); },     "uno --text x");
    command_row([] { return SubcommandText{.about = "", .visible_alias = "uno"}; },  [](CommandRef c) { c.visible_alias("uno"); },    "uno --text x");
    command_row([] { return SubcommandText{.about = "", .before_help = "First"}; },  [](CommandRef c) { c.before_help("First"); },   "sub --help");
    command_row([] { return SubcommandText{.about = "", .after_help = "Last"}; },    [](CommandRef c) { c.after_help("Last"); },     "sub --help");
    command_row([] { return SubcommandText{.about = "", .subcommand_negates_reqs = true}; },
                [](CommandRef c) { c.subcommand_negates_reqs(); }, "sub");
    // Giving --text twice is what the setting is about: the later value, b, replaces a where a
    // repeat would otherwise be refused.
    command_row([] { return SubcommandText{.about = "", .args_override_self = true}; },
                [](CommandRef c) { c.args_override_self(); }, "sub --text a --text b");
    // With the flag gone, --help is an argument the command doesn't know, so the line ends in a
    // refusal and not in help.
    command_row([] { return SubcommandText{.about = "", .disable_help_flag = true}; },
                [](CommandRef c) { c.disable_help_flag(); }, "sub --help");
    // A version is set on both sides because without one there would be no -V to take away.
    command_row([] { return SubcommandText{.about = "", .version = "1.2", .disable_version_flag = true}; },
                [](CommandRef c) { c.version("1.2").disable_version_flag(); }, "sub -V");
    command_row([] { return SubcommandText{.about = "", .version = "1.2", .propagate_version = true}; },
                [](CommandRef c) { c.version("1.2").propagate_version(); }, "sub -V");
    command_row([] { return SubcommandText{.about = "", .infer_subcommands = true}; },
                [](CommandRef c) { c.infer_subcommands(); }, "sub");
    // --te is a prefix of --text, which is accepted only when long names may be inferred.
    command_row([] { return SubcommandText{.about = "", .infer_long_args = true}; },
                [](CommandRef c) { c.infer_long_args(); }, "sub --te x");
    // The flag stands where the command's name would, and --text x is then read by the command it
    // selects.
    command_row([] { return SubcommandText{.about = "", .short_flag = 'S'}; },       [](CommandRef c) { c.short_flag('S'); },        "-S --text x");
    // Σ takes two bytes in UTF-8, so the flag has to be compared as a whole character and not as
    // the first byte after the hyphen.
    command_row([] { return SubcommandText{.about = "", .short_flag = U'\u03a3'}; }, [](CommandRef c) { c.short_flag(U'\u03a3'); }, "-\u03a3 --text x");
    command_row([] { return SubcommandText{.about = "", .long_flag = "go"}; },       [](CommandRef c) { c.long_flag("go"); },        "--go --text x");
    command_row([] { return SubcommandText{.about = "", .next_line_help = true}; },
                [](CommandRef c) { c.next_line_help(); }, "sub -h");
    command_row([] { return SubcommandText{.about = "", .negatable_flags = true}; },
                [](CommandRef c) { c.negatable_flags(); }, "sub --help");
    command_row([] { return SubcommandText{.about = "", .before_long_help = "First"}; },
                [](CommandRef c) { c.before_long_help("First"); }, "sub --help");
    command_row([] { return SubcommandText{.about = "", .after_long_help = "Last"}; },
                [](CommandRef c) { c.after_long_help("Last"); }, "sub --help");
    command_row([] { return SubcommandText{.about = "", .subcommand_help_heading = "Verbs"}; },
                [](CommandRef c) { c.subcommand_help_heading("Verbs"); }, "sub --help");
    command_row([] { return SubcommandText{.about = "", .subcommand_value_name = "VERB"}; },
                [](CommandRef c) { c.subcommand_value_name("VERB"); }, "sub --help");
    // The help asked for is the parent's, since the order places the command in the list of its
    // parent's subcommands.
    command_row([] { return SubcommandText{.about = "", .display_order = 3}; },   [](CommandRef c) { c.display_order(3); }, "--help");
    // The bare name is the case that counts: with no argument after it, the command answers with
    // its help.
    command_row([] { return SubcommandText{.about = "", .arg_required_else_help = true}; },
                [](CommandRef c) { c.arg_required_else_help(); }, "sub");
}

} // namespace
