// How a stream's style follows the environment and the stream: each variable
// alone and against the others, and the readers of the real ones.
#include "vur/cmdline/terminal.hpp"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace {

using vur::cmdline::decide_style;
using vur::cmdline::StreamFacts;
using vur::cmdline::TerminalEnvironment;

// nullptr: the variable is unset.
struct Env {
    // An empty string and nullptr are different cases: "" is a variable that is set but empty. The
    // defaults let a row name only the variables it is about.
    const char* no_color = nullptr;
    const char* clicolor_force = nullptr;
    const char* term = nullptr;
    const char* columns = nullptr;
};

// The null check must come first, because a string_view may not be built from a null pointer. An
// empty text still gives an engaged optional.
std::optional<std::string_view> value(const char* text) {
    return text == nullptr ? std::nullopt : std::optional<std::string_view>(text);
}

TerminalEnvironment environment(const Env& env) {
    // The four values have the same type, so the compiler would not notice two of them swapped.
    // Their order has to follow the members of TerminalEnvironment.
    return {value(env.no_color), value(env.clicolor_force), value(env.term), value(env.columns)};
}

// A width of 0 stands for "not known", as the width rows show by expecting the fallback for it
// even on a terminal.
constexpr StreamFacts pipe_stream{.terminal = false, .terminal_width = 0};
constexpr StreamFacts terminal{.terminal = true, .terminal_width = 132};
constexpr StreamFacts terminal_of_unknown_width{.terminal = true, .terminal_width = 0};

struct ColourCase {
    const char* name;
    Env env;
    StreamFacts stream;
    bool colour;
};

// The rows spell out an order of precedence. A non-empty NO_COLOR turns colour off, whatever its
// value. Failing that, a CLICOLOR_FORCE that is neither empty nor "0" turns it on, even on a pipe
// or with TERM=dumb. Failing that, colour needs a terminal whose TERM is not exactly "dumb". So
// CLICOLOR_FORCE=0 forces nothing off: it merely leaves the decision to the stream.
constexpr ColourCase colour_cases[] = {
    {"terminal", {}, terminal, true},
    {"pipe", {}, pipe_stream, false},
    {"TERM of a colour terminal", {.term = "xterm-256color"}, terminal, true},
    {"TERM empty", {.term = ""}, terminal, true},

    {"NO_COLOR on a terminal", {.no_color = "1"}, terminal, false},
    {"NO_COLOR=0 still counts", {.no_color = "0"}, terminal, false},
    {"NO_COLOR empty does not count", {.no_color = ""}, terminal, true},
    {"NO_COLOR beats CLICOLOR_FORCE", {.no_color = "1", .clicolor_force = "1"}, pipe_stream, false},
    {"NO_COLOR beats CLICOLOR_FORCE on a terminal", {.no_color = "yes", .clicolor_force = "1"}, terminal, false},

    {"CLICOLOR_FORCE on a pipe", {.clicolor_force = "1"}, pipe_stream, true},
    {"CLICOLOR_FORCE any value but 0", {.clicolor_force = "yes"}, pipe_stream, true},
    {"CLICOLOR_FORCE=0 on a pipe", {.clicolor_force = "0"}, pipe_stream, false},
    {"CLICOLOR_FORCE=0 leaves a terminal coloured", {.clicolor_force = "0"}, terminal, true},
    {"CLICOLOR_FORCE empty does not count", {.clicolor_force = ""}, pipe_stream, false},
    {"CLICOLOR_FORCE with an empty NO_COLOR", {.no_color = "", .clicolor_force = "1"}, pipe_stream, true},
    {"CLICOLOR_FORCE beats TERM=dumb", {.clicolor_force = "1", .term = "dumb"}, terminal, true},

    {"TERM=dumb on a terminal", {.term = "dumb"}, terminal, false},
    {"TERM=dumb on a pipe", {.term = "dumb"}, pipe_stream, false},
    {"TERM=dumb with CLICOLOR_FORCE=0", {.clicolor_force = "0", .term = "dumb"}, terminal, false},
    {"TERM only starting with dumb", {.term = "dumber"}, terminal, true},
};

