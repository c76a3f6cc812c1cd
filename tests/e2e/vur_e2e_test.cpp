// The vur program run as a process: exit statuses, which stream each text
// goes to, colour, wrapping and the completion switch.
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

const std::string vur = VUR_PATH;

struct Outcome {
    int status = -1; // the exit status, or 128 + the signal that ended it
    std::string out, err;
};

// Runs `argv` (looked up on PATH) with exactly `env` as its environment and
// stdin from /dev/null, capturing stdout and stderr apart.
Outcome run(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
    int out_pipe[2], err_pipe[2];
    if (pipe2(out_pipe, O_CLOEXEC) != 0 || pipe2(err_pipe, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
    std::vector<char*> args, vars;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    for (const std::string& v : env) vars.push_back(const_cast<char*>(v.c_str()));
    args.push_back(nullptr);
    vars.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), vars.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out_pipe[1]);
    close(err_pipe[1]);

    Outcome outcome;
    pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&outcome.out, &outcome.err};
    int open_ends = 2;
    while (spawned == 0 && open_ends > 0 && poll(fds, 2, -1) > 0) {
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buffer[4096];
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(n));
            } else {
                fds[i].fd = -1;
                --open_ends;
            }
        }
    }
    close(out_pipe[0]);
    close(err_pipe[0]);
    if (spawned != 0) return outcome;
    int status = 0;
    waitpid(pid, &status, 0);
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return outcome;
}

// Nothing of the caller's environment leaks in: no COLUMNS, NO_COLOR or
// VUR_COMPLETE unless a test sets it.
std::vector<std::string> environment(std::vector<std::string> extra = {}) {
    extra.insert(extra.begin(), {"PATH=/usr/bin:/bin", "SHELL=/bin/sh"});
    return extra;
}

Outcome run_vur(std::vector<std::string> args, std::vector<std::string> env = {}) {
    args.insert(args.begin(), vur);
    return run(args, environment(std::move(env)));
}

std::string sh_quoted(std::string_view text) {
    std::string s = "'";
    for (char c : text) s += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return s + "'";
}

bool coloured(std::string_view text) { return text.find("\x1b[") != std::string_view::npos; }

std::string joined(const std::vector<std::string>& args) {
    std::string s = "vur";
    for (const std::string& a : args) s += " " + a;
    return s;
}

TEST(Program, AnswersEachKindOfCommandLineOnItsStreamWithItsStatus) {
    enum Stream { Out, Err };
    struct Case {
        std::vector<std::string> args;
        int status;
        Stream stream;   // the stream that gets the text; the other stays empty
        std::string has; // the whole text when `exact`, else a part of it
        bool exact = false;
    };
    const Case cases[] = {
        {{"send", "alice"}, 0, Out, "Send { target: \"alice\", from: None, reply_to: None, deferred: false }\n", true},
        {{"live", "start", "bob", "--period", "30"}, 0, Out, "Live { command: Start { id: \"bob\", period: Some(30) } }\n",
         true},
        {{"--version"}, 0, Out, "vur 1.10.13\n", true},
        {{"--help"}, 0, Out, "Usage: vur [COMMAND]"},
        {{"help", "live"}, 0, Out, "Usage: vur live <COMMAND>"},
        {{"live", "start", "-h"}, 0, Out, "Usage: vur live start"},
        {{"sned"}, 2, Err, "tip: a similar subcommand exists: 'send'"},
        {{"send"}, 2, Err, "error: the following required arguments were not provided"},
        {{"list", "--all", "--offline"}, 2, Err, "error: the argument '--all' cannot be used with '--offline'"},
        {{}, 2, Err, "Usage: vur [COMMAND]"},
        {{"live"}, 2, Err, "Usage: vur live <COMMAND>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(joined(c.args));
        const Outcome o = run_vur(c.args);
        EXPECT_EQ(o.status, c.status);
        const std::string& text = c.stream == Out ? o.out : o.err;
        const std::string& other = c.stream == Out ? o.err : o.out;
        if (c.exact) EXPECT_EQ(text, c.has);
        else EXPECT_NE(text.find(c.has), std::string::npos) << text;
        EXPECT_EQ(other, "");
        EXPECT_FALSE(coloured(o.out + o.err)) << "coloured though piped";
    }
}

// Nothing asked: the same help as asked for, but as a refusal.
TEST(Program, BareCommandShowsTheHelpOnStderr) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{}, std::vector<std::string>{"live"}}) {
        SCOPED_TRACE(joined(args));
        std::vector<std::string> with_help = args;
        with_help.push_back("--help");
        EXPECT_EQ(run_vur(args).err, run_vur(with_help).out);
    }
}

