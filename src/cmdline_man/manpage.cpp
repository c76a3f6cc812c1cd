#include "vur/cmdline/manpage.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "vur/cmdline/argument_files.hpp"
#include "vur/cmdline/help.hpp"
#include "vur/cmdline/listed_commands.hpp"
#include "vur/cmdline/run.hpp"
#include "vur/cmdline/text.hpp"

namespace vur::cmdline {

namespace {

constexpr std::uint32_t replacement = 0xFFFD;

// Text for a roff input line. Backslashes are printed as such, every '-' is
// the minus sign (groff prints a plain '-' as a hyphen, which cannot be typed
// or searched for), a '.' or '\'' that could begin a line cannot be taken for
// a request, and characters beyond ASCII are named by code point so that
// the page reads the same whatever encoding the formatter expects. Control
// characters (C0, DEL and C1) become blanks, and so do line breaks unless
// `lines` keeps them (in running text; a heading, a tag or an argument is
// one line).
void append_escaped(std::string& out, std::string_view text, bool lines = false) {
    bool line_start = true;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            // An invalid or truncated sequence is U+FFFD for its first byte alone.
            const std::size_t len = utf8_sequence(text.substr(i));
            const std::uint32_t cp = len == 0 ? replacement : decode_utf8(text.data() + i, len);
            i += len == 0 ? 1 : len;
            line_start = false;
            if (cp < 0xA0) { // C1 controls, as C0 ones
                out += ' ';
                continue;
            }
            char name[16];
            const int n = std::snprintf(name, sizeof name, "\\[u%04X]", static_cast<unsigned>(cp));
            out.append(name, static_cast<std::size_t>(n));
            continue;
        }
        ++i;
        if (c == '\n' && lines) {
            out += '\n';
            line_start = true;
            continue;
        }
        if (line_start && (c == '.' || c == '\'')) out += "\\&";
        line_start = false;
        if (c == '\\') out += "\\e";
        else if (c == '-') out += "\\-";
        else if (c < 0x20 || c == 0x7F) out += ' ';
        else out += static_cast<char>(c);
    }
}

std::string escaped(std::string_view text) {
    std::string s;
    append_escaped(s, text);
    return s;
}

// A quoted argument of a macro line.
std::string argument(std::string_view text) {
    std::string s = "\"";
    for (char c : escaped(text)) {
        if (c == '"') s += "\\(dq";
        else s += c;
    }
    s += '"';
    return s;
}

std::string bold(std::string_view text) { return "\\fB" + escaped(text) + "\\fR"; }

// Paragraphs separated by blank lines, each one a paragraph of the page.
void append_paragraphs(std::string& out, std::string_view text) {
    while (!text.empty()) {
        const std::size_t end = text.find("\n\n");
        std::string_view paragraph = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 2);
        while (!paragraph.empty() && paragraph.front() == '\n') paragraph.remove_prefix(1);
        if (paragraph.empty()) continue;
        out += ".PP\n";
        append_escaped(out, paragraph, true);
        out += '\n';
    }
}

void append_tagged(std::string& out, std::string_view tag, std::string_view text) {
    out += ".TP\n";
    out += tag;
    out += '\n';
    if (!text.empty()) {
        append_escaped(out, text, true);
        out += '\n';
    }
}

void append_items(std::string& out, std::string_view title, std::span<const ManItem> items) {
    if (items.empty()) return;
    out += ".SH ";
    out += title;
    out += '\n';
    for (const ManItem& item : items) append_tagged(out, bold(item.term), item.text);
}

// As help shows them: "<ID>", "[MODE]", "[MESSAGE]...".
std::string positional_tag(const Tree& tree, const ArgNode& a) { return escaped(arg_display(tree, a)); }

// "-m, --message <MESSAGE>", the names in bold.
std::string option_tag(const Tree& tree, const ArgNode& a) {
    std::string s;
    if (a.short_name != 0) s += bold(short_word(a.short_name));
    if (!a.long_name.empty()) {
        if (!s.empty()) s += ", ";
        s += bold((a.negatable ? "--[no-]" : "--") + std::string(a.long_name));
    }
    // What follows the name in help: " <VALUE>", "...".
    // arg_display shows the name as help does, escaped: the part after it
    // starts where that shown name ends.
    const std::string display = arg_display(tree, a);
    std::string shown_name;
    append_printable(shown_name, a.long_name);
    const std::size_t name = a.long_name.empty() ? short_word(a.short_name).size() : shown_name.size() + (a.negatable ? 7 : 2);
    s += escaped(std::string_view(display).substr(name));
    return s;
}

// The page is the long form: the long help where there is one. A page
// outlives the environment it was made in: a variable by its name only.
std::string with_default(const Tree& tree, const ArgNode& a) {
    std::string help(tree.layout(a).long_help.empty() ? a.help : tree.layout(a).long_help);
    const std::string fragments =
        arg_fragments(tree, a, nullptr, a.first_relation != none ? alias_display(tree, a) : std::string());
    if (!fragments.empty()) {
        if (!help.empty()) help += ' ';
        help += fragments;
    }
    return help;
}

