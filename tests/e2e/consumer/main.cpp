// Parses one vur command line through the installed library and prints what
// it means; the install test compares the line.
#include <vur/cli/cli.hpp>

#include <cstdio>
#include <string_view>

int main() {
    const std::string_view args[] = {"vur", "send", "alice", "--reply-to", "bob"};
    const auto cli = vur::cli::try_parse_args(std::span<const std::string_view>(args));
    if (!cli || !cli->command) return 1;
    std::puts(vur::cli::render_command(*cli->command).c_str());
    return 0;
}
