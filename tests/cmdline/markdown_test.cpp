// The Markdown reference: a small program's reference pinned whole against
// tests/cmdline/data/reference.golden.md (VUR_UPDATE_GOLDEN=1 rewrites it
// after a deliberate change; review its diff), hostile texts in every place
// the reference shows one, and vur's own reference read as Markdown.
#include "vur/cmdline/markdown.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "vur/cli/grammar.hpp"
#include "vur/cmdline/help.hpp"

namespace {

using namespace std::string_view_literals;
using vur::cmdline::Action;
using vur::cmdline::PossibleValue;
using vur::cmdline::Tree;

bool has(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

// What a CommonMark or GFM renderer could take as markup in the reference,
// outside its own: every line is its own heading, list item, label, table
// row or code, and what is left of a text once escapes and code are taken
// out holds no markup character. Returns the first fault, empty for none.
std::string markup_fault(const std::string& md) {
    std::istringstream in(md);
    std::string line, fence;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        const std::string where = "line " + std::to_string(n) + ": " + line;
        if (!fence.empty()) {
            if (line == fence) fence.clear();
            continue;
        }
        if (line.starts_with("```")) {
            fence = line.substr(0, line.find_first_not_of('`'));
            if (line != fence + "text") return "a fence that is not ours, " + where;
            continue;
        }
        if (line == "|---|---|") continue;
        std::string own_line = line;
        // A label, "**Usage:**": its stars are ours.
        if (own_line.starts_with("**")) {
            const std::size_t end = own_line.find(":**");
            if (end == std::string::npos) return "an open label, " + where;
            own_line = own_line.substr(2, end - 1) + own_line.substr(end + 3);
        }
        std::string_view rest = own_line;
        // Our own block markup at the start of a line: headings, list items
        // and the lines that continue them, table rows.
        for (std::string_view own : {"# "sv, "## "sv, "    - "sv, "  - "sv, "- "sv, "| "sv, "      "sv, "    "sv, "  "sv}) {
            if (rest.starts_with(own)) {
                rest.remove_prefix(own.size());
                break;
            }
        }
        if (!rest.empty() && (rest[0] == ' ' || rest[0] == '\t')) return "an indented line, " + where;
        std::size_t digits = 0;
        while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') ++digits;
        if (digits > 0 && digits < rest.size() && (rest[digits] == '.' || rest[digits] == ')'))
            return "an ordered list, " + where;
        if (!rest.empty() && std::string_view("#-+=>").find(rest[0]) != std::string_view::npos)
            return "a block opened by a text, " + where;
        for (std::size_t i = 0; i < rest.size(); ++i) {
            const char c = rest[i];
            if (c == '\\') {
                ++i; // an escape, or a hard line break at the end
                continue;
            }
            if (c == '`') {
                std::size_t run = rest.find_first_not_of('`', i);
                if (run == std::string_view::npos) return "an open code span, " + where;
                const std::string ticks(run - i, '`');
                std::size_t close = rest.find(ticks, run);
                while (close != std::string_view::npos && close + ticks.size() < rest.size() &&
                       rest[close + ticks.size()] == '`')
                    close = rest.find(ticks, close + ticks.size() + 1);
                if (close == std::string_view::npos) return "an open code span, " + where;
                i = close + ticks.size() - 1;
                continue;
            }
            // The separators of a table row.
            if (c == '|' && line.starts_with("| ") && i > 0 && rest[i - 1] == ' ') continue;
            if (std::string_view("<>&*_[]~$|").find(c) != std::string_view::npos)
                return std::string("an unescaped '") + c + "', " + where;
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return "a control character, " + where;
        }
    }
    if (!fence.empty()) return "an open fence";
    return {};
}

// A program with every part the reference shows: options with defaults,
// variables, aliases and possible values, a help heading, a nested command,
// and hidden things at every level.
void build(Tree& tree) {
    static constexpr PossibleValue modes[] = {PossibleValue("fast").help("Skip the checks"), PossibleValue("safe"),
                                              PossibleValue("secret").hide()};
    auto root = tree.root("tool").about("Fetch and keep things").version("1.0");
    root.long_about("Fetch and keep things.\n\nA second paragraph.");
    root.arg("verbose").long_name("verbose").short_name('v').action(Action::SetTrue).help("Say more");
    root.arg("mode").long_name("mode").possible_values(modes).default_value("safe").env("TOOL_MODE").help("How");
    auto fetch = root.subcommand("fetch").about("Fetch a thing");
    fetch.visible_alias("get").hidden_alias("grab");
    fetch.arg("url").required().help("Where from");
    fetch.arg("output").long_name("output").short_name('o').value_name("FILE").help("Where to").visible_alias("out");
    fetch.arg("token").long_name("secret-token").hide().help("Never shown");
    fetch.arg("depth").long_name("depth").default_value("1").help_heading("Tuning").long_help("How deep:\nin levels");
    auto remote = root.subcommand("remote").about("Manage remotes");
    remote.subcommand("add").about("Add a remote").arg("name").required();
    remote.subcommand("purge").about("Purge every remote").hide();
    root.subcommand("old-sync").about("Deprecated sync").hide().subcommand("inner").about("Inside a hidden one");
}

TEST(MarkdownReference, IsThePinnedReferenceOfASmallProgram) {
    Tree tree;
    build(tree);
    const std::string actual = vur::cmdline::markdown_reference(tree);
    const std::string golden_path = VUR_TEST_DATA "/reference.golden.md";
    if (const char* update = std::getenv("VUR_UPDATE_GOLDEN"); update != nullptr && *update == '1')
        std::ofstream(golden_path, std::ios::binary) << actual;
    std::ifstream golden(golden_path, std::ios::binary);
    ASSERT_TRUE(golden) << golden_path;
    const std::string expected((std::istreambuf_iterator<char>(golden)), std::istreambuf_iterator<char>());
    EXPECT_EQ(actual, expected);
    EXPECT_EQ(markup_fault(actual), "");
    for (std::string_view hidden : {"purge"sv, "old-sync"sv, "inner"sv, "secret"sv, "grab"sv, "Never shown"sv})
        EXPECT_FALSE(has(actual, hidden)) << hidden;
}

// A hostile text in each place: where it lands, how it must read there.
struct Hostile {
    std::string_view what;
    std::string_view text;
    std::string_view shown; // a part of the reference
};

constexpr Hostile hostile[] = {
    {"an HTML tag", "<script>alert(1)</script>", "\\<script\\>alert(1)\\</script\\>"},
    {"an entity", "&lt;b&gt; &amp;", "\\&lt;b\\&gt; \\&amp;"},
    {"a link", "[click](https://evil.example)", "\\[click\\](https://evil.example)"},
    {"an image", "![x](y.png)", "!\\[x\\](y.png)"},
    {"an autolink", "<https://evil.example>", "\\<https://evil.example\\>"},
    {"emphasis", "*strong* _em_ **b**", "\\*strong\\* \\_em\\_ \\*\\*b\\*\\*"},
    {"code", "`rm -rf`", "\\`rm -rf\\`"},
    {"a table cell", "a | b", "a \\| b"},
    {"strikethrough and maths", "~~gone~~ $x$", "\\~\\~gone\\~\\~ \\$x\\$"},
    {"a heading on a later line", "intro\n# Owned", "intro\\\n  \\# Owned"},
    {"a list on a later line", "intro\n- item\n+ item\n1. first\n2) second",
     "intro\\\n  \\- item\\\n  \\+ item\\\n  1\\. first\\\n  2\\) second"},
    {"a quote and a rule", "intro\n> quoted\n---", "intro\\\n  \\> quoted\\\n  \\---"},
    {"a setext underline", "Title\n=====", "Title\\\n  \\====="},
    {"a fence", "```\ncode", "\\`\\`\\`\\\n  code"},
    {"indented code after a blank line", "intro\n\n        code", "intro\n\n  code"},
    {"a backslash", "C:\\path\\", "C:\\\\path\\\\"},
    {"a control character", "bell\x07 escape\x1b[31m", "bell\\\\u{7} escape\\\\u{1b}\\[31m"},
    {"a bidirectional override", "abc\u202Edef", "abc\\\\u{202e}def"},
    {"invalid UTF-8", "bad\xFF", "bad\uFFFD"},
};

TEST(MarkdownReference, ShowsHostileHelpTextsAsTyped) {
    for (const Hostile& h : hostile) {
        Tree tree;
        auto root = tree.root("tool");
        root.arg("opt").long_name("opt").help(h.text);
        const std::string md = vur::cmdline::markdown_reference(tree);
        EXPECT_TRUE(has(md, h.shown)) << h.what << "\n" << md;
        EXPECT_EQ(markup_fault(md), "") << h.what << "\n" << md;
    }
}

TEST(MarkdownReference, ShowsHostileNamesAboutsAndValuesAsTyped) {
    static constexpr PossibleValue values[] = {PossibleValue("a`b|c").help("<b>bold</b>")};
    Tree tree;
    auto root = tree.root("tool").about("Top | <i>x</i>");
    root.arg("v").long_name("v").possible_values(values).default_value("a`b|c").env("VAR_<x>");
    auto sub = root.subcommand("s`|<x>").about("A | B\n# not a heading");
    sub.visible_alias("al`ias");
    const std::string md = vur::cmdline::markdown_reference(tree);
    EXPECT_EQ(markup_fault(md), "") << md;
    // Code keeps its text, between backtick runs longer than any inside.
    EXPECT_TRUE(has(md, "``a`b|c``")) << md;
    EXPECT_TRUE(has(md, "`VAR_<x>`")) << md;
    EXPECT_TRUE(has(md, "## ``tool s`|<x>``\n")) << md;
    EXPECT_TRUE(has(md, "**Aliases:** ``al`ias``")) << md;
    // In a table row a '|' would end the cell, in code too.
    EXPECT_TRUE(has(md, "| ``s`\\|<x>`` | A \\| B # not a heading |")) << md;
    EXPECT_TRUE(has(md, ": \\<b\\>bold\\</b\\>")) << md;
    EXPECT_TRUE(has(md, "# `tool`\n\nTop \\| \\<i\\>x\\</i\\>\n")) << md;
}

// Short names past ASCII, and short aliases, as help shows them.
TEST(MarkdownReference, ShowsShortNamesPastAsciiAsTyped) {
    Tree tree;
    auto root = tree.root("tool");
    root.arg(vur::cmdline::Arg("eclair").short_name(U'\u00e9').flag().help("Eat one"));
    root.arg(vur::cmdline::Arg("zhong").short_name(U'\u4e2d').long_name("zhong").value_name("V"))
        .visible_short_alias(U'\u00f1');
    const std::string md = vur::cmdline::markdown_reference(tree);
    EXPECT_EQ(markup_fault(md), "") << md;
    EXPECT_TRUE(has(md, "- `-\u00e9`: Eat one\n")) << md;
    EXPECT_TRUE(has(md, "- `-\u4e2d, --zhong <V>`")) << md;
    EXPECT_TRUE(has(md, "Aliases: `-\u00f1`")) << md;
}

// Several defaults, each in code, apart by spaces as help shows them; an
// empty one as "empty".
TEST(MarkdownReference, ShowsEveryDefault) {
    static constexpr std::string_view paths[] = {"/usr", ""};
    Tree tree;
    tree.root("tool").arg("path").long_name("path").num_args(1, vur::cmdline::open_count).default_values(paths);
    const std::string md = vur::cmdline::markdown_reference(tree);
    EXPECT_EQ(markup_fault(md), "") << md;
    EXPECT_TRUE(has(md, "`/usr` empty\n")) << md;
}

// A program that reads argument files says so under its about; one that
// does not, says nothing of them.
TEST(MarkdownReference, DescribesArgumentFilesWhereTheRootTakesThem) {
    for (bool on : {true, false}) {
        Tree tree;
        tree.root("tool").about("Fetch").argument_files(on);
        const std::string md = vur::cmdline::markdown_reference(tree);
        EXPECT_EQ(has(md, "Fetch\n\nA word @FILE is replaced by the words of the file FILE"), on) << md;
        EXPECT_EQ(markup_fault(md), "") << md;
    }
}

// vur's own reference, as tools/vur_reference writes it: every command its
// help lists has a section, and it reads as Markdown without a fault.
TEST(MarkdownReference, OfVurHasASectionForEveryListedCommandAndNoFault) {
    const Tree tree = vur::cli::make_vur_tree(nullptr);
    const std::string md = vur::cmdline::markdown_reference(tree, vur::cli::program_name);
    EXPECT_EQ(markup_fault(md), "");
    ASSERT_TRUE(md.starts_with("# `vur`\n")) << md.substr(0, 200);
    std::size_t sections = 0;
    tree.for_each_command([&](vur::cmdline::Index c, const vur::cmdline::CommandNode& node) {
        if (c == 0 || node.parent != 0 || !tree.listed(c)) return;
        ++sections;
        EXPECT_TRUE(has(md, "\n## `vur " + std::string(node.name) + "`\n")) << node.name;
    });
    EXPECT_GT(sections, 1u);
}

} // namespace
