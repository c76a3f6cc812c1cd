// Kinds are told apart by what defines them, so that arguments declared in
// a shared object with symbols of its own are read like the program's.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "plugin/arguments.hpp"
#include "vur/cmdline/matches.hpp"

namespace {

namespace cl = vur::cmdline;
using cl::kind_of;
using Level = cl::Bounded<unsigned, 1, 9>;

// One identity per kind: neither its name nor where its KindInfo lies.
static_assert(kind_of<cl::Integer<std::int16_t>>.id != kind_of<cl::Integer<std::int32_t>>.id);
static_assert(kind_of<cl::Integer<std::int16_t>>.name == "i16" && kind_of<cl::Integer<std::uint8_t>>.name == "u8");
// Where long and long long have the same size, they must share one id. Where the sizes differ, the
// second operand makes the assertion hold whatever the ids are.
static_assert(kind_of<cl::Integer<long>>.id == kind_of<cl::Integer<long long>>.id ||
              sizeof(long) != sizeof(long long));
static_assert(kind_of<cl::Integer<unsigned>>.id != kind_of<cl::Integer<int>>.id);
// The limits are part of the identity: 1 to 9 and 1 to 8 differ although both hold an unsigned.
static_assert(kind_of<cl::Bounded<unsigned, 1, 9>>.id != kind_of<cl::Bounded<unsigned, 1, 8>>.id);
static_assert(kind_of<cl::Bounded<unsigned, 1, 9>>.id != kind_of<cl::U32>.id);
static_assert(kind_of<cl::Text>.id != kind_of<cl::Path>.id && kind_of<cl::Flag>.id != kind_of<cl::Boolish>.id);
// Both plugin kinds go by the name "celsius", as the last death test shows, so a comparison of
// names would take one for the other.
static_assert(kind_of<plugin::Celsius>.id != kind_of<cl::I64>.id && kind_of<plugin::Kelvin>.id != kind_of<plugin::Celsius>.id);
// A kind derived from one of the engine's is a kind of its own.
struct Port : cl::U32 {};
static_assert(kind_of<Port>.id != kind_of<cl::U32>.id);
// The same names and values make the same enum kind, however they are given.
constexpr cl::PossibleValue mode_names[] = {cl::PossibleValue("fast"), cl::PossibleValue("slow-start")};
constexpr plugin::Mode mode_values[] = {plugin::Mode::Fast, plugin::Mode::SlowStart};
// These arrays are separate objects from those the plugin uses, so the id has to follow from their
// contents, not their addresses.
static_assert(kind_of<cl::Enum<mode_names, mode_values>>.id == kind_of<plugin::ModeKind>.id);
constexpr plugin::Mode swapped_values[] = {plugin::Mode::SlowStart, plugin::Mode::Fast};
// Here "fast" would stand for SlowStart. Were the ids equal, one word could be read as two
// different values.
static_assert(kind_of<cl::Enum<mode_names, swapped_values>>.id != kind_of<plugin::ModeKind>.id);

// The tree belongs to the program, but the plugin's code declares the arguments on its root
// command, so the kinds recorded there come from the plugin.
cl::Tree host() {
    cl::Tree tree;
    plugin::declare_arguments(tree.root("host"));
    return tree;
}

TEST(SharedObject, ItsKindsAreCopiesOfTheirOwn) {
    const cl::Tree tree = host();
    // Index 0 is the root command, the one host() lets the plugin fill.
    const cl::Index port = tree.find_arg(0, "port");
    ASSERT_NE(port, cl::none);
    // What the test is about: the plugin's KindInfo is not the program's.
    EXPECT_NE(tree.arg(port).kind, &kind_of<cl::U32>);
    EXPECT_EQ(tree.arg(port).kind->id, kind_of<cl::U32>.id);
}

TEST(SharedObject, ArgumentsItDeclaresAreMatchedAndRead) {
    const cl::Tree tree = host();
    const std::vector<std::string> words = {"host",  "--name",     "box",     "--file",   "a.txt", "--port",
                                            "8080",  "--offset",   "-3",      "--small",  "-7",    "--level",
                                            "4",     "--sure",     "yes",     "--mode",   "slow-start",
                                            "--celsius", "-40",   "--kelvin", "300",      "--dry", "-vv"};
    auto matched = cl::match(tree, cl::Words(words));
    ASSERT_TRUE(matched);
    cl::ArgMatches m = matched->root();
    EXPECT_EQ(m.remove_one<cl::Text>("name"), "box");
    EXPECT_EQ(m.remove_one<cl::Path>("file"), "a.txt");
    EXPECT_EQ(m.remove_one<cl::U32>("port"), 8080u);
    EXPECT_EQ(m.remove_one<cl::I64>("offset"), -3);
    EXPECT_EQ(m.remove_one<cl::Integer<std::int16_t>>("small"), std::int16_t{-7});
    // The reader has to name the same limits as the declaration, not just the same underlying
    // type.
    EXPECT_EQ(m.remove_one<Level>("level"), 4u);
    EXPECT_EQ(m.remove_one<cl::Boolish>("sure"), true);
    // "slow-start" is the second name, so it gives the second value.
    EXPECT_EQ(m.remove_one<plugin::ModeKind>("mode"), plugin::Mode::SlowStart);
    EXPECT_EQ(m.remove_one<plugin::Celsius>("celsius"), -40);
    EXPECT_EQ(m.remove_one<plugin::Kelvin>("kelvin"), 300);
    EXPECT_EQ(m.remove_one<cl::Flag>("dry"), true);
    // Each v in "-vv" counts once, which makes 2.
    EXPECT_EQ(m.remove_one<cl::Counter>("verbose"), 2);
}

TEST(SharedObject, AnotherKindIsStillADefect) {
    const cl::Tree tree = host();
    const std::vector<std::string> words = {"host", "--port", "8080", "--small", "1"};
    // EXPECT_DEATH runs its statement in a child process, so every reader gets a match of its own
    // and its abort leaves the test running.
    const auto read = [&](auto reader) {
        auto matched = cl::match(tree, cl::Words(words));
        cl::ArgMatches m = matched->root();
        reader(m);
    };
    // 8080 fits a u64 just as well: the kind is refused, not the value.
    EXPECT_DEATH(read([](cl::ArgMatches& m) { (void)m.remove_one<cl::U64>("port"); }),
                 "reading as u64 what is declared as u32");
    EXPECT_DEATH(read([](cl::ArgMatches& m) { (void)m.remove_one<cl::Integer<std::int32_t>>("small"); }),
                 "reading as i32 what is declared as i16");
    // The words hold no "--kelvin", so the kind is checked even for an argument that was not
    // given. Both names in the message are equal, and only the ids differ.
    EXPECT_DEATH(read([](cl::ArgMatches& m) { (void)m.remove_one<plugin::Celsius>("kelvin"); }),
                 "reading as celsius what is declared as celsius");
}

} // namespace
