// Dynamic completion: what the words before the cursor leave to offer, and
// the answer a shell's script reads, which must stay data whatever the names.
#include "vur/cmdline/completion.hpp"
#include "vur/cmdline/typed.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace vur::cmdline;

// Host names as a directory service might hand them back, some of them
// hostile: a line break, quotes, a command substitution, a terminal escape.
std::vector<Candidate> hosts(std::string_view partial, const void* context) {
    const auto* names = static_cast<const std::vector<std::string>*>(context);
    std::vector<Candidate> out;
    for (const std::string& name : *names)
        if (name.starts_with(partial)) out.push_back({name, "host " + name});
    return out;
}

const std::vector<std::string> host_names = {"alpha", "my host", "it's", "$(touch pwned)", "a\nb", "\x1b[31mred",
                                             "tab\there", "\xff\xfe"};

constexpr PossibleValue colours[] = {PossibleValue("always").help("Colour always"), PossibleValue("never"),
                                     PossibleValue("secret").hide()};
constexpr PossibleValue speeds[] = {PossibleValue("fast"), PossibleValue("slow")};

// tool [-v]... [--config FILE] [--color WHEN] [-q]   (all global)
//   fetch (alias get; hidden alias grab) [-a | --one] [--[no-]wait] [-o DIR] [--host HOST] [--tag T]... [--name N] [SPEED]
//   secret (hidden)
Tree make_tree() {
    Tree tree;
    CommandRef root = tree.root("tool");
    root.arg(Arg("verbose").short_name('v').long_name("verbose").action(Action::Count).global().help("More output"));
    root.arg(Arg("config").long_name("config").kind<Path>().global());
    root.arg(Arg("color").long_name("color").possible_values(colours).global());
    root.arg(Arg("quiet").short_name('q').long_name("quiet").flag().global()).conflicts_with("verbose");
    CommandRef fetch = root.subcommand("fetch").about("Fetch things");
    fetch.visible_alias("get").alias("grab");
    fetch.arg(Arg("all").short_name('a').long_name("all").flag());
    fetch.arg(Arg("one").long_name("one").flag()).conflicts_with("all");
    fetch.arg(Arg("wait").long_name("wait").flag().negatable());
    fetch.arg(Arg("output").short_name('o').long_name("output").value_hint(ValueHint::DirPath));
    fetch.arg(Arg("host").long_name("host").value_hint(ValueHint::Hostname)).completer(hosts, &host_names);
    fetch.arg(Arg("tag").long_name("tag").action(Action::Append));
    fetch.arg(Arg("name").short_name('n').long_name("name").hide());
    fetch.arg(Arg("speed").possible_values(speeds));
    root.subcommand("secret").hide();
    return tree;
}

// "hint prefix: a b c" for the line `words` (after the program), the last
// word being typed.
std::string offered(const Tree& tree, std::initializer_list<std::string_view> typed) {
    std::vector<std::string_view> words{"tool"};
    words.insert(words.end(), typed.begin(), typed.end());
    const Completions c = complete_words(tree, words, words.size() - 1);
    std::string s = completion_answer(c);
    s = s.substr(0, s.find('\n')) + ":";
    for (const Candidate& candidate : c.candidates) s += " " + candidate.value;
    return s;
}

