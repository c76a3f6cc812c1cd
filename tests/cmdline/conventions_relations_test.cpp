// Relations between arguments, one row each: what a given argument requires,
// what becomes required on a condition, what may not be given together, and
// the same for groups. A small tree, an argument vector, what must come of it.
#include <gtest/gtest.h>

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vur/cmdline/check.hpp"
#include "vur/cmdline/completion.hpp"
#include "vur/cmdline/error.hpp"
#include "vur/cmdline/format.hpp"
#include "vur/cmdline/help.hpp"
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
using Pair = std::pair<std::string_view, std::string_view>;

// ---- the trees ------------------------------------------------------------------

// --config requires --out, --level requires --config (so --out too), --src
// requires the positional.
constexpr Build requires_tree = [](Tree& t) {
    // Every relation here is about presence, not value. The chain is followed to its end: `prog
    // --level 3` lacks --config, which lacks --out, so both are reported, --out first because
    // --config depends on it.
    auto root = t.root("prog");
    // requires_arg is called on the handle that root.arg returns, and it may name an id declared
    // further down: "out" only comes into being on the next line. A relation is therefore plain
    // text until the tree is complete, and a misspelt id shows up as a defect rather than as a
    // compile error.
    root.arg(Arg("config").long_name("config").value_name("FILE")).requires_arg("out");
    root.arg(Arg("out").long_name("out").value_name("DIR"));
    // Nothing here mentions --out; it is reached only through config. Removing the requirement on
    // config would shorten the refusal of `prog --level 3` to --config alone.
    root.arg(Arg("level").long_name("level")).requires_arg("config");
    // src is a flag, so in `prog --src x` the word x is not its value but goes to the positional,
    // and that meets the requirement. Without .flag() the option would take x for itself and INPUT
    // would stay missing.
    root.arg(Arg("src").long_name("src").flag()).requires_arg("input");
    root.arg(Arg("input").value_name("INPUT"));
};

// --mode remote requires --host; --port is required when --mode is remote;
// --key when --mode is remote and --auth is key; --proxy when either holds.
constexpr std::string_view just_a[] = {"a"};
// Held at namespace scope, as are the other lists, so that the captureless builders can name it
// and its storage outlives any tree built in a test.
constexpr std::string_view just_plain[] = {"plain"};
// The pairs read {argument id, value it must have}. This list and the next hold the same two
// pairs; what differs is the call that takes them, _all wanting both to hold and _any just one.
constexpr Pair remote_and_key[] = {{"mode", "remote"}, {"auth", "key"}};
constexpr Pair remote_or_key[] = {{"mode", "remote"}, {"auth", "key"}};
// The pairs run the other way round here: {value of the argument itself, id then required}.
// `--level 0` requires host and `--level 9` requires auth. Swapping the two halves would make ids
// out of the numbers.
constexpr Pair level_needs[] = {{"9", "auth"}, {"0", "host"}};
constexpr vur::cmdline::PossibleValue modes[] = {vur::cmdline::PossibleValue("fast"), vur::cmdline::PossibleValue("slow")};
// Conditions that look at a flag's value or at a value compared without regard to case. The four
// requirements cross over: -v and slow lead to --file, while -q and fast lead to --to, so a row
// that names the wrong option tells which condition fired.
constexpr Build flag_condition = [](Tree& t) {
    auto root = t.root("log");
    root.arg(Arg("verbose").short_name('v').flag());
    // requires_if takes the value first and the required id second, the reverse of required_if_eq
    // below. The condition sits on the argument that is given: `log -q` makes --to missing.
    root.arg(Arg("quiet").short_name('q').flag()).requires_if("true", "to");
    // ignore_case belongs to mode and governs the condition as well as the check of possible
    // values. `--mode Slow` is accepted as slow and then requires --file; a comparison by exact
    // bytes would let it through with nothing required.
    root.arg(Arg("mode").long_name("mode").ignore_case().possible_values(modes)).requires_if("slow", "file");
    // Here the condition sits on the argument that becomes required, and it names the other
    // argument first, then its value. With -v absent the flag does not compare equal to "true", so
    // a bare `log` is accepted.
    root.arg(Arg("file").long_name("file")).required_if_eq("verbose", "true");
    // The comparison follows the ignore_case of mode, the argument looked at, though `to` itself
    // sets no such thing. `log --mode FAST` therefore reports --to as missing.
    root.arg(Arg("to").long_name("to")).required_if_eq("mode", "fast");
};
// A positional whose group another member satisfies is passed over.
constexpr std::string_view source_members[] = {"file", "url"};
constexpr Build sources = [](Tree& t) {
    auto root = t.root("cp");
    // In `cp --url u d` the option has already satisfied the group, so d skips this positional and
    // lands in dest. In `cp f d`, with no --url, f fills file and d fills dest.
    root.arg(Arg("file"));
    root.arg(Arg("url").long_name("url"));
    root.arg(Arg("dest"));
    // Without multiple() a group takes a single member. That is what makes passing over `file`
    // right: once --url is given, a value for file could only be a conflict.
    root.group(vur::cmdline::Group("source").members(source_members));
};
constexpr Build conditions = [](Tree& t) {
    auto root = t.root("conn");
    // `conn --mode remote --port 1` sets off three conditions at once: this one wants host, port
    // is already there, and proxy is wanted by its _any list. The key stays out of it because
    // --auth was not given, so the refusal lists host and proxy.
    root.arg(Arg("mode").long_name("mode")).requires_if("remote", "host");
    root.arg(Arg("host").long_name("host"));
    root.arg(Arg("port").long_name("port")).required_if_eq("mode", "remote");
    root.arg(Arg("auth").long_name("auth"));
    // Both pairs must hold. `--auth key` without `--mode remote` does not ask for --key, while the
    // two together do, and the row for that gives host, port and proxy as well so that key is the
    // one thing left to report.
    root.arg(Arg("key").long_name("key")).required_if_eq_all(remote_and_key);
    // One pair is enough, so `conn --auth key` already requires --proxy although no mode was
    // given. `--auth password` matches neither pair and requires nothing.
    root.arg(Arg("proxy").long_name("proxy")).required_if_eq_any(remote_or_key);
    // Each pair is judged by itself. With `--level 0` the pair for 9 does not hold, so --auth is
    // not listed beside --host.
    root.arg(Arg("level").long_name("level")).requires_ifs(level_needs);
};

// Exactly one of --name and --id; --file unless both --stdin and --tty.
constexpr std::string_view stdin_tty[] = {"stdin", "tty"};
constexpr std::string_view name_or_id[] = {"name", "id"};
constexpr Build unless = [](Tree& t) {
    auto root = t.root("pick");
    // Two relations together make "exactly one": each of name and id is required unless the other
    // is present, and the conflict forbids both. The conflict is declared on this side alone,
    // which is enough for `--name n --id 1` to be refused.
    root.arg(Arg("name").long_name("name")).required_unless_present("id").conflicts_with("id");
    root.arg(Arg("id").long_name("id")).required_unless_present("name");
    root.arg(Arg("stdin").long_name("stdin").flag());
    root.arg(Arg("tty").long_name("tty").flag());
    // The exception needs both flags. `pick --name n --stdin` still lacks --file, and adding --tty
    // lifts the requirement. Using the _any form here would accept the first of these.
    root.arg(Arg("file").long_name("file")).required_unless_present_all(stdin_tty);
    // Either name or id excuses the tag. When neither is given, tag joins them in the refusal,
    // which is why `pick --stdin --tty` reports three arguments while --file, excused by the two
    // flags, is not among them.
    root.arg(Arg("tag").long_name("tag")).required_unless_present_any(name_or_id);
};

// A positional required on a condition brings the absent ones before it.
constexpr Build positionals = [](Tree& t) {
    auto root = t.root("cp");
    root.arg(Arg("list").long_name("list").flag());
    root.arg(Arg("src").value_name("SRC"));
    // src carries no requirement of its own. It is reported because a value for DST can only be
    // reached by filling SRC first: a bare `cp` lists <SRC> and then <DST>. With --list the
    // exception applies and neither is asked for.
    root.arg(Arg("dst").value_name("DST")).required_unless_present("list");
};

// --list alone, or the required file.
constexpr Build exclusive = [](Tree& t) {
    auto root = t.root("tool");
    // Exclusive works in two ways. Given alone, it lifts the requirement on FILE, so `tool --list`
    // is accepted; given beside -v or a file, it is itself the conflict, and the message speaks of
    // "other specified arguments" without naming them.
    root.arg(Arg("list").long_name("list").flag().exclusive());
    root.arg(Arg("verbose").short_name('v').flag());
    root.arg(Arg("file").value_name("FILE").required());
};

// Conflicts declared as relations, with an argument or a whole group.
constexpr std::string_view plain_color[] = {"plain", "color"};
constexpr Build conflicts = [](Tree& t) {
    auto root = t.root("fmt");
    // The declaration is one-sided but holds in both directions. The message follows the command
    // line, not the declaration: `--a --b` names --a first and `--b --a` names --b first.
    root.arg(Arg("a").long_name("a").flag()).conflicts_with("b");
    root.arg(Arg("b").long_name("b").flag());
    root.arg(Arg("plain").long_name("plain").flag());
    root.arg(Arg("color").long_name("color").flag());
    // "text" is a group id, not an argument. With a group the message keeps --json as its subject
    // whichever came first, and lists both members even when one of them was given: `fmt --plain
    // --json` shows --plain and --color.
    root.arg(Arg("json").long_name("json").flag()).conflicts_with("text");
    // multiple() lets plain and color stand together, so `fmt --a --plain --color` is accepted.
    // Without it the group would take one member and that row would be a conflict.
    root.group(Group("text").multiple().members(plain_color));
};

// Conflicts listed whole once every word is read: one argument's two, two
// arguments' with one, a group that takes one beside a conflict.
constexpr std::string_view a_c[] = {"a", "c"};
constexpr std::string_view out_file_verbose[] = {"out", "file", "verbose"};
constexpr Build listed_conflicts = [](Tree& t) {
    auto root = t.root("lc");
    // The list is written a, c, but the message follows the command line: `lc --x --c --a` shows
    // --c before --a. The words differ in order from the array so that the two can be told apart.
    root.arg(Arg("x").long_name("x").flag()).conflicts_with_all(a_c);
    root.arg(Arg("a").long_name("a").flag());
    root.arg(Arg("c").long_name("c").flag());
};
constexpr Build conflicting_positionals = [](Tree& t) {
    auto root = t.root("cp");
    root.arg(Arg("input"));
    // out and more each name input, and input names neither. In `cp v w z` all three are filled,
    // input is the first given, and both of the others are gathered into one message. There is no
    // relation between out and more, so no second message arises.
    root.arg(Arg("out")).conflicts_with("input");
    root.arg(Arg("more")).conflicts_with("input");
};
constexpr Build group_and_conflict = [](Tree& t) {
    auto root = t.root("gc");
    root.arg(Arg("verbose"));
    root.arg(Arg("out"));
    // file clashes with verbose twice over: by this declaration and as a fellow member of the
    // group below. For `gc v w z` the message still lists [file] once, after [out], which is there
    // through the group alone.
    root.arg(Arg("file")).conflicts_with("verbose");
    root.group(Group("one").members(out_file_verbose));
};

