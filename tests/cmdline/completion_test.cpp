// The completion scripts of a program of the test's own: the loading
// instructions name the program's own switch, whatever the program.
#include "vur/cmdline/completion.hpp"
#include "vur/cmdline/run.hpp"
#include "vur/cmdline/text.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

namespace {

using vur::cmdline::Shell;

TEST(CompletionScript, NamesTheCallersSwitchAndProgram) {
    vur::cmdline::Tree tree;
    tree.root("tool").subcommand("fetch").arg("output").long_name("output").kind<vur::cmdline::Path>();
    // Bash and Zsh read the script straight from the program's output, while Fish gets it saved to
    // a file, so the expected line differs in form as well as in the shell's name.
    const struct {
        Shell shell;
        std::string_view loading;
    } cases[] = {
        {Shell::Bash, "source <(TOOL_COMPLETE=bash tool)"},
        {Shell::Zsh, "source <(TOOL_COMPLETE=zsh tool)"},
        {Shell::Fish, "TOOL_COMPLETE=fish tool > ~/.config/fish/completions/tool.fish"},
    };
    for (const auto& c : cases) {
        const auto made = vur::cmdline::completion_script(tree, c.shell, "tool", "TOOL_COMPLETE");
        ASSERT_TRUE(made.has_value());
        const std::string& script = *made;
        SCOPED_TRACE(script);
        EXPECT_NE(script.find(c.loading), std::string::npos);
        EXPECT_EQ(script.find("VUR"), std::string::npos);
        EXPECT_EQ(script.find("vur"), std::string::npos);
    }
}

constexpr Shell shells[] = {Shell::Bash, Shell::Zsh, Shell::Fish};

// A word @FILE is completed with file names where the root reads argument
// files, and only there (the shells' own tests, tests/e2e, run it).
TEST(CompletionScript, CompletesArgumentFilesWhereTheRootReadsThem) {
    for (bool on : {true, false}) {
        vur::cmdline::Tree tree;
        tree.root("tool").argument_files(on).subcommand("fetch");
        for (Shell shell : shells) {
            const auto script = vur::cmdline::completion_script(tree, shell, "tool", "TOOL_COMPLETE");
            ASSERT_TRUE(script.has_value());
            EXPECT_EQ(script->find("names an argument file") != std::string::npos, on) << *script;
        }
    }
}

// A negatable flag is offered by both its names, in every shell.
TEST(CompletionScript, OffersANegationBesideItsFlag) {
    vur::cmdline::Tree tree;
    tree.root("tool").arg("color").long_name("color").flag().negatable();
    for (const Shell shell : shells) {
        const auto made = vur::cmdline::completion_script(tree, shell, "tool", "TOOL_COMPLETE");
        ASSERT_TRUE(made.has_value());
        SCOPED_TRACE(*made);
        EXPECT_NE(made->find("color"), std::string::npos);
        EXPECT_NE(made->find("no-color"), std::string::npos);
    }
}

// A short name past ASCII is offered as typed, in every shell; a short
// alias too.
TEST(CompletionScript, OffersShortNamesPastAscii) {
    vur::cmdline::Tree tree;
    auto root = tree.root("tool");
    root.arg(vur::cmdline::Arg("eclair").short_name(U'\u00e9').flag());
    root.arg(vur::cmdline::Arg("level").long_name("level")).visible_short_alias(U'\u4e2d');
    for (const Shell shell : shells) {
        const auto made = vur::cmdline::completion_script(tree, shell, "tool", "TOOL_COMPLETE");
        ASSERT_TRUE(made.has_value());
        SCOPED_TRACE(*made);
        const bool fish = shell == Shell::Fish;
        EXPECT_NE(made->find(fish ? " -s \u00e9" : "-\u00e9"), std::string::npos);
        EXPECT_NE(made->find(fish ? " -s \u4e2d -x" : "-\u4e2d"), std::string::npos);
    }
}

// The names are written into the script as code: one that is not a plain
// command name or variable name is refused, in every shell.
// The variable asks only when it says something: unset, empty and "0" are
// a run like any other (clap_complete's rule), so `TOOL_COMPLETE= tool` parses.
TEST(CompleteEnv, AsksOnlyWhenTheVariableSaysSomething) {
    const vur::cmdline::CompleteEnv complete{"VUR_TEST_ASKS"};
    const struct {
        const char* value; // null: unset
        bool asked;
    } cases[] = {{nullptr, false}, {"", false}, {"0", false}, {"bash", true}, {"tcsh", true}, {"00", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value == nullptr ? "unset" : c.value);
        if (c.value == nullptr) ::unsetenv("VUR_TEST_ASKS");
        else ::setenv("VUR_TEST_ASKS", c.value, 1);
        EXPECT_EQ(complete.asked(), c.asked);
    }
    ::unsetenv("VUR_TEST_ASKS");
}

// What it answers when asked for what it cannot give: a shell it has no
// script for, a program name or a variable name no script may carry. Each
// is refused with status 2, naming which, on standard error; the names are
// shown escaped, whoever gave them.
TEST(CompleteEnv, RefusesWhatItCannotAnswer) {
    vur::cmdline::Tree unsafe;
    unsafe.root("tool;rm");
    vur::cmdline::Tree steering;
    steering.root("tool\x1b[2J\xe2\x80\xae");
    vur::cmdline::Tree fine;
    fine.root("tool");
    const struct {
        const vur::cmdline::Tree* tree;
        std::string_view var;
        const char* shell;
        std::string_view error; // all of it
    } cases[] = {
        {&fine, "VUR_TEST_ANSWER", "tcsh",
         "error: no completion for the shell 'tcsh' named by VUR_TEST_ANSWER\n\n  tip: use one of bash, zsh, fish\n"},
        {&fine, "VUR_TEST_ANSWER", "b\x1b[2Jash",
         "error: no completion for the shell 'b\\u{1b}[2Jash' named by VUR_TEST_ANSWER\n\n  tip: use one of bash, zsh, fish\n"},
        {&unsafe, "VUR_TEST_ANSWER", "bash",
         "error: no completion script for the program name 'tool;rm'\n\n"
         "  tip: a script completes a name of ASCII letters, digits and '-_.+', not starting with '-'\n"},
        {&steering, "VUR_TEST_ANSWER", "zsh",
         "error: no completion script for the program name 'tool\\u{1b}[2J\\u{202e}'\n\n"
         "  tip: a script completes a name of ASCII letters, digits and '-_.+', not starting with '-'\n"},
        {&fine, "VUR-TEST-ANSWER", "bash",
         "error: no completion script loaded through the variable 'VUR-TEST-ANSWER'\n\n"
         "  tip: a script names a variable of ASCII letters, digits and '_', not starting with a digit\n"},
        {&fine, "VUR-TEST-ANSWER", "tcsh",
         "error: no completion for the shell 'tcsh' named by VUR-TEST-ANSWER\n\n  tip: use one of bash, zsh, fish\n"},
    };
    ::setenv("NO_COLOR", "1", 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        const std::string var(c.var);
        ::setenv(var.c_str(), c.shell, 1);
        testing::internal::CaptureStderr();
        const int status = vur::cmdline::CompleteEnv{c.var}.answer(*c.tree);
        const std::string error = testing::internal::GetCapturedStderr();
        ::unsetenv(var.c_str());
        EXPECT_EQ(status, vur::cmdline::exit_usage);
        EXPECT_EQ(error, c.error);
    }
}

// The names are written into the script as code: one that is not a plain
// command name or variable name is refused, in every shell.
TEST(CompletionScript, RefusesNamesThatWouldRunAsCode) {
    vur::cmdline::Tree tree;
    tree.root("tool").subcommand("fetch");
    using Fault = vur::cmdline::ScriptFault;
    // An empty fault means the pair is accepted. Each refused row has one bad name beside a good
    // one, so the fault can only come from the name it is about. Digits are fine within a variable
    // name, as in _tc9, but not first, as in 9TC.
    const struct {
        std::string_view bin, env;
        std::optional<Fault> fault;
    } cases[] = {
        {"tool", "TOOL_COMPLETE", {}},
        {"my-tool.v2+x_y", "_tc9", {}},
        {"tool x; touch BINPWN #", "TC", Fault::UnsafeBinName},
        {"tool$(touch BINPWN)", "TC", Fault::UnsafeBinName},
        {"tool\ntouch BINPWN", "TC", Fault::UnsafeBinName},
        {"bin/tool", "TC", Fault::UnsafeBinName},
        {"-tool", "TC", Fault::UnsafeBinName},
        {"", "TC", Fault::UnsafeBinName},
        {"t\xC3\xA9", "TC", Fault::UnsafeBinName},
        {"tool", "TC\ntouch ENVPWN\n#", Fault::UnsafeEnvSwitch},
        {"tool", "TC;x", Fault::UnsafeEnvSwitch},
        {"tool", "9TC", Fault::UnsafeEnvSwitch},
        {"tool", "T-C", Fault::UnsafeEnvSwitch},
        {"tool", "", Fault::UnsafeEnvSwitch},
    };
    for (const auto& c : cases)
        for (Shell shell : shells) {
            SCOPED_TRACE(std::string(c.bin) + " / " + std::string(c.env));
            const auto script = vur::cmdline::completion_script(tree, shell, c.bin, c.env);
            if (c.fault) {
                // Fatal, because error() may only be read when there is no script.
                ASSERT_FALSE(script.has_value());
                EXPECT_EQ(script.error(), *c.fault);
            } else {
                EXPECT_TRUE(script.has_value());
            }
        }
}

// Texts a program gives a run-time tree (from plugins, say) reach the
// listings of zsh and fish: each description is shown escaped, as help shows
// outside text, and a name or possible value that a listing could not show
// as typed is not offered. No script holds a byte that steers a terminal.
TEST(CompletionScript, TextsFromElsewhereCannotSteerTheListing) {
    constexpr std::string_view rlo = "\xe2\x80\xae", c1 = "\xc2\x9b";
    const std::string steering = "Sync " + std::string(rlo) + "evil" + std::string(c1) + "2J\x1b[0m\xff end";
    const std::string bad_name = "qq" + std::string(rlo) + "qq";
    const std::string bad_value = "ww" + std::string(c1) + "ww";
    const vur::cmdline::PossibleValue speeds[] = {vur::cmdline::PossibleValue(std::string_view("fast")),
                                                  vur::cmdline::PossibleValue(bad_value)};
    vur::cmdline::Tree tree;
    auto root = tree.root("tool");
    root.subcommand("sync").about(steering);
    root.subcommand(bad_name).about("A plugin");
    root.arg("speed").long_name("speed").possible_values(speeds).help(steering);
    root.arg("label").long_name("label").value_name(steering);
    // Fish's quotes double a backslash.
    const std::string escaped = "Sync \\u{202e}evil\\u{9b}2J\\u{1b}[0m\xef\xbf\xbd end";
    const std::string fish_escaped = "Sync \\\\u{202e}evil\\\\u{9b}2J\\\\u{1b}[0m\xef\xbf\xbd end";
    const struct {
        Shell shell;
        std::string_view description;
    } cases[] = {
        {Shell::Bash, {}},
        {Shell::Zsh, "'sync:"},
        {Shell::Zsh, "'--speed:"},
        {Shell::Zsh, "_message -e values '"},
        {Shell::Fish, "-a 'sync' -d '"},
        {Shell::Fish, "-l speed -x -d '"},
    };
    for (const auto& c : cases) {
        const auto script = vur::cmdline::completion_script(tree, c.shell, "tool", "TOOL_COMPLETE");
        ASSERT_TRUE(script.has_value());
        SCOPED_TRACE(*script);
        std::size_t line_start = 0;
        for (std::size_t end; (end = script->find('\n', line_start)) != std::string::npos; line_start = end + 1) {
            // Shown as it is, but for the backslashes of the escapes shown.
            std::string line = script->substr(line_start, end - line_start);
            for (std::size_t at; (at = line.find("\\u{")) != std::string::npos;) line[at] = '/';
            EXPECT_TRUE(vur::cmdline::is_printable(line)) << line;
        }
        EXPECT_EQ(script->find("qq"), std::string::npos); // the name is not offered
        EXPECT_EQ(script->find("ww"), std::string::npos); // nor the value
        EXPECT_NE(script->find("fast"), std::string::npos);
        if (!c.description.empty()) {
            EXPECT_NE(script->find(std::string(c.description) + (c.shell == Shell::Fish ? fish_escaped : escaped)),
                      std::string::npos)
                << c.description;
        }
    }
}

// Sourced in the real shell, a script for the edges of the accepted names
// defines its completion and does nothing else: no file appears. A shell
// that is not installed is skipped.
TEST(CompletionScript, SourcingItIsHarmless) {
    vur::cmdline::Tree tree;
    tree.root("my-tool.v2+x_y").subcommand("fetch").arg("output").long_name("output").kind<vur::cmdline::Path>();
    // The process id keeps runs at the same time apart.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("completion_test." + std::to_string(::getpid()));
    // Makes both directories. The script lies in the outer one and the shell starts in the inner
    // one, so a file made by a relative name would show up in a directory that is otherwise empty.
    std::filesystem::create_directories(dir / "run");
    // The options keep the user's own start-up files out. Bash's complete -p fails unless a
    // completion was registered for the name; Zsh runs compinit first, which defines compdef, and
    // -D stops it from writing a dump file.
    const struct {
        Shell shell;
        std::string_view name, command;
    } cases[] = {
        {Shell::Bash, "bash", "bash --norc --noprofile -c 'source ../script && complete -p my-tool.v2+x_y >/dev/null'"},
        {Shell::Zsh, "zsh", "zsh -f -c 'autoload -U compinit && compinit -u -D && source ../script'"},
        {Shell::Fish, "fish", "fish --no-config -c 'source ../script'"},
    };
    int ran = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (std::system(("command -v " + std::string(c.name) + " >/dev/null").c_str()) != 0) continue;
        const auto script = vur::cmdline::completion_script(tree, c.shell, "my-tool.v2+x_y", "_tc9");
        ASSERT_TRUE(script.has_value());
        // The temporary stream closes at the end of this statement, so the script is complete on
        // disk before the shell reads it.
        std::ofstream(dir / "script") << *script;
        // A cd that fails ends the command with an error, so the shell is not started from another
        // directory.
        const std::string run = "cd '" + (dir / "run").string() + "' && " + std::string(c.command);
        EXPECT_EQ(std::system(run.c_str()), 0);
        EXPECT_TRUE(std::filesystem::is_empty(dir / "run"));
        ++ran;
    }
    // Comes before the skip, because GTEST_SKIP returns from the test.
    std::filesystem::remove_all(dir);
    if (ran == 0) GTEST_SKIP() << "no shell installed";
}

} // namespace