void PrintTo(const ColourCase& c, std::ostream* os) { *os << c.name; }

class Colour : public testing::TestWithParam<ColourCase> {};

TEST_P(Colour, FollowsTheVariablesAndTheStream) {
    const ColourCase& c = GetParam();
    // The variables and the stream facts are passed in as values, so these rows need neither a
    // real terminal nor a change to the process's environment.
    EXPECT_EQ(decide_style(environment(c.env), c.stream).color, c.colour);
}

struct WidthCase {
    const char* name;
    // nullptr leaves COLUMNS unset, as in Env.
    const char* columns;
    StreamFacts stream;
    std::size_t width;
};

// COLUMNS counts only if the whole text is a positive number without sign or blank. Anything else
// is treated as absent, not repaired: "80x" on a pipe gives the fallback rather than 80, "0" on
// the 132-column terminal gives 132, and a number too large for the type is dropped rather than
// clamped.
constexpr WidthCase width_cases[] = {
    {"COLUMNS on a pipe", "72", pipe_stream, 72},
    {"COLUMNS beats the terminal", "60", terminal, 60},
    {"COLUMNS wider than the terminal", "1000", terminal, 1000},
    {"COLUMNS of one", "1", pipe_stream, 1},
    {"terminal width", nullptr, terminal, 132},
    {"nothing known", nullptr, pipe_stream, vur::cmdline::fallback_width},
    {"terminal of unknown width", nullptr, terminal_of_unknown_width, vur::cmdline::fallback_width},
    {"COLUMNS zero", "0", terminal, 132},
    {"COLUMNS negative", "-5", terminal, 132},
    {"COLUMNS with a sign", "+80", pipe_stream, vur::cmdline::fallback_width},
    {"COLUMNS not a number", "abc", terminal, 132},
    {"COLUMNS with trailing text", "80x", pipe_stream, vur::cmdline::fallback_width},
    {"COLUMNS with a blank", " 80", pipe_stream, vur::cmdline::fallback_width},
    {"COLUMNS empty", "", terminal, 132},
    {"COLUMNS past any size", "99999999999999999999999", pipe_stream, vur::cmdline::fallback_width},
};

void PrintTo(const WidthCase& c, std::ostream* os) { *os << c.name; }

class Width : public testing::TestWithParam<WidthCase> {};

TEST_P(Width, ComesFromColumnsThenTheTerminalThenTheFallback) {
    const WidthCase& c = GetParam();
    EXPECT_EQ(decide_style(environment({.columns = c.columns}), c.stream).width, c.width);
}

// The width does not depend on the colour variables, nor colour on COLUMNS.
TEST(Style, WidthAndColourAreDecidedApart) {
    // NO_COLOR and TERM=dumb would each turn colour off, and still the width must be the 50 of
    // COLUMNS rather than the terminal's 132.
    const TerminalEnvironment env = environment({.no_color = "1", .term = "dumb", .columns = "50"});
    EXPECT_EQ(decide_style(env, terminal).width, 50u);
    EXPECT_TRUE(decide_style(environment({.columns = "50"}), terminal).color);
}