// A group that requires an argument and conflicts with one; an argument
// that requires a group; a group that conflicts with a group.
constexpr std::string_view json_yaml[] = {"json", "yaml"};
constexpr std::string_view fast_slow[] = {"fast", "slow"};
// The relations of a group apply through whichever member is given. Conflicts are reported ahead
// of missing arguments: `out --json -q` also lacks --dest, yet the refusal speaks of --quiet.
constexpr Build groups = [](Tree& t) {
    auto root = t.root("out");
    root.arg(Arg("json").long_name("json").flag());
    root.arg(Arg("yaml").long_name("yaml").flag());
    // A group named as a requirement is met by any one of its members. When none is given the
    // refusal shows the alternatives as one entry, <--json|--yaml>, instead of two missing
    // arguments.
    root.arg(Arg("dest").long_name("dest")).requires_arg("format");
    root.arg(Arg("quiet").short_name('q').long_name("quiet").flag());
    root.arg(Arg("fast").long_name("fast").flag());
    root.arg(Arg("slow").long_name("slow").flag());
    // With the requirement on dest above, this makes format and dest depend on each other, so
    // either alone is refused and `--yaml --dest d` passes. The conflict reads differently by
    // order: `--json -q` names just --quiet, while `-q --yaml` lists both members, the given
    // --yaml before --json.
    root.group(Group("format").members(json_yaml)).requires_arg("dest").conflicts_with("quiet");
    // A conflict between groups compares members on both sides. `out --json --dest d --slow` makes
    // --slow the subject and lists the members of format, although --json came first on the line.
    // --dest is there to keep the requirement of format satisfied.
    root.group(Group("speed").multiple().members(fast_slow)).conflicts_with("format");
};

// Arguments that join a group themselves.
constexpr Build joined = [](Tree& t) {
    auto root = t.root("vcs");
    // Declared with no members; the two arguments add themselves with group("source") below. The
    // group must exist in the tree, since joining an undeclared one is a defect, and a member
    // listed here that also joined would count as named twice.
    root.group(Group("source").required());
    root.arg(Arg("url").long_name("url")).group("source");
    root.arg(Arg("path").long_name("path")).group("source");
    // Outside the group, so `vcs -q` is a line that gives something and still leaves the group
    // unmet. Its usage shows the alternatives first and then the -q that was given.
    root.arg(Arg("quiet").short_name('q').flag());
};

// A group of three that takes one; a required group with a required member.
constexpr std::string_view b_a_c[] = {"b", "a", "c"};
constexpr Build one_of_three = [](Tree& t) {
    auto root = t.root("pick");
    root.arg(Arg("a").long_name("a").flag());
    root.arg(Arg("b").long_name("b").flag());
    root.arg(Arg("c").long_name("c").flag());
    // The member list is b, a, c, the declarations run a, b, c, and the row gives c, a, b. The
    // refusal of `pick --c --a --b` lists --a and then --b, so it is the order of the words that
    // counts.
    root.group(Group("one").members(b_a_c));
};
constexpr Build group_of_required = [](Tree& t) {
    auto root = t.root("need");
    root.group(Group("source").required());
    // Both the argument and its group are required. For a bare `need` the group's entry, <--url
    // <url>|--path <path>>, already covers url, so the argument is not listed a second time.
    root.arg(Arg("url").long_name("url").required()).group("source");
    root.arg(Arg("path").long_name("path")).group("source");
};
constexpr Build group_of_pulled = [](Tree& t) {
    auto root = t.root("pull");
    root.group(Group("source").required());
    root.arg(Arg("url").long_name("url")).group("source");
    // A step further than the tree above: path is required, and path requires url, which is a
    // member too. Both would be missing from a bare `pull`, and both fold into the single entry
    // for the group.
    root.arg(Arg("path").long_name("path").required()).group("source").requires_arg("url");
};

// Usage shows what a required argument requires, just before it.
constexpr Build usage = [](Tree& t) {
    auto root = t.root("pack");
    root.arg(Arg("verbose").short_name('v').flag());
    // fmt is not required by itself, but nobody can give --out without it, so usage shows --fmt
    // without brackets and places it before --out. The refusal of `pack -v` lists the missing
    // arguments in the same order.
    root.arg(Arg("out").long_name("out").value_name("OUT").required()).requires_arg("fmt");
    root.arg(Arg("fmt").long_name("fmt").value_name("FMT"));
    root.arg(Arg("src").value_name("SRC"));
    root.arg(Arg("dst").value_name("DST"));
    // The required option pulls in a positional. dst turns into <DST>, yet src stays [SRC] in
    // usage and is not listed as missing, unlike the `positionals` tree, where a missing DST
    // brings SRC with it.
    root.arg(Arg("extra").long_name("extra").required()).requires_arg("dst");
};

// Global arguments: -v and --color on the root, one made global through its
// handle after the subcommands exist; `remote` declares its own `color`,
// which hides the root's from it and from what is below it.
constexpr Build globals = [](Tree& t) {
    auto root = t.root("git");
    root.version("2.0");
    // A value given at any level is visible at every level that has the argument: `git commit -v
    // -m x` reports verbose for the root too. Occurrences are counted per level, so `git commit -v
    // -v` is refused as a repeat.
    root.arg(Arg("verbose").short_name('v').long_name("verbose").flag().help("Say more").global());
    root.subcommand("commit").about("Record changes").arg(Arg("msg").short_name('m').value_name("MSG"));
    auto remote = root.subcommand("remote");
    // It hides the global because it has the same id, "color". An argument with another id and the
    // global's long name would be a defect instead, as the row "a global's name taken below"
    // shows. It also changes the kind: a flag here, an option with a value on the root.
    remote.arg(Arg("color").long_name("color").flag().help("Colour the list"));
    // Below remote neither color is available: the root's is hidden and remote's own is not
    // global. `git remote add --color x` is thus an unexpected argument, and the values reported
    // for add show verbose but no color.
    remote.subcommand("add").arg(Arg("name").value_name("NAME"));
    // The default takes part in sharing but loses to a value that was typed. `git --color never
    // commit` gives never at both levels, not auto below, and with `--color always` after commit
    // the lower one wins at both.
    root.arg(Arg("color").long_name("color").value_name("WHEN").default_value("auto").help("When to colour")).global();
};

// Relations to a global from a subcommand's arguments: `--x` requires it,
// `--y` conflicts with it; and an exclusive global.
constexpr Build global_relations = [](Tree& t) {
    auto root = t.root("p");
    root.arg(Arg("g").long_name("g").flag().global());
    // Exclusive is judged over the whole line, not per level. `p --only s` and `p s --only` are
    // accepted, the subcommand itself not counting as an argument, while a --y below or a --g
    // above makes either a conflict.
    root.arg(Arg("only").long_name("only").flag().exclusive().global());
    auto sub = root.subcommand("s");
    // A subcommand's argument may refer to a global by id although it is declared on the root. The
    // opposite direction, a global naming an argument that is not global, is a defect, since the
    // subcommand would have the one without the other.
    sub.arg(Arg("x").long_name("x").flag()).requires_arg("g");
    sub.arg(Arg("y").long_name("y").flag()).conflicts_with("g");
    // What counts as empty is what follows the subcommand's name. `p --g t` shows the help of t
    // even though g has a value there by sharing, while in `p t --g` the flag was typed after t
    // and the command goes ahead.
    root.subcommand("t").arg_required_else_help().arg(Arg("z").long_name("z").flag());
};

// Help organisation: short and long texts, texts before and after, an
// argument in one help only, a heading for what comes after it.
constexpr Build organised = [](Tree& t) {
    // The same tree serves the two help rows and the manual page test at the end, so a change of
    // text or order here has to be carried into all three expectations.
    auto root = t.root("pack");
    root.about("Pack files").long_about("Pack files into an archive.\n\nLonger story.");
    // before_help has no long counterpart here and opens both forms. after_help closes -h with
    // "AFTER", while --help prints "AFTER LONG" in its place, not in addition.
    root.before_help("BEFORE").after_help("AFTER").after_long_help("AFTER LONG");
    // The default is appended on the same line in short help, as "Compression level [default: 6]",
    // but forms a paragraph of its own in long help. The expected text for --help therefore has a
    // line of ten spaces between the two.
    root.arg(Arg("level").short_name('l').long_name("level").value_name("N").help("Compression level")
                 .long_help("Compression level, 0 to 9").default_value("6"));
    root.arg(Arg("secret").long_name("secret").flag().help("Only in --help").hide_short_help());
    // The mirror of secret above: shown by -h and left out by --help. The manual page sides with
    // the long form, so its test looks for secret and demands that brief be absent.
    root.arg(Arg("brief").long_name("brief").flag().help("Only in -h").hide_long_help());
    // The heading applies to arguments added from here on. level, secret and brief were added
    // before and stay under "Options", together with the generated -h.
    root.next_help_heading("Output");
    root.arg(Arg("out").short_name('o').long_name("out").value_name("DIR").help("Where to write"));
    // Its own heading wins over the "Output" still in force. The positional then appears under
    // "Input" instead of the usual "Arguments" section, and after "Output", where its heading
    // first comes up.
    root.arg(Arg("file").value_name("FILE").help("What to pack").help_heading("Input"));
};

// Display order: a tie goes by name, a large number after the generated help.
constexpr Build ordered = [](Tree& t) {
    auto root = t.root("ord");
    // Declared first and given no order of its own, yet listed after alpha: the explicit 0 draws
    // level with the first place, and the names then decide.
    root.arg(Arg("zeta").long_name("zeta").flag().help("Z"));
    root.arg(Arg("alpha").long_name("alpha").flag().help("A").display_order(0));
    // 1000 is past the place of the generated help, so -b is printed after -h although the name
    // "b" sorts before "help".
    root.arg(Arg("beta").short_name('b').flag().help("B").display_order(1000));
    // The explicit 0 moves it ahead of aa. The generated help command still comes last in the
    // list.
    root.subcommand("zz").about("Last declared, first listed").display_order(0);
    root.subcommand("aa").about("First declared");
};

// The order of what is added next, and the subcommands' own heading and
// usage word.
constexpr Build next_order = [](Tree& t) {
    auto root = t.root("o2");
    root.subcommand_help_heading("Tools").subcommand_value_name("TOOL");
    root.arg(Arg("b").long_name("b").flag());
    // From here arguments no longer take their place from the order of declaration. z and a then
    // rank level with the generated help and are sorted by name, giving -a, -h, -z, although z is
    // declared before a.
    root.next_display_order_none();
    root.arg(Arg("z").short_name('z').flag());
    root.arg(Arg("a").short_name('a').flag());
    // 500 lies between the declared places and the unnumbered ones. --m, declared last, is printed
    // after --b and before -a.
    root.next_display_order(500);
    root.arg(Arg("m").long_name("m").flag());
    // One subcommand is enough for the generated help command to appear, and both go under
    // "Tools". The usage line says [TOOL] where it would otherwise say [COMMAND].
    root.subcommand("run");
};