TEST(DynamicCompletion, OffersWhatTheWordsBeforeTheCursorLeave) {
    const Tree tree = make_tree();
    const struct {
        std::initializer_list<std::string_view> words;
        std::string_view want;
    } cases[] = {
        // Subcommands and visible aliases; neither hidden ones nor options.
        {{""}, "values:: fetch get help"},
        {{"g"}, "values:: get"},
        {{"help", ""}, "values:: fetch get"},
        {{"help", "-"}, "values::"},
        // Options of the command typed, globals from above included.
        {{"-"}, "values:: --verbose -v --config --color --quiet -q --help -h"},
        {{"fetch", "--c"}, "values:: --config --color"},
        {{"grab", "--o"}, "values:: --one --output"},
        // A negatable flag's "--no-" name; either may be given again, the later winning.
        {{"fetch", "--w"}, "values:: --wait"},
        {{"fetch", "--no-wait", "--wait", "--n"}, "values:: --no-wait"},
        // One given that cannot repeat is gone, and so is what conflicts
        // with it, either side saying so, globals too; a counter repeats.
        {{"fetch", "--all", "--"}, "values:: --wait --no-wait --output --host --tag --verbose --config --color --quiet --help"},
        {{"fetch", "--one", "-"}, "values:: --wait --no-wait --output -o --host --tag --verbose -v --config --color --quiet -q --help -h"},
        {{"--color", "never", "fetch", "--co"}, "values:: --config"},
        {{"-v", "fetch", "-v", "-"}, "values:: --all -a --one --wait --no-wait --output -o --host --tag --verbose -v --config --color --help -h"},
        {{"-q", "fetch", "--v"}, "values::"},
        // An option's value: the next word, after '=', or the rest of a cluster.
        {{"--color", ""}, "values:: always never"},
        {{"--color="}, "values:--color=: always never"},
        {{"--color=a"}, "values:--color=: always"},
        {{"--config", ""}, "files::"},
        {{"--config", "fetch", "-"}, "values:: --verbose -v --color --quiet -q --help -h"},
        {{"fetch", "-ao"}, "values:: -ao"},
        {{"fetch", "-aodo"}, "dirs:-ao:"},
        {{"fetch", "-o=x"}, "dirs:-o=:"},
        {{"fetch", "-a"}, "values:: -a"},
        // In a cluster its letters count as given: no -a again, no -q beside -v.
        {{"fetch", "-av"}, "values:: -avo -avv -avh"},
        {{"fetch", "--host", "m"}, "hosts:: my host"},
        {{"fetch", "--host=a"}, "hosts:--host=: alpha a\nb"},
        // Values before the cursor are skipped, whatever they look like.
        {{"--color", "fetch", "fetch", "--o"}, "values:: --one --output"},
        {{"fetch", "--output", "--all", "--a"}, "values:: --all"},
        // A positional's values, with the subcommands; after "--" the positional only.
        {{"fetch", ""}, "values:: fast slow"},
        {{"fetch", "--", ""}, "values:: fast slow"},
        {{"fetch", "--", "-"}, "values::"},
        {{"fetch", "fast", ""}, "values::"},
        // A word that is not valid UTF-8 matches nothing, and breaks nothing.
        {{"\xc3"}, "values::"},
        {{"fetch", "--host", "\xff"}, "hosts:: \xff\xfe"},
        {{"--\xff="}, "values::"},
    };
    for (const auto& c : cases) {
        std::string line;
        for (std::string_view w : c.words) line += std::string(w) + " ";
        SCOPED_TRACE(line);
        EXPECT_EQ(offered(tree, c.words), c.want);
    }
}

// A cluster splits into characters, not bytes: a short name past ASCII is
// given, joins more, and takes its value as an ASCII one does.
TEST(DynamicCompletion, ShortNamesPastAsciiAreCharacters) {
    Tree tree;
    CommandRef root = tree.root("tool");
    root.arg(Arg("eclair").short_name(U'\u00e9').flag());
    root.arg(Arg("zhong").short_name(U'\u4e2d').possible_values(speeds));
    root.arg(Arg("quiet").short_name('q').flag()).visible_short_alias(U'\u00df');
    const struct {
        std::initializer_list<std::string_view> words;
        std::string_view want;
    } cases[] = {
        {{"-"}, "values:: -\u00e9 -\u4e2d -q -\u00df --help -h"},
        {{"-\u00e9"}, "values:: -\u00e9\u4e2d -\u00e9q -\u00e9h"},
        {{"-\u00df"}, "values:: -\u00df\u00e9 -\u00df\u4e2d -\u00dfh"},
        {{"-\u00e9\u4e2d"}, "values:: -\u00e9\u4e2d"},
        {{"-\u00e9\u4e2df"}, "values:-\u00e9\u4e2d: fast"},
        {{"-\u4e2d=s"}, "values:-\u4e2d=: slow"},
        {{"-\u4e2d", ""}, "values:: fast slow"},
        {{"-\u00e9", "-"}, "values:: -\u4e2d -q -\u00df --help -h"},
        {{"-\u00e9\xc3"}, "values::"},
    };
    for (const auto& c : cases) {
        std::string line;
        for (std::string_view w : c.words) line += std::string(w) + " ";
        SCOPED_TRACE(line);
        EXPECT_EQ(offered(tree, c.words), c.want);
    }
}

// What the script reads: a first line, then one candidate a line with its
// help after a tab. A name the line cannot hold as it is (a line break, a
// control character, a tab, invalid UTF-8) is left out; the others go as
// they are, for the shell to quote; helps are one line, escaped.
TEST(DynamicCompletion, TheAnswerIsDataWhateverTheNames) {
    const Tree tree = make_tree();
    const std::string_view words[] = {"tool", "fetch", "--host", ""};
    const std::string answer = completion_answer(complete_words(tree, words, 3));
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < answer.size();) {
        const std::size_t end = answer.find('\n', start);
        lines.push_back(answer.substr(start, end - start));
        start = end + 1;
    }
    const std::vector<std::string> want = {"hosts:",
                                           "alpha\thost alpha",
                                           "my host\thost my host",
                                           "it's\thost it's",
                                           "$(touch pwned)\thost $(touch pwned)"};
    EXPECT_EQ(lines, want);
    Completions escaped;
    escaped.candidates = {{"ok", "two\nlines \x1b[31mred\ttab"}, {"-", "\xff"}};
    EXPECT_EQ(completion_answer(escaped), "values:\nok\ttwo lines \\u{1b}[31mred tab\n-\t\xef\xbf\xbd\n");
}

