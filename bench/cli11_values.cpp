// The values grammar of workloads.cpp on CLI11, for counting the two side by
// side. CLI11 says most of it directly; what it has no setting for is done
// the way a CLI11 program would do it, after the parse:
//   --plain clearing an earlier --color   (clap's overrides_with): not said;
//                                         the vectors never need it
//   --exec's values ending at ';'         (a value terminator): the values
//                                         are taken up to the ';' after the parse
//   --opt's default 3 when --mode slow    (a conditional default): set after
//                                         the parse
// The App is built for every parse, as a program builds it once per run.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <string>
#include <vector>

#include "workloads.hpp"

namespace vur::bench {

bool cli11_values_once(std::span<const std::string_view> words, PackValues& out) {
    out = PackValues{};
    out.level = 6;
    out.color = "auto";
    out.opt = 1;
    CLI::App app{"", "pack"};
    app.set_version_flag("-V,--version", "1.0");
    app.add_flag("-v,--verbose", out.verbose, "Say more");
    app.add_option("--size", out.size, "Width and height")->expected(2);
    app.add_option("-l,--level", out.level, "Compression level")
        ->check(CLI::Range(0, 9))
        ->envname("PACK_LEVEL")
        ->capture_default_str();
    app.add_option("-m,--mode", out.mode)
        ->check(CLI::IsMember({"fast", "slow", "best"}))
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.add_option("-t,--tag", out.tags)->delimiter(',');
    CLI::Option* color = app.add_option("--color", out.color)
                             ->expected(0, 1)
                             ->check(CLI::IsMember({"auto", "always", "never"}))
                             ->capture_default_str();
    app.add_flag("--plain", out.plain);
    CLI::Option* exec = app.add_option("--exec", out.exec)->expected(1, CLI::detail::expected_max_vector_size);
    CLI::Option* opt = app.add_option("--opt", out.opt)->capture_default_str();
    app.add_option("files", out.files)->required();

    // CLI11 takes the words after the program's name, last first.
    std::vector<std::string> args(words.rbegin(), words.rend() - 1);
    try {
        app.parse(args);
    } catch (const CLI::ParseError&) {
        return false;
    }
    if (color->count() != 0 && out.color.empty()) out.color = "always";
    if (exec->count() != 0) {
        // The words after ';' are positionals again.
        const auto end = std::find(out.exec.begin(), out.exec.end(), ";");
        if (end != out.exec.end()) {
            out.files.insert(out.files.begin(), end + 1, out.exec.end());
            out.exec.erase(end, out.exec.end());
        }
    }
    if (opt->count() == 0 && out.mode == "slow") out.opt = 3;
    return true;
}

} // namespace vur::bench
