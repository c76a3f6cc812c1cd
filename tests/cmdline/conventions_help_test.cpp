// The conventions of help's layout and of the names it shows, one row each:
// help templates, flattened help, display and bin names, the order of
// subcommands, help expected of every argument, refusals by kind alone.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "vur/cmdline/check.hpp"
#include "vur/cmdline/completion.hpp"
#include "vur/cmdline/format.hpp"
#include "vur/cmdline/manpage.hpp"
#include "vur/cmdline/matches.hpp"
#include "vur/cmdline/tree.hpp"
#include "vur/cmdline/typed.hpp"
#include "vur/cmdline/words.hpp"

#include "convention_table.hpp"

namespace {

using namespace convention_table;

using vur::cmdline::Arg;
using vur::cmdline::Command;
using vur::cmdline::Tree;

// ---- the trees ------------------------------------------------------------------

// prog [OPTIONS] [in] [COMMAND], with a text of every sort a template shows,
// laid out by `Layout`.
template <const char* Layout> constexpr Build templated = [](Tree& t) {
    // Layout is a template argument, so each layout gives its own captureless function and fits
    // the plain function pointer that Build is. One tree thus serves every placeholder row, and a
    // change to its texts or arguments changes the expected text of many rows at once.
    auto root = t.root(Command("prog").version("1.2").about("Does things").author("Me <me@x>"));
    // The before and after texts appear just where the layout names their placeholders: the row
    // for all_args expects a message that opens with "[Commands:" and ends with "paint]", with
    // neither BEFORE nor AFTER.
    root.before_help("BEFORE").after_help("AFTER").help_template(Layout);
    root.arg(Arg("in").help("input file"));
    root.arg(Arg("verbose").short_name('v').long_name("verbose").flag().help("more"));
    // The heading makes two column widths testable. In {all-args} this option sits alone under
    // Look, so the Options rows align to "-v, --verbose"; in {options} it joins the others, and
    // their help texts move right to clear "--color <color>".
    root.arg(Arg("color").long_name("color").help_heading("Look").help("paint"));
    // One visible subcommand is enough to bring in the generated help subcommand and the [COMMAND]
    // part of the usage line, both of which the expected texts contain.
    root.subcommand(Command("sub").about("a sub"));
};
// These layouts are named arrays because a string literal cannot be a template argument, while the
// address of a namespace-scope array can. The bars keep neighbouring values apart: {tab} shows up
// as two spaces between bars, and {unknown} and {n} come out as typed.
constexpr char every_tag[] = "{name}|{bin}|{version}|{author}|{about}|{usage-heading}|{usage}|{tab}|{unknown}|{n}";
// The letters mark where each value starts and ends. They show that {before-help} brings a blank
// line after its text and {after-help} one before it: "CBEFORE", blank line, "D", blank line,
// "AFTERE".
constexpr char with_newlines[] = "A{author-with-newline}B{about-with-newline}C{before-help}D{after-help}E";
// The author section stands first, so its leading line feed is trimmed with the start of the help
// and the message opens with "Me <me@x>". The brackets hold the about section away from both ends,
// and there both line feeds survive.
constexpr char sections[] = "{author-section}[{about-section}]";
// The square brackets here and in the next three layouts are plain text. They keep the placeholder
// off the ends of the help, where blank space is trimmed; with them the two-space indent of a
// first row, as in "[  [in]  input file]", can be checked.
constexpr char all_args[] = "[{all-args}]";
constexpr char options[] = "[{options}]";
constexpr char positionals[] = "[{positionals}]";
constexpr char subcommands[] = "[{subcommands}]";
// No line feed is written after {before-help} or before {after-help}, since those placeholders
// bring their own blank line. Adding one here would put an extra empty line into the expected
// message.
constexpr char default_layout[] = "{before-help}{about-with-newline}\n{usage-heading} {usage}\n\n{all-args}{after-help}";
constexpr char blank_around[] = "\n\n  {about}  \n\n";
// Each way a brace can fail to be a placeholder: unclosed, doubled, nested, empty, holding a
// space, and last in the text. The expected message equals the layout character for character, so
// a parser that swallowed or rewrote one brace fails the row.
constexpr char braces[] = "a{b {{x}} {x{y} }{}{ } {";
constexpr char control[] = "{about}\x1b[31m";

// A template whose long form differs: about, before and after texts.
constexpr Build long_texts = [](Tree& t) {
    // Both forms of about and of the before text are set, so the row for -h and the row for --help
    // each prove a choice: "b" with "short about", against "long b" with "long about".
    auto root = t.root(Command("prog").about("short about").long_about("long about"));
    root.before_help("b").before_long_help("long b").help_template("{before-help}{about}");
    root.arg(Arg("in").help("input").long_help("the input, at length"));
};
constexpr Build long_rows = [](Tree& t) {
    // The long form puts the help text on a line of its own, indented ten spaces. The row's usual
    // two-space indent before [in] is absent from the expected message because the placeholder
    // opens the template and leading blank space is trimmed.
    t.root(Command("prog").help_template("{positionals}")).arg(Arg("in").help("input").long_help("the input, at length"));
};
// Nothing but the generated -h.
constexpr Build bare = [](Tree& t) { t.root(Command("e").help_template("x{all-args}y{positionals}z{subcommands}w")); };
// A template, and override_help beside it.
constexpr Build overridden = [](Tree& t) { t.root(Command("prog").help_template("T {usage}").override_help("OVR")); };
// The template is its command's own: the help subcommand and an empty
// command show it, a subcommand does not.
constexpr Build own_template = [](Tree& t) {
    // With arg_required_else_help, the bare line "prog" is refused as HelpOnEmptyCommand, not
    // HelpRequested. The two kinds come by different routes, and both are expected to show "T
    // prog".
    auto root = t.root(Command("prog").help_template("T {name}").arg_required_else_help());
    root.arg(Arg("x").long_name("x"));
    root.subcommand(Command("s").about("an s"));
};
// A program's texts in a template are escaped as the rest of help is.
constexpr Build escaped = [](Tree& t) { t.root(Command("prog").about("x\x1b[2Jy").help_template(control)); };

// display_name and bin_name on the root and on a subcommand.
constexpr Build named = [](Tree& t) {
    // Three different names for one command let a row tell which was used: "shown 1.2" for -V
    // takes the display name, "Usage: binny" the bin name, and "prog" would betray the plain name.
    auto root = t.root(Command("prog").display_name("shown").bin_name("binny").version("1.2"));
    root.subcommand(Command("sub").subcommand_required()).subcommand("a");
    // The template prints the three forms side by side: "d-other|prog-other|binny other". {bin}
    // joins the commands' plain names with a dash, while {usage} starts from the root's bin name.
    root.subcommand(Command("other").display_name("d-other").version("3").help_template("{name}|{bin}|{usage}"));
    // The bin name replaces the whole path so far and is not appended to it: a refusal in "down"
    // says "deep-bin down", without "binny". The required argument is what makes the line "prog
    // deep down" fail and print that usage.
    root.subcommand(Command("deep").bin_name("deep-bin")).subcommand("down").arg(Arg("n").long_name("n").required());
};

// clap's own example of a flattened help: the root and one subcommand flattened.
constexpr Build flattened = [](Tree& t) {
    // Flattening swaps the root's single usage line for one per command. Its own line becomes
    // "myprog [arg1]", without [COMMAND], because the subcommands follow on lines of their own; a
    // refusal's usage still has "[arg1] [COMMAND]".
    auto root = t.root(Command("myprog").flatten_help());
    root.arg(Arg("arg1"));
    auto sub = root.subcommand(Command("subcommand").about("a sub command").flatten_help());
    sub.arg(Arg("arg2"));
    // An option, not a positional, so this command's usage line reads "[OPTIONS]" where its
    // siblings, having just the generated -h, show none. It also widens the help column of its own
    // section and of no other.
    sub.subcommand(Command("nested").about("A nested sub command")).arg(Arg("arg3").long_name("arg3"));
    root.subcommand(Command("subcommand2").about("another sub command")).arg(Arg("arg4"));
    // A hidden command must leave no trace in the flattened help, neither a usage line nor a
    // section. The row compares the whole message, so a leak would fail it.
    root.subcommand(Command("secret").hide());
};
// Flattened without subcommands to show: the help as without the setting.
constexpr Build flat_alone = [](Tree& t) {
    // The generated help subcommand would itself be something to flatten. With it disabled and the
    // one other subcommand hidden, nothing is left to list, and the usage is just "p", without
    // [COMMAND].
    auto root = t.root(Command("p").flatten_help().disable_help_subcommand());
    root.subcommand(Command("hidden").hide());
};

// next_display_order reaches subcommands, counted with the arguments.
constexpr Build sub_order = [](Tree& t) {
    // Counting starts at 5: zz takes 5 and aa takes 6. The explicit 5 of mm ties with zz, and ties
    // go by name, which gives mm, zz, aa, with the generated help last.
    auto root = t.root(Command("p").next_display_order(5));
    root.subcommand("zz");
    root.subcommand("aa");
    root.subcommand(Command("mm").display_order(5));
};
constexpr Build sub_order_none = [](Tree& t) {
    auto root = t.root("p");
    root.subcommand("zz");
    // From here on, subcommands take no number from the count. They sort by name behind zz, which
    // was added while counting was on: zz, then aa, bb, zzz, although bb was added before aa.
    root.next_display_order_none();
    root.subcommand("bb");
    root.subcommand("aa");
    root.subcommand("zzz");
};
constexpr Build sub_order_shared = [](Tree& t) {
    auto root = t.root("p");
    root.subcommand(Command("zz").display_order(2));
    root.next_display_order(1);
    root.subcommand("bb");
    // The argument uses up a number of the shared count: bb takes 1, q takes 2, aa takes 3, and zz
    // has an explicit 2. With separate counts aa would get 2, tie with zz and come first by name;
    // the expected order is bb, zz, aa.
    root.arg(Arg("q").long_name("q"));
    root.subcommand("aa");
};

// help_expected: every argument shown has a help text, here and below.
constexpr Build helped = [](Tree& t) {
    auto root = t.root(Command("p").help_expected());
    root.arg(Arg("x").long_name("x").help("an x"));
    // Two exceptions to the demand are held here: a hidden argument needs no text, and on the next
    // line a long help alone is enough. If either counted as a defect, the accepted row "p --x 1 s
    // --y 2" would stop the program.
    root.arg(Arg("secret").long_name("secret").hide());
    root.arg(Arg("long").long_name("long").long_help("only a long help"));
    root.subcommand("s").arg(Arg("y").long_name("y").help("a y"));
};

// Short names past ASCII: help counts them one column a character, as it
// counts long names.
constexpr Build wide_shorts = [](Tree& t) {
    // The first two characters take two and three bytes in UTF-8. The widest entry, the one with
    // --zhong <V>, is 15 characters, so help starts 17 after the dash and the one-character shorts
    // get 15 spaces. Counting bytes would shift those rows against the ASCII ones.
    auto root = t.root("w");
    root.arg(Arg("eclair").short_name(U'\u00e9').flag().help("Eat one"));
    root.arg(Arg("zhong").short_name(U'\u4e2d').long_name("zhong").value_name("V").help("Middle"));
    root.arg(Arg("quiet").short_name('q').flag().help("Quiet"));
};

// Rows that end in "{}, true" compare the whole message; the others look for their text somewhere
// in it, which is why several begin with line feeds to pin down where the usage starts. A defect
// row's text is matched against the report of the stopped program.
constexpr Case cases[] = {
    // A help template lays the help out: each placeholder replaced, any
    // other word in braces kept.
    {"every placeholder of a help template", templated<every_tag>, "prog -h", refused(Kind::HelpRequested),
     "prog|prog|1.2|Me <me@x>|Does things|Usage:|prog [OPTIONS] [in] [COMMAND]|  |{unknown}|{n}", {}, true},
    {"the forms with a line feed, before and after texts", templated<with_newlines>, "prog -h",
     refused(Kind::HelpRequested), "AMe <me@x>\nBDoes things\nCBEFORE\n\nD\n\nAFTERE", {}, true},
    {"sections with a line feed on either side", templated<sections>, "prog -h", refused(Kind::HelpRequested),
     "Me <me@x>\n[\nDoes things\n]", {}, true},
    {"all-args: every section with its heading", templated<all_args>, "prog -h", refused(Kind::HelpRequested),
     "[Commands:\n  sub   a sub\n  help  Print this message or the help of the given subcommand(s)\n\n"
     "Arguments:\n  [in]  input file\n\nOptions:\n  -v, --verbose  more\n  -h, --help     Print help\n"
     "  -V, --version  Print version\n\nLook:\n      --color <color>  paint]",
     {}, true},
    {"options: every option's row, headings aside, one column", templated<options>, "prog -h",
     refused(Kind::HelpRequested),
     "[  -v, --verbose        more\n      --color <color>  paint\n  -h, --help           Print help\n"
     "  -V, --version        Print version]",
     {}, true},
    {"positionals: their rows alone", templated<positionals>, "prog -h", refused(Kind::HelpRequested),
     "[  [in]  input file]", {}, true},
    {"subcommands: their rows alone", templated<subcommands>, "prog -h", refused(Kind::HelpRequested),
     "[  sub   a sub\n  help  Print this message or the help of the given subcommand(s)]", {}, true},
    {"the default layout written as a template", templated<default_layout>, "prog -h", refused(Kind::HelpRequested),
     "BEFORE\n\nDoes things\n\nUsage: prog [OPTIONS] [in] [COMMAND]\n\nCommands:\n  sub   a sub\n"
     "  help  Print this message or the help of the given subcommand(s)\n\nArguments:\n  [in]  input file\n\n"
     "Options:\n  -v, --verbose  more\n  -h, --help     Print help\n  -V, --version  Print version\n\n"
     "Look:\n      --color <color>  paint\n\nAFTER",
     {}, true},
    {"no blank space before the first word or after the last", templated<blank_around>, "prog -h",
     refused(Kind::HelpRequested), "Does things", {}, true},
    {"a brace that nothing closes stays as written", templated<braces>, "prog -h", refused(Kind::HelpRequested),
     "a{b {{x}} {x{y} }{}{ } {", {}, true},
    {"a refusal's usage is not the template's", templated<all_args>, "prog --bad", refused(Kind::UnexpectedArgument),
     "\n\nUsage: prog [OPTIONS] [in] [COMMAND]\n\nFor more information, try '--help'."},
    {"the long help's texts", long_texts, "prog --help", refused(Kind::HelpRequested), "long b\n\nlong about", {}, true},
    {"the short help's texts", long_texts, "prog -h", refused(Kind::HelpRequested), "b\n\nshort about", {}, true},
    {"the long help's rows", long_rows, "prog --help", refused(Kind::HelpRequested),
     "[in]\n          the input, at length", {}, true},
    {"a command with nothing of its own", bare, "e -h", refused(Kind::HelpRequested),
     "xOptions:\n  -h, --help  Print helpyzw", {}, true},
    {"override_help wins over a template", overridden, "prog -h", refused(Kind::HelpRequested), "OVR", {}, true},
    {"the help subcommand shows the template", own_template, "prog help", refused(Kind::HelpRequested), "T prog", {},
     true},
    {"so does help on an empty command", own_template, "prog", refused(Kind::HelpOnEmptyCommand), "T prog", {}, true},
    {"a subcommand keeps the default layout", own_template, "prog s -h", refused(Kind::HelpRequested),
     "an s\n\nUsage: prog s\n\nOptions:\n  -h, --help  Print help", {}, true},
    {"a template's texts escaped", escaped, "prog -h", refused(Kind::HelpRequested), "x\\u{1b}[2Jy\\u{1b}[31m", {},
     true},

    // display_name names the command in -V and a template; bin_name stands
    // for the path in usage lines and refusals.
    {"a bin name in usage", named, "prog -h", refused(Kind::HelpRequested), "Usage: binny [COMMAND]\n"},
    {"and in a refusal's", named, "prog --bad", refused(Kind::UnexpectedArgument), "\n\nUsage: binny [COMMAND]\n"},
    {"a display name in -V", named, "prog -V", refused(Kind::VersionRequested), "shown 1.2", {}, true},
    {"a bin name where a subcommand is missing", named, "prog sub", refused(Kind::SubcommandMissing),
     "error: 'binny sub' requires a subcommand but one was not provided\n  [subcommands: a, help]\n\n"
     "Usage: binny sub <COMMAND>\n"},
    {"a subcommand's display name in a template and -V", named, "prog other -h", refused(Kind::HelpRequested),
     "d-other|prog-other|binny other", {}, true},
    {"a subcommand's display name in -V", named, "prog other -V", refused(Kind::VersionRequested), "d-other 3", {},
     true},
    {"a subcommand's bin name stands for the path above it", named, "prog deep down", refused(Kind::RequiredArgumentMissing),
     "\n\nUsage: deep-bin down --n <n>\n"},

    // flatten_help: the usage and arguments of every subcommand below.
    {"a flattened help, as clap's example shows it", flattened, "myprog -h", refused(Kind::HelpRequested),
     "Usage: myprog [arg1]\n       myprog subcommand [arg2]\n       myprog subcommand nested [OPTIONS]\n"
     "       myprog subcommand help [COMMAND]...\n       myprog subcommand2 [arg4]\n       myprog help [COMMAND]...\n\n"
     "Arguments:\n  [arg1]\n\nOptions:\n  -h, --help  Print help\n\n"
     "myprog subcommand:\na sub command\n  -h, --help  Print help\n  [arg2]\n\n"
     "myprog subcommand nested:\nA nested sub command\n      --arg3 <arg3>\n  -h, --help         Print help\n\n"
     "myprog subcommand help:\nPrint this message or the help of the given subcommand(s)\n"
     "  [COMMAND]...  Print help for the subcommand(s)\n\n"
     "myprog subcommand2:\nanother sub command\n  -h, --help  Print help\n  [arg4]\n\n"
     "myprog help:\nPrint this message or the help of the given subcommand(s)\n"
     "  [COMMAND]...  Print help for the subcommand(s)",
     {}, true},
    {"a subcommand's own help is not flattened by its parent", flattened, "myprog subcommand2 -h",
     refused(Kind::HelpRequested), "another sub command\n\nUsage: myprog subcommand2 [arg4]\n\nArguments:\n  [arg4]\n\n"
     "Options:\n  -h, --help  Print help", {}, true},
    {"nor a refusal's usage", flattened, "myprog --bad", refused(Kind::UnexpectedArgument),
     "\n\nUsage: myprog [arg1] [COMMAND]\n"},
    {"flattened with nothing listed below", flat_alone, "p -h", refused(Kind::HelpRequested),
     "Usage: p\n\nOptions:\n  -h, --help  Print help", {}, true},

    // next_display_order orders the subcommands added after it too.
    {"subcommands from a next display order", sub_order, "p -h", refused(Kind::HelpRequested),
     "Commands:\n  mm\n  zz\n  aa\n  help"},
    {"subcommands after all others, by name", sub_order_none, "p -h", refused(Kind::HelpRequested),
     "Commands:\n  zz\n  aa\n  bb\n  zzz\n  help"},
    {"one count for arguments and subcommands", sub_order_shared, "p -h", refused(Kind::HelpRequested),
     "Commands:\n  bb\n  zz\n  aa\n  help"},

    // help_expected: a shown argument without help is the program's mistake.
    {"short names past ASCII, a column a character", wide_shorts, "w -h", refused(Kind::HelpRequested),
     "Usage: w [OPTIONS]\n\nOptions:\n  -\u00e9               Eat one\n  -\u4e2d, --zhong <V>  Middle\n"
     "  -q               Quiet\n  -h, --help       Print help",
     {}, true},
    {"every argument with help", helped, "p --x 1 s --y 2", accepted, "x=1 [s] y=2"},
    {"an argument without help", [](Tree& t) { t.root(Command("p").help_expected()).arg(Arg("x").long_name("x")); }, "p",
     defect, "no help text, which help_expected asks for, on argument 'x' in command 'p'"},
    {"a subcommand's argument, added before or after the setting",
     [](Tree& t) {
         auto root = t.root("p");
         root.subcommand("early").arg(Arg("e").long_name("e"));
         // The setting is turned on after "early" already has its argument, so the rule has to be
         // applied to the finished tree. A check made as arguments are added would let this one
         // through.
         root.help_expected();
     },
     "p", defect, "no help text, which help_expected asks for, on argument 'e' in command 'early'"},
};

// ---- checking -------------------------------------------------------------------

TEST(HelpConventions, EachRowAsAUserExpects) { check_rows(cases); }

// Each defect row's match runs in a death test's child process, so one stopped program does not
// end the rest. EXPECT_DEATH reads the row's text as a regular expression: a new row with
// brackets, dots or stars in its text must escape them.
TEST(HelpConventionsDeathTest, TreeMistakesStopTheProgram) { check_defects(cases); }

// The check finds the same defect in a constant grammar, where it does not
// compile (tests/cmdline/compile_fail), and as a value.
TEST(HelpConventions, HelpExpectedFoundAsAValue) {
    Tree t;
    // The setting is on the root and the argument one level down, so the result has to name the
    // place of the argument, "s", and not the command that asked for help texts.
    t.root(Command("p").help_expected()).subcommand("s").arg(Arg("y").long_name("y"));
    const auto found = vur::cmdline::find_defect(t);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->id, "y");
    EXPECT_EQ(found->where, "s");
}

