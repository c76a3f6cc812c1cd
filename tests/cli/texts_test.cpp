// Every fixed text the vur program can show (help, usage, version and each
// kind of refusal, plain, coloured and wrapped) pinned byte for byte: the
// argument vectors are read from tests/cli/data/text_vectors.txt and the expected
// outcomes from tests/cli/data/texts.golden. Set VUR_UPDATE_GOLDEN=1 to rewrite
// the golden file after a deliberate change of wording, then review its diff.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "vur/cli/cli.hpp"

namespace {

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A vector line holds words separated by single spaces; inside a word "\s"
// is a space, "\e" ESC, "\n" a line break, "\0" an empty word on its own,
// "\xHH" any byte and "\\" a backslash.
std::vector<std::string> words_of(std::string_view line) {
    std::vector<std::string> words{"vur"};
    if (line.empty()) return words;
    std::string w;
    auto hex = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
    for (std::size_t i = 0; i <= line.size(); ++i) {
        if (i == line.size() || line[i] == ' ') {
            words.push_back(w == "\\0" ? std::string() : w);
            w.clear();
        } else if (line[i] == '\\' && i + 1 < line.size()) {
            const char c = line[++i];
            if (c == 's') w += ' ';
            else if (c == 'e') w += '\x1b';
            else if (c == 'n') w += '\n';
            else if (c == 'x' && i + 2 < line.size()) {
                w += static_cast<char>(hex(line[i + 1]) * 16 + hex(line[i + 2]));
                i += 2;
            } else if (c == '0') w += "\\0";
            else w += c;
        } else {
            w += line[i];
        }
    }
    return words;
}

// ESC shown as \e so that the golden file reads in any pager.
std::string visible(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '\x1b') out += "\\e";
        else out += c;
    }
    return out;
}

struct Styled {
    const char* name;
    vur::cli::OutputStyle style;
};
constexpr Styled styles[] = {{"plain", {}}, {"colour-60", {60, true}}, {"plain-40", {40, false}}};

std::string outcomes() {
    const std::string vectors = read_file(VUR_TEST_DATA "/text_vectors.txt");
    std::string out;
    std::istringstream lines(vectors);
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with('#')) continue;
        // A leading "*" asks for every style, not only the plain one.
        const bool all_styles = line.starts_with("* ") || line == "*";
        const std::string_view body = all_styles ? std::string_view(line).substr(line.size() > 1 ? 2 : 1) : line;
        const std::vector<std::string> words = words_of(body);
        for (const Styled& s : styles) {
            if (!all_styles && s.style.width + s.style.color != 0) continue;
            out += "#### vur ";
            out += body;
            out += "  [";
            out += s.name;
            out += "]\n";
            auto r = vur::cli::try_parse_args(std::span<const std::string>(words), s.style);
            if (r) {
                out += "ok: ";
                out += r->command ? vur::cli::render_command(*r->command) : "None";
            } else {
                out += vur::cli::to_string(r.error().kind);
                out += ":\n";
                out += visible(r.error().message);
            }
            out += "\n";
        }
    }
    return out;
}

TEST(Texts, EveryHelpUsageVersionAndRefusalTextIsPinned) {
    const std::string golden_path = VUR_TEST_DATA "/texts.golden";
    const std::string actual = outcomes();
    if (const char* update = std::getenv("VUR_UPDATE_GOLDEN"); update && *update == '1') {
        std::ofstream(golden_path, std::ios::binary) << actual;
        GTEST_SKIP() << "rewrote " << golden_path;
    }
    const std::string expected = read_file(golden_path);
    ASSERT_FALSE(expected.empty()) << "missing " << golden_path;
    if (actual == expected) return;
    // Report the first record that differs, not two megabytes of text.
    std::size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
    const std::size_t start = expected.rfind("####", at) == std::string::npos ? 0 : expected.rfind("####", at);
    FAIL() << "texts differ from " << golden_path << " at byte " << at << "\nexpected:\n"
           << expected.substr(start, at - start + 200) << "\nactual:\n"
           << actual.substr(start, at - start + 200);
}

} // namespace
