// Argument files: a word "@path" replaced by the words of the file, read as
// GCC reads response files, a table of lines over files held in memory;
// the refusals' texts; and what a caller relies on (the match keeps the
// words, a large file costs linear time, the process's files are read).
#include "vur/cmdline/argument_files.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "convention_table.hpp"
#include "vur/cmdline/check.hpp"
#include "vur/cmdline/fast.hpp"
#include "vur/cmdline/format.hpp"

namespace {

using namespace convention_table;
using vur::cmdline::Environment;
using vur::cmdline::FileReader;
using File = FileReader::File;

// tool [-v] [--name <N>] [REST]...
void tool(Tree& t) {
    auto root = t.root("tool").argument_files();
    root.arg("verbose").short_name('v').flag();
    root.arg("name").long_name("name");
    root.arg("rest").one_or_more();
}
// The same program without argument files.
void plain(Tree& t) {
    auto root = t.root("tool");
    root.arg("verbose").short_name('v').flag();
    root.arg("name").long_name("name");
    root.arg("rest").one_or_more();
}
// The words hold no program name first: the first one may name a file too.
void nameless(Tree& t) {
    auto root = t.root("tool").argument_files().no_binary_name();
    root.arg("verbose").short_name('v').flag();
    root.arg("name").long_name("name");
    root.arg("rest").one_or_more();
}
// Subcommands of its own and of others (external ones).
void hub(Tree& t) {
    auto root = t.root("hub").argument_files().allow_external_subcommands();
    root.subcommand("sync").arg("fast").long_name("fast").flag();
}
// A refusal gives the match as it stood.
void forgiving(Tree& t) {
    auto root = t.root("tool").argument_files().ignore_errors();
    root.arg("verbose").short_name('v').flag();
}
// Argument files asked of a subcommand: a defect.
void below_root(Tree& t) { t.root("tool").subcommand("run").argument_files(); }

// Each file's contents; a chain of eleven files (d1 names d2, ... d11).
const std::vector<File>& files() {
    static const std::vector<File> all = [] {
        std::vector<File> f = {
            {"words", "x y\tz\r\n\f\vw\n"},
            {"quotes", R"('a b' "c d" e\ f 'it''s' "q\"x" \' "")"},
            {"opts", "-v --name n"},
            {"nest", "@words last"},
            {"dashes", "-- @words"},
            {"self", "one @self"},
            {"ping", "@pong"},
            {"pong", "@ping"},
            {"open", "fine 'not closed"},
            {"open2", "\"not closed"},
            {"blank", " \n\t "},
            {"at", "@ lone"},
            {"bogus", "--bogus"},
            {"bogus2", "-v --bogus"},
            {"fan", "@fan2 @fan2 @fan2 @fan2 @fan2 @fan2 @fan2 @fan2 @fan2 @fan2 @fan2"},
            {"twice", "@words @words"},
            {"tail", "trailing\\"},
            {"sync", "sync --fast"},
            {"ext", "lint 'a b' --x"},
        };
        // fan2 names fan3 a thousand times: 11 000 files to read in all.
        static std::string fan2;
        for (int i = 0; i < 1000; ++i) fan2 += "@fan3 ";
        f.push_back({"fan2", fan2});
        f.push_back({"fan3", "."});
        static const std::string chain[] = {"d1", "d2", "d3", "d4", "d5", "d6", "d7", "d8", "d9", "d10", "d11", "d12"};
        static std::string names[11];
        for (int i = 0; i < 11; ++i) {
            names[i] = "@" + chain[i + 1];
            f.push_back({chain[i], names[i]});
        }
        f.push_back({"d12", "deep"});
        return f;
    }();
    return all;
}

// What lines with files become, and why a file is refused.
constexpr Case rows[] = {
    {"a file's words stand in its place", tool, "tool a @words b", accepted, "rest=[a,x,y,z,w,b]"},
    {"quotes group, a backslash takes the next character", tool, "tool @quotes", accepted,
     "rest=[a b,c d,e f,its,q\"x,',]"},
    {"options in a file are options", tool, "tool @opts", accepted, "verbose name=n"},
    {"a file names another", tool, "tool @nest", accepted, "rest=[x,y,z,w,last]"},
    {"a file read twice is no cycle", tool, "tool @twice @words", accepted,
     "rest=[x,y,z,w,x,y,z,w,x,y,z,w]"},
    {"an empty file gives no word", tool, "tool a @blank b", accepted, "rest=[a,b]"},
    {"a lone @ is a word", tool, "tool @at", accepted, "rest=[@,lone]"},
    {"a backslash at the end is itself", tool, "tool @tail", accepted, "rest=trailing\\"},
    {"-- ends expansion on the line", tool, "tool @words -- @words", accepted, "rest=[x,y,z,w,@words]"},
    {"-- in a file ends expansion", tool, "tool @dashes @words", accepted, "rest=[@words,@words]"},
    {"ten files deep are read", tool, "tool @d3", accepted, "rest=deep"},
    {"a file may choose the subcommand", hub, "hub @sync", accepted, "[sync] fast"},
    {"an external subcommand's words from a file", hub, "hub @ext c", accepted, "[lint external] a b --x c"},
    {"ignore_errors keeps what a file gave before the fault", forgiving, "tool @bogus2", accepted, "verbose"},
    {"ignore_errors still refuses a file it cannot read", forgiving, "tool @missing", refused(Kind::ArgumentFileRefused),
     "error: cannot read the argument file 'missing'"},
    {"without the setting, @ is a word", plain, "tool @words", accepted, "rest=@words"},
    {"without a program name, the first word names a file too", nameless, "@opts x", accepted, "verbose name=n rest=x"},
    {"without a program name, the refusal names the root", nameless, "@missing", refused(Kind::ArgumentFileRefused),
     "error: cannot read the argument file 'missing'"},
    {"a file that cannot be read", tool, "tool @missing", refused(Kind::ArgumentFileRefused),
     "error: cannot read the argument file 'missing'\n\nFor more information, try '--help'.", {}, true},
    {"a file eleven deep", tool, "tool @d1", refused(Kind::ArgumentFileRefused),
     "error: the argument file 'd11' is named more than 10 files deep"},
    {"a file that names itself", tool, "tool @self", refused(Kind::ArgumentFileRefused),
     "error: the argument file 'self' names itself"},
    {"a cycle through another", tool, "tool @ping", refused(Kind::ArgumentFileRefused),
     "error: the argument file 'ping' names itself"},
    {"a single quote left open", tool, "tool @open", refused(Kind::ArgumentFileRefused),
     "error: the argument file 'open' ends inside a quote"},
    {"a double quote left open", tool, "tool @open2", refused(Kind::ArgumentFileRefused),
     "error: the argument file 'open2' ends inside a quote"},
    {"too many files to read", tool, "tool @fan", refused(Kind::ArgumentFileRefused),
     "error: more than 10000 argument files to read, at 'fan3'"},
    {"a refusal of a word read from a file", tool, "tool @bogus", refused(Kind::UnexpectedArgument),
     "error: unexpected argument '--bogus' found"},
    {"argument files below the root", below_root, "tool", defect,
     "argument files turned on below the root, command 'run'"},
};

void check_row(const Case& c) {
    SCOPED_TRACE(std::string(c.convention) + ": " + std::string(c.line));
    Tree t;
    c.tree(t);
    const std::vector<std::string_view> words = words_of(c.line);
    const FileReader reader(files());
    auto m = vur::cmdline::match(t, vur::cmdline::Words(std::span<const std::string_view>(words)),
                                 Environment(std::span<const std::string_view>()), reader);
    if (c.outcome.is == Is::Accepted) {
        ASSERT_TRUE(m.has_value()) << vur::cmdline::format(m.error(), t).message;
        EXPECT_EQ(dump(*m), c.text);
        return;
    }
    ASSERT_FALSE(m.has_value()) << "accepted as: " << dump(*m);
    const vur::cmdline::ParseError e = vur::cmdline::format(m.error(), t);
    EXPECT_EQ(to_string(e.kind), to_string(c.outcome.kind)) << e.message;
    if (c.whole) EXPECT_EQ(e.message, c.text);
    else EXPECT_NE(e.message.find(c.text), std::string::npos) << e.message;
}

TEST(ArgumentFileConventions, EachRowAsAUserExpects) {
    for (const Case& c : rows)
        if (c.outcome.is != Is::Defect) check_row(c);
}

TEST(ArgumentFileConventionsDeathTest, TurnedOnBelowTheRootIsADefect) { check_defects(rows); }

TEST(ArgumentFileConventions, ACheckedTreeFindsTheDefectToo) {
    Tree t;
    below_root(t);
    const auto found = vur::cmdline::find_defect(t);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->id, "run");
}

// A constant grammar takes them too: its image refers to the expansion, and
// its lines never take the common path, which reads the words as given.
constexpr void constant_tool(Tree& t) {
    auto root = t.root("tool").argument_files();
    root.arg("verbose").short_name('v').flag();
    root.subcommand("run").arg("rest").one_or_more();
}

TEST(ArgumentFileConventions, AConstantGrammarReadsThemOffTheCommonPath) {
    static_assert(!vur::cmdline::fast::layout_of<&constant_tool>.commands[0].common);
    static_assert(!vur::cmdline::fast::layout_of<&constant_tool>.commands[1].common);
    const Tree t = vur::cmdline::build_checked<&constant_tool>(nullptr);
    const std::vector<File> own = {{"line", "-v run a 'b c'"}};
    const std::string_view words[] = {"tool", "@line"};
    auto m = vur::cmdline::match(t, vur::cmdline::Words(std::span<const std::string_view>(words)),
                                 Environment(std::span<const std::string_view>()), FileReader(own));
    ASSERT_TRUE(m.has_value()) << vur::cmdline::format(m.error(), t).message;
    EXPECT_EQ(dump(*m), "verbose [run] rest=[a,b c]");
}

// The path a refusal names is escaped as every outside word is.
TEST(ArgumentFileConventions, TheRefusedPathIsEscaped) {
    Tree t;
    tool(t);
    const std::string_view words[] = {"tool", "@bad\x1b[31m\xff"};
    auto m = vur::cmdline::match(t, vur::cmdline::Words(std::span<const std::string_view>(words)),
                                 Environment(std::span<const std::string_view>()), FileReader(files()));
    ASSERT_FALSE(m.has_value());
    EXPECT_EQ(vur::cmdline::format(m.error(), t).message,
              "error: cannot read the argument file 'bad\\u{1b}[31m\xEF\xBF\xBD'\n\nFor more information, try '--help'.");
}

// A refusal by its kind alone (without clap's error context) says so too.
TEST(ArgumentFileConventions, ARefusalByItsKindAlone) {
    Tree t;
    tool(t);
    const std::string_view words[] = {"tool", "@missing"};
    auto m = vur::cmdline::match(t, vur::cmdline::Words(std::span<const std::string_view>(words)),
                                 Environment(std::span<const std::string_view>()), FileReader::none());
    ASSERT_FALSE(m.has_value());
    EXPECT_EQ(vur::cmdline::format(m.error(), t, vur::cmdline::Style{}, {.error_context = false}).message,
              "error: an argument file could not be expanded");
}

// The match and the refusal keep the words read from files, whatever
// becomes of the reader and the expansion (the sanitizers watch this).
TEST(ArgumentFileConventions, MatchAndRefusalKeepTheWordsReadFromFiles) {
    Tree t;
    tool(t);
    const std::vector<std::string_view> words = {"tool", "@nest"};
    auto m = [&] {
        const std::vector<File> own = {{"nest", "@words last"}, {"words", "kept words"}};
        return vur::cmdline::match(t, vur::cmdline::Words(std::span<const std::string_view>(words)),
                                   Environment(std::span<const std::string_view>()), FileReader(own));
    }();
    ASSERT_TRUE(m.has_value());
    auto moved = std::move(*m);
    EXPECT_EQ(dump(moved), "rest=[kept,words,last]");

    const std::vector<std::string_view> refused_words = {"tool", "@bad"};
    const vur::cmdline::Refusal refusal = [&] {
        const std::vector<File> own = {{"bad", "--unknown"}};
        auto r = vur::cmdline::match(t, vur::cmdline::Words(std::span<const std::string_view>(refused_words)),
                                     Environment(std::span<const std::string_view>()), FileReader(own));
        EXPECT_FALSE(r.has_value());
        return r ? vur::cmdline::Refusal{} : r.error(); // a copy keeps them too
    }();
    EXPECT_NE(vur::cmdline::format(refusal, t).message.find("'--unknown'"), std::string::npos);
}

// A service answering for others reads no file: every read refused.
TEST(ArgumentFileConventions, AReaderOfNoFilesRefusesEveryFile) {
    Tree t;
    tool(t);
    const std::string_view words[] = {"tool", "@/etc/passwd"};
    auto m = vur::cmdline::match(t, vur::cmdline::Words(std::span<const std::string_view>(words)),
                                 Environment(std::span<const std::string_view>()), FileReader::none());
    ASSERT_FALSE(m.has_value());
    EXPECT_EQ(m.error().reason, vur::cmdline::Reason::ArgumentFileUnreadable);
    EXPECT_EQ(m.error().word, "/etc/passwd");
}

// match() without a reader, and so run(), read the process's files.
TEST(ArgumentFileConventions, TheProcessFilesAreReadByDefault) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path();
    const std::string path = (dir / ("argument_files_test_" + std::to_string(::getpid()))).string();
    const std::string nested = path + ".nested";
    std::ofstream(path, std::ios::binary) << "-v \"two words\" @" << nested << "\n";
    std::ofstream(nested, std::ios::binary) << "--name 'from file'";
    Tree t;
    tool(t);
    const std::string at = "@" + path;
    const std::string_view words[] = {"tool", at};
    auto m = vur::cmdline::match(t, vur::cmdline::Words(std::span<const std::string_view>(words)));
    std::filesystem::remove(path);
    std::filesystem::remove(nested);
    ASSERT_TRUE(m.has_value()) << vur::cmdline::format(m.error(), t).message;
    EXPECT_EQ(dump(*m), "verbose name=from file rest=two words");
    // A directory is no file to read.
    const std::string at_dir = "@" + dir.string();
    const std::string_view dir_words[] = {"tool", at_dir};
    auto d = vur::cmdline::match(t, vur::cmdline::Words(std::span<const std::string_view>(dir_words)));
    ASSERT_FALSE(d.has_value());
    EXPECT_EQ(d.error().reason, vur::cmdline::Reason::ArgumentFileUnreadable);
}

// A file of a million words is read in one pass: linear in time, and in
// memory the words and the file once.
TEST(ArgumentFileConventions, ALargeFileIsReadInLinearTime) {
    std::string big;
    constexpr int count = 1'000'000;
    for (int i = 0; i < count; ++i) big += i % 2 == 0 ? "word " : "'quoted word'\n";
    const std::vector<File> own = {{"big", big}};
    Tree t;
    tool(t);
    const std::string_view words[] = {"tool", "@big"};
    const auto start = std::chrono::steady_clock::now();
    auto m = vur::cmdline::match(t, vur::cmdline::Words(std::span<const std::string_view>(words)),
                                 Environment(std::span<const std::string_view>()), FileReader(own));
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(m.has_value());
    const auto rest = m->root().remove_many<Text>("rest");
    EXPECT_EQ(rest.size(), static_cast<std::size_t>(count));
    // Quadratic reading would take minutes; linear takes well under a second
    // (the sanitizers' build, a few).
    EXPECT_LT(took, std::chrono::seconds(30));
}

} // namespace