// The manual page and completion take the program's bin name and author.
TEST(HelpConventions, ManualPageAndCompletionTakeTheNames) {
    Tree t;
    t.root(Command("prog").bin_name("binny").author("Me <me@x>").about("Does things"));
    const std::string page = vur::cmdline::manual_page(t, {.name = "binny"});
    EXPECT_NE(page.find(".SH SYNOPSIS\n\\fBbinny\\fR"), std::string::npos) << page;
    EXPECT_NE(page.find(".SH AUTHORS\n.PP\nMe <me@x>\n"), std::string::npos) << page;
}

// The manual page names a short name past ASCII as it names any other
// character, and what follows the name starts after all of its bytes.
TEST(HelpConventions, ManualPageNamesShortsPastAscii) {
    Tree t;
    wide_shorts(t);
    const std::string page = vur::cmdline::manual_page(t, {.name = "w"});
    // In roff, \- is a minus sign and \[u00E9] names a character by its code point in hex. The
    // line feeds around the name check that it stands alone on its line, with no stray bytes left
    // behind it.
    EXPECT_NE(page.find("\n\\fB\\-\\[u00E9]\\fR\n"), std::string::npos) << page;
    EXPECT_NE(page.find("\n\\fB\\-\\[u4E2D]\\fR, \\fB\\-\\-zhong\\fR <V>\n"), std::string::npos) << page;
    // U+FFFD is the character that stands in for broken UTF-8. Finding it in the page would mean
    // that a name was cut in the middle of its bytes.
    EXPECT_EQ(page.find("uFFFD"), std::string::npos) << page;
}

} // namespace