// Help below the names: for every section and subcommand, or one section.
constexpr Build next_line = [](Tree& t) {
    auto root = t.root("nl");
    // Set on the root alone, yet `nl sub -h` also puts its texts below the names. The generated
    // help flag and help command follow the same layout.
    root.next_line_help();
    root.arg(Arg("level").short_name('l').long_name("level").help("Compression level").default_value("6"));
    root.subcommand("sub").about("A subcommand").arg(Arg("x").long_name("x").flag().help("An x"));
};
constexpr Build next_line_arg = [](Tree& t) {
    auto root = t.root("nl");
    // Set on one argument it changes the whole section: the generated -h under "Options" moves its
    // text to the next line too. FILE is in the "Arguments" section and keeps its text beside the
    // name.
    root.arg(Arg("level").short_name('l').long_name("level").help("Compression level").next_line_help());
    root.arg(Arg("file").value_name("FILE").help("A file"));
};

// Help arguments of the program's own: by action, and by the name used.
constexpr Build own_help = [](Tree& t) {
    auto root = t.root("oh");
    // Takes away the generated flag so that the argument declared below can own both -h and
    // --help. The text "(see more with '--help')" belongs to the generated flag, and one row
    // checks that it does not turn up here.
    root.disable_help_flag();
    root.arg(Arg("x").long_name("x").flag().help("Short x").long_help("Long x"));
    // Action::Help looks at the name that was typed: -h prints "Short x" and --help prints "Long
    // x". The two actions below fix the form whatever the name, so the short -? and the long
    // --manual each have one result.
    root.arg(Arg("help").short_name('h').long_name("help").action(vur::cmdline::Action::Help).help("Help"));
    root.arg(Arg("summary").short_name('?').action(vur::cmdline::Action::HelpShort).help("Summary"));
    root.arg(Arg("manual").long_name("manual").action(vur::cmdline::Action::HelpLong).help("Manual"));
};

// Versions: propagated to subcommands added before and after, unless they
// have their own; a long version for --version; the program's own version
// argument.
constexpr Build versions = [](Tree& t) {
    auto root = t.root("pack");
    // -V prints the first text and --version the second. A command with just a version prints it
    // for both, as the subcommand `own` does with 9.
    root.version("1.2.0").long_version("1.2.0 (built today)");
    // subcommand returns the handle of the new command, so the second call nests deep inside sync
    // and not beside it. Its version line joins the path with dashes: "pack-sync-deep 1.2.0 (built
    // today)".
    root.subcommand("sync").about("Sync").subcommand("deep");
    // Its own version replaces the inherited short and long texts alike. `pack own --version`
    // prints "pack-own 9", not the root's long version.
    root.subcommand("own").version("9");
    // The call comes after sync and own and before late, and all of them are covered, so where it
    // stands among the subcommands does not matter. It does need a version on the command; without
    // one it is a defect.
    root.propagate_version();
    root.subcommand("late");
};
constexpr Build own_version = [](Tree& t) {
    auto root = t.root("ov");
    // Drops the generated -V and --version but keeps the version text, which the argument below
    // prints. Since no long version is set, -v and --ver give the same "ov 3".
    root.version("3").disable_version_flag();
    root.arg(Arg("ver").short_name('v').long_name("ver").action(vur::cmdline::Action::Version).help("Version"));
};

// Argument aliases, visible and hidden, long and short.
constexpr Build aliased = [](Tree& t) {
    auto root = t.root("al");
    // Aliases are added on the handle, and each one takes a value just as the name does: `-L3` and
    // `--hidden-level=3` both give level=3. They share one count of uses, so `--lvl 3 -L 4` is
    // refused as a repeat, and the message says --level. Help lists the visible pair, short before
    // long.
    root.arg(Arg("level").short_name('l').long_name("level").value_name("N").help("Compression level").default_value("6"))
        .visible_alias("lvl")
        .visible_short_alias('L')
        .alias("hidden-level");
    root.arg(Arg("quiet").long_name("quiet").flag().help("Quiet")).visible_alias("silent");
    // The letter V is free because this root has no version and so no generated -V. The alias is
    // hidden: help shows -v alone, and the bash word list leaves -V out.
    root.arg(Arg("verbose").short_name('v').flag()).short_alias('V');
};

// Unique prefixes of long names and subcommands, here and below.
constexpr Build infer = [](Tree& t) {
    auto root = t.root("inf");
    // Both settings are needed, one for arguments and one for subcommands, and both pass down: in
    // `inf te --ex`, te finds test and --ex finds its exact.
    root.infer_long_args().infer_subcommands();
    root.arg(Arg("verbose").long_name("verbose").flag());
    // Shares "verb" with the argument above. `--verb` therefore fits two arguments and is refused
    // as unexpected with both as tips, while `--verbo` fits verbose alone. A full name such as
    // --verbose is taken at once.
    root.arg(Arg("verbatim").long_name("verbatim").flag());
    // Two names of one argument do not make a prefix ambiguous: --col begins both color and colour
    // and still resolves. --colou fits only the alias, so prefixes are tried on aliases as well.
    root.arg(Arg("color").long_name("color")).alias("colour");
    root.subcommand("build").visible_alias("make");
    // Begins with the same letter as build, so `inf b` is refused and `inf bu` is not. The
    // generated help command takes part too, which is why `inf he` prints help.
    root.subcommand("bench");
    root.subcommand("test").arg(Arg("exact").long_name("exact").flag());
};

// Subcommand aliases: `alias` hidden, `visible_alias` shown, as on arguments.
constexpr Build command_aliases = [](Tree& t) {
    auto root = t.root("ca");
    // Matches are recorded under the name whichever alias was typed: `ca make` and `ca mk` both
    // give [build]. Help and the completion list offer make and leave mk out.
    root.subcommand("build").about("Build it").visible_alias("make").alias("mk");
    // With two visible aliases help writes "[aliases: t, check]", and with one "[alias: make]".
    // They keep the order in which they were added.
    root.subcommand("test").about("Test it").visible_alias("t").visible_alias("check");
    root.subcommand("clean").about("Clean up").hidden_alias("tidy");
};

// A subcommand standing in for the parent's requirements, or refused once
// the parent's arguments are given; a subcommand's name ending a list.
constexpr Build negates = [](Tree& t) {
    auto root = t.root("pack");
    root.subcommand_negates_reqs();
    root.arg(Arg("out").long_name("out").value_name("DIR").required());
    root.arg(Arg("v").short_name('v').flag());
    root.arg(Arg("src").value_name("SRC").required());
    // Requirements of the parent are waived once this name is seen. The word could also have been
    // a value for SRC, but `pack sync` is read as the subcommand.
    root.subcommand("sync");
};
constexpr Build exclusive_subs = [](Tree& t) {
    auto root = t.root("tool");
    // Goes further than refusing the mix. `tool sync` is accepted although --level is required,
    // since the parent's arguments could not be given beside it, and usage splits into two lines,
    // one for the arguments and one for <COMMAND>.
    root.args_conflicts_with_subcommands();
    root.arg(Arg("verbose").short_name('v').long_name("verbose").flag());
    root.arg(Arg("dry").long_name("dry").flag());
    root.arg(Arg("level").long_name("level").required());
    root.subcommand("sync");
    // Chosen by a flag, the subcommand is held to the same rule. In the cluster `-vF` the v is
    // read first as an argument of the parent, so the F is refused just as in `-v --fetch`.
    root.subcommand("fetch").short_flag('F').long_flag("fetch");
};
// A template, so that lists<false> and lists<true> are two separate builders for the two
// behaviours. The template argument is usable inside the lambda without a capture.
template <bool Precedence> constexpr Build lists = [](Tree& t) {
    auto root = t.root("pack");
    root.subcommand_precedence_over_arg(Precedence);
    root.arg(Arg("files").long_name("files").one_or_more());
    // Both lists take words without limit, so without precedence nothing ends them: `pack x y
    // sync` gives rest=[x,y,sync]. With precedence the name ends either list and the values before
    // it are kept.
    root.arg(Arg("rest").value_name("REST").one_or_more());
    root.subcommand("sync");
};

// Subcommands chosen like flags.
constexpr Build pacman = [](Tree& t) {
    auto root = t.root("pacman");
    root.arg(Arg("verbose").short_name('v').long_name("verbose").flag());
    // The handle is kept because the arguments below belong to sync. A flag chooses the subcommand
    // exactly as its name does, and `pacman --sync foo` hands foo on as its package.
    auto sync = root.subcommand("sync").about("Synchronize packages").short_flag('S').long_flag("sync");
    // In `-Sy` the S chooses sync and the rest of the cluster is read by sync, so y is found here.
    // The parent's v is not global, so `-vS` works and `-Sv` does not.
    sync.arg(Arg("refresh").short_name('y').long_name("refresh").flag());
    sync.arg(Arg("package").value_name("PACKAGE"));
    root.subcommand("query").about("Query the database").short_flag('Q');
};

// Short aliases and flag subcommands past ASCII: characters as the names.
constexpr Build unicode_aliases = [](Tree& t) {
    auto root = t.root("ua");
    root.arg(Arg("level").short_name('l').long_name("level").value_name("N").help("Level"))
        .visible_short_alias(U'\u00f1')
        .short_alias(U'\u03bb');
    auto sync = root.subcommand("sync").about("Synchronize").short_flag(U'\u03a3');
    // Help shows the first of these and hides the second. Both choose sync, and after the hidden
    // one the cluster still goes on with a letter of its own, the non-ASCII refresh below.
    sync.visible_short_flag_alias(U'\u00df').short_flag_alias(U'\u03c2');
    sync.arg(Arg("refresh").short_name(U'\u0159').flag());
};

// Flag subcommands with more flags: hidden and visible, short and long.
constexpr Build pacman_aliases = [](Tree& t) {
    auto root = t.root("pm");
    auto sync = root.subcommand("sync").about("Synchronize packages").short_flag('S').long_flag("sync");
    sync.short_flag_alias('Y').visible_short_flag_alias('U');
    // Three kinds of second name. The flag aliases work only with dashes, so `pm update` is an
    // unrecognized subcommand although `pm --update` is fine; "up" is an alias of the name. Help
    // lists -U, --update and up, and leaves out -Y and --refresh-all.
    sync.long_flag_alias("refresh-all").visible_long_flag_alias("update").visible_alias("up");
    sync.arg(Arg("refresh").short_name('y').flag());
    sync.arg(Arg("package").value_name("PACKAGE"));
    root.subcommand("query").short_flag('Q');
};

