// The conventions a user of the common command-line parsers expects, one row
// each: a small tree, an argument vector, and what must come of it.
#include <gtest/gtest.h>

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "vur/cmdline/check.hpp"
#include "vur/cmdline/error.hpp"
#include "vur/cmdline/format.hpp"
#include "vur/cmdline/manpage.hpp"
#include "vur/cmdline/matches.hpp"
#include "vur/cmdline/tree.hpp"
#include "vur/cmdline/words.hpp"

#include "convention_table.hpp"

namespace {

using namespace convention_table;

using vur::cmdline::Arg;
using vur::cmdline::Flag;
using vur::cmdline::Group;
using vur::cmdline::Text;
using vur::cmdline::Tree;

// ---- the trees ------------------------------------------------------------------

// parent <TARGET> <ARGS> [COMMAND], version 1.0; its subcommands need nothing
// of their own (test), a word (deep), or help when given nothing (setup).
constexpr Build parent = [](Tree& t) {
    // The strings given to Arg are ids. Accepted rows are compared by id, as in "target=a args=b
    // [test] quick", while usage and refusals show the value names <TARGET> and <ARGS>. Changing
    // an id here breaks the accepted rows; changing a value name breaks the messages.
    auto root = t.root("parent");
    // The version belongs to the root and is not passed down: "parent -V test" answers "parent
    // 1.0" before the two required arguments are looked for, but "parent test --version" is
    // refused as an unexpected argument.
    root.version("1.0");
    root.arg(Arg("target").value_name("TARGET").required());
    root.arg(Arg("args").value_name("ARGS").required());
    // The chain stays on the new subcommand, so quick is an argument of test and not of the root.
    // It is also what puts [OPTIONS] after "test" in the usage, since the generated help flag does
    // not count towards it.
    root.subcommand("test").about("Run the tests").arg(Arg("quick").long_name("quick").flag());
    // With "parent deep" three values are missing at once: <TARGET>, <ARGS> and <X>. The row
    // expects <X> alone in the list, because the innermost command's gaps are reported before its
    // parents'; with x given, only the root's would be left.
    root.subcommand("deep").arg(Arg("x").value_name("X").required());
    // The argument is optional, so "parent setup" would lack nothing of its own. The setting turns
    // that empty call into help, with the kind HelpOnEmptyCommand rather than HelpRequested, and
    // it too wins over what the parent is missing.
    root.subcommand("setup").arg_required_else_help().arg(Arg("name"));
};

// Help texts with line breaks, beside short and long names.
constexpr Build multiline = [](Tree& t) {
    auto root = t.root("ml");
    // The text column starts after 21 characters: six spaces, the 13 of "--mode <mode>", and two
    // more. Later lines are moved there and keep their own two spaces, so "fast" stands after 23.
    // The line break at the end of the text leaves no empty line before -q.
    root.arg(Arg("mode").long_name("mode").help("How to run:\n  fast: skip checks\n  slow: check all\n"));
    // The empty line inside the text is kept and gets no indentation: "Quiet" is followed by two
    // line breaks, then by "Says nothing" moved to the text column.
    root.arg(Arg("q").short_name('q').flag().help("Quiet\n\nSays nothing"));
};

// Texts a program writes itself: a usage, a whole help; a default kept out
// of help; the generated -h changed in place.
constexpr Build overridden = [](Tree& t) {
    auto root = t.root("ov");
    // The text is given without the word "Usage: ", which the output puts in front. It is shown as
    // written: -q is not declared in this tree, yet it appears both in the help and in the refusal
    // for a missing file.
    root.override_usage("ov [-q] <file>");
    root.arg(Arg("file").required());
    // Hiding the default touches the display alone: help shows "Workers" without "[default: 4]",
    // and "ov x" still matches as "file=x jobs=4".
    root.arg(Arg("jobs").long_name("jobs").default_value("4").hide_default_value().help("Workers"));
    // This reaches the help argument the library generates, by its id "help". Only the text
    // changes, from "Print help" to "Show this"; the names -h and --help stay, as the expected
    // help shows.
    root.mut_arg("help").help("Show this");
    // The replacement stands for the whole help, usage included, which is why the row for "ov x
    // raw --help" also checks that the word "Usage" is absent.
    root.subcommand("raw").override_help("Raw mode: no options.\n");
};

// A required option, beside an optional one or alone.
constexpr Build required_option = [](Tree& t) {
    // The optional flag is declared before the required option, yet usage puts the required one
    // after [OPTIONS] and before [FILE]. In the refusal for "test -v", [OPTIONS] gives way to what
    // was typed: "test --target <target> --verbose [FILE]".
    auto root = t.root("test");
    root.arg(Arg("verbose").short_name('v').long_name("verbose").flag());
    root.arg(Arg("target").long_name("target").required());
    root.arg(Arg("file").value_name("FILE"));
};
// The generated -h and --help are optional too, but do not bring [OPTIONS] into the usage. The one
// option declared here is required and is written out, so the line is just "prog --target
// <target>".
constexpr Build only_required_option = [](Tree& t) { t.root("prog").arg(Arg("target").long_name("target").required()); };

// Group members are named by argument id, the string given to Arg, and not by the long or value
// name shown to the user. These arrays stand at namespace scope and so last as long as the
// program, longer than any tree built from them in a test.
constexpr std::string_view just_a[] = {"a"};
constexpr std::string_view arg1_arg2[] = {"arg1", "arg2"};
constexpr std::string_view base_delete[] = {"base", "delete"};
constexpr std::string_view versions[] = {"set-ver", "major", "minor"};

// A required group whose one member is a positional.
constexpr Build positional_group = [](Tree& t) {
    auto root = t.root("prog");
    // The argument itself is not marked required; being the sole member of a required group makes
    // it so. It is therefore shown as <A> in both the refusal and the usage, without a list of
    // alternatives.
    root.arg(Arg("a").value_name("A"));
    root.group(Group("g").required().members(just_a));
};
// A required group of two positionals.
constexpr Build ctest = [](Tree& t) {
    auto root = t.root("ctest");
    // No value name is set, so the ids are what the messages show. "ctest x y" fills arg1 and arg2
    // in the order of their declaration, and only then breaks the rule of the group. The conflict
    // writes them '[arg1]' and '[arg2]', since neither is required by itself.
    root.arg(Arg("arg1"));
    root.arg(Arg("arg2"));
    root.group(Group("arg1_or_arg2").required().members(arg1_arg2));
};
// A required group of a positional and a flag.
constexpr Build req_group = [](Tree& t) {
    auto root = t.root("req_group");
    root.arg(Arg("base").help("Base commit"));
    // This flag is the one declared option and it belongs to the group, so usage reads "req_group
    // <base|--delete>" with no [OPTIONS]. In relations, where an option stands outside the group,
    // [OPTIONS] does appear.
    root.arg(Arg("delete").short_name('d').long_name("delete").flag().help("Remove the base commit information"));
    root.group(Group("base_or_delete").required().members(base_delete));
};
// A required group of options, with an optional option and positional beside it.
constexpr Build relations = [](Tree& t) {
    auto root = t.root("rel");
    // This member takes a value while the other two are flags, so the group is written "<--set-ver
    // <VER>|--major|--minor>": each member as it would be typed, in the order of the member list.
    root.arg(Arg("set-ver").long_name("set-ver").value_name("VER"));
    root.arg(Arg("major").long_name("major").flag());
    root.arg(Arg("minor").long_name("minor").flag());
    // This option is in no group, and is the reason the usage of this tree has [OPTIONS]. The
    // group follows it, and the positional comes last as [INPUT_FILE].
    root.arg(Arg("config").short_name('c').value_name("CONFIG"));
    root.arg(Arg("input").value_name("INPUT_FILE"));
    root.group(Group("vers").required().members(versions));
};

// Every subcommand hidden, with a subcommand needed or not.
constexpr Build hidden_subcommands = [](Tree& t) {
    auto root = t.root("prog");
    // One visible option makes the usage "prog [OPTIONS]", so the rows can tell a missing
    // [COMMAND] from an empty usage line.
    root.arg(Arg("verbose").short_name('v').long_name("verbose").flag().help("Say more"));
    // Hiding affects what is shown, not what is matched: "prog beta" is accepted and "prog help
    // alpha" answered. With no visible subcommand left, the generated help subcommand goes
    // unlisted too, and the heading "Commands:" with it.
    root.subcommand("alpha").hide();
    root.subcommand("beta").hide();
};
constexpr Build hidden_required_subcommand = [](Tree& t) {
    auto root = t.root("prog");
    // Hiding does not lift the requirement. "prog" alone is refused with "[subcommands: alpha,
    // help]", which names hidden ones as well, while the usage line stays plain "prog" because
    // nothing visible could fill <COMMAND>.
    root.subcommand_required();
    root.subcommand("alpha").hide();
};

// A subcommand needed; one visible, one hidden, the visible one with one of its own.
constexpr Build needs_subcommand = [](Tree& t) {
    auto root = t.root("prog");
    // The requirement holds for the root alone and is not handed down: "prog sub1" is accepted
    // although sub1 has a subcommand that was not given.
    root.subcommand_required();
    // The second call acts on sub1, so leaf is its child. Having a child gives sub1 a generated
    // help subcommand, and "prog help sub1 help" is answered; leaf has no child and so none, and
    // "prog help sub1 leaf help" is refused.
    root.subcommand("sub1").about("The first").subcommand("leaf");
    root.subcommand("sub2").hide();
};

// df-style: -h is the program's own flag once help is moved to -? --help.
constexpr Build own_h = [](Tree& t) {
    auto root = t.root("df");
    // Without this the generated help flag would hold the name --help, and declaring an argument
    // of that name would be a mistake in the tree that stops the program.
    // AChangedTreeIsCheckedAgain provokes exactly that mistake.
    root.disable_help_flag();
    root.arg(Arg("human").short_name('h').long_name("human-readable").flag().help("Sizes in powers of 1024"));
    // The action, not the name, makes this argument answer with help. Error footers look for it as
    // well: after "df --bogus" they still say "try '--help'", though the generated flag is gone.
    root.arg(Arg("help").short_name('?').long_name("help").action(vur::cmdline::Action::Help).help("Show this help"));
    // The turned-off flag stays off here, and the root's own help argument does not reach down, so
    // "df inodes -h" is refused and no line about more information follows. The --all flag
    // accounts for [OPTIONS] in that usage.
    root.subcommand("inodes").arg(Arg("all").long_name("all").flag());
};
// No help subcommand: `help` is then a word like any other.
constexpr Build no_help_sub = [](Tree& t) {
    auto root = t.root("prog");
    // Set on the root, this holds below it too. "prog help" then fills topic like any word, and
    // "prog run help" is an unrecognized subcommand.
    root.disable_help_subcommand();
    root.arg(Arg("topic"));
    // Without fast, run would have no subcommands and hence no generated help in the first place;
    // with it, the row for "prog run help" really tests that the setting is passed down.
    root.subcommand("run").subcommand("fast");
};
// Neither help flag nor help subcommand: errors point nowhere.
constexpr Build no_help = [](Tree& t) {
    auto root = t.root("bare");
    root.disable_help_flag().disable_help_subcommand();
    // Not a flag, so it takes a value. It also accounts for [OPTIONS] in the expected usage, as go
    // does for [COMMAND].
    root.arg(Arg("n").long_name("n"));
    root.subcommand("go");
};
// Subcommands all hidden: help lists none, the help subcommand neither.
constexpr Build all_hidden = [](Tree& t) {
    auto root = t.root("prog");
    // Nothing else is declared, so the usage shrinks to "prog", even though -h is still listed
    // under the heading "Options:".
    root.subcommand("secret").hide();
};

// Defaults that would not show as one word.
constexpr Build defaults = [](Tree& t) {
    auto root = t.root("prog");
    // In help an empty value is shown as "" in quotes, one with a space is quoted, and a line
    // break is both quoted and escaped; "fast" stands bare. The match holds the raw values: "end="
    // is followed by a real line break, not by a backslash and an n.
    root.arg(Arg("sep").long_name("sep").default_value("").help("Between fields"));
    root.arg(Arg("title").long_name("title").default_value("a b"));
    root.arg(Arg("mode").long_name("mode").default_value("fast"));
    root.arg(Arg("end").long_name("end").default_value("\n"));
};

// An option of a subcommand; a subcommand beside an optional positional.
constexpr Build dym = [](Tree& t) {
    auto root = t.root("dym");
    // The rows misspell the name as --subcmarg, one letter short. Before the subcommand the tip is
    // 'subcmd --subcmdarg', but only if subcmd is among the words; "dym --subcmarg" alone gets no
    // tip. After subcmd the tip names the option by itself.
    root.subcommand("subcmd").arg(Arg("subcmdarg").short_name('s').long_name("subcmdarg"));
};
constexpr Build cmd = [](Tree& t) {
    auto root = t.root("cmd");
    root.subcommand("subcmd");
    // The word after "--" is refused for this name as for subcmd, with the same kind, but without
    // the tip, which would give away a hidden command.
    root.subcommand("secret").hide();
};
constexpr Build cmd_with_positional = [](Tree& t) {
    auto root = t.root("cmd");
    // A positional changes what a word after "--" means: "cmd -- subcmd" stores it as word=subcmd,
    // where the tree without one refuses it. It holds one word, so in "cmd a b" the second is one
    // too many, reported as a mistyped subcommand if it is like one.
    root.arg(Arg("word"));
    root.subcommand("subcmd");
};
// A list beside subcommands, which an option may end.
constexpr Build cmd_with_list = [](Tree& t) {
    auto root = t.root("cmd");
    // Append makes the positional a list. Once "a" has begun it, "subcmd" is just another word,
    // giving word=[a,subcmd]; a list of one word is compared as word=a.
    root.arg(Arg("word").action(vur::cmdline::Action::Append));
    // The flag interrupts the list. In "cmd a -y subcmd" the name then chooses the subcommand,
    // while in "cmd a -y b subcmd" the word b takes the list up again and subcmd falls into it.
    root.arg(Arg("y").short_name('y').flag());
    root.subcommand("subcmd");
};

// allow_missing_positional: an optional positional before a required one
// (with a default), and a list after two optional ones.
constexpr Build missing_first = [](Tree& t) {
    auto root = t.root("prog");
    // Positionals declared optional first and required last are refused as a mistake in the tree
    // unless this is set; the row "not without the setting" declares the same order without it.
    root.allow_missing_positional();
    // For "prog other" the single word would go here by position. Being the last word, it goes to
    // arg2 instead, and arg1 gets its default: "arg1=something arg2=other". With two words both
    // are filled in order.
    root.arg(Arg("arg1").default_value("something"));
    root.arg(Arg("arg2").required());
    root.arg(Arg("v").short_name('v').flag());
};
constexpr Build missing_list = [](Tree& t) {
    auto root = t.root("prog");
    root.allow_missing_positional();
    root.arg(Arg("foo"));
    root.arg(Arg("bar"));
    // At least one word and no upper limit. "prog foo bar baz1 baz2" fills the three in turn;
    // "prog -- baz1 baz2 baz3" puts all three words here and leaves foo and bar without a value,
    // so they do not show in the match.
    root.arg(Arg("baz").num_args(1, vur::cmdline::open_count));
};

// ignore_errors: what was matched before a fault is kept.
constexpr Build lenient = [](Tree& t) {
    auto root = t.root("cmd");
    root.ignore_errors();
    root.arg(Arg("config").short_name('c').long_name("config").value_name("FILE"));
    // This option takes a value, so "-x" as the last word is a fault. In "cmd -c file -f -x" the
    // config and f matched before it are kept, and stuff is left out.
    root.arg(Arg("stuff").short_name('x').long_name("stuff").value_name("FILE"));
    // Matching ends at the fault and does not go on behind it: in "cmd -c file --bogus -f" the
    // flag comes too late and is missing from the result.
    root.arg(Arg("f").short_name('f').flag());
    root.arg(Arg("mode").long_name("mode").default_value("fast"));
    // Required, yet "cmd -f" is accepted without it, since a missing argument is an error like the
    // others that are ignored. Usage still shows it as "--name <name>".
    root.arg(Arg("name").long_name("name").required());
    // "cmd sub --level" breaks off inside the subcommand. Its default is filled in all the same,
    // next to the root's: "mode=fast [sub] level=3".
    root.subcommand("sub").arg(Arg("level").long_name("level").default_value("3"));
};

// Lines read from a prompt: no program name comes first.
constexpr Build prompt = [](Tree& t) {
    auto root = t.root("repl");
    // Reading starts at the first word, so "get k" chooses get and sets key=k. If that word were
    // skipped as the program's name, k would be taken for the subcommand. Refusals have no name
    // from the words to show and use the root's "repl".
    root.no_binary_name();
    root.arg(Arg("quiet").short_name('q').flag());
    root.subcommand("get").arg(Arg("key").required());
};

// External subcommands beside a built-in one.
constexpr Build cargo = [](Tree& t) {
    auto root = t.root("cargo");
    // The first word that names no built-in subcommand becomes an external one, and what follows
    // is handed on unread. In "cargo -v install foo -v" the first -v sets verbose and the second
    // is passed along with foo.
    root.allow_external_subcommands();
    root.arg(Arg("verbose").short_name('v').flag());
    root.subcommand("build");
};

// Negatable flags: one said so itself, then a command whose flags all are
// (its subcommands' too), with one that says otherwise.
constexpr Build negatable = [](Tree& t) {
    auto root = t.root("ls");
    // Usage text and messages join both names as "--[no-]color". The negation leaves the flag as
    // if it had not been given, so "ls --no-color" and "ls --color --no-color" both compare equal
    // to an empty match.
    root.arg(Arg("color").long_name("color").flag().negatable().help("Colour the names"));
    root.arg(Arg("quiet").short_name('q').long_name("quiet").flag());
};
constexpr Build negatable_command = [](Tree& t) {
    auto root = t.root("tool");
    root.negatable_flags();
    // Given an id instead of an Arg, the call declares the argument in the tree, and the rest of
    // the chain sets that argument up. The command's setting applies to it although it became a
    // flag only at the end of the chain.
    root.arg("fast").long_name("fast").flag();
    // What the argument says itself goes before the command's setting: --no-slow is unexpected,
    // while --no-fast is accepted.
    root.arg(Arg("slow").long_name("slow").flag().negatable(false));
    // This one takes a value and is no flag, so the command's setting passes it by and --no-level
    // is unexpected. Asking for negation on such an argument directly is a mistake in the tree, as
    // a later row shows.
    root.arg("level").long_name("level");
    root.subcommand("run").arg("dry-run").long_name("dry-run").flag();
};

// Short names past ASCII: characters of two, three and four bytes, a
// global one, and a subcommand chosen by one.
constexpr Build unicode = [](Tree& t) {
    auto root = t.root("u");
    root.arg(Arg("eclair").short_name(U'\u00e9').flag().help("Eat one"));
    root.arg(Arg("x").short_name('x').long_name("extra").flag());
    root.arg(Arg("zhong").short_name(U'\u4e2d').long_name("zhong").value_name("V"));
    root.arg(Arg("smile").short_name(U'\U0001F600').flag());
    root.arg(Arg("omega").short_name(U'\u03c9').flag().global());
    root.subcommand("run").arg(Arg("y").short_name('y').flag());
};

// Lists for two trees that are wrong on purpose: an argument in conflict with itself and a group
// with a repeated member. The rows' lambdas capture nothing, and can still use these because they
// have static storage.
constexpr std::string_view self_only[] = {"me"};
constexpr std::string_view a_twice[] = {"a", "a"};

// ---- the rows -------------------------------------------------------------------

constexpr Case cases[] = {
    {"a usage of the program's own", overridden, "ov -h", refused(Kind::HelpRequested),
     "Usage: ov [-q] <file>\n\nCommands:\n  raw\n  help  Print this message or the help of the given subcommand(s)\n\n"
     "Arguments:\n  <file>\n\nOptions:\n      --jobs <jobs>  Workers\n  -h, --help         Show this",
     {}, true},
    {"and in refusals", overridden, "ov", refused(Kind::RequiredArgumentMissing), "\n\nUsage: ov [-q] <file>\n"},
    {"a help of the program's own", overridden, "ov x raw --help", refused(Kind::HelpRequested), "Raw mode: no options.\n",
     "Usage"},
    {"a hidden default still holds", overridden, "ov x", accepted, "file=x jobs=4"},

    // A help text with line breaks keeps its indentation on every line.
    {"help with line breaks", multiline, "ml -h", refused(Kind::HelpRequested),
     "Usage: ml [OPTIONS]\n\nOptions:\n      --mode <mode>  How to run:\n                       fast: skip checks\n"
     "                       slow: check all\n  -q                 Quiet\n\n                     Says nothing\n"
     "  -h, --help         Print help",
     {}, true},

    // Help and version win over what a command passed through lacks.
    {"help below a parent missing its arguments", parent, "parent test --help", refused(Kind::HelpRequested),
     "Run the tests\n\nUsage: parent <TARGET> <ARGS> test [OPTIONS]\n\nOptions:\n      --quick\n  -h, --help   Print help",
     {}, true},
    {"short help there too", parent, "parent test -h", refused(Kind::HelpRequested),
     "Usage: parent <TARGET> <ARGS> test [OPTIONS]"},
    {"help after the subcommand's own words", parent, "parent deep x --help", refused(Kind::HelpRequested),
     "Usage: parent <TARGET> <ARGS> deep <X>"},
    {"the help subcommand", parent, "parent help test", refused(Kind::HelpRequested), "Usage: parent <TARGET> <ARGS> test"},
    {"help on an empty subcommand", parent, "parent setup", refused(Kind::HelpOnEmptyCommand),
     "Usage: parent <TARGET> <ARGS> setup [name]"},
    {"version before the subcommand", parent, "parent -V test", refused(Kind::VersionRequested), "parent 1.0"},
    {"version is the root's", parent, "parent test --version", refused(Kind::UnexpectedArgument),
     "unexpected argument '--version' found"},
    {"the parent's arguments still needed", parent, "parent test", refused(Kind::RequiredArgumentMissing),
     "error: the following required arguments were not provided:\n  <TARGET>\n  <ARGS>\n\n"
     "Usage: parent <TARGET> <ARGS>\n\nFor more information, try '--help'.",
     {}, true},
    {"the parent's arguments given", parent, "parent a b test --quick", accepted, "target=a args=b [test] quick"},
    {"a word wrong in the subcommand, then what the parent lacks", parent, "parent test --bogus",
     refused(Kind::UnexpectedArgument), "Usage: parent <TARGET> <ARGS> test [OPTIONS]"},
    {"what the innermost command lacks first", parent, "parent deep", refused(Kind::RequiredArgumentMissing),
     "required arguments were not provided:\n  <X>\n\nUsage: parent <TARGET> <ARGS> deep <X>\n", "\n  <TARGET>"},

    // Usage shows what must be given: [OPTIONS], required options, required
    // groups, positionals, [COMMAND].
    {"a required option after [OPTIONS]", required_option, "test --help", refused(Kind::HelpRequested),
     "Usage: test [OPTIONS] --target <target> [FILE]\n"},
    {"a required option missing", required_option, "test -v", refused(Kind::RequiredArgumentMissing),
     "error: the following required arguments were not provided:\n  --target <target>\n\n"
     "Usage: test --target <target> --verbose [FILE]\n\nFor more information, try '--help'.",
     {}, true},
    {"no [OPTIONS] when every option is required", only_required_option, "prog", refused(Kind::RequiredArgumentMissing),
     "Usage: prog --target <target>\n"},
    {"a required option given", required_option, "test --target t", accepted, "target=t"},
    // An option left without its value: the word after it is read on, and
    // when it is unknown it is what is reported; no tip to attach it with '='.
    {"an unknown word after an option without its value", required_option, "test --target -x",
     refused(Kind::UnexpectedArgument), "error: unexpected argument '-x' found\n", "a value is required"},
    {"a known option after an option without its value", required_option, "test --target -v",
     refused(Kind::ValueRejected),
     "error: a value is required for '--target <target>' but none was supplied\n\n"
     "For more information, try '--help'.",
     {}, true},
    {"the end of options after an option without its value", required_option, "test --target --",
     refused(Kind::ValueRejected), "error: a value is required for '--target <target>' but none was supplied\n", "tip:"},
    {"a positional in a required group is required", positional_group, "prog", refused(Kind::RequiredArgumentMissing),
     "error: the following required arguments were not provided:\n  <A>\n\nUsage: prog <A>\n\n"
     "For more information, try '--help'.",
     {}, true},
    {"the group's positional given", positional_group, "prog x", accepted, "a=x"},
    {"a required group of positionals", ctest, "ctest", refused(Kind::RequiredArgumentMissing),
     "error: the following required arguments were not provided:\n  <arg1|arg2>\n\nUsage: ctest <arg1|arg2>\n\n"
     "For more information, try '--help'.",
     {}, true},
    {"one of the group", ctest, "ctest x", accepted, "arg1=x"},
    {"two of a group that takes one", ctest, "ctest x y", refused(Kind::ConflictingArguments),
     "the argument '[arg1]' cannot be used with '[arg2]'"},
    {"a required group of options", relations, "rel --help", refused(Kind::HelpRequested),
     "Usage: rel [OPTIONS] <--set-ver <VER>|--major|--minor> [INPUT_FILE]\n"},
    {"a required group of options missing", relations, "rel in.txt", refused(Kind::RequiredArgumentMissing),
     "required arguments were not provided:\n  <--set-ver <VER>|--major|--minor>\n"},
    {"a group's option given", relations, "rel --major in.txt", accepted, "major input=in.txt"},

    // One name per argument, wherever it is shown.
    {"a required group with a positional", req_group, "req_group", refused(Kind::RequiredArgumentMissing),
     "error: the following required arguments were not provided:\n  <base|--delete>\n\n"
     "Usage: req_group <base|--delete>\n\nFor more information, try '--help'.",
     {}, true},
    {"an optional positional in a conflict", req_group, "req_group --delete base", refused(Kind::ConflictingArguments),
     "error: the argument '--delete' cannot be used with '[base]'", "<base>"},
    {"and in help", req_group, "req_group --help", refused(Kind::HelpRequested),
     "Usage: req_group <base|--delete>\n\nArguments:\n  [base]  Base commit\n"},
    {"an optional positional refused a value", req_group, "req_group \xff", refused(Kind::ValueRejected),
     "for '[base]'"},

    // Hidden subcommands leave no trace.
    {"no commands in help", hidden_subcommands, "prog --help", refused(Kind::HelpRequested),
     "Usage: prog [OPTIONS]\n\nOptions:\n  -v, --verbose  Say more\n  -h, --help     Print help", {}, true},
    {"no [COMMAND] in usage", hidden_subcommands, "prog bogus", refused(Kind::UnrecognizedSubcommand),
     "Usage: prog [OPTIONS]\n", "COMMAND"},
    {"a hidden subcommand still works", hidden_subcommands, "prog beta", accepted, "[beta]"},
    {"and has help", hidden_subcommands, "prog help alpha", refused(Kind::HelpRequested), "Usage: prog alpha"},
    {"a needed subcommand, all hidden", hidden_required_subcommand, "prog", refused(Kind::SubcommandMissing),
     "error: 'prog' requires a subcommand but one was not provided\n  [subcommands: alpha, help]\n\nUsage: prog\n\n"
     "For more information, try '--help'.",
     {}, true},

    // The built-in help subcommand is one like any other.
    {"help of help", needs_subcommand, "prog help help", refused(Kind::HelpRequested),
     "Print this message or the help of the given subcommand(s)\n\nUsage: prog help [COMMAND]...\n\n"
     "Arguments:\n  [COMMAND]...  Print help for the subcommand(s)",
     {}, true},
    {"help of a subcommand's help", needs_subcommand, "prog help sub1 help", refused(Kind::HelpRequested),
     "Usage: prog sub1 help [COMMAND]...\n"},
    {"help has no subcommands", needs_subcommand, "prog help help sub1", refused(Kind::UnrecognizedSubcommand),
     "unrecognized subcommand 'sub1'"},
    {"no help of help where there is no help", needs_subcommand, "prog help sub1 leaf help",
     refused(Kind::UnrecognizedSubcommand), "unrecognized subcommand 'help'"},
    {"help listed in help", needs_subcommand, "prog --help", refused(Kind::HelpRequested),
     "Commands:\n  sub1  The first\n  help  Print this message or the help of the given subcommand(s)\n", "sub2"},
    // Every name that chooses one, hidden ones too, as clap lists them.
    {"help listed with the needed subcommands", needs_subcommand, "prog", refused(Kind::SubcommandMissing),
     "error: 'prog' requires a subcommand but one was not provided\n  [subcommands: sub1, sub2, help]\n\n"
     "Usage: prog <COMMAND>\n"},
    {"at every depth", needs_subcommand, "prog sub1", accepted, "[sub1]"},

    // Help and version are nodes a program can move, replace or turn off.
    {"-h is the program's own", own_h, "df -h", accepted, "human"},
    {"help moved to -?", own_h, "df -?", refused(Kind::HelpRequested),
     "Usage: df [OPTIONS] [COMMAND]\n\nCommands:\n  inodes\n  help    Print this message or the help of the given "
     "subcommand(s)\n\nOptions:\n  -h, --human-readable  Sizes in powers of 1024\n  -?, --help            Show this help",
     {}, true},
    // The program's own help argument is not inherited: below, no help at all.
    {"help turned off below too", own_h, "df inodes -h", refused(Kind::UnexpectedArgument),
     "error: unexpected argument '-h' found\n\nUsage: df inodes [OPTIONS]", {}, true},
    {"the program's help argument in the footer", own_h, "df --bogus", refused(Kind::UnexpectedArgument),
     "For more information, try '--help'."},
    {"help is a positional without the help subcommand", no_help_sub, "prog help", accepted, "topic=help"},
    {"no help subcommand listed", no_help_sub, "prog --help", refused(Kind::HelpRequested), "Commands:\n  run\n",
     "Print this message"},
    {"nor below", no_help_sub, "prog run help", refused(Kind::UnrecognizedSubcommand),
     "unrecognized subcommand 'help'"},
    {"no footer without any help", no_help, "bare --bogus", refused(Kind::UnexpectedArgument),
     "error: unexpected argument '--bogus' found\n\nUsage: bare [OPTIONS] [COMMAND]", "For more information", true},
    {"no help flag", no_help, "bare --help", refused(Kind::UnexpectedArgument), "unexpected argument '--help' found"},
    {"help subcommand unlisted beside hidden ones", all_hidden, "prog --help", refused(Kind::HelpRequested),
     "Usage: prog\n\nOptions:\n  -h, --help  Print help", {}, true},

    // A default shows as a value.
    {"an empty default", defaults, "prog --help", refused(Kind::HelpRequested),
     "      --sep <sep>      Between fields [default: \"\"]\n      --title <title>  [default: \"a b\"]\n"
     "      --mode <mode>    [default: fast]\n      --end <end>      [default: \"\\n\"]\n"},
    {"defaults filled in", defaults, "prog --mode slow", accepted, "sep= title=a b mode=slow end=\n"},

    // Tips for what was nearly right.
    {"a subcommand's option too early", dym, "dym --subcmarg subcmd", refused(Kind::UnexpectedArgument),
     "error: unexpected argument '--subcmarg' found\n\n  tip: 'subcmd --subcmdarg' exists\n\nUsage: dym [COMMAND]\n\n"
     "For more information, try '--help'.",
     {}, true},
    {"spelled right, still too early", dym, "dym --subcmdarg x subcmd", refused(Kind::UnexpectedArgument),
     "tip: 'subcmd --subcmdarg' exists"},
    {"no subcommand named, no tip", dym, "dym --subcmarg", refused(Kind::UnexpectedArgument), {}, "tip:"},
    {"in its place, the similar argument", dym, "dym subcmd --subcmarg", refused(Kind::UnexpectedArgument),
     "tip: a similar argument exists: '--subcmdarg'"},
    {"given where it belongs", dym, "dym subcmd --subcmdarg x", accepted, "[subcmd] subcmdarg=x"},
    {"a subcommand after --", cmd, "cmd -- subcmd", refused(Kind::UnexpectedArgument),
     "error: unexpected argument 'subcmd' found\n\n"
     "  tip: subcommand 'subcmd' exists; to use it, remove the '--' before it\n\n"
     "Usage: cmd [COMMAND]\n\nFor more information, try '--help'.",
     {}, true},
    {"help after --", cmd, "cmd -- help", refused(Kind::UnexpectedArgument), "subcommand 'help' exists"},
    {"a hidden one is not told of", cmd, "cmd -- secret", refused(Kind::UnexpectedArgument), {}, "tip:"},
    {"a subcommand's name after -- as a value", cmd_with_positional, "cmd -- subcmd", accepted, "word=subcmd"},
    {"another word after --, where only a subcommand may stand", cmd, "cmd -- v", refused(Kind::UnrecognizedSubcommand),
     "error: unrecognized subcommand 'v'\n\nUsage: cmd [COMMAND]\n\nFor more information, try '--help'.", {}, true},
    {"a word too many beside subcommands", cmd_with_positional, "cmd a b", refused(Kind::UnexpectedArgument),
     "error: unexpected argument 'b' found\n\nUsage: cmd [word] [COMMAND]\n\nFor more information, try '--help'.",
     {}, true},
    {"a word too many, like a subcommand", cmd_with_positional, "cmd a subcmdd", refused(Kind::UnrecognizedSubcommand),
     "error: unrecognized subcommand 'subcmdd'\n\n  tip: a similar subcommand exists: 'subcmd'\n"},
    {"an unknown subcommand without positionals", cmd, "cmd zzz", refused(Kind::UnrecognizedSubcommand),
     "error: unrecognized subcommand 'zzz'\n"},
    // After "--" as before it: a word no positional takes is a subcommand
    // mistyped where it is like one.
    {"after --, a word too many like a subcommand", cmd_with_positional, "cmd -- a subcmdd",
     refused(Kind::UnrecognizedSubcommand), "error: unrecognized subcommand 'subcmdd'\n\n  tip: a similar subcommand exists: 'subcmd'\n"},
    {"after --, a word too many like none", cmd_with_positional, "cmd -- a zzz", refused(Kind::UnexpectedArgument),
     "error: unexpected argument 'zzz' found\n"},
    // A list that has begun takes a subcommand's name as a word, unless an
    // option ended it; taken up again, it takes every word.
    {"a subcommand's name in a list", cmd_with_list, "cmd a subcmd", accepted, "word=[a,subcmd]"},
    {"after an option, a subcommand's name ends the list", cmd_with_list, "cmd a -y subcmd", accepted,
     "word=a y [subcmd]"},
    {"a list taken up again after an option", cmd_with_list, "cmd a -y b subcmd", accepted, "word=[a,b,subcmd] y"},

    // allow_missing_positional: the second-to-last positional's word, when it
    // is the last, is the last positional's; after "--" every word is.
    {"the optional one left out", missing_first, "prog other", accepted, "arg1=something arg2=other"},
    {"an option after the word", missing_first, "prog other -v", accepted, "arg1=something arg2=other v"},
    {"both given", missing_first, "prog a b", accepted, "arg1=a arg2=b"},
    {"a word too many still", missing_first, "prog a b c", refused(Kind::UnexpectedArgument),
     "unexpected argument 'c' found"},
    {"usage as declared", missing_first, "prog --help", refused(Kind::HelpRequested), "Usage: prog [OPTIONS] [arg1] <arg2>\n"},
    {"each in its place", missing_list, "prog foo bar baz1 baz2", accepted, "foo=foo bar=bar baz=[baz1,baz2]"},
    {"after --, the last one", missing_list, "prog -- baz1 baz2 baz3", accepted, "baz=[baz1,baz2,baz3]"},
    {"not without the setting", [](Tree& t) {
         // Here a word given alone would go to the optional a and leave the required b empty. That
         // makes the order itself the mistake, and the message names b, the required one that
         // comes too late.
         auto root = t.root("p");
         root.arg(Arg("a"));
         root.arg(Arg("b").required());
     }, "p", defect, "a required positional after an optional one 'b'"},

    // ignore_errors: a refusal gives the match as it stood, filled in by the
    // defaults; help and version are still answered.
    {"a value missing at the end", lenient, "cmd -c file -f -x", accepted, "config=file f mode=fast"},
    {"the words up to an unknown one", lenient, "cmd -c file --bogus -f", accepted, "config=file mode=fast"},
    {"nothing required", lenient, "cmd -f", accepted, "f mode=fast"},
    {"a subcommand's defaults too", lenient, "cmd sub --level", accepted, "mode=fast [sub] level=3"},
    {"help still", lenient, "cmd --help", refused(Kind::HelpRequested), "Usage: cmd [OPTIONS] --name <name> [COMMAND]\n"},
    {"only on the root", [](Tree& t) { t.root("p").subcommand("s").ignore_errors(); }, "p", defect,
     "ignore_errors on a subcommand, command 's'"},

    // no_binary_name: the first word is an argument; the root names the program.
    {"no program name first", prompt, "get k", accepted, "[get] key=k"},
    {"an option first", prompt, "-q get k", accepted, "quiet [get] key=k"},
    {"refusals name the root", prompt, "-x", refused(Kind::UnexpectedArgument),
     "error: unexpected argument '-x' found\n\nUsage: repl [OPTIONS] [COMMAND]\n"},
    {"and so does a subcommand's", prompt, "get", refused(Kind::RequiredArgumentMissing), "Usage: repl get <key>\n"},
    {"help too", prompt, "-h", refused(Kind::HelpRequested), "Usage: repl [OPTIONS] [COMMAND]\n"},
    {"not on a subcommand", [](Tree& t) { t.root("p").subcommand("s").no_binary_name(); }, "p", defect,
     "no_binary_name on a subcommand, command 's'"},
    {"nor on a multicall root", [](Tree& t) {
         // A multicall program picks its command by the name it was called with, which is the very
         // word no_binary_name says is not there. The two settings exclude each other, so the tree
         // is refused whatever the words are.
         auto root = t.root("box");
         root.multicall().no_binary_name();
         root.subcommand("true");
     }, "box", defect, "no_binary_name on a multicall command"},

    // External subcommands.
    {"an external subcommand after --", cargo, "cargo -- install foo", accepted, "[install external] foo"},
    {"an external subcommand", cargo, "cargo -v install foo -v", accepted, "verbose [install external] foo -v"},
    // clap takes it as an external subcommand named like the built-in one;
    // refused here as without external subcommands, so that no external
    // one carries a built-in name.
    {"after --, a built-in name is no external one", cargo, "cargo -- build", refused(Kind::UnexpectedArgument),
     "error: unexpected argument 'build' found\n\n"
     "  tip: subcommand 'build' exists; to use it, remove the '--' before it\n\n"
     "Usage: cargo [OPTIONS] [COMMAND]\n\nFor more information, try '--help'.",
     {}, true},
    {"nor the help subcommand's", cargo, "cargo -- help", refused(Kind::UnexpectedArgument), "subcommand 'help' exists"},
    {"the built-in one", cargo, "cargo build", accepted, "[build]"},

    // "--no-name" sets a negatable flag false; the later of the two wins.
    {"a negation", negatable, "ls --no-color", accepted, ""},
    {"the flag", negatable, "ls --color", accepted, "color"},
    {"the later wins: negation", negatable, "ls --color --no-color", accepted, ""},
    {"the later wins: the flag", negatable, "ls --no-color --color -q", accepted, "color quiet"},
    {"a negation takes no value", negatable, "ls --no-color=yes", refused(Kind::ValueRejected),
     "unexpected value 'yes' for '--[no-]color' found"},
    {"a flag not negatable", negatable, "ls --no-quiet", refused(Kind::UnexpectedArgument),
     "unexpected argument '--no-quiet' found"},
    {"help shows both names", negatable, "ls -h", refused(Kind::HelpRequested), "      --[no-]color  Colour the names\n"},
    {"a command's flags all negatable", negatable_command, "tool --no-fast", accepted, ""},
    {"unless one says otherwise", negatable_command, "tool --no-slow", refused(Kind::UnexpectedArgument),
     "unexpected argument '--no-slow' found"},
    {"and its subcommands' flags", negatable_command, "tool --fast run --no-dry-run", accepted, "fast [run]"},
    {"an option is no flag to negate", negatable_command, "tool --no-level", refused(Kind::UnexpectedArgument),
     "'--no-level'"},
    {"a negatable option", [](Tree& t) { t.root("p").arg(Arg("n").long_name("n").negatable()); }, "p", defect,
     "a negatable argument that is no SetTrue flag with a long name 'n'"},
    {"a negation another argument is named",
     [](Tree& t) {
         // Making color negatable claims the name --no-color for it, which plain then declares as
         // its own. The message names color, the argument whose negation is taken, and not plain.
         auto root = t.root("p");
         root.arg(Arg("color").long_name("color").flag().negatable());
         root.arg(Arg("plain").long_name("no-color").flag());
     },
     "p", defect, "a negation '--no-<name>' that another argument's name is, argument 'color'"},

    // A short name is any character that help shows as typed: a cluster
    // splits into characters, not bytes.
    {"a short name past ASCII", unicode, "u -\u00e9", accepted, "eclair"},
    {"in a cluster with ASCII ones", unicode, "u -x\u00e9", accepted, "eclair x"},
    {"a character of four bytes among them", unicode, "u -\U0001F600\u00e9x", accepted, "eclair x smile"},
    {"its value attached", unicode, "u -\u4e2dv", accepted, "zhong=v"},
    {"a value past ASCII attached", unicode, "u -\u00e9\u4e2d\u00e9", accepted, "eclair zhong=\u00e9"},
    {"its value after '='", unicode, "u -\u4e2d=v", accepted, "zhong=v"},
    {"its value the next word", unicode, "u -\u4e2d v", accepted, "zhong=v"},
    {"a global one below", unicode, "u run -y\u03c9", accepted, "omega [run] y omega"},
    {"an unknown one shown as typed", unicode, "u -\u00fc", refused(Kind::UnexpectedArgument),
     "error: unexpected argument '-\u00fc' found\n"},
    {"after known ones, that one", unicode, "u -\u00e9x\u00fc", refused(Kind::UnexpectedArgument),
     "unexpected argument '-\u00fc' found"},
    {"the name in messages", unicode, "u -\u00e9 -\u00e9", refused(Kind::ConflictingArguments),
     "the argument '-\u00e9' cannot be used multiple times"},
    {"a byte that is no UTF-8: the word, shown", unicode, "u -\u00e9\xc3", refused(Kind::UnexpectedArgument),
     "unexpected argument '-\u00e9\ufffd' found"},
    {"a mark alone is no name", unicode, "u -\u0301", refused(Kind::UnexpectedArgument), "unexpected argument '-\u0301' found"},
    {"a short name that help would escape",
     [](Tree& t) { t.root("p").arg(Arg("nb").short_name(U'\u00a0').flag()); }, "p", defect,
     "a short name that help would show escaped, argument 'nb'"},
    {"a mark as a short name", [](Tree& t) { t.root("p").arg(Arg("m").short_name(U'\u0301').flag()); }, "p", defect,
     "a short name that help would show escaped, argument 'm'"},
    {"a control past ASCII", [](Tree& t) { t.root("p").arg(Arg("c").short_name(U'\u0085').flag()); }, "p", defect,
     "a short name that help would show escaped, argument 'c'"},
    {"a surrogate", [](Tree& t) { t.root("p").arg(Arg("s").short_name(char32_t{0xD800}).flag()); }, "p", defect,
     "a short name that help would show escaped, argument 's'"},
    {"one past ASCII taken twice",
     [](Tree& t) {
         // Two clashes within one command are reported with the first argument's id, a. In the
         // next row, where the clash is with a global from above, it is the subcommand's own
         // argument b that is named.
         auto root = t.root("p");
         root.arg(Arg("a").short_name(U'\u00e9').flag());
         root.arg(Arg("b").short_name(U'\u00e9').flag());
     },
     "p", defect, "duplicate short name of 'a'"},
    {"a global's below",
     [](Tree& t) {
         // Being global, a is also valid inside s, where b uses the same character. Without
         // global() the two would belong to different commands and not meet.
         auto root = t.root("p");
         root.arg(Arg("a").short_name(U'\u00e9').flag().global());
         root.subcommand("s").arg(Arg("b").short_name(U'\u00e9').flag());
     },
     "p", defect, "duplicate short name of 'b'"},

    // Mistakes in a tree are the program's: it stops before matching.
    {"a long name with its dashes", [](Tree& t) { t.root("p").arg(Arg("file").long_name("--file")); }, "p", defect,
     "a long name written with its dashes, argument 'file'"},
    {"a long name with '='", [](Tree& t) { t.root("p").arg(Arg("kv").long_name("k=v")); }, "p", defect,
     "a long name holding '=', argument 'kv'"},
    {"a short name '-'", [](Tree& t) { t.root("p").arg(Arg("dash").short_name('-').flag()); }, "p", defect,
     "a short name '-', argument 'dash'"},
    {"an argument in conflict with itself",
     [](Tree& t) { t.root("p").arg(Arg("me").long_name("me").conflicts_with_all(self_only)); }, "p", defect,
     "an argument that conflicts with itself 'me'"},
    {"a positional flag", [](Tree& t) { t.root("p").arg(Arg("on").flag()); }, "p", defect,
     "a positional of flag kind 'on'"},
    // A positional's place said with index, 1-based as clap's.
    {"places in their order", [](Tree& t) {
         // The stated places, 1 and 2, agree with the order of declaration, so they change
         // nothing: "p a b" fills src and then dst.
         auto root = t.root("p");
         root.arg(Arg("src").index(1).required());
         root.arg(Arg("dst").index(2));
     }, "p a b", accepted, "src=a dst=b"},
    {"a place said for one, the other's its declaration's", [](Tree& t) {
         // An argument without an index counts by its place in the declaration. src is first and
         // so at 1, which leaves 2 free for dst.
         auto root = t.root("p");
         root.arg(Arg("src").required());
         root.arg(Arg("dst").index(2));
     }, "p a b", accepted, "src=a dst=b"},
    {"two at one place", [](Tree& t) {
         // src is declared first and says 1, as it should. dst is second but says 1 as well, so it
         // is the one reported.
         auto root = t.root("p");
         root.arg(Arg("src").index(1));
         root.arg(Arg("dst").index(1));
     }, "p", defect, "a positional at the index of another, argument 'dst'"},
    {"two at one place, the first out of its order", [](Tree& t) {
         // Both say 2, but dst is declared second and is where it belongs. src, declared first, is
         // the one that moved onto another's place, so the message names it although it comes
         // earlier.
         auto root = t.root("p");
         root.arg(Arg("src").index(2));
         root.arg(Arg("dst").index(2));
     }, "p", defect, "a positional at the index of another, argument 'src'"},
    {"a place that leaves a gap", [](Tree& t) {
         // With two positionals the places are 1 and 2. Index 3 lies past the last and would leave
         // 2 without an argument.
         auto root = t.root("p");
         root.arg(Arg("src").index(1));
         root.arg(Arg("dst").index(3));
     }, "p", defect, "a positional index past the positionals declared, leaving a gap, argument 'dst'"},
    {"places in another order than declared", [](Tree& t) {
         // The places 2 and 1 are distinct and leave no gap, and are refused even so: an index
         // confirms the order of declaration and does not rearrange it. The first argument out of
         // step, dst, is named.
         auto root = t.root("p");
         root.arg(Arg("dst").index(2));
         root.arg(Arg("src").index(1));
     }, "p", defect, "a positional declared out of the order of its index, argument 'dst'"},
    {"a place for a named argument", [](Tree& t) { t.root("p").arg(Arg("x").long_name("x").index(1)); }, "p", defect,
     "an index on an argument with a name 'x'"},
    {"required and defaulted", [](Tree& t) { t.root("p").arg(Arg("x").long_name("x").required().default_value("1")); },
     "p", defect, "an argument both required and defaulted 'x'"},
    {"a subcommand named help", [](Tree& t) { t.root("p").subcommand("help"); }, "p", defect,
     "duplicate subcommand name 'help'"},
    {"a group member named twice",
     [](Tree& t) {
         // The words "p --a" would fit this tree and satisfy the group's single name. The defect
         // is reported all the same, since the tree is checked before the words are matched.
         auto root = t.root("p");
         root.arg(Arg("a").long_name("a").flag());
         root.group(Group("g").members(a_twice));
     },
     "p --a", defect, "a group member named twice 'a'"},
    {"a subcommand read as an option", [](Tree& t) { t.root("p").subcommand("--run"); }, "p", defect,
     "a subcommand name starting with '-' '--run'"},
    {"a subcommand of two words", [](Tree& t) { t.root("p").subcommand("a b"); }, "p", defect,
     "a subcommand name holding whitespace 'a b'"},
    {"a subcommand with a tab", [](Tree& t) { t.root("p").subcommand("a\tb"); }, "p", defect,
     "a subcommand name holding whitespace"},
    {"a subcommand without a name", [](Tree& t) { t.root("p").subcommand(""); }, "p", defect,
     "a subcommand without a name under 'p'"},
    {"an empty alias", [](Tree& t) { t.root("p").subcommand("run").alias(""); }, "p", defect,
     "an empty alias of subcommand 'run'"},
    {"an alias read as an option", [](Tree& t) { t.root("p").subcommand("run").hidden_alias("-r"); }, "p", defect,
     "an alias starting with '-' '-r'"},
    {"an alias of two words", [](Tree& t) { t.root("p").subcommand("run").alias("r n"); }, "p", defect,
     "an alias holding whitespace 'r n'"},
    {"a short name '='", [](Tree& t) { t.root("p").arg(Arg("eq").short_name('=').flag()); }, "p", defect,
     "a short name '=', argument 'eq'"},
    {"a short name space", [](Tree& t) { t.root("p").arg(Arg("sp").short_name(' ').flag()); }, "p", defect,
     "a short name that is not a visible ASCII character, argument 'sp'"},
    {"a short name of a non-ASCII byte", [](Tree& t) { t.root("p").arg(Arg("hi").short_name('\xC3').flag()); }, "p",
     defect, "a short name that is not a visible ASCII character, argument 'hi'"},
    {"a default on a flag", [](Tree& t) { t.root("p").arg(Arg("f").long_name("f").flag().default_value("true")); },
     "p", defect, "a default value on a flag, argument 'f'"},
};

// ---- checking -------------------------------------------------------------------

TEST(Conventions, EachRowAsAUserExpects) { check_rows(cases); }

// GoogleTest runs suites whose names end in DeathTest before the others, so keep the ending. Both
// tests take the whole table, and the rows marked defect give the message with which the program
// must stop.
TEST(ConventionsDeathTest, TreeMistakesStopTheProgram) { check_defects(cases); }

// A constant grammar, checked when it compiled.
constexpr void sound(Tree& t) {
    // The tests below rely on the numbers that follow from this order: the root is command 0 and
    // run is command 1. They also rely on the id x and on --x being a flag. The function serves
    // both as the template argument of build_checked and as a plain call on an empty tree.
    auto root = t.root("p");
    root.arg(Arg("x").long_name("x").flag());
    root.subcommand("run");
}

// A change to a tree proven sound undoes the proof: the next match checks it
// again, and a change that breaks it stops the program.
TEST(ConventionsDeathTest, AChangedTreeIsCheckedAgain) {
    // In this style GoogleTest starts the test program anew for each death check and runs the test
    // up to that statement, instead of going on in a forked copy. It costs time but does not
    // depend on which threads are running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    using Change = void (*)(Tree&);
    // The lambdas capture nothing and so convert to plain function pointers. Each breaks a
    // different rule: a repeated id, a bad or already taken long name on a new or an existing
    // argument, a repeated subcommand, an empty alias, a second root.
    const struct {
        Change change;
        // EXPECT_DEATH reads this as a regular expression and looks for it in what the program
        // writes to standard error. That is why ".*" can skip the middle of a message, and why a
        // special character in a new entry would need escaping.
        std::string_view defect;
    } changes[] = {
        {[](Tree& t) { vur::cmdline::CommandRef(t, 0).arg("x"); }, "duplicate argument id 'x'"},
        {[](Tree& t) { vur::cmdline::CommandRef(t, 0).arg("y").long_name("x=y"); }, "a long name holding '='"},
        {[](Tree& t) { vur::cmdline::CommandRef(t, 0).arg("y").long_name("help"); }, "generated help or version.*'y'"},
        {[](Tree& t) { vur::cmdline::ArgRef(t, t.find_arg(0, "x")).long_name("help"); },
         "generated help or version.*'x'"},
        {[](Tree& t) { vur::cmdline::CommandRef(t, 0).subcommand("run"); }, "duplicate subcommand name 'run'"},
        {[](Tree& t) { vur::cmdline::CommandRef(t, 1).alias(""); }, "an empty alias of subcommand 'run'"},
        {[](Tree& t) { t.root("q"); }, "a second root command 'q'"},
    };
    // These words fit the unchanged tree, so a death below can come only from the change. The
    // vector is a named variable because argv is built from a span over it and is used throughout
    // the loop.
    const std::vector<std::string_view> words = {"p", "--x"};
    const vur::cmdline::Words argv{std::span<const std::string_view>(words)};
    for (const auto& c : changes) {
        SCOPED_TRACE(c.defect);
        // A fresh tree for each change: the changes would otherwise pile up, and the first mistake
        // would hide the later ones. The assertion after it makes sure there is a proof to lose.
        Tree proven = vur::cmdline::build_checked<sound>(nullptr);
        ASSERT_TRUE(proven.verified());
        c.change(proven);
        // Asked before the next match, so it is the change itself that must drop the proof, not
        // the match that finds the mistake.
        EXPECT_FALSE(proven.verified());
        // A refusal would come back as a value and leave the process alive; a mistake in the tree
        // has to end it. The death happens in a child process, so the loop goes on with the next
        // change.
        EXPECT_DEATH((void)vur::cmdline::match(proven, argv), std::string(c.defect));

        // The same on a tree proven by its first match.
        Tree matched;
        // Called at run time, the same function builds the same tree but without a proof made by
        // the compiler. The match that follows has to succeed, and it is what sets verified().
        sound(matched);
        ASSERT_TRUE(vur::cmdline::match(matched, argv).has_value());
        ASSERT_TRUE(matched.verified());
        c.change(matched);
        EXPECT_FALSE(matched.verified());
        EXPECT_DEATH((void)vur::cmdline::match(matched, argv), std::string(c.defect));
    }
    // A sound change is matched as changed.
    Tree proven = vur::cmdline::build_checked<sound>(nullptr);
    // The new argument shares neither id nor long name with x or the generated flags, so the tree
    // stays sound. The match must find it, and must leave the tree proven again.
    vur::cmdline::CommandRef(proven, 0).arg("y").long_name("y").flag();
    const std::vector<std::string_view> with_y = {"p", "--y"};
    auto m = vur::cmdline::match(proven, vur::cmdline::Words(std::span<const std::string_view>(with_y)));
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(dump(*m), "y");
    EXPECT_TRUE(proven.verified());
    // A subcommand added is found by its name: the table laid out for the
    // constant image, which does not hold it, is no longer asked.
    Tree grown = vur::cmdline::build_checked<sound>(nullptr);
    // The alias belongs to walk, the command the chain has just added. A lookup still using the
    // table of the constant image would know run and miss both walk and w.
    vur::cmdline::CommandRef(grown, 0).subcommand("walk").alias("w");
    // Adding a command does not renumber the earlier ones: run is still command 1. The next line
    // checks only that w is found, since none is the answer for an unknown name.
    EXPECT_EQ(grown.find_subcommand(0, "run"), 1u);
    EXPECT_NE(grown.find_subcommand(0, "w"), vur::cmdline::none);
    const std::vector<std::string_view> walk = {"p", "w"};
    EXPECT_TRUE(vur::cmdline::match(grown, vur::cmdline::Words(std::span<const std::string_view>(walk))).has_value());
}

// Inference reaches a whole subtree; set on a tree proven sound, it is a
// change like any other: the proof and the constant image's tables go, so
// the next match checks the tree again and infers.
TEST(Conventions, InferenceSetOnACheckedTreeIsAChange) {
    using vur::cmdline::CommandRef;
    // The tree is taken by const reference, and yet verified() turns true after a call: a match
    // records its proof in a tree it may not otherwise change. The words are a parameter by value
    // and last until the match has returned.
    const auto run = [](const Tree& t, std::vector<std::string_view> words) {
        return vur::cmdline::match(t, vur::cmdline::Words(std::span<const std::string_view>(words)));
    };
    Tree subs = vur::cmdline::build_checked<sound>(nullptr);
    // Without inference "ru" is refused, which shows that the success further down is due to the
    // setting. It comes back as an ordinary refusal, so the tree itself is in order.
    ASSERT_FALSE(run(subs, {"p", "ru"}).has_value());
    CommandRef(subs, 0).infer_subcommands();
    EXPECT_FALSE(subs.verified());
    auto m = run(subs, {"p", "ru"});
    ASSERT_TRUE(m.has_value());
    EXPECT_TRUE(subs.verified());
    // The match carries the subcommand's full name, "run", not the shortened word that was typed.
    EXPECT_EQ(dump(*m), "[run]");

    // A second tree, so the earlier change plays no part. --x is already the whole name, so what
    // is checked here is that the proof is lost and regained, and that an exact name still matches
    // with inference on.
    Tree longs = vur::cmdline::build_checked<sound>(nullptr);
    CommandRef(longs, 0).infer_long_args();
    EXPECT_FALSE(longs.verified());
    EXPECT_TRUE(run(longs, {"p", "--x"}).has_value());
    EXPECT_TRUE(longs.verified());
}

// A tree deeper than any stack: checked, matched and shown without a walk
// that recurses, and its manual page grows with its size, not the square of
// its depth.
TEST(Conventions, DeepTree) {
    // The subcommands form a single chain, each the child of the one before. A walk that called
    // itself once per level would need 50,000 nested frames.
    constexpr std::size_t depth = 50'000;
    // Sized once and never grown, because the words hold views into these strings. Names such as
    // "s49999" are short enough to be stored inside the string object in common libraries, so
    // moving the strings would leave the views dangling.
    std::vector<std::string> names(depth);
    Tree t;
    vur::cmdline::CommandRef c = t.root("p");
    std::vector<std::string_view> words = {"p"};
    for (std::size_t i = 0; i < depth; ++i) {
        names[i] = "s" + std::to_string(i);
        // The result is assigned back to c, so the next round adds below this command. Without
        // that the root would get 50,000 children and the tree would be two levels deep. The name
        // is set in the line before, ahead of the views taken of it here.
        c = c.subcommand(names[i]);
        words.push_back(names[i]);
    }
    auto m = vur::cmdline::match(t, vur::cmdline::Words(std::span<const std::string_view>(words)));
    ASSERT_TRUE(m.has_value());
    const std::string page = vur::cmdline::manual_page(t, {.name = "p"});
    // The bound is 20,000,000 bytes. If every section wrote its full path, at about seven
    // characters a name, the page would come to 7 * 50,000 * 50,000 / 2, or nearly nine billion,
    // so the path has to be shortened.
    EXPECT_LT(page.size(), depth * 400);
    // The shortened path keeps the root, then "...", then the last three names: for the deepest
    // command "p ... s49997 s49998 s49999". Looking for this heading also proves that the page
    // reaches the bottom of the tree.
    const std::string last = ".SS\np ... s" + std::to_string(depth - 3) + " s" + std::to_string(depth - 2) + " s" +
                             std::to_string(depth - 1) + "\n";
    EXPECT_NE(page.find(last), std::string::npos) << page.substr(page.size() - 2000);
}

// The manual page shows arguments, defaults and subcommands as help does.
TEST(Conventions, ManualPageAsHelp) {
    struct Page {
        Build tree;
        // Either text may be empty, with different effects. An empty present passes by itself, as
        // an empty string is found at position 0; for the same reason an empty absent would fail,
        // and has to be skipped in the loop.
        std::string_view present, absent;
    };
    // The texts are roff source: \fB and \fR switch to bold and back to roman, and \- is a hyphen
    // kept as typed. In the second row "<base>" must be absent, which the synopsis does not
    // violate, because there "<base" is followed by "|".
    const Page pages[] = {
        {req_group, ".SH SYNOPSIS\n\\fBreq_group\\fR <base|\\-\\-delete>\n", {}},
        {req_group, ".TP\n[base]\nBase commit\n", "<base>"},
        {defaults, "Between fields [default: \"\"]\n", "[default: ]"},
        {hidden_subcommands, ".SH SYNOPSIS\n\\fBprog\\fR [OPTIONS]\n", ".SH COMMANDS"},
        {hidden_subcommands, {}, "prog help"},
    };
    for (const Page& p : pages) {
        Tree t;
        p.tree(t);
        // The page takes its name from the root, command 0, so the synopsis starts with the tree's
        // own name and one loop serves all the rows. The page is also put into the trace, so that
        // a failed search shows the text it was made in.
        const std::string page = vur::cmdline::manual_page(t, {.name = t.command(0).name});
        SCOPED_TRACE(page);
        EXPECT_NE(page.find(p.present), std::string::npos) << p.present;
        if (!p.absent.empty()) {
            EXPECT_EQ(page.find(p.absent), std::string::npos) << p.absent;
        }
    }
}

} // namespace