TEST(Program, ReportsATextItCouldNotWrite) {
    const Outcome o = run({"sh", "-c", sh_quoted(vur) + " --version >/dev/full"}, environment());
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("cannot write to standard output"), std::string::npos) << o.err;
}

// With its address space limited (ulimit -v) ever less tightly, vur first
// cannot be loaded, then runs out of memory, then answers: out of memory it
// says so on one line with status 1, never aborting. Eight words of 100 KB
// make the stretch where it runs but cannot allocate a wide one. The
// sanitizers reserve far more address space than any such limit.
TEST(Program, ReportsMemoryRunningOut) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's runtime does not run under ulimit -v";
#else
    const std::string word(100'000, 'x');
    int out_of_memory = 0;
    for (int kib = 2048; kib <= 256 * 1024; kib += 64) {
        std::vector<std::string> argv = {"sh", "-c", "ulimit -v \"$1\" && shift && exec \"$@\"", "sh",
                                         std::to_string(kib), vur};
        argv.insert(argv.end(), 8, word);
        const Outcome o = run(argv, environment());
        SCOPED_TRACE("ulimit -v " + std::to_string(kib) + ": " + o.err.substr(0, 200));
        EXPECT_EQ(o.err.find("terminate"), std::string::npos);
        ASSERT_NE(o.status, 128 + SIGABRT);
        if (o.err.find("unrecognized subcommand") != std::string::npos) {
            EXPECT_EQ(o.status, 2);
            break;
        }
        if (o.err.find("vur: out of memory") != std::string::npos) {
            EXPECT_EQ(o.err, "vur: out of memory\n");
            EXPECT_EQ(o.status, 1);
            ++out_of_memory;
        }
        // Otherwise the shell or the dynamic loader could not start it.
    }
    EXPECT_GT(out_of_memory, 0);
#endif
}

TEST(Completion, PrintsTheScriptOfTheShellNamed) {
    const struct {
        std::string shell, mark;
    } scripts[] = {{"bash", "complete -F _vur vur"}, {"zsh", "compdef _vur vur"}, {"fish", "complete -c vur -f"}};
    for (const auto& s : scripts) {
        SCOPED_TRACE(s.shell);
        const Outcome o = run_vur({"send", "alice"}, {"VUR_COMPLETE=" + s.shell});
        EXPECT_EQ(o.status, 0);
        EXPECT_NE(o.out.find(s.mark), std::string::npos);
        EXPECT_EQ(o.err, "");
    }
}

TEST(Completion, RefusesAShellItDoesNotKnow) {
    const Outcome o = run_vur({}, {"VUR_COMPLETE=tcsh"});
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.out, "");
    EXPECT_NE(o.err.find("'tcsh'"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("bash, zsh, fish"), std::string::npos) << o.err;
}

TEST(Completion, EmptySwitchIsNoSwitch) {
    const Outcome o = run_vur({"send", "alice"}, {"VUR_COMPLETE="});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.out.rfind("Send {", 0), 0u) << o.out;
}

