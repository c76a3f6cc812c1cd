#include "vur/cmdline/markdown.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "vur/cmdline/argument_files.hpp"
#include "vur/cmdline/help.hpp"
#include "vur/cmdline/listed_commands.hpp"
#include "vur/cmdline/text.hpp"

namespace vur::cmdline {

namespace {

// Punctuation that Markdown may read as markup anywhere in a line: escapes,
// code, emphasis, links and images, HTML and autolinks, entities, table
// cells, strikethrough and maths. A backslash before any of them shows it as
// typed (CommonMark lets every ASCII punctuation character be escaped).
constexpr std::string_view markup = "\\`*_[]<>&|~$";

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// One line of text (printable already: no control characters, no line
// feed), so that it reads as typed. What opens a block only at the start of
// a line (a heading, list item, quote, setext underline, fence or indented
// code) is escaped there; the leading blanks that would indent it are
// dropped, and trailing ones, which would break the line, too.
void append_line(std::string& out, std::string_view line) {
    const std::size_t first = line.find_first_not_of(' ');
    if (first == std::string_view::npos) return;
    line = line.substr(first, line.find_last_not_of(' ') - first + 1);
    std::size_t i = 0;
    if (line[0] == '#' || line[0] == '-' || line[0] == '+' || line[0] == '=') {
        out += '\\';
    } else if (is_digit(line[0])) {
        // "1." and "1)" begin an ordered list.
        while (i < line.size() && is_digit(line[i])) out += line[i++];
        if (i < line.size() && (line[i] == '.' || line[i] == ')')) out += '\\';
    }
    for (; i < line.size(); ++i) {
        if (markup.find(line[i]) != std::string_view::npos) out += '\\';
        out += line[i];
    }
}

// A text of the tree as Markdown text. Its line feeds stay line breaks
// (hard breaks, as help shows them) and a blank line starts a paragraph;
// each line after the first is indented by `indent`, so that it stays in
// the list item it belongs to. With `one_line`, line feeds are blanks.
void append_text(std::string& out, std::string_view text, std::string_view indent = {}, bool one_line = false) {
    std::string shown;
    append_printable_lines(shown, text);
    if (one_line) std::replace(shown.begin(), shown.end(), '\n', ' ');
    std::vector<std::string_view> lines;
    for (std::size_t at = 0;;) {
        const std::size_t end = shown.find('\n', at);
        std::string_view line = std::string_view(shown).substr(at, end == std::string::npos ? end : end - at);
        lines.push_back(line.find_first_not_of(' ') == std::string_view::npos ? std::string_view() : line);
        if (end == std::string::npos) break;
        at = end + 1;
    }
    bool written = false, blank = false;
    for (std::string_view line : lines) {
        if (line.empty()) {
            blank = written;
            continue;
        }
        if (written) {
            out += blank ? "\n\n" : "\\\n";
            out += indent;
        }
        append_line(out, line);
        written = true;
        blank = false;
    }
}

// `text` (printable already) as inline code: between backtick runs longer
// than any inside it, padded where it begins or ends with a backtick. In a
// table cell a '|' would end the cell, so it is escaped even here, as GFM
// asks.
void append_code(std::string& out, std::string_view text, bool cell = false) {
    std::size_t longest = 0, run = 0;
    for (char c : text) {
        run = c == '`' ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    const std::string fence(longest + 1, '`');
    const bool pad = !text.empty() && (text.front() == '`' || text.back() == '`' || text.front() == ' ');
    out += fence;
    if (pad) out += ' ';
    for (char c : text) {
        if (cell && c == '|') out += '\\';
        out += c;
    }
    if (pad) out += ' ';
    out += fence;
}

// A name or value of the tree as inline code, escaped as refusals show it.
void append_code_of(std::string& out, std::string_view text, bool cell = false) {
    std::string shown;
    append_printable(shown, text);
    append_code(out, shown, cell);
}

// A block of code, `text` printable already: in a fence longer than any run
// of backticks inside it, which nothing inside can close.
void append_code_block(std::string& out, std::string_view text) {
    std::size_t longest = 0, run = 0;
    for (char c : text) {
        run = c == '`' ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    const std::string fence(std::max<std::size_t>(3, longest + 1), '`');
    out += fence + "text\n";
    out += text;
    if (!text.empty() && text.back() != '\n') out += '\n';
    out += fence + "\n\n";
}

// The names as help shows them, "-o, --output <FILE>", in code.
void append_arg_name(std::string& out, const Tree& tree, const ArgNode& a) {
    const std::string display = arg_display(tree, a);
    if (a.positional() || a.short_name == 0 || a.long_name.empty()) {
        append_code(out, display);
        return;
    }
    // arg_display names the long name only: the short one goes first, as help shows it.
    std::string names;
    append_printable(names, short_word(a.short_name));
    append_code(out, names + ", " + display);
}

void append_item(std::string& out, std::string_view label, std::string_view indent) {
    out += indent;
    out += "- ";
    out += label;
    out += ": ";
}

void append_argument(std::string& out, const Tree& tree, const ArgNode& a) {
    out += "- ";
    append_arg_name(out, tree, a);
    const std::string_view help = tree.layout(a).long_help.empty() ? a.help : tree.layout(a).long_help;
    if (!help.empty()) {
        out += ": ";
        append_text(out, help, "  ");
    }
    out += '\n';
    // A reference outlives the environment it was made in: a variable by its name only.
    if (a.extended() && !tree.values(a).env.empty() && !tree.values(a).hide_env) {
        append_item(out, "Environment variable", "  ");
        append_code_of(out, tree.values(a).env);
        out += '\n';
    }
    if (a.has_default && !tree.layout(a).hide_default_value) {
        append_item(out, "Default", "  ");
        // Several apart by spaces, as help shows them.
        bool first = true;
        for (std::string_view d : tree.defaults(a)) {
            if (!first) out += ' ';
            first = false;
            if (d.empty()) out += "empty";
            else append_code_of(out, d);
        }
        out += '\n';
    }
    std::string aliases;
    tree.for_each_relation(a.first_relation, [&](const RelationNode& r) {
        if (!r.visible || !is_alias(r.kind)) return;
        aliases += aliases.empty() ? "" : ", ";
        append_code_of(aliases, r.kind == RelationKind::ShortAlias ? short_word(r.short_name) : "--" + std::string(r.id));
    });
    if (!aliases.empty()) {
        append_item(out, "Aliases", "  ");
        out += aliases + '\n';
    }
    if (!a.extended() || tree.values(a).possible.empty() || tree.values(a).hide_possible_values) return;
    std::string values;
    for (const PossibleValue& v : tree.values(a).possible) {
        if (v.hidden) continue;
        values += "    - ";
        if (v.name.empty()) values += "empty";
        else append_code_of(values, v.name);
        if (!v.help_text.empty()) {
            values += ": ";
            append_text(values, v.help_text, "      ");
        }
        values += '\n';
    }
    if (!values.empty()) out += "  - Possible values:\n" + values;
}

void append_section(std::string& out, std::string_view title, const std::vector<const ArgNode*>& args,
                    const Tree& tree) {
    if (args.empty()) return;
    out += "**";
    append_text(out, title, {}, true);
    out += ":**\n\n";
    for (const ArgNode* a : args) append_argument(out, tree, *a);
    out += '\n';
}

// Positionals, then options, as help lists them; then each help heading's
// arguments under the heading, in the order headings are first used.
void append_arguments(std::string& out, const Tree& tree, Index command) {
    std::vector<const ArgNode*> positionals, options;
    std::vector<std::string_view> headings;
    tree.for_each_arg(command, [&](Index, const ArgNode& a) {
        if (a.hidden || tree.layout(a).hide_long_help) return;
        const std::string_view heading = tree.layout(a).help_heading;
        if (heading.empty()) (a.positional() ? positionals : options).push_back(&a);
        else if (std::find(headings.begin(), headings.end(), heading) == headings.end()) headings.push_back(heading);
    });
    append_section(out, "Arguments", positionals, tree);
    append_section(out, "Options", options, tree);
    for (std::string_view heading : headings) {
        std::vector<const ArgNode*> under;
        tree.for_each_arg(command, [&](Index, const ArgNode& a) {
            if (!a.hidden && !tree.layout(a).hide_long_help && tree.layout(a).help_heading == heading)
                under.push_back(&a);
        });
        append_section(out, heading, under, tree);
    }
}

// The subcommands it lists, a row each: name and about.
void append_subcommand_table(std::string& out, const Tree& tree, Index command) {
    if (!tree.lists_subcommands(command)) return;
    const std::string_view heading = tree.settings(tree.command(command)).subcommand_heading;
    out += "**";
    append_text(out, heading.empty() ? std::string_view("Commands") : heading, {}, true);
    out += ":**\n\n| Command | Description |\n|---|---|\n";
    for (Index s = tree.command(command).first_sub; s != none; s = tree.command(s).next_sibling) {
        if (!tree.listed(s)) continue;
        out += "| ";
        append_code_of(out, tree.command(s).name, true);
        out += " | ";
        append_text(out, tree.command(s).about, {}, true);
        out += " |\n";
    }
    out += '\n';
}

void append_command(std::string& out, const Context& ctx, Index command, std::string_view path) {
    const Tree& tree = *ctx.tree;
    const CommandNode& c = tree.command(command);
    out += command == 0 ? "# " : "## ";
    append_code_of(out, path);
    out += "\n\n";
    const std::string_view about = tree.settings(c).long_about.empty() ? c.about : tree.settings(c).long_about;
    if (!about.empty()) {
        append_text(out, about);
        out += "\n\n";
    }
    if (command == 0 && tree.settings(c).argument_files) {
        append_text(out, argument_files_note);
        out += "\n\n";
    }
    // Usage shows the tree's texts escaped already, but for the path it is
    // given, which is made of the commands' names as declared.
    std::string escaped_path;
    append_printable(escaped_path, path);
    out += "**Usage:**\n\n";
    append_code_block(out, render_usage(ctx, command, escaped_path));
    std::string aliases;
    tree.for_each_alias(command, [&](const AliasNode& alias) {
        if (alias.hidden) return;
        aliases += aliases.empty() ? "**Aliases:** " : ", ";
        append_code_of(aliases, alias.name);
    });
    if (!aliases.empty()) out += aliases + "\n\n";
    append_arguments(out, tree, command);
    append_subcommand_table(out, tree, command);
}

} // namespace

std::string markdown_reference(const Tree& tree, std::string_view program) {
    if (program.empty()) program = tree.command(0).name;
    const Context ctx{&tree, program, Style{}};
    std::string out;
    append_command(out, ctx, 0, program);
    for_each_listed_subcommand(tree, program,
                               [&](Index sub, std::string_view path) { append_command(out, ctx, sub, path); });
    // One line break at the end, not a blank line.
    while (out.size() > 1 && out.back() == '\n' && out[out.size() - 2] == '\n') out.pop_back();
    return out;
}

} // namespace vur::cmdline