// One program, several names: each applet a subcommand, and one that lists
// them again for "box-of-tools true".
constexpr Build multicall = [](Tree& t) {
    auto root = t.root("tools");
    // The first word of the line picks the subcommand, after its directory and an .exe ending are
    // dropped: /usr/bin/true runs true and false.exe runs false. The root has no name to show, so
    // usage reads "<COMMAND>" or "true [OPTIONS]" without "tools".
    root.multicall();
    root.subcommand("true").about("Succeed").arg(Arg("quiet").short_name('q').flag());
    root.subcommand("false").about("Fail");
    // An applet that has the others as its own subcommands. `box true` is matched as [box] [true],
    // and this inner true is a separate command without the quiet flag of the outer one.
    auto box = root.subcommand("box");
    box.subcommand("true");
    box.subcommand("false");
};

// ---- the rows -------------------------------------------------------------------

constexpr Case cases[] = {
    // requires: given, the other must be given too, transitively.
    {"an option requires an option", requires_tree, "prog --config c", refused(Kind::RequiredArgumentMissing),
     "error: the following required arguments were not provided:\n  --out <DIR>\n\n"
     "Usage: prog --config <FILE> --out <DIR> [INPUT]\n\nFor more information, try '--help'.",
     {}, true},
    {"both given", requires_tree, "prog --config c --out d", accepted, "config=c out=d"},
    {"the required one alone", requires_tree, "prog --out d", accepted, "out=d"},
    {"transitively, each after what it requires", requires_tree, "prog --level 3",
     refused(Kind::RequiredArgumentMissing),
     "the following required arguments were not provided:\n  --out <DIR>\n  --config <FILE>\n\n"},
    {"a positional required", requires_tree, "prog --src", refused(Kind::RequiredArgumentMissing),
     "not provided:\n  <INPUT>\n\n"},
    {"the positional given", requires_tree, "prog --src x", accepted, "src input=x"},

    // requires_if and required_if_eq: on a value.
    {"requires_if on its value", conditions, "conn --mode remote --port 1", refused(Kind::RequiredArgumentMissing),
     "not provided:\n  --host <host>\n  --proxy <proxy>\n\n"},
    {"requires_if on another value", conditions, "conn --mode local", accepted, "mode=local"},
    {"requires_ifs, the pair that holds", conditions, "conn --level 0", refused(Kind::RequiredArgumentMissing),
     "not provided:\n  --host <host>\n\n"},
    {"required_if_eq on its value", conditions, "conn --mode remote --host h --proxy p",
     refused(Kind::RequiredArgumentMissing), "not provided:\n  --port <port>\n\n"},
    {"required_if_eq_all needs every pair", conditions, "conn --mode remote --host h --port 1 --auth key --proxy p",
     refused(Kind::RequiredArgumentMissing), "not provided:\n  --key <key>\n\n"},
    {"required_if_eq_all, one pair only", conditions, "conn --auth key --proxy p", accepted, "auth=key proxy=p"},
    {"required_if_eq_any, one pair", conditions, "conn --auth key", refused(Kind::RequiredArgumentMissing),
     "not provided:\n  --proxy <proxy>\n\n"},
    {"no condition holds", conditions, "conn --auth password", accepted, "auth=password"},
    {"a positional of a group satisfied is passed over", sources, "cp --url u d", accepted, "url=u dest=d"},
    {"the positional itself, when nothing satisfies its group", sources, "cp f d", accepted, "file=f dest=d"},
    // A flag holds "true" when given, "false" when not.
    {"required_if_eq on a given flag", flag_condition, "log -v", refused(Kind::RequiredArgumentMissing),
     "not provided:\n  --file <file>\n\n"},
    {"required_if_eq on an absent flag", flag_condition, "log", accepted, ""},
    {"requires_if on a given flag", flag_condition, "log -q", refused(Kind::RequiredArgumentMissing),
     "not provided:\n  --to <to>\n\n"},
    {"required_if_eq as the argument's ignore_case compares", flag_condition, "log --mode FAST",
     refused(Kind::RequiredArgumentMissing), "not provided:\n  --to <to>\n\n"},
    {"requires_if likewise", flag_condition, "log --mode Slow", refused(Kind::RequiredArgumentMissing),
     "not provided:\n  --file <file>\n\n"},

    // required_unless_present: exactly one of two, and the _any/_all forms.
    {"neither of the two: both listed", unless, "pick --stdin --tty", refused(Kind::RequiredArgumentMissing),
     "error: the following required arguments were not provided:\n  --name <name>\n  --id <id>\n  --tag <tag>\n\n"
     "Usage: pick --stdin --tty --name <name> --id <id> --tag <tag>\n\nFor more information, try '--help'.",
     {}, true},
    {"one of the two", unless, "pick --id 1 --file f", accepted, "id=1 file=f"},
    {"both of the two", unless, "pick --name n --id 1", refused(Kind::ConflictingArguments),
     "error: the argument '--name <name>' cannot be used with '--id <id>'"},
    // Conflicts are judged once the words are read: a later unknown word,
    // or a value left out, is what the user is told.
    {"an unknown word after a conflict", unless, "pick --name n --id 1 --bogus", refused(Kind::UnexpectedArgument),
     "error: unexpected argument '--bogus' found"},
    {"a missing value after a conflict", unless, "pick --name n --id 1 --tag", refused(Kind::ValueRejected),
     "error: a value is required for '--tag <tag>' but none was supplied"},
    {"help after a conflict", unless, "pick --name n --id 1 --help", refused(Kind::HelpRequested), "Usage: pick"},
    {"_all: one of them is not enough", unless, "pick --name n --stdin", refused(Kind::RequiredArgumentMissing),
     "not provided:\n  --file <file>\n\n"},
    {"_all: every one", unless, "pick --name n --stdin --tty", accepted, "name=n stdin tty"},
    {"_any: one suffices", unless, "pick --name n --file f", accepted, "name=n file=f"},

    // A missing positional brings the absent ones before it.
    {"the positionals before it listed", positionals, "cp", refused(Kind::RequiredArgumentMissing),
     "error: the following required arguments were not provided:\n  <SRC>\n  <DST>\n\nUsage: cp <SRC> <DST>\n"},
    {"not needed then", positionals, "cp --list", accepted, "list"},

    // exclusive: alone, nothing else is required; with others, refused.
    {"exclusive alone", exclusive, "tool --list", accepted, "list"},
    {"exclusive with another", exclusive, "tool -v --list", refused(Kind::ConflictingArguments),
     "error: the argument '--list' cannot be used with one or more of the other specified arguments\n\n"
     "Usage: tool [OPTIONS] <FILE>\n\nFor more information, try '--help'.",
     {}, true},
    {"exclusive with a positional", exclusive, "tool --list f", refused(Kind::ConflictingArguments),
     "'--list' cannot be used with one or more"},
    {"without it, the usual requirements", exclusive, "tool -v", refused(Kind::RequiredArgumentMissing), "<FILE>"},

    // conflicts_with: either side declares it, the first given is named first.
    {"declared on the first given", conflicts, "fmt --a --b", refused(Kind::ConflictingArguments),
     "error: the argument '--a' cannot be used with '--b'\n"},
    {"declared on the later one", conflicts, "fmt --b --a", refused(Kind::ConflictingArguments),
     "error: the argument '--b' cannot be used with '--a'\n"},
    {"with a group: every member named", conflicts, "fmt --plain --json", refused(Kind::ConflictingArguments),
     "error: the argument '--json' cannot be used with:\n  --plain\n  --color\n\nUsage: fmt --json\n"},
    {"with a group, the other way", conflicts, "fmt --json --color", refused(Kind::ConflictingArguments),
     "error: the argument '--json' cannot be used with:\n  --plain\n  --color\n"},
    {"no conflict", conflicts, "fmt --a --plain --color", accepted, "a plain color"},

    // Groups: what a member given requires or may not be given with.
    {"a group requires an argument", groups, "out --json", refused(Kind::RequiredArgumentMissing),
     "error: the following required arguments were not provided:\n  --dest <dest>\n"},
    {"an argument requires a group", groups, "out --dest d", refused(Kind::RequiredArgumentMissing),
     "error: the following required arguments were not provided:\n  <--json|--yaml>\n"},
    {"both satisfied", groups, "out --yaml --dest d", accepted, "yaml dest=d"},
    {"a member given with the group's conflict", groups, "out --json -q", refused(Kind::ConflictingArguments),
     "error: the argument '--json' cannot be used with '--quiet'\n"},
    {"the conflict given first: the members named", groups, "out -q --yaml", refused(Kind::ConflictingArguments),
     "error: the argument '--quiet' cannot be used with:\n  --yaml\n  --json\n"},
    {"a group in conflict with a group", groups, "out --json --dest d --slow", refused(Kind::ConflictingArguments),
     "error: the argument '--slow' cannot be used with:\n  --json\n  --yaml\n"},
    {"a member of a group that takes one", groups, "out --json --yaml --dest d", refused(Kind::ConflictingArguments),
     "error: the argument '--json' cannot be used with '--yaml'\n"},
    {"the others in the order given", listed_conflicts, "lc --x --c --a", refused(Kind::ConflictingArguments),
     "error: the argument '--x' cannot be used with:\n  --c\n  --a\n"},
    {"every one given that names it", conflicting_positionals, "cp v w z", refused(Kind::ConflictingArguments),
     "error: the argument '[input]' cannot be used with:\n  [out]\n  [more]\n"},
    {"a group's members beside its conflicts", group_and_conflict, "gc v w z", refused(Kind::ConflictingArguments),
     "error: the argument '[verbose]' cannot be used with:\n  [out]\n  [file]\n"},

    // Arguments joining a group.
    {"a required group joined", joined, "vcs -q", refused(Kind::RequiredArgumentMissing),
     "error: the following required arguments were not provided:\n  <--url <url>|--path <path>>\n\n"
     "Usage: vcs <--url <url>|--path <path>> -q\n"},
    {"one member", joined, "vcs --path p", accepted, "path=p"},
    {"two members of a group that takes one", joined, "vcs --url u --path p", refused(Kind::ConflictingArguments),
     "error: the argument '--url <url>' cannot be used with '--path <path>'\n"},
    {"the member given first names the others", joined, "vcs --path p --url u", refused(Kind::ConflictingArguments),
     "error: the argument '--path <path>' cannot be used with '--url <url>'\n"},
    {"every other member given", one_of_three, "pick --c --a --b", refused(Kind::ConflictingArguments),
     "error: the argument '--c' cannot be used with:\n  --a\n  --b\n"},
    {"a member required, the group missing: the group alone", group_of_required, "need", refused(Kind::RequiredArgumentMissing),
     "error: the following required arguments were not provided:\n  <--url <url>|--path <path>>\n\nUsage:"},
    {"and what a member requires, a member too", group_of_pulled, "pull", refused(Kind::RequiredArgumentMissing),
     "error: the following required arguments were not provided:\n  <--url <url>|--path <path>>\n\nUsage:"},

    // Usage: a required argument's requirements just before it.
    {"requirements in usage", usage, "pack --help", refused(Kind::HelpRequested),
     "Usage: pack [OPTIONS] --fmt <FMT> --out <OUT> --extra <extra> [SRC] <DST>\n"},
    {"and in refusals", usage, "pack -v", refused(Kind::RequiredArgumentMissing),
     "error: the following required arguments were not provided:\n  --fmt <FMT>\n  --out <OUT>\n  --extra <extra>\n"
     "  <DST>\n\nUsage: pack --fmt <FMT> --out <OUT> --extra <extra> -v [SRC] <DST>\n"},
    {"a required argument excused by a conflict", [](Tree& t) {
         auto root = t.root("p");
         // --x could not be given beside --y, so with --y present its being required would leave
         // no valid line. The conflict therefore excuses it.
         root.arg(Arg("x").long_name("x").required()).conflicts_with("y");
         root.arg(Arg("y").long_name("y").flag());
     }, "p --y", accepted, "y"},
    // An override is a conflict here, whichever side names it.
    {"a required argument excused by what overrides it", [](Tree& t) {
         auto root = t.root("p");
         root.arg(Arg("name").long_name("name").required());
         // The override is declared on the argument that is given, and names the required one. -R
         // displaces --name, so --name is not asked for.
         root.arg(Arg("input").short_name('R').flag().overrides_with("name"));
     }, "p -R", accepted, "input"},
    {"a requirement excused by what it overrides", [](Tree& t) {
         auto root = t.root("p");
         root.arg(Arg("out").long_name("out").flag()).requires_arg("dry");
         // Here the declaration is on the absent side: dry overrides out. --out requires dry and
         // at the same time rules it out, so the requirement is dropped and `p --out` is accepted.
         root.arg(Arg("dry").long_name("dry").overrides_with("out"));
     }, "p --out", accepted, "out"},
    {"and still required when that is not given", [](Tree& t) {
         auto root = t.root("p");
         // The same tree as the row two above, with nothing on the line. The excuse depends on -R
         // being given; declaring the override does not make --name optional.
         root.arg(Arg("name").long_name("name").required());
         root.arg(Arg("input").short_name('R').flag().overrides_with("name"));
     }, "p", refused(Kind::RequiredArgumentMissing), "--name <name>"},

    // Global arguments: before or after the subcommand, one value everywhere.
    {"global before the subcommand", globals, "git -v commit", accepted,
     "verbose color=auto [commit] verbose color=auto"},
    {"global after the subcommand, seen above", globals, "git commit -v -m x", accepted,
     "verbose color=auto [commit] msg=x verbose color=auto"},
    {"the lower one given wins", globals, "git --color never commit --color always", accepted,
     "color=always [commit] color=always"},
    {"given above beats a default below", globals, "git --color never commit", accepted,
     "color=never [commit] color=never"},
    {"given twice at one level", globals, "git commit -v -v", refused(Kind::ConflictingArguments),
     "the argument '--verbose' cannot be used multiple times"},
    {"two levels down", globals, "git remote add -v origin", accepted,
     "verbose color=auto [remote] verbose [add] name=origin verbose"},
    {"hidden below by an id of its own", globals, "git remote --color", accepted, "color=auto [remote] color"},
    {"and further below", globals, "git remote add --color x", refused(Kind::UnexpectedArgument),
     "unexpected argument '--color' found"},
    {"listed in the subcommand's help", globals, "git commit --help", refused(Kind::HelpRequested),
     "Record changes\n\nUsage: git commit [OPTIONS]\n\nOptions:\n  -m <MSG>\n"
     "  -v, --verbose       Say more\n      --color <WHEN>  When to colour [default: auto]\n"
     "  -h, --help          Print help",
     {}, true},
    {"the help subcommand takes none", globals, "git help -v", refused(Kind::UnrecognizedSubcommand), "'-v'"},
    // A relation sees a global wherever on the line it was given.
    {"a requirement met above the subcommand", global_relations, "p --g s --x", accepted, "g [s] x g"},
    {"and below it", global_relations, "p s --g --x", accepted, "g [s] x g"},
    {"a requirement unmet", global_relations, "p s --x", refused(Kind::RequiredArgumentMissing),
     "required arguments were not provided:\n  --g\n"},
    {"a conflict with a global given above", global_relations, "p --g s --y", refused(Kind::ConflictingArguments),
     "the argument '--g' cannot be used with '--y'"},
    {"and below", global_relations, "p s --g --y", refused(Kind::ConflictingArguments),
     "the argument '--g' cannot be used with '--y'"},
    {"a global given above is no word of the subcommand's", global_relations, "p --g t",
     refused(Kind::HelpOnEmptyCommand), "Usage: p t [OPTIONS]"},
    {"given below, it is", global_relations, "p t --g", accepted, "g [t] g"},
    {"an exclusive global alone, above", global_relations, "p --only s", accepted, "only [s] only"},
    {"an exclusive global alone, below", global_relations, "p s --only", accepted, "only [s] only"},
    {"an exclusive global with another, above", global_relations, "p --only s --y",
     refused(Kind::ConflictingArguments), "the argument '--only' cannot be used with one or more"},
    {"an exclusive global with another, below", global_relations, "p s --only --y",
     refused(Kind::ConflictingArguments), "the argument '--only' cannot be used with one or more"},
    {"an exclusive global with another global", global_relations, "p --g s --only",
     refused(Kind::ConflictingArguments), "the argument '--only' cannot be used with one or more"},

    // Short help for -h, long help for --help.
    {"short help", organised, "pack -h", refused(Kind::HelpRequested),
     "BEFORE\n\nPack files\n\nUsage: pack [OPTIONS] [FILE]\n\nOptions:\n"
     "  -l, --level <N>  Compression level [default: 6]\n"
     "      --brief      Only in -h\n"
     "  -h, --help       Print help (see more with '--help')\n\n"
     "Output:\n  -o, --out <DIR>  Where to write\n\n"
     "Input:\n  [FILE]  What to pack\n\nAFTER",
     {}, true},
    {"long help", organised, "pack --help", refused(Kind::HelpRequested),
     "BEFORE\n\nPack files into an archive.\n\nLonger story.\n\nUsage: pack [OPTIONS] [FILE]\n\nOptions:\n"
     "  -l, --level <N>\n          Compression level, 0 to 9\n          \n          [default: 6]\n\n"
     "      --secret\n          Only in --help\n\n"
     "  -h, --help\n          Print help (see a summary with '-h')\n\n"
     "Output:\n  -o, --out <DIR>\n          Where to write\n\n"
     "Input:\n  [FILE]\n          What to pack\n\nAFTER LONG",
     {}, true},
    {"no long help: the same for both", globals, "git --help", refused(Kind::HelpRequested),
     "  -h, --help          Print help\n"},
    {"the program's Help by its short name", own_help, "oh -h", refused(Kind::HelpRequested),
     "      --x       Short x\n"},
    {"the program's Help by its long name", own_help, "oh --help", refused(Kind::HelpRequested),
     "      --x\n          Long x\n"},
    {"HelpShort", own_help, "oh -?", refused(Kind::HelpRequested), "      --x       Short x\n"},
    {"HelpLong", own_help, "oh --manual", refused(Kind::HelpRequested), "      --x\n          Long x\n"},
    {"no automatic text on the program's own", own_help, "oh --help", refused(Kind::HelpRequested),
     "  -h, --help\n          Help\n", "see more"},

    // Display order, then names.
    {"display order", ordered, "ord --help", refused(Kind::HelpRequested),
     "Commands:\n  zz    Last declared, first listed\n  aa    First declared\n  help  Print this message or the help "
     "of the given subcommand(s)\n\nOptions:\n      --alpha  A\n      --zeta   Z\n  -h, --help   Print help\n"
     "  -b           B"},

    {"next display order, none, then a number", next_order, "o2 --help", refused(Kind::HelpRequested),
     "Usage: o2 [OPTIONS] [TOOL]\n\nTools:\n  run\n  help  Print this message or the help of the given "
     "subcommand(s)\n\nOptions:\n      --b\n      --m\n  -a\n  -h, --help  Print help\n  -z",
     {}, true},

    // Help below the names.
    {"next_line_help on the command", next_line, "nl -h", refused(Kind::HelpRequested),
     "Commands:\n  sub\n          A subcommand\n  help\n          Print this message or the help of the given "
     "subcommand(s)\n\nOptions:\n  -l, --level <level>\n          Compression level [default: 6]\n"
     "  -h, --help\n          Print help"},
    {"and below it", next_line, "nl sub -h", refused(Kind::HelpRequested),
     "Options:\n      --x\n          An x\n  -h, --help\n          Print help"},
    {"next_line_help on an argument: its section", next_line_arg, "nl -h", refused(Kind::HelpRequested),
     "Arguments:\n  [FILE]  A file\n\nOptions:\n  -l, --level <level>\n          Compression level\n"
     "  -h, --help\n          Print help"},

    // Versions.
    {"the short version", versions, "pack -V", refused(Kind::VersionRequested), "pack 1.2.0", {}, true},
    {"the long version", versions, "pack --version", refused(Kind::VersionRequested), "pack 1.2.0 (built today)", {}, true},
    {"propagated", versions, "pack sync -V", refused(Kind::VersionRequested), "pack-sync 1.2.0", {}, true},
    {"all the way down", versions, "pack sync deep --version", refused(Kind::VersionRequested),
     "pack-sync-deep 1.2.0 (built today)", {}, true},
    {"to a subcommand added later", versions, "pack late -V", refused(Kind::VersionRequested), "pack-late 1.2.0", {}, true},
    {"a subcommand's own", versions, "pack own --version", refused(Kind::VersionRequested), "pack-own 9", {}, true},
    {"in the subcommand's help", versions, "pack sync -h", refused(Kind::HelpRequested),
     "  -h, --help     Print help\n  -V, --version  Print version"},
    {"not to the help subcommand", versions, "pack help -V", refused(Kind::UnrecognizedSubcommand), "'-V'"},
    {"the program's version argument, short", own_version, "ov -v", refused(Kind::VersionRequested), "ov 3", {}, true},
    {"the program's version argument, long", own_version, "ov --ver", refused(Kind::VersionRequested), "ov 3", {}, true},

    // Aliases: each as the name; messages show the name.
    {"a long alias", aliased, "al --lvl 3", accepted, "level=3"},
    {"a short alias", aliased, "al -L3", accepted, "level=3"},
    {"a hidden alias", aliased, "al --hidden-level=3", accepted, "level=3"},
    {"a hidden short alias", aliased, "al -V", accepted, "level=6 verbose"},
    {"the name in messages", aliased, "al --lvl 3 -L 4", refused(Kind::ConflictingArguments),
     "the argument '--level <N>' cannot be used multiple times"},
    {"visible aliases in help", aliased, "al -h", refused(Kind::HelpRequested),
     "Options:\n  -l, --level <N>  Compression level [default: 6] [aliases: -L, --lvl]\n"
     "      --quiet      Quiet [alias: --silent]\n  -v\n  -h, --help       Print help",
     "hidden"},

    // Subcommand aliases.
    {"a visible subcommand alias", command_aliases, "ca make", accepted, "[build]"},
    {"a hidden subcommand alias", command_aliases, "ca mk", accepted, "[build]"},
    {"hidden_alias is alias", command_aliases, "ca tidy", accepted, "[clean]"},
    {"visible subcommand aliases in help", command_aliases, "ca -h", refused(Kind::HelpRequested),
     "Commands:\n  build  Build it [alias: make]\n  test   Test it [aliases: t, check]\n  clean  Clean up\n", "mk"},

    // Prefixes.
    {"a unique prefix", infer, "inf --verbo", accepted, "verbose"},
    {"an exact name", infer, "inf --verbose", accepted, "verbose"},
    {"an ambiguous prefix", infer, "inf --verb", refused(Kind::UnexpectedArgument),
     "error: unexpected argument '--verb' found\n\n  tip: some similar arguments exist: '--verbose', '--verbatim'\n\n"
     "Usage: inf [OPTIONS] [COMMAND]\n\nFor more information, try '--help'.",
     {}, true},
    {"a prefix of an alias", infer, "inf --colou x", accepted, "color=x"},
    {"a prefix with its value", infer, "inf --col=x", accepted, "color=x"},
    {"a subcommand by prefix", infer, "inf bu", accepted, "[build]"},
    {"by a prefix of its alias", infer, "inf ma", accepted, "[build]"},
    {"an ambiguous subcommand prefix", infer, "inf b", refused(Kind::UnrecognizedSubcommand),
     "error: unrecognized subcommand 'b'\n\n  tip: some similar subcommands exist: 'build', 'bench'\n"},
    {"the help subcommand by prefix", infer, "inf he", refused(Kind::HelpRequested), "Usage: inf [OPTIONS] [COMMAND]"},
    {"below too", infer, "inf te --ex", accepted, "[test] exact"},
    {"not without asking", aliased, "al --lv 3", refused(Kind::UnexpectedArgument), "unexpected argument '--lv' found"},

    // subcommand_negates_reqs, args_conflicts_with_subcommands, subcommand_precedence_over_arg.
    {"a subcommand instead of the requirements", negates, "pack sync", accepted, "[sync]"},
    {"the requirements without it", negates, "pack -v", refused(Kind::RequiredArgumentMissing),
     "error: the following required arguments were not provided:\n  --out <DIR>\n  <SRC>\n\n"
     "Usage: pack --out <DIR> -v <SRC>\n\nFor more information, try '--help'.",
     {}, true},
    {"a subcommand alone", exclusive_subs, "tool sync", accepted, "[sync]"},
    {"a flag subcommand alone", exclusive_subs, "tool -F", accepted, "[fetch]"},
    {"a flag subcommand after an argument", exclusive_subs, "tool -v --fetch", refused(Kind::ConflictingArguments),
     "error: the subcommand 'fetch' cannot be used with '--verbose'\n"},
    {"a short flag subcommand in a cluster after an argument", exclusive_subs, "tool -vF",
     refused(Kind::ConflictingArguments), "error: the subcommand 'fetch' cannot be used with '--verbose'\n"},
    {"a subcommand after an argument", exclusive_subs, "tool -v sync", refused(Kind::ConflictingArguments),
     "error: the subcommand 'sync' cannot be used with '--verbose'\n\n"
     "Usage: tool [OPTIONS] --level <level>\n       tool <COMMAND>\n\nFor more information, try '--help'.",
     {}, true},
    {"after several", exclusive_subs, "tool -v --dry sync", refused(Kind::ConflictingArguments),
     "error: the subcommand 'sync' cannot be used with:\n  --verbose\n  --dry\n"},
    {"the arguments alone", exclusive_subs, "tool --level 1 -v", accepted, "verbose level=1"},
    {"a name is a value by default", lists<false>, "pack --files a b sync", accepted, "files=[a,b,sync]"},
    {"a name ends an option's list", lists<true>, "pack --files a b sync", accepted, "files=[a,b] [sync]"},
    {"and a positional list", lists<true>, "pack x y sync", accepted, "rest=[x,y] [sync]"},
    {"a positional list by default", lists<false>, "pack x y sync", accepted, "rest=[x,y,sync]"},

    // Flag subcommands.
    {"a short flag", pacman, "pacman -S", accepted, "[sync]"},
    {"a long flag", pacman, "pacman --sync foo", accepted, "[sync] package=foo"},
    {"the letters after it are its own", pacman, "pacman -Sy foo", accepted, "[sync] refresh package=foo"},
    {"after the parent's own", pacman, "pacman -vS", accepted, "verbose [sync]"},
    {"by name still", pacman, "pacman sync -y", accepted, "[sync] refresh"},
    {"a long flag by prefix where inferred", [](Tree& t) {
         auto root = t.root("pm");
         // infer_subcommands covers the long flags of subcommands as well as their names. No
         // infer_long_args is needed for --sy to choose sync.
         root.infer_subcommands();
         root.subcommand("sync").long_flag("sync");
         root.subcommand("remove").long_flag("remove");
     }, "pm --sy", accepted, "[sync]"},
    // Flag aliases choose it as its flags do; help lists the visible ones.
    {"a hidden short flag alias", pacman_aliases, "pm -Y", accepted, "[sync]"},
    {"a visible one, the letters after it its own", pacman_aliases, "pm -Uy foo", accepted, "[sync] refresh package=foo"},
    {"a hidden long flag alias", pacman_aliases, "pm --refresh-all", accepted, "[sync]"},
    {"a visible one", pacman_aliases, "pm --update foo", accepted, "[sync] package=foo"},
    {"a flag alias is no name", pacman_aliases, "pm update", refused(Kind::UnrecognizedSubcommand),
     "error: unrecognized subcommand 'update'\n"},
    {"flag aliases listed before names", pacman_aliases, "pm -h", refused(Kind::HelpRequested),
     "  sync, -S, --sync  Synchronize packages [aliases: -U, --update, up]\n"},
    {"a long flag alias by prefix where inferred", [](Tree& t) {
         auto root = t.root("pm");
         root.infer_subcommands();
         // --upd is a prefix of the flag alias alone, not of the name or of --sync, so the match
         // can only come through the alias.
         root.subcommand("sync").long_flag("sync").long_flag_alias("update");
         root.subcommand("remove").long_flag("remove");
     }, "pm --upd", accepted, "[sync]"},
    {"not where not", pacman, "pacman --syn", refused(Kind::UnexpectedArgument), "unexpected argument '--syn' found"},
    {"not the parent's letters after it", pacman, "pacman -Sv", refused(Kind::UnexpectedArgument),
     "error: unexpected argument '-v' found\n\nUsage: pacman {sync|--sync|-S} [OPTIONS] [PACKAGE]\n"},
    {"listed with its flags", pacman, "pacman -h", refused(Kind::HelpRequested),
     "Commands:\n  sync, -S, --sync  Synchronize packages\n  query, -Q         Query the database\n"
     "  help              Print this message or the help of the given subcommand(s)\n"},

    // Multicall.
    {"called by an applet's name", multicall, "/usr/bin/true -q", accepted, "[true] quiet"},
    {"the extension left out", multicall, "false.exe", accepted, "[false]"},
    {"the applets listed again", multicall, "box true", accepted, "[box] [true]"},
    {"an applet's help", multicall, "true --help", refused(Kind::HelpRequested),
     "Succeed\n\nUsage: true [OPTIONS]\n\nOptions:\n  -q\n  -h, --help  Print help", {}, true},
    {"a name of no applet", multicall, "zzz", refused(Kind::UnrecognizedSubcommand),
     "error: unrecognized subcommand 'zzz'\n\nUsage: <COMMAND>\n\nFor more information, try 'help'.", {}, true},
    {"the root's help", multicall, "help", refused(Kind::HelpRequested),
     "Usage: <COMMAND>\n\nCommands:\n  true   Succeed\n  false  Fail\n  box\n", "-h"},

    // Mistakes in relations are the program's.
    {"propagating no version", [](Tree& t) { t.root("p").propagate_version().subcommand("s"); }, "p", defect,
     "propagate_version without a version to propagate, command 'p'"},
    {"an alias taken by another argument",
     [](Tree& t) {
         auto root = t.root("p");
         // The clash arises between an alias and a name declared on the next line, so it can be
         // found only once both are in the tree. The message names the shared word, b.
         root.arg(Arg("a").long_name("a").flag()).alias("b");
         root.arg(Arg("b").long_name("b").flag());
     },
     "p", defect, "duplicate long name 'b'"},
    // Short aliases and flag subcommands past ASCII, as the ASCII ones.
    {"a short alias past ASCII", unicode_aliases, "ua -\u00f13", accepted, "level=3"},
    {"a hidden one, its value after '='", unicode_aliases, "ua -\u03bb=4", accepted, "level=4"},
    {"the name in messages, not the alias", unicode_aliases, "ua -\u00f13 -\u03bb4", refused(Kind::ConflictingArguments),
     "the argument '--level <N>' cannot be used multiple times"},
    {"a flag subcommand past ASCII, the letters after it its own", unicode_aliases, "ua -\u03a3\u0159", accepted,
     "[sync] refresh"},
    {"its visible flag alias", unicode_aliases, "ua -\u00df", accepted, "[sync]"},
    {"its hidden one", unicode_aliases, "ua -\u03c2\u0159", accepted, "[sync] refresh"},
    {"help shows the visible ones", unicode_aliases, "ua -h", refused(Kind::HelpRequested),
     "Usage: ua [OPTIONS] [COMMAND]\n\nCommands:\n  sync, -\u03a3  Synchronize [alias: -\u00df]\n"
     "  help      Print this message or the help of the given subcommand(s)\n\n"
     "Options:\n  -l, --level <N>  Level [alias: -\u00f1]\n  -h, --help       Print help",
     {}, true},
    {"usage names the flag", unicode_aliases, "ua -\u03a3 -h", refused(Kind::HelpRequested), "Usage: ua {sync|-\u03a3} [OPTIONS]\n"},
    {"a short alias past ASCII taken", [](Tree& t) {
         auto root = t.root("p");
         root.arg(Arg("a").short_name(U'\u00e9').flag());
         root.arg(Arg("b").long_name("b").flag()).short_alias(U'\u00e9');
     }, "p", defect, "duplicate short name of 'a'"},
    {"a short alias help would escape", [](Tree& t) { t.root("p").arg(Arg("a").long_name("a").flag()).short_alias(U'\u00a0'); },
     "p", defect, "a short alias that cannot be typed as -x, argument 'a'"},
    {"a short flag help would escape", [](Tree& t) { t.root("p").subcommand("s").short_flag(U'\u2028'); }, "p", defect,
     "a short flag that cannot be typed as -x, subcommand 's'"},
    {"a short flag past ASCII of two subcommands",
     [](Tree& t) {
         auto root = t.root("p");
         root.subcommand("a").short_flag(U'\u03a3');
         root.subcommand("b").short_flag_alias(U'\u03a3');
     },
     "p", defect, "a short flag of two subcommands 'b'"},
    {"a short flag past ASCII an argument has",
     [](Tree& t) {
         auto root = t.root("p");
         root.arg(Arg("e").short_name(U'\u00e9').flag());
         root.subcommand("s").short_flag(U'\u00e9');
     },
     "p", defect, "a short flag of a subcommand that an argument has, argument 'e'"},
    {"a short flag alias past ASCII a global above has",
     [](Tree& t) {
         auto root = t.root("p");
         root.arg(Arg("e").short_name(U'\u00e9').flag().global());
         // Two levels lie between the global and the flag. Inside mid the character could mean
         // either the inherited argument or the choice of s, so the check has to look at globals
         // from above and not just at mid's own arguments.
         root.subcommand("mid").subcommand("s").short_flag_alias(U'\u00e9');
     },
     "p", defect, "a short flag of a subcommand that an argument has, argument 'e'"},
    {"a short alias taken", [](Tree& t) {
         auto root = t.root("p");
         root.arg(Arg("a").short_name('a').flag());
         root.arg(Arg("b").long_name("b").flag()).short_alias('a');
     }, "p", defect, "duplicate short name of 'a'"},
    {"a short alias '-'", [](Tree& t) { t.root("p").arg(Arg("a").long_name("a").flag()).short_alias('-'); }, "p",
     defect, "a short alias that cannot be typed as -x, argument 'a'"},
    {"an alias with dashes", [](Tree& t) { t.root("p").arg(Arg("a").long_name("a").flag()).alias("--b"); }, "p", defect,
     "a long alias written with its dashes, argument 'a'"},
    {"a short flag of two subcommands",
     [](Tree& t) {
         auto root = t.root("p");
         root.subcommand("a").short_flag('S');
         root.subcommand("b").short_flag('S');
     },
     "p", defect, "a short flag of two subcommands 'b'"},
    {"a flag of an argument too",
     [](Tree& t) {
         auto root = t.root("p");
         root.arg(Arg("sync").long_name("sync").flag());
         root.subcommand("s").long_flag("sync");
     },
     "p", defect, "a long flag of a subcommand that an argument has, argument 'sync'"},
    {"a flag of an argument's alias",
     [](Tree& t) {
         auto root = t.root("p");
         // The word is an alias here, not the argument's long name, and has a message of its own
         // ("an argument's alias is"). The message gives the argument's id, quick, since that is
         // where the alias was declared.
         root.arg(Arg("quick").long_name("quick").flag()).alias("sync");
         root.subcommand("s").long_flag("sync");
     },
     "p", defect, "a long flag of a subcommand that an argument's alias is, argument 'quick'"},
    {"a short flag of an argument's short alias",
     [](Tree& t) {
         auto root = t.root("p");
         root.arg(Arg("quick").long_name("quick").flag()).short_alias('S');
         root.subcommand("s").short_flag('S');
     },
     "p", defect, "a short flag of a subcommand that an argument's alias is, argument 'quick'"},
    {"a short flag alias of another subcommand's flag",
     [](Tree& t) {
         auto root = t.root("p");
         root.subcommand("a").short_flag('S');
         root.subcommand("b").short_flag_alias('S');
     },
     "p", defect, "a short flag of two subcommands 'b'"},
    {"a long flag alias an argument has",
     [](Tree& t) {
         auto root = t.root("p");
         root.arg(Arg("sync").long_name("sync").flag());
         root.subcommand("s").long_flag_alias("sync");
     },
     "p", defect, "a long flag of a subcommand that an argument has, argument 'sync'"},
    {"a short flag alias a global above has",
     [](Tree& t) {
         auto root = t.root("p");
         root.arg(Arg("verbose").short_name('v').flag().global());
         auto mid = root.subcommand("mid");
         mid.subcommand("s").short_flag_alias('v');
     },
     "p", defect, "a short flag of a subcommand that an argument has, argument 'verbose'"},
    {"a long flag alias with dashes", [](Tree& t) { t.root("p").subcommand("s").long_flag_alias("--s"); }, "p", defect,
     "a long flag written with its dashes, subcommand 's'"},
    {"a long flag with dashes", [](Tree& t) { t.root("p").subcommand("s").long_flag("--s"); }, "p", defect,
     "a long flag written with its dashes, subcommand 's'"},
    {"an argument on a multicall root",
     [](Tree& t) {
         auto root = t.root("p");
         // On a multicall root the first word is already the choice of applet, so there is no
         // place on the line where an argument of the root could be typed.
         root.multicall();
         root.arg(Arg("x").long_name("x").flag());
     },
     "p", defect, "an argument on a multicall command, argument 'x'"},
    {"joining no group", [](Tree& t) { t.root("p").arg(Arg("a").long_name("a").flag()).group("g"); }, "p", defect,
     "joining an undeclared group, argument 'a'"},
    {"joining a group that lists it",
     [](Tree& t) {
         auto root = t.root("p");
         root.group(Group("g").members(just_a));
         // The group already lists "a" through its members, and joining adds it again. Either way
         // of filling a group is fine alone; one argument must not use both.
         root.arg(Arg("a").long_name("a").flag()).group("g");
     },
     "p", defect, "a group member named twice 'a'"},
    {"global and required",
     [](Tree& t) { t.root("p").arg(Arg("g").long_name("g").global().required()); }, "p", defect,
     "an argument both global and required 'g'"},
    {"a global positional", [](Tree& t) { t.root("p").arg(Arg("g").global()); }, "p", defect, "a global positional 'g'"},
    {"a global's name taken below",
     [](Tree& t) {
         auto root = t.root("p");
         root.arg(Arg("g").long_name("g").flag().global());
         // The ids differ and the long names agree, so this is a clash and not a hiding. In the
         // `globals` tree the lower argument reuses the id of the global, and that is allowed.
         root.subcommand("s").arg(Arg("other").long_name("g").flag());
     },
     "p", defect, "duplicate long name 'g'"},
    {"a global's relation to an argument beside it, not global",
     [](Tree& t) {
         auto root = t.root("p");
         root.arg(Arg("plain").long_name("plain").flag());
         // On the root the relation would make sense. The subcommand s receives g but not plain,
         // so there the conflict would point at nothing, and the message names s as the command
         // concerned. Making plain global as well would cure it.
         root.arg(Arg("g").long_name("g").flag().global()).conflicts_with("plain");
         root.subcommand("s");
     },
     "p", defect, "a relation of a global argument to one not global, which its subcommands lack, argument 'g' in command 's'"},
    {"the same by list",
     [](Tree& t) {
         auto root = t.root("p");
         root.arg(Arg("plain").long_name("plain").flag());
         // The same mistake by another road: the conflict list is set on the Arg itself before it
         // is added, not on the handle afterwards. The message is identical.
         root.arg(Arg("g").long_name("g").flag().global().conflicts_with_all(just_plain));
         root.subcommand("s");
     },
     "p", defect, "a relation of a global argument to one not global, which its subcommands lack, argument 'g' in command 's'"},
    {"a requirement of nothing", [](Tree& t) { t.root("p").arg(Arg("a").long_name("a")).requires_arg("nope"); }, "p",
     defect, "a requirement of an undeclared argument or group 'nope'"},
    {"requiring itself", [](Tree& t) { t.root("p").arg(Arg("a").long_name("a")).requires_arg("a"); }, "p", defect,
     "an argument that requires itself 'a'"},
    {"a conflict relation with nothing", [](Tree& t) { t.root("p").arg(Arg("a").long_name("a")).conflicts_with("z"); },
     "p", defect, "a conflict with an undeclared argument 'z'"},
    {"a conflict relation with itself", [](Tree& t) { t.root("p").arg(Arg("a").long_name("a")).conflicts_with("a"); },
     "p", defect, "an argument that conflicts with itself 'a'"},
    {"a condition on nothing",
     [](Tree& t) { t.root("p").arg(Arg("a").long_name("a")).required_if_eq("zz", "1"); }, "p", defect,
     "a required_if_eq condition on an undeclared argument 'zz'"},
    {"an exception of nothing",
     [](Tree& t) { t.root("p").arg(Arg("a").long_name("a")).required_unless_present("zz"); }, "p", defect,
     "a required_unless_present exception of an undeclared argument or group 'zz'"},
    {"required and required_if_eq",
     [](Tree& t) {
         auto root = t.root("p");
         root.arg(Arg("b").long_name("b"));
         // b is declared, so the condition by itself is valid. The defect is the pairing: an
         // argument required in every case leaves a condition nothing to decide.
         root.arg(Arg("a").long_name("a").required()).required_if_eq("b", "1");
     },
     "p", defect, "an argument both required and required_if_eq 'a'"},
    {"required and required_unless_present",
     [](Tree& t) {
         auto root = t.root("p");
         root.arg(Arg("b").long_name("b"));
         root.arg(Arg("a").long_name("a").required()).required_unless_present("b");
     },
     "p", defect, "an argument both required and required_unless_present 'a'"},
    {"a group requiring nothing",
     [](Tree& t) {
         auto root = t.root("p");
         root.arg(Arg("plain").long_name("plain").flag());
         root.arg(Arg("color").long_name("color").flag());
         // Both members are declared, so "zz" is the one unknown id. Relations on a group are
         // checked with the same words as those on an argument.
         root.group(Group("g").members(plain_color)).requires_arg("zz");
     },
     "p", defect, "a requirement of an undeclared argument or group 'zz'"},
    {"a group conflicting with nothing",
     [](Tree& t) {
         auto root = t.root("p");
         root.arg(Arg("plain").long_name("plain").flag());
         root.arg(Arg("color").long_name("color").flag());
         root.group(Group("g").members(plain_color)).conflicts_with("zz");
     },
     "p", defect, "a conflict with an undeclared argument 'zz'"},
};

