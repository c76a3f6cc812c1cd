#include "vur/cmdline/argument_files.hpp"

#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

namespace vur::cmdline {

namespace detail {
// The words of the line once every file is read: those read from files are
// one after another in `text`, which nothing changes once `words` refers to
// it. Held by the match or the refusal made of them, and their copies.
struct Kept {
    std::atomic<std::size_t> holders{1};
    std::string text;
    std::vector<std::string_view> words;
};

void KeptWords::hold(Kept* words) noexcept { words->holders.fetch_add(1, std::memory_order_relaxed); }
void KeptWords::drop(Kept* words) noexcept {
    if (words->holders.fetch_sub(1, std::memory_order_acq_rel) == 1) delete words;
}

// What gives a match the words it must keep alive.
struct ArgumentFileMatch {
    static void keep(Matches& m, KeptWords words) { m.kept_ = std::move(words); }
};
} // namespace detail

namespace {

bool read_process_file(const void*, std::string_view path, std::string& contents) {
    const std::string name(path); // fopen needs the terminating NUL
    if (name.size() != path.size() || name.find('\0') != std::string::npos) return false;
    std::FILE* file = std::fopen(name.c_str(), "rb");
    if (file == nullptr) return false;
    char buffer[1 << 14];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) != 0) contents.append(buffer, n);
    const bool ok = std::ferror(file) == 0;
    std::fclose(file);
    return ok;
}

using Expanded = detail::Kept;

// A word of the line as it is, or one read from a file (at `offset` in `text`).
struct Piece {
    std::string_view given;
    std::size_t offset = 0, size = 0;
    bool read = false;
};

// A file being read: its path as written, what it holds, where the next word starts.
struct Frame {
    std::string path;
    std::string contents;
    std::size_t at = 0;
};

constexpr bool blank(char c) noexcept {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The next word of `f` appended to `out`, as GCC reads a response file;
// false when none is left. `open_quote` says when the file ends in a quote.
bool next_word(Frame& f, std::string& out, bool& open_quote) {
    const std::string& s = f.contents;
    std::size_t i = f.at;
    while (i < s.size() && blank(s[i])) ++i;
    if (i == s.size()) {
        f.at = i;
        return false;
    }
    char quote = 0;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '\\' && i + 1 < s.size()) {
            out += s[++i];
        } else if (quote != 0) {
            if (c == quote) quote = 0;
            else out += c;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (blank(c)) {
            break;
        } else {
            out += c;
        }
    }
    f.at = i;
    open_quote = quote != 0;
    return true;
}

// Where the words start: after the program's name, unless the root says
// they hold none (no_binary_name).
std::size_t first_word(const Tree& tree) noexcept { return tree.settings(tree.command(0)).no_binary_name ? 0 : 1; }

Refusal refused(Reason reason, const Tree& tree, Words words, std::string_view path) {
    const std::string_view program =
        first_word(tree) == 0 ? tree.command(0).name : words.empty() ? std::string_view() : words[0];
    Refusal r = Refusal::of(reason, 0, program);
    // The path may be a file's word, gone with the file: the refusal keeps its own.
    auto* kept = new detail::Kept;
    kept->text = path;
    r.word = kept->text;
    r.kept = detail::KeptWords(kept);
    return r;
}

// The words with every "@path" before "--" replaced by the words of the
// file, read through `files`; a refusal when a file cannot be read, nests
// too deep or in a cycle, leaves a quote open, or is one too many. The
// files being read form a stack of their own: how deep they nest is the
// user's to choose, the thread's stack is not.
std::optional<Refusal> expand(const Tree& tree, Words words, const FileReader& files, Expanded& out) {
    std::vector<Piece> pieces;
    pieces.reserve(words.size());
    std::vector<Frame> stack;
    std::size_t reads = 0;
    bool ended = false; // after "--"
    std::string word;
    // Opens the file `path` atop the stack, or says why not.
    const auto open = [&](std::string_view path) -> std::optional<Refusal> {
        if (stack.size() == max_argument_file_depth) return refused(Reason::ArgumentFileTooDeep, tree, words, path);
        for (const Frame& f : stack)
            if (f.path == path) return refused(Reason::ArgumentFileCycle, tree, words, path);
        if (reads == max_argument_files) return refused(Reason::ArgumentFilesTooMany, tree, words, path);
        ++reads;
        Frame f{std::string(path), {}, 0};
        if (!files.read(path, f.contents)) return refused(Reason::ArgumentFileUnreadable, tree, words, path);
        stack.push_back(std::move(f));
        return std::nullopt;
    };
    const std::size_t first = first_word(tree);
    for (std::size_t i = 0; i < first && i < words.size(); ++i) pieces.push_back({words[i]});
    for (std::size_t i = first; i < words.size(); ++i) {
        const std::string_view given = words[i];
        if (ended || given.size() < 2 || given[0] != '@') {
            ended |= given == "--";
            pieces.push_back({given});
            continue;
        }
        if (auto r = open(given.substr(1))) return r;
        while (!stack.empty()) {
            word.clear();
            bool open_quote = false;
            if (!next_word(stack.back(), word, open_quote)) {
                stack.pop_back();
                continue;
            }
            if (open_quote) return refused(Reason::ArgumentFileOpenQuote, tree, words, stack.back().path);
            if (!ended && word.size() >= 2 && word[0] == '@') {
                if (auto r = open(std::string_view(word).substr(1))) return r;
                continue;
            }
            ended |= word == "--";
            pieces.push_back({{}, out.text.size(), word.size(), true});
            out.text += word;
        }
    }
    out.words.reserve(pieces.size());
    for (const Piece& p : pieces)
        out.words.push_back(p.read ? std::string_view(out.text).substr(p.offset, p.size) : p.given);
    return std::nullopt;
}

// Whether any word would be replaced: one starting with '@' before "--".
bool names_a_file(const Tree& tree, Words words) {
    for (std::size_t i = first_word(tree); i < words.size(); ++i) {
        const std::string_view w = words[i];
        if (w == "--") return false;
        if (w.size() >= 2 && w[0] == '@') return true;
    }
    return false;
}

Expected<Matches, Refusal> match_expanding(const Tree& tree, Words words, const Environment* env,
                                           const FileReader* files, std::pmr::memory_resource* memory) {
    if (!names_a_file(tree, words)) return detail::match_words(tree, words, env, memory);
    auto* expanded = new Expanded;
    detail::KeptWords kept(expanded);
    if (auto r = expand(tree, words, files != nullptr ? *files : FileReader::process(), *expanded))
        return Unexpected(std::move(*r));
    auto matched = detail::match_words(tree, Words(std::span<const std::string_view>(expanded->words)), env, memory);
    if (matched) detail::ArgumentFileMatch::keep(*matched, std::move(kept));
    else matched.error().kept = std::move(kept);
    return matched;
}

} // namespace

const detail::ArgumentFileOps detail::argument_file_ops{&match_expanding};

FileReader FileReader::process() noexcept { return FileReader(&read_process_file, nullptr); }

bool FileReader::read_listed(const void* self, std::string_view path, std::string& contents) {
    for (const File& f : static_cast<const FileReader*>(self)->files_)
        if (f.path == path) {
            contents.append(f.contents);
            return true;
        }
    return false;
}

Expected<Matches, Refusal> match(const Tree& tree, Words words, const Environment& env, const FileReader& files,
                                 std::pmr::memory_resource* memory) {
    tree.verify();
    if (!tree.settings(tree.command(0)).argument_files) return detail::match_words(tree, words, &env, memory);
    return match_expanding(tree, words, &env, &files, memory);
}

} // namespace vur::cmdline
