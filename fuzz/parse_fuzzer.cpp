// libFuzzer target: any bytes become an argument vector for try_parse_args,
// and whatever comes back must hold up to being printed.
//
// Input layout: byte 0 is the separator; the bytes after it, split on it, are
// the words, element 0 (the program name) first. Nothing after byte 0 gives an
// empty vector; two separators in a row give an empty word. Any other byte,
// NUL and invalid UTF-8 included, can occur in a word. The separator also
// picks the output style, so that coloured and wrapped layouts are fuzzed
// too: bit 7 turns colour on, bit 6 wraps help at twice bits 0..5 columns.
// The seeds use '\n' (0x0A): plain, unwrapped.
//
// Every input also holds the common path to the full match (common_path.hpp).
//
// A broken invariant stops the run with __builtin_trap, which libFuzzer
// reports as a crash and keeps the input.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common_path.hpp"
#include "invariants.hpp"
#include "vur/cli/cli.hpp"

namespace {

using vur::cli::Cli;
using vur::cli::ParseError;
using Result = std::expected<Cli, ParseError>;

void require(bool ok) {
    if (!ok) __builtin_trap();
}

using vur::invariants::valid_utf8;

// In a plain message the only control byte is the layout's own line feed:
// nothing from the words reaches a terminal raw.
bool plain_text(std::string_view s) { return !vur::invariants::has_terminal_controls(s); }

bool one_line(std::string_view s) { return s.find('\n') == std::string_view::npos && s.find('\r') == std::string_view::npos; }

// `thorough` adds what holds of the functions that show an outcome rather
// than of the parse itself.
void check(const Result& r, const vur::cli::OutputStyle& style, bool thorough) {
    if (r) {
        // Nothing on the command line never makes a command-less Cli: that
        // is answered with help.
        require(r->command.has_value());
        const std::string line = vur::cli::render_command(*r->command);
        require(!line.empty() && one_line(line) && valid_utf8(line));
        return;
    }
    const ParseError& e = r.error();
    require(std::ranges::find(vur::cmdline::all_parse_error_kinds, e.kind) != std::end(vur::cmdline::all_parse_error_kinds));
    require(!e.message.empty() && valid_utf8(e.message));
    if (!style.color) require(plain_text(e.message));
    if (thorough) require(one_line(vur::cli::render_parse_error(e)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return -1; // no separator: nothing to split; keep it out of the corpus
    const char sep = static_cast<char>(data[0]);
    const vur::cli::OutputStyle style{(data[0] & 0x40) ? std::size_t{(data[0] & 0x3Fu) * 2u} : 0, (data[0] & 0x80) != 0};

    std::vector<std::string> words;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (!rest.empty()) {
        std::size_t from = 0;
        for (;;) {
            const std::size_t at = rest.find(sep, from);
            words.emplace_back(rest.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
            if (at == std::string_view::npos) break;
            from = at + 1;
        }
    }

    // One entry per input, taken by its length so that a crash replays; one
    // input in eight goes through all three, which must agree, and has its
    // refusal rendered on one line. A fault of one entry, or of the
    // rendering, would show on many inputs, so the sample loses little and
    // saves two parses in three and the escaping of every help text. (The
    // oracle fuzzer holds every entry to exact predictions as well.) A word
    // with a NUL in it has no argv form.
    const bool has_nul = std::ranges::any_of(words, [](const std::string& w) { return w.find('\0') != std::string::npos; });
    const auto through = [&](unsigned entry) -> Result {
        if (entry == 1) {
            const std::vector<std::string_view> views(words.begin(), words.end());
            return vur::cli::try_parse_args(std::span<const std::string_view>(views), style);
        }
        if (entry == 2 && !has_nul) {
            std::vector<const char*> argv;
            for (const std::string& w : words) argv.push_back(w.c_str());
            argv.push_back(nullptr);
            return vur::cli::try_parse_args(static_cast<int>(words.size()), argv.data(), style);
        }
        return vur::cli::try_parse_args(std::span<const std::string>(words), style);
    };

    // What the common path takes, the full match makes the same of.
    bool taken = false;
    require(vur::test::common_path_agrees(vur::cmdline::Words(std::span<const std::string>(words)), taken));

    if (size % 8 != 0) {
        check(through(static_cast<unsigned>(size % 3)), style, false);
        return 0;
    }
    const Result first = through(0);
    check(first, style, true);
    require(through(1) == first);
    require(through(2) == first);
    return 0;
}