// ---- checking -------------------------------------------------------------------

TEST(ConventionsRelations, EachRowAsAUserExpects) { check_rows(cases); }

// GoogleTest runs suites whose names end in DeathTest before the others, which matters because a
// death test is best started while the process has no other threads. It uses the same table as the
// test above.
TEST(ConventionsRelationsDeathTest, TreeMistakesStopTheProgram) { check_defects(cases); }

// Requirements in a cycle longer than any stack: walked without recursion,
// each once. Given one, every other is missing, each listed after what it
// requires; given all, or none, nothing is.
TEST(ConventionsRelations, LongCycleOfRequirements) {
    constexpr std::size_t n = 30'000;
    // Sized once, ahead of the loops, and never grown, so the strings stay where they are while
    // views of them are in use. They are also declared before the tree and so are destroyed after
    // it.
    std::vector<std::string> ids(n), names(n);
    Tree t;
    auto root = t.root("p");
    for (std::size_t i = 0; i < n; ++i) {
        ids[i] = "a" + std::to_string(i);
        names[i] = "--" + ids[i];
    }
    // A second loop, because each argument names the id after its own, which must be filled in by
    // then. The remainder closes the ring: for i = 29,999 the next index is 0, so a29999 requires
    // a0.
    for (std::size_t i = 0; i < n; ++i) root.arg(Arg(ids[i]).long_name(ids[i]).flag()).requires_arg(ids[(i + 1) % n]);
    // Takes the vector by value because it puts the program name in front of the words; the
    // caller's `all` stays as it was.
    const auto run = [&](std::vector<std::string_view> words) {
        words.insert(words.begin(), "p");
        return vur::cmdline::match(t, vur::cmdline::Words(std::span<const std::string_view>(words)));
    };
    auto one = run({names[0]});
    ASSERT_FALSE(one.has_value());
    const std::string message = vur::cmdline::format(one.error(), t).message;
    // From --a0 the walk goes a1, a2 and on to a29999, whose own requirement, a0, was given.
    // a29999 therefore has nothing missing before it and is listed first, then a29998, and so back
    // down.
    EXPECT_TRUE(message.starts_with("error: the following required arguments were not provided:\n  --a29999\n  --a29998\n"))
        << message.substr(0, 200);
    // 29,999 entries: all but a0. A walk that failed to notice the ring closing would count a0
    // too, or never end.
    EXPECT_EQ(one.error().missing.size(), n - 1);
    // The other end of the list. a1 comes last, since it depends on everything before it; the
    // start of the message alone would not show that the order holds throughout.
    EXPECT_NE(message.find("\n  --a2\n  --a1\n"), std::string::npos);
    std::vector<std::string_view> all(names.begin(), names.end());
    EXPECT_TRUE(run(all).has_value());
    // With no argument given no requirement is set off, so a ring of requirements does not make
    // any of its members required.
    EXPECT_TRUE(run({}).has_value());
}

