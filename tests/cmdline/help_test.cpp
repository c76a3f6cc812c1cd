// Help of the tool tree: the order of arguments, what is hidden, aliases.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tool_tree.hpp"

namespace {

using namespace vur::test::tool;


// Prepends the program name, so callers pass only the words after it. Help arrives as the error of
// a failed match, and its message is the text under test. If the match succeeds, the failure is
// recorded and an empty string is returned, because error() may not be read on a result that holds
// a value.
std::string help_of(std::vector<std::string> args, vur::cmdline::Style style = {}) {
    // The insert can reallocate the vector, so it has to come before the span over args is taken
    // below.
    args.insert(args.begin(), "tool");
    vur::cmdline::Tree t;
    build(t);
    auto m = match_shown(t, vur::cmdline::Words(std::span<const std::string>(args)), style);
    EXPECT_FALSE(m.has_value());
    if (m.has_value()) return {};
    EXPECT_EQ(to_string(m.error().kind), to_string(Kind::HelpRequested));
    return m.error().message;
}

// Each search starts where the last match ended, so the parts must appear in this order without
// overlapping. In the send help "<to>" already stands in the usage line, so the later "<to>" has
// to be found after "Arguments:". The ASSERT leaves only this function; the calling test goes on.
void expect_in_order(const std::string& text, std::initializer_list<std::string_view> parts) {
    std::size_t at = 0;
    for (std::string_view p : parts) {
        const std::size_t found = text.find(p, at);
        ASSERT_NE(found, std::string::npos) << "'" << p << "' missing or out of order in:\n" << text;
        at = found + p.size();
    }
}

TEST(EngineHelp, DeclarationOrderAndNothingHidden) {
    const std::string root = help_of({"--help"});
    EXPECT_TRUE(root.starts_with("Moves parcels between depots.\n\nUsage: tool [OPTIONS] <COMMAND>")) << root;
    // The newline and two spaces before a command name tie it to the start of a list row, so the
    // same word inside a sentence does not count.
    expect_in_order(root, {"Commands:", "\n  send ", "\n  exec ", "\n  queue ", "\n  status ", "\n  setup ", "\n  num ",
                           "\n  help ", "Options:", "-v, --verbose", "-c, --config <FILE>", "-h, --help",
                           "-V, --version"});
    for (std::string_view hidden : {"zdebug", "zdbg", "xmit"})
        EXPECT_EQ(root.find(hidden), std::string::npos) << hidden << " in:\n" << root;

    const std::string send = help_of({"help", "send"});
    expect_in_order(send, {"Send parcels to someone", "Usage: tool send [OPTIONS] <to> <items>...", "Arguments:",
                           "<to>", "<items>...", "Options:", "--reply-to <ADDRESS>", "-N, --name <name>",
                           "-n, --count <count>", "[default: 500]", "-l, --limit <limit>", "-a, --all", "-b, --bulk",
                           "--dry-run", "-f, --force", "-t, --tag <tag>", "-h, --help"});
    EXPECT_EQ(send.find("secret-knob"), std::string::npos) << send;
    EXPECT_EQ(send.find("xmit"), std::string::npos) << send;
    // Version belongs to the root only.
    EXPECT_EQ(send.find("--version"), std::string::npos) << send;
}


TEST(EngineHelp, VisibleAliasesListedHiddenOnesNot) {
    vur::cmdline::Tree t;
    build(t);
    auto m = match_shown(t, vur::cmdline::Words(std::span<const std::string>(std::vector<std::string>{"tool", "-h"})));
    // This has to be an ASSERT: the lines below read m.error(), which is undefined when m holds a
    // value.
    ASSERT_FALSE(m.has_value());
    EXPECT_NE(m.error().message.find("Send parcels to someone [alias: transmit]"), std::string::npos)
        << m.error().message;
    EXPECT_EQ(m.error().message.find("xmit"), std::string::npos);
}

} // namespace