// A scratch file, removed at the end of the test.
class ScratchFile {
public:
    ScratchFile() {
        char name[] = "/tmp/vur_e2e_XXXXXX";
        const int fd = mkstemp(name);
        if (fd >= 0) close(fd);
        path_ = name;
    }
    ~ScratchFile() { std::remove(path_.c_str()); }
    const std::string& path() const { return path_; }
    std::string read() const {
        std::ifstream in(path_, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

private:
    std::string path_;
};

// `script` runs the program on a terminal of its own; without it (it comes
// with util-linux) the terminal cases cannot be made.
bool have_script() { return run({"script", "-qec", "true", "/dev/null"}, environment()).status == 0; }

TEST(Colour, OnlyOnATerminalDecidedPerStreamAndAsTheVariablesSay) {
    if (!have_script()) GTEST_SKIP() << "no `script` program to give vur a terminal";
    const struct Case {
        std::string command; // run on the terminal; {file} is a scratch file
        std::vector<std::string> env;
        bool colour; // whether the text, wherever it went, is coloured
    } cases[] = {
        {"{vur} sned", {}, true},
        {"{vur} --help", {}, true},
        {"{vur} sned", {"NO_COLOR=1"}, false},
        // An empty NO_COLOR is no request.
        {"{vur} --help", {"NO_COLOR="}, true},
        {"{vur} --help", {"TERM=dumb"}, false},
        {"{vur} sned", {"TERM=dumb"}, false},
        {"{vur} --help", {"TERM=xterm"}, true},
        // Forced colour reaches a file too, unless NO_COLOR says otherwise.
        {"{vur} sned 2>{file}", {"CLICOLOR_FORCE=1"}, true},
        {"{vur} --help >{file}", {"CLICOLOR_FORCE=1", "TERM=dumb"}, true},
        {"{vur} --help >{file}", {"CLICOLOR_FORCE=0"}, false},
        {"{vur} sned", {"CLICOLOR_FORCE=1", "NO_COLOR=1"}, false},
        // One stream on the terminal, the other into a file: the stream the
        // text goes to decides.
        {"{vur} sned 2>{file}", {}, false},
        {"{vur} --help >{file}", {}, false},
        {"{vur} sned >{file}", {}, true},
        {"{vur} --help 2>{file}", {}, true},
    };
    for (const Case& c : cases) {
        const ScratchFile file;
        std::string command = c.command;
        command.replace(command.find("{vur}"), 5, sh_quoted(vur));
        if (const auto at = command.find("{file}"); at != std::string::npos) command.replace(at, 6, sh_quoted(file.path()));
        std::string with;
        for (const std::string& v : c.env) with += " " + v;
        SCOPED_TRACE(c.command + (with.empty() ? "" : " with" + with));
        const Outcome o = run({"script", "-qec", command, "/dev/null"}, environment(c.env));
        const std::string text = o.out + file.read();
        EXPECT_NE(text.find("Usage:"), std::string::npos) << text;
        EXPECT_EQ(coloured(text), c.colour) << text;
    }
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::size_t columns(std::string_view line) {
    std::size_t n = 0;
    for (char c : line) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

// The columns at which the help texts of the rows of each section
// (Commands, Arguments, Options) and their wrapped lines start; aligned
// help has one per section.
std::vector<std::set<std::size_t>> help_columns(const std::vector<std::string>& lines) {
    std::vector<std::set<std::size_t>> sections;
    bool in_section = false;
    for (const std::string& line : lines) {
        if (line.empty()) {
            in_section = false;
            continue;
        }
        if (line == "Commands:" || line == "Arguments:" || line == "Options:") {
            in_section = true;
            sections.emplace_back();
            continue;
        }
        if (!in_section) continue;
        const std::size_t first = line.find_first_not_of(' ');
        // Row names start at column 2 or 6 (a long option without a short
        // one); anything further in is a wrapped help line.
        if (first > 6) {
            sections.back().insert(first);
            continue;
        }
        const std::size_t gap = line.find("  ", first);
        if (gap != std::string::npos) sections.back().insert(line.find_first_not_of(' ', gap));
    }
    return sections;
}

TEST(Width, HelpWrapsAtTheColumnsGivenWithTheHelpColumnAligned) {
    const struct Case {
        std::string columns; // the value of COLUMNS; empty: unset
        std::size_t width;
    } cases[] = {
        {"60", 60}, {"80", 80}, {"", 100}, {"abc", 100}, {"0", 100}, {"-5", 100}, {"1000", 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("COLUMNS=" + c.columns);
        std::vector<std::string> env;
        if (!c.columns.empty()) env.push_back("COLUMNS=" + c.columns);
        std::size_t longest = 0;
        for (const std::vector<std::string>& args : {std::vector<std::string>{"--help"},
                                                     std::vector<std::string>{"live", "--help"},
                                                     std::vector<std::string>{"poll", "--help"}}) {
            SCOPED_TRACE(joined(args));
            const Outcome o = run_vur(args, env);
            ASSERT_EQ(o.status, 0);
            const std::vector<std::string> lines = lines_of(o.out);
            for (const std::string& line : lines) {
                EXPECT_LE(columns(line), c.width) << line;
                longest = std::max(longest, columns(line));
            }
            for (const std::set<std::size_t>& starts : help_columns(lines)) EXPECT_EQ(starts.size(), 1u) << o.out;
        }
        // The width is used, not only kept to: some line comes close to it.
        if (c.width <= 100) EXPECT_GT(longest, c.width - 15);
        else EXPECT_GT(longest, 100u);
    }
}

} // namespace
