// The manual page of a program of the test's own: what it lists, what it
// leaves out, and how the texts are escaped for roff.
#include "vur/cmdline/manpage.hpp"

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>

namespace {

using namespace std::string_view_literals;
using vur::cmdline::Action;
using vur::cmdline::ManItem;
using vur::cmdline::ManPageInfo;
using vur::cmdline::Tree;

// These arrays have static storage, so they outlive the ManPageInfo that info() returns by value.
constexpr ManItem exit_status[] = {{"0", "Done."}, {"2", "Refused."}};
constexpr ManItem environment[] = {{"TOOL_DEBUG", "Say everything."}};
constexpr ManItem files[] = {{"/etc/tool.conf", "Settings."}};

// Leaves out the manual's name, so the title line shows the default, "User Commands", which the
// section order test expects.
ManPageInfo info() {
    return {.name = "tool",
            .date = "2026-01-02",
            .source = "tool 1.0",
            .description = "More about tool.",
            .exit_status = exit_status,
            .environment = environment,
            .files = files};
}

// A program with options and defaults, aliases, a nested command, and hidden
// things at every level.
void build(Tree& tree) {
    auto root = tree.root("tool").about("Fetch and keep things").version("1.0");
    root.arg("verbose").long_name("verbose").short_name('v').action(Action::SetTrue).help("Say more");
    auto fetch = root.subcommand("fetch").about("Fetch a thing");
    fetch.visible_alias("get").hidden_alias("grab");
    fetch.arg("url").required().help("Where from");
    fetch.arg("output").long_name("output").short_name('o').value_name("FILE").kind<vur::cmdline::Path>().help("Where to");
    fetch.arg("token").long_name("secret-token").hide().help("Never shown");
    // Has neither help nor a value name, so its entry falls back to the id for the value,
    // "<depth>", and holds only the default.
    fetch.arg("depth").long_name("depth").default_value("1");
    fetch.arg("cache").long_name("cache").flag().negatable().help("Keep a copy");
    auto remote = root.subcommand("remote").about("Manage remotes");
    remote.subcommand("add").about("Add a remote").arg("name").required();
    remote.subcommand("purge").about("Purge every remote").hide();
    // Only old-sync is marked hidden. The inner command carries no mark of its own, so it checks
    // that hiding a command also hides what is beneath it.
    root.subcommand("old-sync").about("Deprecated sync").hide().subcommand("inner").about("Inside a hidden one");
}

std::string page_of_tool() {
    Tree tree;
    build(tree);
    return vur::cmdline::manual_page(tree, info());
}

bool has(const std::string& page, std::string_view text) { return page.find(text) != std::string::npos; }

TEST(ManualPage, HasEveryVisibleCommandNestedOnesAndBuiltInHelp) {
    const std::string page = page_of_tool();
    // build() never declares "tool help" or "tool remote help"; they are the built-in help
    // commands, which are expected at the root and under a command with subcommands.
    for (std::string_view heading : {".SS\ntool fetch\n"sv, ".SS\ntool remote\n"sv, ".SS\ntool remote add\n"sv,
                                     ".SS\ntool remote help\n"sv, ".SS\ntool help\n"sv})
        EXPECT_TRUE(has(page, heading)) << heading << page;
    EXPECT_TRUE(has(page, "\\fBtool fetch\\fR [OPTIONS] <url>\n")) << page;
    EXPECT_TRUE(has(page, "\\fBtool remote add\\fR <name>\n")) << page;
    EXPECT_TRUE(has(page, "Aliases: \\fBget\\fR\n")) << page;
}

TEST(ManualPage, LeavesOutHiddenCommandsWithAllBeneathThemHiddenOptionsAndAliases) {
    const std::string page = page_of_tool();
    // The page writes a hyphen as "\-", so the hidden command is looked up in that form. A search
    // for plain "old-sync" would find nothing even if the command were listed, and the check could
    // not fail.
    for (std::string_view hidden : {"purge"sv, "Purge"sv, "old\\-sync"sv, "Deprecated"sv, "inner"sv, "Inside"sv,
                                    "secret"sv, "Never shown"sv, "grab"sv})
        EXPECT_FALSE(has(page, hidden)) << hidden << page;
}

TEST(ManualPage, DescribesArgumentsAndOptionsAsHelpDoes) {
    const std::string page = page_of_tool();
    // Each entry runs from its ".TP" through its text, so a description placed under the wrong
    // option fails. "--[no-]cache" comes from negatable(), and the version option from the version
    // set on the root.
    const std::string_view entries[] = {
        ".TP\n<url>\nWhere from\n",
        ".TP\n\\fB\\-o\\fR, \\fB\\-\\-output\\fR <FILE>\nWhere to\n",
        ".TP\n\\fB\\-\\-depth\\fR <depth>\n[default: 1]\n",
        ".TP\n\\fB\\-\\-[no\\-]cache\\fR\nKeep a copy\n",
        ".TP\n\\fB\\-v\\fR, \\fB\\-\\-verbose\\fR\nSay more\n",
        ".TP\n\\fB\\-V\\fR, \\fB\\-\\-version\\fR\nPrint version\n",
    };
    for (std::string_view entry : entries) EXPECT_TRUE(has(page, entry)) << entry << page;
}

TEST(ManualPage, SectionsInTheirOrderWithTheCallersTexts) {
    const std::string page = page_of_tool();
    // rfind with position 0 can only match at the very start, so this checks that the page begins
    // with the title line. The name appears there in capitals.
    EXPECT_EQ(page.rfind(".TH \"TOOL\" \"1\" \"2026\\-01\\-02\" \"tool 1.0\" \"User Commands\"\n", 0), 0u) << page;
    std::size_t at = 0;
    // The about text is expected twice, under NAME and again under DESCRIPTION. The position moves
    // past each match, so the second cannot be satisfied by the first.
    for (std::string_view part : {".SH NAME\ntool \\- Fetch and keep things\n"sv, ".SH SYNOPSIS\n\\fBtool\\fR [OPTIONS] [COMMAND]\n"sv,
                                  ".SH DESCRIPTION\n.PP\nFetch and keep things\n.PP\nMore about tool.\n"sv,
                                  ".SH OPTIONS\n"sv, ".SH COMMANDS\n"sv,
                                  ".SH EXIT STATUS\n.TP\n\\fB0\\fR\nDone.\n.TP\n\\fB2\\fR\nRefused.\n"sv,
                                  ".SH ENVIRONMENT\n.TP\n\\fBTOOL_DEBUG\\fR\nSay everything.\n"sv,
                                  ".SH FILES\n.TP\n\\fB/etc/tool.conf\\fR\nSettings.\n"sv}) {
        const std::size_t found = page.find(part, at);
        ASSERT_NE(found, std::string::npos) << part << page;
        at = found + part.size();
    }
}

TEST(ManualPage, EmptyListsLeaveTheirSectionsOut) {
    Tree tree;
    build(tree);
    // Only the name is set, so the three lists keep their empty defaults.
    const std::string page = vur::cmdline::manual_page(tree, {.name = "tool"});
    for (std::string_view section : {".SH EXIT STATUS"sv, ".SH ENVIRONMENT"sv, ".SH FILES"sv})
        EXPECT_FALSE(has(page, section)) << section;
}

// A program that reads argument files says so in its description; one that
// does not, says nothing of them.
TEST(ManualPage, DescribesArgumentFilesWhereTheRootTakesThem) {
    for (bool on : {true, false}) {
        Tree tree;
        tree.root("tool").about("Fetch").argument_files(on);
        const std::string page = vur::cmdline::manual_page(tree, info());
        // Comparing with the flag checks both directions: the paragraph must be there when on is
        // true and absent when it is false.
        EXPECT_EQ(has(page, ".PP\nA word @FILE is replaced by the words of the file FILE"), on) << page;
    }
}

// A usage the program gives in place of the one made from the arguments is
// shown as given, shorter than the command's path or longer: the path is
// bolded only where the usage begins with it.
TEST(ManualPage, ShowsAnOverriddenUsageAsGiven) {
    struct Case {
        std::string_view root_usage, sub_usage; // empty: made from the arguments
        std::string_view root_line, sub_line;   // as they stand in the page
    };
    // "x" and "go" are shorter than the command paths "tool" and "tool fetch", so comparing the
    // start must not read past their ends. "tool [ANYTHING] more" does begin with the path, and
    // only "tool" is bolded.
    const Case cases[] = {
        {"x", "", ".SH SYNOPSIS\nx\n", ".PP\n\\fBtool fetch\\fR"},
        {"", "fetch it all", ".SH SYNOPSIS\n\\fBtool\\fR", ".PP\nfetch it all\n"},
        {"tool [ANYTHING] more", "go", ".SH SYNOPSIS\n\\fBtool\\fR [ANYTHING] more\n", ".PP\ngo\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.root_usage);
        Tree tree;
        auto root = tree.root("tool");
        // An empty entry skips the call altogether, so the usage is made from the arguments rather
        // than overridden with an empty text.
        if (!c.root_usage.empty()) root.override_usage(c.root_usage);
        auto fetch = root.subcommand("fetch");
        if (!c.sub_usage.empty()) fetch.override_usage(c.sub_usage);
        const std::string page = vur::cmdline::manual_page(tree, {.name = "tool"});
        EXPECT_TRUE(has(page, c.root_line)) << page;
        EXPECT_TRUE(has(page, c.sub_line)) << page;
    }
}

TEST(ManualPage, QuotesTheTitleLine) {
    Tree tree;
    tree.root("my-tool");
    const std::string page = vur::cmdline::manual_page(tree, {.name = "my-tool", .source = "my-tool \"1.0\""});
    // A quote inside a quoted title argument becomes "\(dq", since a bare one would end the
    // argument. The missing date is still written as "", which keeps the source in its own
    // position.
    EXPECT_EQ(page.rfind(".TH \"MY\\-TOOL\" \"1\" \"\" \"my\\-tool \\(dq1.0\\(dq\" \"User Commands\"\n", 0), 0u) << page;
}

struct EscapeRow {
    const char* name;
    std::string_view text; // a command's about
    std::string_view roff; // as it stands in the page
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in failures;
// without it the struct would be dumped as raw bytes.
void PrintTo(const EscapeRow& row, std::ostream* os) { *os << row.name; }

// Bytes that are not valid UTF-8 become one "\[uFFFD]" each, so the two bytes of the truncated
// sequence give two and the four beyond U+10FFFF give four. A control character becomes one space
// per character, not per byte: U+0085 takes two bytes but leaves one space. The stray byte's
// literal is split because "\xffb" would be read as a single hex escape.
constexpr EscapeRow escape_rows[] = {
    {"plain", "Fetch a thing", "Fetch a thing"},
    {"leading dot", ".hidden request", "\\&.hidden request"},
    {"leading quote", "'br", "\\&'br"},
    {"dot and quote inside", "a.b 'c'", "a.b 'c'"},
    {"dot after a line break", "one\n.two", "one\n\\&.two"},
    {"quote after a line break", "one\n'two", "one\n\\&'two"},
    {"backslash", "back\\slash", "back\\eslash"},
    {"font escape shown, not obeyed", "\\fBbold", "\\efBbold"},
    {"hyphens", "--all or one-shot", "\\-\\-all or one\\-shot"},
    {"two-byte", "caf\u00e9", "caf\\[u00E9]"},
    {"three-byte", "a \u2192 b", "a \\[u2192] b"},
    {"four-byte", "\U0001F600", "\\[u1F600]"},
    {"stray byte", "a\xff" "b", "a\\[uFFFD]b"},
    {"truncated sequence", "\xe2\x82", "\\[uFFFD]\\[uFFFD]"},
    {"overlong", "\xc0\xaf", "\\[uFFFD]\\[uFFFD]"},
    {"encoded surrogate", "\xed\xa0\x80", "\\[uFFFD]\\[uFFFD]\\[uFFFD]"},
    {"beyond U+10FFFF", "\xf4\x90\x80\x80", "\\[uFFFD]\\[uFFFD]\\[uFFFD]\\[uFFFD]"},
    {"tab", "tab\there", "tab here"},
    {"control characters", "bell\x07 del\x7f", "bell  del "},
    {"C1 control characters", "next\u0085line\u0080\u009f", "next line  "},
    {"paragraphs", "one\n\ntwo", "one\n.PP\ntwo"},
};

class Escaping : public testing::TestWithParam<EscapeRow> {};

TEST_P(Escaping, KeepsTheTextAsWritten) {
    const EscapeRow& row = GetParam();
    Tree tree;
    tree.root("tool").subcommand("x").about(row.text);
    const std::string page = vur::cmdline::manual_page(tree, {.name = "tool"});
    // The heading before and the ".PP" after are part of the search, so anything added or lost at
    // either end of the text fails too.
    EXPECT_TRUE(has(page, ".SS\ntool x\n.PP\n" + std::string(row.roff) + "\n.PP\n")) << page;
}

// Whatever the texts, the page holds no requests but its own.
TEST_P(Escaping, LeavesNoRequestButItsOwn) {
    const EscapeRow& row = GetParam();
    Tree tree;
    // The same text goes into every name, help, value and page field set here, so a place that
    // skips the escaping shows up as a stray request in the scan below.
    auto root = tree.root(row.text).about(row.text);
    auto sub = root.subcommand(row.text).about(row.text);
    sub.visible_alias(row.text);
    sub.arg("a").long_name(row.text).value_name(row.text).help(row.text).default_value(row.text);
    sub.arg("b").value_name(row.text).help(row.text);
    const ManItem items[] = {{row.text, row.text}};
    const std::string page = vur::cmdline::manual_page(
        tree, {.name = row.text, .date = row.text, .source = row.text, .manual = row.text, .description = row.text,
               .exit_status = items, .environment = items, .files = items});
    std::istringstream lines(page);
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with('.')) {
            // Only the dot and two letters are compared, because a request's arguments follow on
            // the same line.
            const std::string_view request = std::string_view(line).substr(0, 3);
            EXPECT_TRUE(request == ".TH" || request == ".SH" || request == ".SS" || request == ".PP" || request == ".TP")
                << line;
        }
        // In roff an apostrophe at the start of a line also introduces a request, and the page
        // writes none of its own that way.
        EXPECT_FALSE(line.starts_with('\'')) << line;
    }
}

// GoogleTest accepts only ASCII letters, digits and underscores in these names, so "beyond
// U+10FFFF" becomes "beyond_U_10FFFF". Row names must stay distinct after this: two that differ
// only in punctuation would collide.
std::string test_name(std::string_view text) {
    std::string name;
    for (char c : text) name += (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ? c : '_';
    return name;
}

// Runs both Escaping tests once for each row, under names such as
// Rows/Escaping.KeepsTheTextAsWritten/leading_dot. A new row in the table needs no other change.
INSTANTIATE_TEST_SUITE_P(Rows, Escaping, testing::ValuesIn(escape_rows),
                         [](const testing::TestParamInfo<EscapeRow>& info) { return test_name(info.param.name); });

} // namespace