// The words as each shell hands them over: quoted as typed (bash, zsh; fish
// the cursor's only), and for bash "--opt=value" split at the '='.
TEST(DynamicCompletion, ShellWordsAreReadAsTheShellReadsThem) {
    const Tree tree = make_tree();
    const struct {
        Shell shell;
        std::vector<std::string_view> words; // the program first, the cursor last
        std::string_view want;
    } cases[] = {
        {Shell::Bash, {"tool", "fetch", "--host", "'my h"}, "hosts:\nmy host\thost my host\n"},
        {Shell::Zsh, {"tool", "fetch", "--host", "\"my h"}, "hosts:\nmy host\thost my host\n"},
        {Shell::Fish, {"tool", "fetch", "--host", "my\\ h"}, "hosts:\nmy host\thost my host\n"},
        {Shell::Bash, {"tool", "'fetch'", "--host", "it\\'"}, "hosts:\nit's\thost it's\n"},
        {Shell::Bash, {"tool", "\"--color\"", "nev"}, "values:\nnever\n"},
        // Bash's word breaks: the part after '=' alone is replaced.
        {Shell::Bash, {"tool", "--color", "=", "al"}, "values:\nalways\tColour always\n"},
        {Shell::Bash, {"tool", "--color", "="}, "values:\nalways\tColour always\nnever\n"},
        {Shell::Bash, {"tool", "--color", "=", "never", "fetch", "-o", "=", ""}, "dirs:\n"},
        {Shell::Bash, {"tool", "--color=al"}, "values:--color=\nalways\tColour always\n"},
        {Shell::Zsh, {"tool", "--color=al"}, "values:--color=\nalways\tColour always\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.words.back()));
        EXPECT_EQ(shell_reply(tree, c.shell, c.words, c.words.size() - 1), c.want);
    }
}

// A tree without a completer or a hint still offers its possible values,
// and the value hint decides what the shell adds, the Path kind's included.
TEST(DynamicCompletion, ValueHintsSayWhatTheShellAdds) {
    const struct {
        ValueHint hint;
        bool path;
        std::string_view want;
    } cases[] = {
        {ValueHint::Unknown, false, "values"}, {ValueHint::Unknown, true, "files"},
        {ValueHint::Other, true, "values"},    {ValueHint::FilePath, false, "files"},
        {ValueHint::DirPath, false, "dirs"},   {ValueHint::ExecutablePath, false, "files"},
        {ValueHint::CommandName, false, "commands"}, {ValueHint::Username, false, "users"},
        {ValueHint::Hostname, false, "hosts"}, {ValueHint::Url, false, "values"},
    };
    for (const auto& c : cases) {
        Tree tree;
        Arg arg = Arg("x").long_name("x").value_hint(c.hint);
        if (c.path) arg.kind<Path>();
        tree.root("tool").arg(arg);
        const std::string_view words[] = {"tool", "--x", ""};
        const std::string answer = completion_answer(complete_words(tree, words, 2));
        EXPECT_EQ(answer, std::string(c.want) + ":\n") << static_cast<int>(c.hint) << " path " << c.path;
    }
}

// Many words before the cursor, many candidates from a completer and a long
// "--no-no-..." word are each read in one pass: a quadratic cost or a
// recursion as deep as the word would not finish here, or overflow.
std::vector<Candidate> many(std::string_view, const void*) {
    std::vector<Candidate> out;
    for (int i = 0; i < 200000; ++i) out.push_back({"h" + std::to_string(i % 100000)});
    return out;
}

TEST(DynamicCompletion, LongInputIsReadInOnePass) {
    const Tree tree = make_tree();
    std::vector<std::string_view> words(300000, "-v");
    words.front() = "tool";
    words.push_back("--");
    std::string offered_long;
    for (const Candidate& c : complete_words(tree, words, words.size() - 1).candidates) offered_long += c.value + " ";
    EXPECT_EQ(offered_long, "--verbose --config --color --help ");

    Tree wide;
    wide.root("tool").arg(Arg("host").long_name("host")).completer(many);
    const std::string_view asked[] = {"tool", "--host", "h"};
    EXPECT_EQ(complete_words(wide, asked, 2).candidates.size(), 100000u);

    std::string negations = "--";
    for (int i = 0; i < 100000; ++i) negations += "no-";
    negations += "wait";
    EXPECT_EQ(offered(tree, {"fetch", negations, "--w"}), "values:: --wait");
}

// Conflicts through groups: the members of a group of one at a time, and an
// argument that conflicts with a group, with each of its members.
constexpr std::string_view formats[] = {"json", "yaml"};
TEST(DynamicCompletion, GroupsConflictAsTheirMembers) {
    Tree tree;
    CommandRef root = tree.root("tool");
    root.arg(Arg("json").long_name("json").flag());
    root.arg(Arg("yaml").long_name("yaml").flag());
    root.arg(Arg("raw").long_name("raw").flag()).conflicts_with("format");
    root.arg(Arg("tabs").long_name("tabs").flag());
    root.group("format").members(formats);
    CommandRef both = root.subcommand("both");
    both.arg(Arg("json").long_name("json").flag());
    both.arg(Arg("yaml").long_name("yaml").flag());
    both.group("format").members(formats).multiple();
    const struct {
        std::vector<std::string_view> words;
        std::string_view want;
    } cases[] = {
        {{"tool", "--json", "--"}, "--tabs --help "},
        {{"tool", "--raw", "--"}, "--tabs --help "},
        {{"tool", "--tabs", "--"}, "--json --yaml --raw --help "},
        {{"tool", "both", "--json", "--"}, "--yaml --help "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.words[1]));
        std::string got;
        for (const Candidate& candidate : complete_words(tree, c.words, c.words.size() - 1).candidates) got += candidate.value + " ";
        EXPECT_EQ(got, c.want);
    }
}