// A command large enough, and a line long enough, that its names are looked
// up in a table: every name, alias and short name still finds its argument,
// and a name it does not have is still unknown.
TEST(ConventionsRelations, LargeCommandFindsEveryName) {
    // 300 arguments with a long name and an alias each make 600 long names, and the line below
    // gives every one of them.
    constexpr std::size_t n = 300;
    std::vector<std::string> ids(n), names(n), aliases(n);
    Tree t;
    auto root = t.root("p");
    for (std::size_t i = 0; i < n; ++i) {
        ids[i] = "a" + std::to_string(i);
        names[i] = "--" + ids[i];
        aliases[i] = "x" + std::to_string(i);
        // Counting lets an argument be given again through its alias. With a plain flag the second
        // use would be refused, and the test could not show that both words led to the same
        // argument.
        auto a = root.arg(Arg(ids[i]).long_name(ids[i]).action(vur::cmdline::Action::Count));
        a.alias(aliases[i]);
        // The first 20 arguments get the letters A to T, which stay clear of the generated -h. The
        // next 20 get U+00C0 to U+00D3.
        if (i < 20) a.short_alias(static_cast<char>('A' + i));
        else if (i < 40) a.short_alias(static_cast<char32_t>(U'\u00c0' + (i - 20))); // past ASCII: the table's map
    }
    std::vector<std::string> alias_words(n);
    std::vector<std::string_view> words = {"p"};
    for (std::size_t i = 0; i < n; ++i) {
        alias_words[i] = "--" + aliases[i];
        words.push_back(names[i]);
        words.push_back(alias_words[i]);
    }
    // Each cluster adds one use to two arguments: A and B belong to a0 and a1, and the two
    // characters past ASCII in the next line to a20 and a21.
    words.push_back("-AB");
    words.push_back("-\u00c0\u00c1");
    auto m = vur::cmdline::match(t, vur::cmdline::Words(std::span<const std::string_view>(words)));
    ASSERT_TRUE(m.has_value()) << vur::cmdline::format(m.error(), t).message;
    auto level = m->root();
    // Every argument was given by name and by alias, which makes 2. Those reached by a cluster, 0,
    // 1, 20 and 21, have 3. An alias filed under the wrong argument would upset two counts.
    for (std::size_t i = 0; i < n; ++i)
        EXPECT_EQ(level.remove_one<vur::cmdline::Counter>(ids[i]), i < 2 || i == 20 || i == 21 ? 3 : 2) << ids[i];
    // Added to the same long line, so the lookup fails in the same conditions in which the 600
    // names before it were found.
    words.push_back("--nope");
    auto unknown = vur::cmdline::match(t, vur::cmdline::Words(std::span<const std::string_view>(words)));
    ASSERT_FALSE(unknown.has_value());
    EXPECT_EQ(unknown.error().reason, vur::cmdline::Reason::UnexpectedWord);
}

