#include "vur/cli/grammar.hpp"

#include "vur/cli/commands.hpp"
#include "vur/cmdline/check.hpp"
#include "vur/cmdline/typed.hpp"

namespace vur::cli {

namespace {

// The one description of the vur command; checked whole at compile time.
constexpr void build(cmdline::Tree& tree) {
    cmdline::CommandRef vur = tree.root(program_name);
    cmdline::typed::declare_subcommands<Commands>(vur);
    vur.about(program_about).version(program_version).arg_required_else_help();
}

} // namespace

cmdline::CommandRef build_vur_command(cmdline::Tree& tree) {
    build(tree);
    return {tree, 0};
}

cmdline::Tree make_vur_tree(std::pmr::memory_resource* memory) { return cmdline::build_checked<build>(memory); }

bool read_common(cmdline::Words words, Cli& out) { return cmdline::typed::read_common<build>(words, out); }

std::size_t vur_tree_bytes() noexcept { return cmdline::checked_size<build>.bytes(); }

} // namespace vur::cli