// A program of several names completes the subcommand it was called as.
TEST(DynamicCompletion, MulticallFollowsTheProgramsName) {
    Tree tree;
    CommandRef root = tree.root("box").multicall();
    root.subcommand("cat").arg(Arg("number").long_name("number").flag());
    root.subcommand("ls").arg(Arg("all").long_name("all").flag());
    const std::string_view words[] = {"/usr/bin/ls.exe", "--"};
    ASSERT_EQ(complete_words(tree, words, 1).candidates.size(), 2u);
    EXPECT_EQ(complete_words(tree, words, 1).candidates[0].value, "--all");
}

// A typed field says its hint as the builder does.
struct Reach : typed::Subcommand<"Reach", "reach", "Reaches a host"> {
    std::string host;
    static constexpr auto fields = typed::field_list(typed::positional<&Reach::host>({.value_hint = ValueHint::Hostname}));
};
using Tools = typed::Program<"tools", "Tools", "1.0", Reach>;

TEST(DynamicCompletion, TypedFieldsSayTheirHint) {
    const Tree tree = typed::tree_of<Tools>();
    const std::string_view words[] = {"tools", "reach", ""};
    EXPECT_EQ(completion_answer(complete_words(tree, words, 2)), "hosts:\n");
}

// A grammar made and checked at compile time keeps its completers, as one
// built at run time does.
constexpr void reach_tree(Tree& tree) {
    tree.root("reach").arg(Arg("host").long_name("host")).completer(hosts, &host_names);
}

TEST(DynamicCompletion, AConstantGrammarKeepsItsCompleters) {
    const Tree constant = build_checked<&reach_tree>(nullptr);
    Tree built;
    reach_tree(built);
    const std::string_view words[] = {"reach", "--host", "al"};
    const Completions c = complete_words(constant, words, 2);
    ASSERT_EQ(c.candidates.size(), 1u);
    EXPECT_EQ(c.candidates[0].value, "alpha");
    EXPECT_EQ(completion_answer(c), completion_answer(complete_words(built, words, 2)));
}

// The registration script runs the program by its name, with the switch and
// the words, and takes only the names completion_script takes.
TEST(DynamicCompletion, RegistrationScriptsNameTheProgramAndSwitch) {
    for (Shell shell : {Shell::Bash, Shell::Zsh, Shell::Fish}) {
        const auto script = registration_script(shell, "tool", "TOOL_COMPLETE");
        ASSERT_TRUE(script.has_value());
        SCOPED_TRACE(*script);
        EXPECT_NE(script->find("TOOL_COMPLETE=complete:"), std::string::npos);
        EXPECT_NE(script->find(" tool -- "), std::string::npos);
        for (std::string_view placeholder : {"@B", "@F", "@S"}) EXPECT_EQ(script->find(placeholder), std::string::npos);
        EXPECT_FALSE(registration_script(shell, "to ol", "TOOL_COMPLETE").has_value());
        EXPECT_FALSE(registration_script(shell, "tool", "TOOL-COMPLETE").has_value());
    }
}

} // namespace