// A constant grammar with relations: checked when it compiled, matched from
// its image.
constexpr void constant(Tree& t) {
    // A named constexpr function rather than a lambda in the table, because it is passed as a
    // template argument below. A defect in this grammar would stop the compilation instead of the
    // program.
    auto root = t.root("p");
    root.arg(Arg("a").long_name("a").flag()).requires_arg("b");
    root.arg(Arg("b").long_name("b").flag());
}

TEST(ConventionsRelations, ConstantGrammar) {
    // The grammar goes in as a template argument, which is what allows the check to happen during
    // compilation. Matching and formatting below then use this tree in the same way as one built
    // at run time.
    Tree t = vur::cmdline::build_checked<constant>(nullptr);
    const std::vector<std::string_view> words = {"p", "--a"};
    auto m = vur::cmdline::match(t, vur::cmdline::Words(std::span<const std::string_view>(words)));
    // --a is given without --b, so the refusal shows that relations survive the trip through the
    // constant form, not just the arguments themselves.
    ASSERT_FALSE(m.has_value());
    EXPECT_NE(vur::cmdline::format(m.error(), t).message.find("not provided:\n  --b\n"), std::string::npos);
}

} // namespace

namespace {

// The manual page is the long form: long texts, each heading's arguments
// under it, and what the long help hides left out.
TEST(ConventionsRelations, ManualPageOrganised) {
    // Built directly with the builder the help rows use, so the page can be held against the same
    // texts.
    Tree t;
    organised(t);
    const std::string page = vur::cmdline::manual_page(t, {.name = "pack"});
    SCOPED_TRACE(page);
    // Roff writes a hyphen in an option as \- and so the strings searched for do too. The heading
    // strings run on into the first argument beneath them, which ties -o to "Output" and [FILE] to
    // "Input" instead of just finding each somewhere.
    for (std::string_view present : {"Pack files into an archive.", "Compression level, 0 to 9 [default: 6]",
                                     ".PP\n\\fBOutput\\fR\n.TP\n\\fB\\-o\\fR", ".PP\n\\fBInput\\fR\n.TP\n[FILE]",
                                     "\\-\\-secret"})
        EXPECT_NE(page.find(present), std::string::npos) << present;
    // The escaped form matters most here. A search for a plain "--brief" could find nothing even
    // if the option were on the page, and the test would pass for the wrong reason.
    EXPECT_EQ(page.find("\\-\\-brief"), std::string::npos);
}

// Completion offers visible aliases beside the names, never hidden ones;
// after any alias, as after the name, comes a value.
TEST(ConventionsRelations, AliasesInCompletion) {
    Tree t;
    aliased(t);
    const auto bash = vur::cmdline::completion_script(t, vur::cmdline::Shell::Bash, "al", "AL_COMPLETE");
    ASSERT_TRUE(bash.has_value());
    SCOPED_TRACE(*bash);
    // The whole list is compared in order: each argument's names, then its visible aliases. That
    // also proves the absence of --hidden-level and -V, which would have to break into this run of
    // words.
    EXPECT_NE(bash->find("0) w='--level -l --lvl -L --quiet --silent -v --help -h' ;;"), std::string::npos);
    // The hidden alias is not offered, but the script must still know that it takes a value;
    // otherwise the word typed after it would be completed as something else.
    EXPECT_NE(bash->find("'0:--hidden-level') value=text ;;"), std::string::npos);
    for (const vur::cmdline::Shell shell : {vur::cmdline::Shell::Zsh, vur::cmdline::Shell::Fish}) {
        const auto script = vur::cmdline::completion_script(t, shell, "al", "AL_COMPLETE");
        ASSERT_TRUE(script.has_value());
        EXPECT_NE(script->find("lvl"), std::string::npos) << *script;
        EXPECT_NE(script->find("silent"), std::string::npos) << *script;
    }
}

// Completion offers a subcommand's visible aliases as its name, never its
// hidden ones, which still lead on to the subcommand's own words.
TEST(ConventionsRelations, SubcommandAliasesInCompletion) {
    Tree t;
    command_aliases(t);
    // For all three shells only the presence of visible aliases is checked, because their scripts
    // differ in layout. The exact list is checked for bash further down.
    for (const vur::cmdline::Shell shell : {vur::cmdline::Shell::Bash, vur::cmdline::Shell::Zsh, vur::cmdline::Shell::Fish}) {
        const auto script = vur::cmdline::completion_script(t, shell, "ca", "CA_COMPLETE");
        ASSERT_TRUE(script.has_value());
        SCOPED_TRACE(*script);
        EXPECT_NE(script->find("make"), std::string::npos);
        EXPECT_NE(script->find("check"), std::string::npos);
    }
    // The result is used without a check of its own: the loop has already asserted success for
    // bash with the same arguments, and a failed ASSERT leaves the test.
    const auto bash = vur::cmdline::completion_script(t, vur::cmdline::Shell::Bash, "ca", "CA_COMPLETE");
    // An unbroken run of names, so a hidden mk next to make would spoil the match. Each command is
    // followed by its visible aliases, in the order of declaration.
    EXPECT_NE(bash->find("build make test t check clean"), std::string::npos) << *bash;
}

// The manual page and completion show a global argument under every
// subcommand that takes it, as help does.
TEST(ConventionsRelations, GlobalsInManualPage) {
    Tree t;
    globals(t);
    const std::string page = vur::cmdline::manual_page(t, {.name = "git"});
    SCOPED_TRACE(page);
    std::size_t count = 0;
    // Counts occurrences by searching on from just past the start of the last one found, and ends
    // when find returns npos.
    for (std::size_t at = page.find("\\-\\-verbose"); at != std::string::npos; at = page.find("\\-\\-verbose", at + 1))
        ++count;
    // An exact number, so it fails both when a nested command loses the flag and when the
    // generated help subcommand, which takes no globals, starts to show it.
    EXPECT_EQ(count, 4u); // git, commit, remote, remote add
}

} // namespace