// Makes a case name fit for GoogleTest, which takes only letters, digits and underscores:
// "TERM=dumb on a pipe" becomes "TERM_dumb_on_a_pipe". Two cases of one suite must not end up with
// the same result.
std::string test_name(std::string_view text) {
    std::string name;
    for (char c : text) name += (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ? c : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Cases, Colour, testing::ValuesIn(colour_cases),
                         [](const testing::TestParamInfo<ColourCase>& info) { return test_name(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Cases, Width, testing::ValuesIn(width_cases),
                         [](const testing::TestParamInfo<WidthCase>& info) { return test_name(info.param.name); });

// Sets or unsets a variable for the life of the guard, then puts it back.
class ScopedVariable {
public:
    // Keeps the name as a pointer, so the name must outlive the guard; the callers pass literals.
    ScopedVariable(const char* name, const char* value) : name_(name) {
        // The old value is copied into a string at once, because the setenv or unsetenv that
        // follows may invalidate what getenv returned.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value != nullptr) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~ScopedVariable() {
        // An engaged old_ may hold an empty string, which is put back as set but empty. Only a
        // variable that did not exist before is unset.
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }
    // A copy would restore the variable a second time, at the end of its own life.
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(ReadTerminalEnvironment, ReadsEachVariableByItsName) {
    // The four guards give each variable a different state (a value, empty, another value, unset),
    // so a reader that mixed up two names would fail at least one check.
    const ScopedVariable no_color("NO_COLOR", "x");
    const ScopedVariable force("CLICOLOR_FORCE", "");
    const ScopedVariable term("TERM", "dumb");
    const ScopedVariable columns("COLUMNS", nullptr);
    const TerminalEnvironment env = vur::cmdline::read_terminal_environment();
    EXPECT_EQ(env.no_color, "x");
    EXPECT_EQ(env.clicolor_force, "") << "set but empty is not unset";
    EXPECT_EQ(env.term, "dumb");
    EXPECT_EQ(env.columns, std::nullopt);
}

// A descriptor closed on destruction.
class Fd {
public:
    // Takes ownership of the descriptor. A negative number, such as a failed open returns, is kept
    // and simply never closed, so the caller can test get() afterwards.
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) close(fd_);
    }
    // Two owners of one number would close it twice, and by then the number might belong to
    // another file.
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

TEST(ReadStreamFacts, APipeIsNoTerminal) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    // Owned only after the assertion above, since a failed pipe() leaves nothing in ends to close.
    const Fd read_end(ends[0]), write_end(ends[1]);
    const StreamFacts facts = vur::cmdline::read_stream_facts(write_end.get());
    EXPECT_FALSE(facts.terminal);
    EXPECT_EQ(facts.terminal_width, 0u);
}

TEST(ReadStreamFacts, ATerminalAndItsWidth) {
    // O_NOCTTY keeps the pseudo-terminal from becoming the controlling terminal of the test
    // process. The master is declared before the tty, so it is closed after it.
    const Fd master(posix_openpt(O_RDWR | O_NOCTTY));
    // The slave side can be opened only after grantpt and unlockpt, in that order. An environment
    // without pseudo-terminals skips the test instead of failing it.
    if (master.get() < 0 || grantpt(master.get()) != 0 || unlockpt(master.get()) != 0)
        GTEST_SKIP() << "no pseudo-terminal to be had";
    const Fd tty(open(ptsname(master.get()), O_RDWR | O_NOCTTY));
    ASSERT_GE(tty.get(), 0);
    winsize size{};
    size.ws_row = 24;
    size.ws_col = 87;
    // Gives the fresh terminal a size of its own, so the 87 read back below can only come from
    // this descriptor.
    ASSERT_EQ(ioctl(tty.get(), TIOCSWINSZ, &size), 0);

    const StreamFacts facts = vur::cmdline::read_stream_facts(tty.get());
    EXPECT_TRUE(facts.terminal);
    EXPECT_EQ(facts.terminal_width, 87u);

    // Shields the last checks from the environment the tests are run in: an inherited NO_COLOR or
    // TERM=dumb would turn colour off, a CLICOLOR_FORCE would turn it on without asking the
    // terminal, and COLUMNS would override the 87.
    const ScopedVariable no_color("NO_COLOR", nullptr);
    const ScopedVariable force("CLICOLOR_FORCE", nullptr);
    const ScopedVariable term("TERM", "xterm");
    const ScopedVariable columns("COLUMNS", nullptr);
    const vur::cmdline::Style style = vur::cmdline::stream_style(tty.get());
    EXPECT_TRUE(style.color);
    EXPECT_EQ(style.width, 87u);
}

} // namespace
