// The completion scripts of a program of the test's own: the loading
// instructions name the program's own switch, whatever the program.
#include "vur/cmdline/completion.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

using vur::cmdline::Shell;

TEST(CompletionScript, NamesTheCallersSwitchAndProgram) {
    vur::cmdline::Tree tree;
    tree.root("tool").subcommand("fetch").arg("output").long_name("output").kind<vur::cmdline::Path>();
    const struct {
        Shell shell;
        std::string_view loading;
    } cases[] = {
        {Shell::Bash, "source <(TOOL_COMPLETE=bash tool)"},
        {Shell::Zsh, "source <(TOOL_COMPLETE=zsh tool)"},
        {Shell::Fish, "TOOL_COMPLETE=fish tool | source"},
    };
    for (const auto& c : cases) {
        const std::string script = vur::cmdline::completion_script(tree, c.shell, "tool", "TOOL_COMPLETE");
        SCOPED_TRACE(script);
        EXPECT_NE(script.find(c.loading), std::string::npos);
        EXPECT_EQ(script.find("VUR"), std::string::npos);
        EXPECT_EQ(script.find("vur"), std::string::npos);
    }
}

} // namespace
