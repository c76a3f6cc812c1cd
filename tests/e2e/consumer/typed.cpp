// A program of its own on the engine's typed layer, built as C++20
// (cxx20.sh): parses one fixed command line into its struct and prints it.
#include <vur/cmdline/typed.hpp>

#include <cstdio>
#include <string_view>

namespace typed = vur::cmdline::typed;

struct Greet : typed::Subcommand<"Greet", "greet", "Greets someone"> {
    std::string name;
    unsigned times = 1;
    static constexpr auto fields = typed::field_list(typed::positional<"name">(&Greet::name),
                                                     typed::option<"times">(&Greet::times, {.default_value = "1"}));
};
using Hello = typed::Program<"hello", "Says hello", "1.0", Greet>;

int main() {
    const std::string_view words[] = {"hello", "greet", "world", "--times", "2"};
    const auto hello = typed::parse<Hello>(vur::cmdline::Words(std::span<const std::string_view>(words)));
    if (!hello) return 1;
    const Greet& greet = std::get<Greet>(*hello);
    std::printf("greet %s %u times\n", greet.name.c_str(), greet.times);
    return 0;
}