// The usage line with the command's path, as shown, in bold.
std::string usage_line(const Context& ctx, Index command, std::string_view path) {
    const std::string usage = render_usage(ctx, command, path);
    // An override_usage is the program's own text, which need not begin with the path.
    if (!std::string_view(usage).starts_with(path)) return escaped(usage);
    return bold(path) + escaped(std::string_view(usage).substr(path.size()));
}

// Positionals, then options, as help lists them; then each help heading's
// arguments under the heading, in the order headings are first used.
void append_arguments(std::string& out, const Tree& tree, Index command) {
    const auto shown = [&](const ArgNode& a) { return !a.hidden && !tree.layout(a).hide_long_help; };
    const auto tag = [&](const ArgNode& a) { return a.positional() ? positional_tag(tree, a) : option_tag(tree, a); };
    std::vector<std::string_view> headings;
    tree.for_each_arg(command, [&](Index, const ArgNode& a) {
        if (!shown(a)) return;
        if (!tree.layout(a).help_heading.empty()) {
            if (std::find(headings.begin(), headings.end(), tree.layout(a).help_heading) == headings.end())
                headings.push_back(tree.layout(a).help_heading);
            return;
        }
        if (a.positional()) append_tagged(out, positional_tag(tree, a), with_default(tree, a));
    });
    tree.for_each_arg(command, [&](Index, const ArgNode& a) {
        if (shown(a) && tree.layout(a).help_heading.empty() && !a.positional()) append_tagged(out, option_tag(tree, a), with_default(tree, a));
    });
    for (std::string_view heading : headings) {
        out += ".PP\n" + bold(heading) + "\n";
        tree.for_each_arg(command, [&](Index, const ArgNode& a) {
            if (shown(a) && tree.layout(a).help_heading == heading) append_tagged(out, tag(a), with_default(tree, a));
        });
    }
}

void append_command(std::string& out, const Context& ctx, Index command, std::string_view path) {
    const Tree& tree = *ctx.tree;
    out += ".SS\n" + escaped(path) + '\n';
    const CommandNode& c = tree.command(command);
    append_paragraphs(out, tree.settings(c).long_about.empty() ? c.about : tree.settings(c).long_about);
    out += ".PP\n" + usage_line(ctx, command, path) + '\n';
    std::string aliases;
    tree.for_each_alias(command, [&](const AliasNode& alias) {
        if (alias.hidden || alias.form != AliasForm::Name) return;
        aliases += aliases.empty() ? "Aliases: " : ", ";
        aliases += bold(alias.name);
    });
    if (!aliases.empty()) out += ".PP\n" + aliases + '\n';
    append_arguments(out, tree, command);
}

} // namespace

std::string manual_page(const Tree& tree, const ManPageInfo& info) {
    const Context ctx{&tree, info.name, Style{}};
    const CommandNode& root = tree.command(0);
    std::string title;
    for (char c : info.name) title += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;

    std::string out;
    out += ".TH " + argument(title) + ' ' + argument(info.section) + ' ' + argument(info.date) + ' ' +
           argument(info.source) + ' ' + argument(info.manual) + '\n';
    out += ".SH NAME\n";
    out += escaped(info.name);
    if (!root.about.empty()) out += " \\- " + escaped(root.about);
    out += '\n';

    out += ".SH SYNOPSIS\n";
    out += usage_line(ctx, 0, info.name);
    out += '\n';

    out += ".SH DESCRIPTION\n";
    append_paragraphs(out, tree.settings(root).long_about.empty() ? root.about : tree.settings(root).long_about);
    append_paragraphs(out, info.description);
    if (root.settings != none && tree.settings(root).argument_files) append_paragraphs(out, argument_files_note);

    out += ".SH OPTIONS\n";
    append_arguments(out, tree, 0);

    if (tree.lists_subcommands(0)) {
        out += ".SH COMMANDS\n";
        for_each_listed_subcommand(tree, ctx.bin_name,
                                   [&](Index sub, std::string_view path) { append_command(out, ctx, sub, path); });
    }

    append_items(out, "EXIT STATUS", info.exit_status);
    append_items(out, "ENVIRONMENT", info.environment);
    append_items(out, "FILES", info.files);
    if (const std::string_view author = tree.settings(root).author; !author.empty()) {
        out += ".SH AUTHORS\n";
        append_paragraphs(out, author);
    }
    return out;
}

bool ManualEnv::asked() const { return environment_request(var) != nullptr; }

int ManualEnv::answer(const Tree& tree) const {
    ManPageInfo named = info;
    // Unless told, the name the program's usage shows: its bin name, else its own.
    if (named.name.empty()) named.name = tree.settings(tree.command(0)).bin_name;
    if (named.name.empty()) named.name = tree.command(0).name;
    return write_out(manual_page(tree, named), named.name);
}

} // namespace vur::cmdline