// The typed layer says them in a command's text.
struct Show {
    bool all = false;
};
using Viewer = std::variant<Show>;
// The unnamed namespace is closed before this because a specialization must be declared in a
// namespace that encloses its template. It must also come before the first use that would
// instantiate it, here tree_of<Viewer>() further down.
template <> struct vur::cmdline::typed::Describe<Show> : vur::cmdline::typed::Subcommand<"Show"> {
    static constexpr SubcommandText text{.about = "Shows it", .version = "0.3", .display_name = "viewer-show"};
    static constexpr auto fields = field_list(option<&Show::all>({.help = "Everything"}));
};
template <> struct vur::cmdline::typed::Describe<Viewer> : vur::cmdline::typed::Subcommand<"Viewer", "viewer"> {
    // Designated initializers must follow the order in which the members are declared, so a new
    // text has to go in at its member's place. The template yields "viewer by Me: view <COMMAND>":
    // the name from the command, the path from bin_name.
    static constexpr SubcommandText text{.about = "Views",
                                         .version = "2.0",
                                         .help_template = "{name} by {author}: {usage}",
                                         .author = "Me",
                                         .bin_name = "view",
                                         .flatten_help = true};
};

namespace {

// Without its context, a refusal says its kind alone, in clap's words for
// it; help and version are as ever.
constexpr Build kinds = [](Tree& t) {
    // Each argument below exists to be misused in one way by a row of the test: a value that is no
    // number, one value where two are due, a missing equals sign, a flag given twice or with a
    // value, and so on.
    auto root = t.root(Command("prog").version("1.2"));
    root.arg(Arg("n").long_name("n").kind<vur::cmdline::U32>());
    root.arg(Arg("two").long_name("two").num_args(2));
    root.arg(Arg("eq").long_name("eq").require_equals());
    root.arg(Arg("f").long_name("f").flag());
    root.subcommand("sub").arg(Arg("r").long_name("r").required());
    root.subcommand(Command("need").subcommand_required()).subcommand("a");
};

TEST(HelpConventions, RefusalsByKindAlone) {
    struct Row {
        std::string_view line, text;
    };
    // The two rows for --n differ on purpose: "x" fails to convert to a number, while a missing
    // value is refused with another text. The last row is no error, and its version text must
    // survive the loss of context unchanged.
    constexpr Row rows[] = {
        {"prog --bad", "error: unexpected argument found"},
        {"prog --n x", "error: invalid value for one of the arguments"},
        {"prog --n", "error: one of the values isn't valid for an argument"},
        {"prog --two 1", "error: too many or too few values for an argument"},
        {"prog --eq v", "error: equal is needed when assigning values to one of the arguments"},
        {"prog --f --f", "error: an argument cannot be used with one or more of the other specified arguments"},
        {"prog --f=3", "error: unexpected value for an argument found"},
        {"prog sub", "error: one or more required arguments were not provided"},
        {"prog need", "error: a subcommand is required but one was not provided"},
        {"prog need b", "error: unrecognized subcommand"},
        {"prog -V", "prog 1.2"},
    };
    // One tree is built and then matched by each row in turn, so the rows also rely on a match
    // leaving nothing behind in the tree.
    Tree t;
    kinds(t);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        const std::vector<std::string_view> words = words_of(row.line);
        auto m = vur::cmdline::match(t, vur::cmdline::Words(std::span<const std::string_view>(words)));
        ASSERT_FALSE(m.has_value());
        const vur::cmdline::ParseError plain = vur::cmdline::format(m.error(), t, {}, {.error_context = false});
        // Equality, not a search: the bare form must have no usage and no "For more information"
        // line after its single sentence.
        EXPECT_EQ(plain.message, row.text);
        // The kind is the refusal's, whatever the text says.
        const vur::cmdline::ParseError full = vur::cmdline::format(m.error(), t, {}, {});
        EXPECT_EQ(plain.kind, full.kind);
        // Empty options must mean the same as leaving the argument out, so that context stays on
        // unless a caller turns it off.
        EXPECT_EQ(full.message, vur::cmdline::format(m.error(), t).message);
    }
}

// A constant grammar keeps them in its image.
constexpr void constant_grammar(Tree& t) {
    auto root = t.root(Command("cg").help_template("{name}: {usage}").flatten_help().bin_name("cgb"));
    root.subcommand(Command("s").about("an s"));
}

TEST(HelpConventions, AConstantGrammarKeepsThem) {
    const Tree t = vur::cmdline::build_checked<constant_grammar>(nullptr);
    const std::vector<std::string_view> words = {"cg", "-h"};
    auto m = vur::cmdline::match(t, vur::cmdline::Words(std::span<const std::string_view>(words)));
    ASSERT_FALSE(m.has_value());
    // The name stays "cg" while the usage takes the bin name "cgb". The usage is one line even
    // though the grammar asks for flattened help.
    EXPECT_EQ(vur::cmdline::format(m.error(), t).message, "cg: cgb [COMMAND]");
    const std::vector<std::string_view> sub = {"cg", "s", "-h"};
    auto ms = vur::cmdline::match(t, vur::cmdline::Words(std::span<const std::string_view>(sub)));
    ASSERT_FALSE(ms.has_value());
    // The subcommand falls back to the default layout, as the template belongs to the root, but
    // its usage path still begins with the root's bin name.
    EXPECT_EQ(vur::cmdline::format(ms.error(), t).message, "an s\n\nUsage: cgb s\n\nOptions:\n  -h, --help  Print help");
}

TEST(HelpConventions, TypedTextsSayThem) {
    const Tree t = vur::cmdline::typed::tree_of<Viewer>();
    // Returns a string of its own, because the words and the match end with the call. A line that
    // is wrongly accepted gives "accepted", which equals none of the expected texts and so fails
    // the comparison instead of reading an error that is not there.
    const auto help = [&](std::vector<std::string_view> words) {
        auto m = vur::cmdline::match(t, vur::cmdline::Words(std::span<const std::string_view>(words)));
        return m ? std::string("accepted") : vur::cmdline::format(m.error(), t).message;
    };
    EXPECT_EQ(help({"viewer", "-h"}), "viewer by Me: view <COMMAND>");
    EXPECT_EQ(help({"viewer", "show", "-V"}), "viewer-show 0.3");
    EXPECT_NE(help({"viewer", "show", "--bad"}).find("Usage: view show [OPTIONS]"), std::string::npos);
    // The texts above look the same with or without flatten_help, since the template prints a
    // single usage line. The setting is therefore checked directly on the root, command 0.
    EXPECT_NE(t.settings(t.command(0)).flat_ops, nullptr);
}

} // namespace
