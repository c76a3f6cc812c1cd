#include "vur/cmdline/help.hpp"

#include "help_parts.hpp"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "order.hpp"
#include "vur/cmdline/environment.hpp"
#include "vur/cmdline/text.hpp"

namespace vur::cmdline {

// "/usr/bin/prog" gives "prog"; an empty path or one ending in '/' gives the fallback. The result
// is a view into one of the two parameters, so the text behind it must stay alive as long as the
// name is used.
std::string_view display_name(std::string_view argv0, std::string_view fallback) noexcept {
    const std::size_t slash = argv0.find_last_of('/');
    const std::string_view last = slash == std::string_view::npos ? argv0 : argv0.substr(slash + 1);
    // A name that would need escaping could steer the terminal or hide what
    // surrounds it: the program's own name is shown instead.
    if (last.empty() || !is_printable(last)) return fallback;
    return last;
}

namespace {

std::string_view shown_value_name(const Tree& t, const ArgNode& a) { return t.layout(a).value_name.empty() ? a.id : t.layout(a).value_name; }

// A text of the program's tree as help, usage and refusals show it. A tree
// built at run time may hold texts from elsewhere (a plugin's names and
// helps): escaped like every outside text, so that none steers the terminal.
// The program's own plain texts come out as they are.
void append_shown(std::string& out, std::string_view text) {
    if (is_plain_ascii(text)) [[likely]]
        out += text;
    else
        append_printable(out, text);
}
std::string shown(std::string_view text) {
    std::string s;
    append_printable(s, text);
    return s;
}
std::string shown_lines(std::string_view text) {
    std::string s;
    append_printable_lines(s, text);
    return s;
}

// Appends `text` wrapped so that no line passes `width` columns, every line
// after the first indented by `indent` columns. The first line starts at
// column `start`. A width of 0 leaves the text as it is.
// One line of a help text, wrapped at `width` (0: not at all) from column
// `col`, later lines starting at `indent`.
void append_wrapped_line(std::string& out, std::string_view text, std::size_t col, std::size_t indent, std::size_t width) {
    if (width == 0 || col + columns(text) <= width) {
        out += text;
        return;
    }
    bool line_has_word = false;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        std::size_t j = text.find(' ', i);
        if (j == std::string_view::npos) j = text.size();
        const std::string_view word = text.substr(i, j - i);
        const std::size_t w = columns(word);
        if (line_has_word && col + 1 + w > width) {
            out += '\n';
            out.append(indent, ' ');
            col = indent;
            line_has_word = false;
        }
        if (line_has_word) {
            out += ' ';
            ++col;
        }
        out += word;
        col += w;
        line_has_word = true;
        i = j;
    }
}

// A help text from column `start`: each of its lines wrapped on its own and
// indented to `indent`, as clap lays out a text with line breaks; breaks at
// its end leave no empty line.
void append_wrapped(std::string& out, std::string_view text, std::size_t start, std::size_t indent, std::size_t width) {
    while (!text.empty() && text.back() == '\n') text.remove_suffix(1);
    std::size_t col = start;
    for (;;) {
        const std::size_t end = text.find('\n');
        append_wrapped_line(out, text.substr(0, end), col, indent, width);
        if (end == std::string_view::npos) return;
        text.remove_prefix(end + 1);
        out += '\n';
        // An empty line of the text stays empty, without trailing spaces.
        if (!text.empty() && text.front() != '\n') out.append(indent, ' ');
        col = indent;
    }
}

struct Row {
    std::string left; // plain text, for the width
    std::string right;
    std::string extra; // appended after the help, e.g. "[default: x]"
};

// How a section's rows are laid out: help beside the names, help below them
// (asked for, or forced by a narrow column), or the long help's form, help
// below the names and an empty line between rows.
enum class Layout : std::uint8_t { Beside, Below, Long };

void append_rows(std::string& out, const Context& ctx, std::string_view header, const std::vector<Row>& rows,
                 std::size_t left_width, Layout layout = Layout::Beside) {
    if (rows.empty()) return;
    // Without a header, the rows alone, from the first one's start.
    const bool headed = !header.empty();
    if (headed) {
        out += "\n\n";
        append_styled(out, ctx.style, Tone::Header, header);
    }
    bool first_row = true;
    const auto row_start = [&](std::string_view between) {
        out += std::exchange(first_row, false) && !headed ? std::string_view("  ") : between;
    };
    const std::size_t width = ctx.style.width;
    const std::size_t help_col = 2 + left_width + 2;
    if (layout == Layout::Long) {
        // Every row: the names, then the help indented below them (a line of
        // indent even without help), the fragments after an indented blank line.
        bool first = true;
        for (const Row& r : rows) {
            row_start(std::exchange(first, false) ? "\n  " : "\n\n  ");
            append_styled(out, ctx.style, Tone::Literal, r.left);
            out += "\n          ";
            append_wrapped(out, r.right, 10, 10, width);
            if (r.extra.empty()) continue;
            if (!r.right.empty()) out += "\n          \n          ";
            append_wrapped(out, r.extra, 10, 10, width);
        }
        return;
    }
    // Help goes below the names when they take more than 40% of the width
    // and some help would wrap beside them, as clap decides it.
    bool next_line = layout == Layout::Below;
    if (!next_line && width != 0 && width >= help_col && help_col * 5 > width * 2)
        for (const Row& r : rows) {
            const std::size_t help = columns(r.right) + (r.extra.empty() ? 0 : columns(r.extra) + (r.right.empty() ? 0 : 1));
            next_line |= help > width - help_col;
        }
    for (const Row& r : rows) {
        row_start("\n  ");
        append_styled(out, ctx.style, Tone::Literal, r.left);
        std::string help(r.right);
        if (!r.extra.empty()) {
            if (!help.empty()) help += ' ';
            help += r.extra;
        }
        if (help.empty()) continue;
        if (next_line) {
            out += "\n          ";
            append_wrapped(out, help, 10, 10, width);
        } else {
            out.append(left_width - columns(r.left) + 2, ' ');
            append_wrapped(out, help, help_col, help_col, width);
        }
    }
}

} // namespace

namespace {
// The nearest command at or above `cmd` with a bin name, or none.
Index bin_named(const Tree& t, Index cmd) {
    for (Index i = cmd; i != none; i = t.command(i).parent)
        if (t.command(i).settings != none && !t.settings(t.command(i)).bin_name.empty()) [[unlikely]]
            return i;
    return none;
}
} // namespace

std::string command_path(const Context& ctx, Index cmd) {
    // Written from its end while walking up, in a string sized by a first
    // walk: no list of the commands on the way is kept. Only the root's name
    // (a multicall program's) may be empty, and then leaves no space.
    // The nearest command with a bin name stands for the path down to it.
    const Index top = bin_named(*ctx.tree, cmd);
    const Index stop = top == none ? none : ctx.tree->command(top).parent;
    const auto name_of = [&](Index i) {
        return i == top ? ctx.tree->settings(ctx.tree->command(i)).bin_name : i == 0 ? ctx.bin_name : ctx.tree->command(i).name;
    };
    std::size_t size = 0;
    for (Index i = cmd; i != stop; i = ctx.tree->command(i).parent)
        if (!name_of(i).empty()) size += name_of(i).size() + 1;
    std::string path(size == 0 ? 0 : size - 1, ' ');
    std::size_t end = path.size();
    for (Index i = cmd; i != stop; i = ctx.tree->command(i).parent) {
        const std::string_view name = name_of(i);
        if (name.empty()) continue;
        end -= name.size();
        path.replace(end, name.size(), name);
        if (end != 0) --end;
    }
    if (is_plain_ascii(path)) [[likely]]
        return path;
    // A name to escape: the shown names joined from the root down.
    std::vector<std::string> names;
    for (Index i = cmd; i != stop; i = ctx.tree->command(i).parent)
        if (!name_of(i).empty()) names.push_back(shown(name_of(i)));
    path.clear();
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        if (!path.empty()) path += ' ';
        path += *it;
    }
    return path;
}

std::string default_display(std::span<const std::string_view> values) {
    // As a list shows a value: a literal with escapes where it would not
    // show as one word ("[default: \"\\n\"]"); several apart by spaces, as clap shows them.
    std::string s = "[default: ";
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i != 0) s += ' ';
        append_listed_value(s, values[i]);
    }
    s += ']';
    return s;
}
std::string default_display(std::string_view value) { return default_display(std::span<const std::string_view>(&value, 1)); }

namespace {
constexpr std::size_t repeated_names = 8;

// "--long", else "-s".
std::string option_name(const ArgNode& a) {
    if (a.long_name.empty()) return short_word(a.short_name);
    std::string s = a.negatable ? "--[no-]" : "--";
    append_shown(s, a.long_name);
    return s;
}

// The placeholders of an argument with settings of its own: names as given
// (one name repeated to the minimum), a name past the minimum in brackets,
// "..." when more values may follow than names shown (or one name stands
// for more than eight values); for an option whose values may be left out,
// the whole part in brackets.
std::string extended_display(const Tree& t, const ArgNode& a) {
    std::string s;
    const ValueCount n = t.arity(a);
    if (!a.positional()) {
        s = option_name(a);
        if (n.max == 0) {
            if (a.action == Action::Count) s += "...";
            return s;
        }
    }
    const std::string_view single = t.values(a).value_names.size() == 1 ? t.values(a).value_names[0] : shown_value_name(t, a);
    // One name stands for as many values as must be given, repeated; past a
    // few, once with "...": a count in the thousands would fill screens.
    const bool collapsed = t.values(a).value_names.size() <= 1 && n.min > repeated_names;
    const std::size_t names =
        t.values(a).value_names.size() > 1 ? t.values(a).value_names.size() : collapsed ? 1 : std::max<std::size_t>(n.min, 1);
    std::string values;
    for (std::size_t i = 0; i < names; ++i) {
        const std::string_view name = t.values(a).value_names.size() > 1 ? t.values(a).value_names[i] : single;
        const bool optional = a.positional() ? (!a.required || i >= n.min) : (n.min > 0 && i >= n.min);
        if (i != 0) values += ' ';
        values += optional ? '[' : '<';
        append_shown(values, name);
        values += optional ? ']' : '>';
    }
    if (collapsed || names < n.max || (a.positional() && a.action == Action::Append)) values += "...";
    if (a.positional()) return values;
    const char* const between = t.values(a).require_equals ? "=" : " ";
    if (n.min == 0) s += (t.values(a).require_equals ? "[=" : " [") + values + "]";
    else s += between + values;
    return s;
}
} // namespace

void append_listed_value(std::string& out, std::string_view value) {
    const bool quoted = value.empty() || value.find_first_of(" \t\n\r\v\f") != std::string_view::npos;
    if (!quoted) {
        append_shown(out, value);
        return;
    }
    out += '"';
    // The escapes of a literal where they have one; what lies between them
    // escaped as any text of the tree is.
    std::size_t run = 0;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char* escape = nullptr;
        switch (value[i]) {
        case '"': escape = "\\\""; break;
        case '\\': escape = "\\\\"; break;
        case '\n': escape = "\\n"; break;
        case '\t': escape = "\\t"; break;
        case '\r': escape = "\\r"; break;
        default: continue;
        }
        append_shown(out, value.substr(run, i - run));
        out += escape;
        run = i + 1;
    }
    append_shown(out, value.substr(run));
    out += '"';
}

std::string range_display(const Tree& t, const ArgNode& a) {
    if (!t.values(a).ranged) {
        // No range of the argument's own: the kind's bounds (a bounded kind's).
        if (a.kind->numeric == Numeric::Signed)
            return std::to_string(a.kind->lowest) + "..=" + std::to_string(static_cast<std::int64_t>(a.kind->highest));
        return std::to_string(static_cast<std::uint64_t>(a.kind->lowest)) + "..=" + std::to_string(a.kind->highest);
    }
    const bool u64 = a.kind->numeric == Numeric::Unsigned && a.kind->highest == UINT64_MAX;
    std::string s = t.values(a).range_from_open ? (u64 ? "0" : std::to_string(INT64_MIN)) : std::to_string(t.values(a).range_min);
    if (t.values(a).range_to_open) s += ".." + (u64 ? std::to_string(UINT64_MAX) : std::to_string(INT64_MAX));
    else s += "..=" + std::to_string(t.values(a).range_max);
    return s;
}

std::string possible_values_display(const Tree& t, const ArgNode& a) {
    std::string s;
    for (const PossibleValue& v : t.values(a).possible) {
        if (v.hidden) continue;
        s += s.empty() ? "[possible values: " : ", ";
        append_listed_value(s, v.name);
    }
    if (!s.empty()) s += ']';
    return s;
}

bool lists_value_help(const Tree& t, const ArgNode& a) {
    if (!a.extended() || t.values(a).hide_possible_values) return false;
    for (const PossibleValue& v : t.values(a).possible)
        if (!v.hidden && !v.help_text.empty()) return true;
    return false;
}

std::string value_help_list(const Tree& t, const ArgNode& a) {
    std::string s = "Possible values:";
    for (const PossibleValue& v : t.values(a).possible) {
        if (v.hidden) continue;
        s += "\n- ";
        append_listed_value(s, v.name);
        if (v.help_text.empty()) continue;
        s += ": ";
        append_shown(s, v.help_text);
    }
    return s;
}

std::string arg_fragments(const Tree& t, const ArgNode& a, const Environment* env, std::string_view aliases,
                          bool possible_listed) {
    std::string s;
    if (a.extended() && !t.values(a).env.empty() && !t.values(a).hide_env) [[unlikely]] {
        // The variable as the match saw it, an outside text; a secret's value is not shown.
        s = "[env: ";
        append_shown(s, t.values(a).env);
        // An unset variable shows no '=': clap's "NAME=" would say it is set, and empty.
        if (!t.values(a).hide_env_values && env != nullptr)
            if (const auto value = env->find(t.values(a).env)) {
                s += '=';
                append_printable(s, *value);
            }
        s += ']';
    }
    // As clap shows it: for what takes values, not a count's starting number.
    if (a.has_default && a.takes_value() && !t.layout(a).hide_default_value)
        s += (s.empty() ? "" : " ") + default_display(t.defaults(a));
    if (!aliases.empty()) {
        if (!s.empty()) s += ' ';
        s += aliases;
    }
    if (!a.extended() || !possible_listed) return s;
    const std::string possible = t.values(a).hide_possible_values ? std::string() : possible_values_display(t, a);
    if (!possible.empty()) s += (s.empty() ? "" : " ") + possible;
    return s;
}

std::string arg_display(const Tree& t, const ArgNode& a) {
    if (a.extended()) [[unlikely]]
        return extended_display(t, a);
    std::string s;
    if (a.action == Action::Count) return option_name(a) + "...";
    if (a.positional()) {
        s = a.required ? "<" : "[";
        append_shown(s, shown_value_name(t, a));
        s += a.required ? ">" : "]";
        if (t.many(a)) s += "...";
        return s;
    }
    s = option_name(a);
    if (a.takes_value()) {
        s += " <";
        append_shown(s, shown_value_name(t, a));
        s += ">";
        // Several values in one occurrence; an option given again (Append)
        // is not marked, as clap marks neither.
        if (t.arity(a).max > 1) s += "...";
    }
    return s;
}

std::string alias_display(const Tree& tree, const ArgNode& arg) {
    std::string shorts, longs;
    std::size_t n = 0;
    tree.for_each_relation(arg.first_relation, [&](const RelationNode& r) {
        if (!r.visible || !is_alias(r.kind)) return;
        ++n;
        std::string& list = r.kind == RelationKind::ShortAlias ? shorts : longs;
        list += list.empty() ? "" : ", ";
        if (r.kind == RelationKind::ShortAlias) {
            list += short_word(r.short_name);
        } else {
            list += "--";
            append_shown(list, r.id);
        }
    });
    if (n == 0) return {};
    std::string s = n == 1 ? "[alias: " : "[aliases: ";
    s += shorts;
    if (!shorts.empty() && !longs.empty()) s += ", ";
    s += longs;
    s += ']';
    return s;
}

namespace {

// A command's arguments as its usage walks them: in the order listed, each
// by its place in that order, found by id in log time, with marks per place.
// Relations may form cycles (two arguments that require each other): every
// walk marks what it has reached and keeps its own stack, so it ends, and
// its depth is in memory, not on the call stack.
struct UsageArgs {
    static constexpr std::uint8_t grouped = 1; // a member of a required group
    static constexpr std::uint8_t reached = 2; // found by a walk of requirements
    static constexpr std::uint8_t pulled = 4;  // required through another, and shown for it

    // All three empty, nothing allocated, for a command with no
    // requirements to walk and no required group.
    std::vector<Index> args;
    std::vector<std::pair<std::string_view, std::uint32_t>> by_id; // sorted
    std::vector<std::uint8_t> marks;

    UsageArgs(const Tree& t, Index cmd, bool lookups) {
        if (!lookups) return;
        t.for_each_arg(cmd, [&](Index a, const ArgNode&) { args.push_back(a); });
        marks.assign(args.size(), 0);
        by_id.reserve(args.size());
        for (std::uint32_t i = 0; i < args.size(); ++i) by_id.emplace_back(t.arg(args[i]).id, i);
        // Equal ids (none in a checked tree) by place: the first is the one
        // find_arg names, a command's own before an inherited one.
        detail::sort_stably(by_id, std::less<>());
    }
    std::uint8_t mark(std::size_t i) const { return marks.empty() ? 0 : marks[i]; }
    // The place of the argument `id`, or args.size().
    std::size_t find(std::string_view id) const {
        const auto it = std::ranges::lower_bound(by_id, id, {}, &std::pair<std::string_view, std::uint32_t>::first);
        return it != by_id.end() && it->first == id ? it->second : args.size();
    }
};

} // namespace

std::string group_display(const Tree& tree, Index cmd, const GroupNode& group) {
    std::string names;
    // Members found by id in log time: a group may name thousands.
    const UsageArgs at(tree, cmd, true);
    tree.for_each_member(cmd, group, [&](std::string_view member) {
        const std::size_t place = at.find(member);
        if (place == at.args.size() || tree.arg(at.args[place]).hidden) return;
        const ArgNode& arg = tree.arg(at.args[place]);
        if (!names.empty()) names += '|';
        if (arg.positional()) {
            // The group's brackets say whether it is needed, for this member too.
            append_shown(names, shown_value_name(tree, arg));
            if (tree.many(arg)) names += "...";
        } else {
            names += arg_display(tree, arg);
        }
    });
    return names.empty() ? names : "<" + names + ">";
}

namespace {
// A positional as usage shows it: as help does, but one that only "--"
// reaches as `[-- <NAME>]`, or `-- <NAME>` when it must be given.
std::string usage_display(const Tree& t, const ArgNode& a) {
    if (!a.extended() || !t.values(a).last) [[likely]]
        return arg_display(t, a);
    ArgNode named = a;
    named.required = true;
    std::string s = a.required ? "-- " : "[-- ";
    s += arg_display(t, named);
    if (!a.required) s += ']';
    return s;
}

void append_arguments(std::string& u, const Context& ctx, Index cmd, bool only_required, bool& options, bool positionals = true,
                      std::vector<std::uint8_t>* shown = nullptr);

// The path usage shows for `cmd`: the names from the root down, each
// command above it followed by what it requires ("git -C <DIR> commit"),
// as clap writes a subcommand's usage.
std::string usage_path(const Context& ctx, Index cmd) {
    const Tree& t = *ctx.tree;
    // From the root down, or from the nearest command with a bin name.
    const Index top = bin_named(t, cmd);
    std::vector<Index> chain;
    for (Index i = cmd; i != none; i = t.command(i).parent) {
        chain.push_back(i);
        if (i == top) break;
    }
    std::ranges::reverse(chain);
    std::string u = command_path(ctx, chain.front());
    for (std::size_t i = 1; i < chain.size(); ++i) {
        bool options = false;
        append_arguments(u, ctx, chain[i - 1], true, options);
        if (!u.empty()) u += ' ';
        append_shown(u, t.command(chain[i]).name);
    }
    return u;
}
} // namespace

// A subcommand chosen as a flag too shows every way: "prog {sync|--sync|-S}".
std::string render_usage(const Context& ctx, Index cmd) {
    const Tree& t = *ctx.tree;
    const CommandNode& c = t.command(cmd);
    if (c.parent == none || (t.settings(c).short_flag == 0 && t.settings(c).long_flag.empty())) return render_usage(ctx, cmd, usage_path(ctx, cmd));
    std::string path = usage_path(ctx, c.parent) + " {" + shown(c.name);
    if (!t.settings(c).long_flag.empty()) path += "|--" + shown(t.settings(c).long_flag);
    if (t.settings(c).short_flag != 0) path += '|' + short_word(t.settings(c).short_flag);
    path += '}';
    return render_usage(ctx, cmd, path);
}


namespace {

// What usage lists of `cmd` after its name: [OPTIONS] when an option may
// be left out, each required argument with what it requires, the required
// groups, then the positionals. A command's ancestors in a subcommand's
// usage show only what they require (`only_required`).
void append_arguments(std::string& u, const Context& ctx, Index cmd, bool only_required, bool& options, bool positionals,
                      std::vector<std::uint8_t>* shown) {
    const Tree& t = *ctx.tree;
    const CommandNode& c = t.command(cmd);
    // What a required argument requires is required too: shown just before
    // it, once. Only a command with relations has any to look up.
    bool related = false, required_groups = false;
    t.for_each_arg(cmd, [&](Index, const ArgNode& a) { related |= a.required && a.first_relation != none; });
    for (Index g = c.first_group; g != none; g = t.group(g).next) required_groups |= t.group(g).required;
    UsageArgs at(t, cmd, related || required_groups);
    const std::size_t count = at.args.size();
    for (Index g = c.first_group; g != none; g = t.group(g).next) {
        if (!t.group(g).required) continue;
        t.for_each_member(cmd, t.group(g), [&](std::string_view id) {
            if (const std::size_t place = at.find(id); place != count) at.marks[place] |= UsageArgs::grouped;
        });
    }
    const auto arg_at = [&](std::size_t i) -> const ArgNode& { return t.arg(at.args[i]); };
    const auto shown_alone = [&](std::size_t i, const ArgNode& a) {
        return !a.hidden && (at.mark(i) & UsageArgs::grouped) == 0;
    };
    auto append = [&](const std::string& part) {
        if (part.empty()) return;
        u += ' ';
        u += part;
    };
    // Help and version arguments go without saying.
    options = false;
    std::size_t i = 0;
    t.for_each_arg(cmd, [&](Index, const ArgNode& a) {
        options |= !a.positional() && !a.required && !a.informational() && shown_alone(i++, a);
    });
    if (options && !only_required) u += " [OPTIONS]";
    // The requirements of each required argument, depth first, what one
    // requires before it; through arguments that are not required themselves.
    std::vector<std::size_t> pulled; // in the order shown
    struct Step {
        std::size_t arg;
        Index relation; // the next of its relations to follow
    };
    std::vector<Step> stack;
    i = 0;
    t.for_each_arg(cmd, [&](Index, const ArgNode& node) {
        const std::size_t place = i++;
        if (!node.required) return;
        const std::size_t before = pulled.size();
        if (related) stack.push_back({place, node.first_relation});
        while (!stack.empty()) {
            Step& top = stack.back();
            if (top.relation == none) {
                if (top.arg != place) {
                    at.marks[top.arg] |= UsageArgs::pulled;
                    pulled.push_back(top.arg);
                }
                stack.pop_back();
                continue;
            }
            const RelationNode& r = t.relation(top.relation);
            top.relation = r.next;
            if (r.kind != RelationKind::Requires) continue;
            const std::size_t target = at.find(r.id);
            if (target == count || arg_at(target).required || (at.marks[target] & UsageArgs::reached) != 0) continue;
            at.marks[target] |= UsageArgs::reached;
            stack.push_back({target, arg_at(target).first_relation});
        }
        for (std::size_t p = before; p < pulled.size(); ++p)
            if (!arg_at(pulled[p]).positional() && shown_alone(pulled[p], arg_at(pulled[p]))) {
                append(arg_display(t, arg_at(pulled[p])));
                if (shown != nullptr) (*shown)[pulled[p]] = 1;
            }
        if (!node.positional() && shown_alone(place, node)) {
            append(arg_display(t, node));
            if (shown != nullptr) (*shown)[place] = 1;
        }
    });
    for (Index g = c.first_group; g != none; g = t.group(g).next)
        if (t.group(g).required) append(group_display(t, cmd, t.group(g)));
    i = 0;
    t.for_each_arg(cmd, [&](Index, const ArgNode& node) {
        const std::size_t place = i++;
        if (!positionals || !node.positional() || !shown_alone(place, node)) return;
        if (only_required && !node.required && (at.mark(place) & UsageArgs::pulled) == 0) return;
        if (!node.required && (at.mark(place) & UsageArgs::pulled) != 0) {
            ArgNode needed = node;
            needed.required = true;
            append(usage_display(t, needed));
        } else {
            append(usage_display(t, node));
        }
    });
}

} // namespace

std::string render_usage(const Context& ctx, Index cmd, std::string_view path) {
    const Tree& t = *ctx.tree;
    const CommandNode& c = t.command(cmd);
    if (const std::string_view given = t.settings(c).override_usage; !given.empty()) [[unlikely]]
        return shown_lines(given);
    std::string u(path);
    bool options = false;
    append_arguments(u, ctx, cmd, false, options);
    const bool subcommands = t.lists_subcommands(cmd) || c.external_subcommands;
    const bool needed = c.subcommand_required || c.multicall;
    const std::string_view command_word = t.settings(c).subcommand_value_name.empty() ? "COMMAND" : t.settings(c).subcommand_value_name;
    // The word of the program's own: as it is.
    const auto append_word = [&] {
        if (t.settings(c).subcommand_value_name.empty()) u += command_word;
        else append_shown(u, command_word);
    };
    // A subcommand standing in for the command's requirements, or for all
    // its arguments: a second line (indented under the first) for that use.
    if (subcommands && (c.subcommand_negates_reqs || c.args_conflicts_with_subcommands)) {
        u += "\n       ";
        u += path;
        if (!c.args_conflicts_with_subcommands) {
            if (options) u += " [OPTIONS]";
            t.for_each_arg(cmd, [&](Index, const ArgNode& node) {
                if (!node.positional() || node.hidden) return;
                ArgNode optional = node;
                optional.required = false;
                u += ' ';
                u += usage_display(t, optional);
            });
        }
        u += " <";
        append_word();
        u += '>';
        return u;
    }
    if (subcommands) {
        u += needed ? " <" : " [";
        append_word();
        u += needed ? '>' : ']';
    }
    // A nameless root (multicall) starts with what follows it.
    if (path.empty() && u.starts_with(' ')) u.erase(0, 1);
    return u;
}

std::string render_usage_in_play(const Context& ctx, Index cmd, std::span<const Index> in_play) {
    const Tree& t = *ctx.tree;
    const CommandNode& c = t.command(cmd);
    if (!t.settings(c).override_usage.empty()) [[unlikely]]
        return render_usage(ctx, cmd);
    std::string u = usage_path(ctx, cmd);
    // What the command requires, as its own usage shows it (each required
    // option after what it requires, the required groups)...
    std::vector<Index> args;
    t.for_each_arg(cmd, [&](Index a, const ArgNode&) { args.push_back(a); });
    bool options = false;
    std::vector<std::uint8_t> required(args.size(), 0);
    append_arguments(u, ctx, cmd, true, options, false, &required);
    // ...then the options given, in the order given, then every positional,
    // one given shown as needed.
    std::vector<std::uint8_t> given(args.size(), 0), grouped(args.size(), 0);
    const UsageArgs at(t, cmd, true);
    for (const Index a : in_play)
        if (const std::size_t place = at.find(t.arg(a).id); place != at.args.size()) given[place] = 1;
    for (Index g = c.first_group; g != none; g = t.group(g).next) {
        if (!t.group(g).required) continue;
        t.for_each_member(cmd, t.group(g), [&](std::string_view id) {
            if (const std::size_t place = at.find(id); place != at.args.size()) grouped[place] = 1;
        });
    }
    const auto shown_alone = [&](std::size_t i) { return !t.arg(args[i]).hidden && grouped[i] == 0; };
    const auto append = [&](const std::string& part) {
        if (part.empty()) return;
        u += ' ';
        u += part;
    };
    for (const Index a : in_play) {
        const ArgNode& node = t.arg(a);
        const std::size_t place = at.find(node.id);
        if (place == at.args.size() || node.positional() || node.informational() || !shown_alone(place)) continue;
        // Once: a required one, or one it requires, is shown already.
        if (required[place] != 0) continue;
        required[place] = 1;
        append(arg_display(t, node));
    }
    for (std::size_t i = 0; i < args.size(); ++i) {
        const ArgNode& a = t.arg(args[i]);
        if (!a.positional() || !shown_alone(i)) continue;
        if (given[i] != 0 && !a.required) {
            ArgNode needed = a;
            needed.required = true;
            append(usage_display(t, needed));
        } else {
            append(usage_display(t, a));
        }
    }
    if (c.subcommand_required || c.multicall) {
        u += " <";
        if (t.settings(c).subcommand_value_name.empty()) u += "COMMAND";
        else append_shown(u, t.settings(c).subcommand_value_name);
        u += '>';
    }
    if (u.starts_with(' ')) u.erase(0, 1);
    return u;
}

std::string render_version(const Context& ctx, Index cmd) { return render_version(ctx, cmd, HelpForm::Short); }

// "prog 1.0"; a subcommand's by its path joined with '-': "prog-sub 1.0".
std::string render_version(const Context& ctx, Index cmd, HelpForm form) {
    const Tree& t = *ctx.tree;
    const CommandNode& c = t.command(cmd);
    std::string v = version_name(t, cmd);
    v += ' ';
    const bool long_form = form == HelpForm::Long;
    append_printable_lines(v, (long_form ? t.settings(c).long_version : c.version).empty()
                                  ? (long_form ? c.version : t.settings(c).long_version)
                                  : (long_form ? t.settings(c).long_version : c.version));
    return v;
}

bool has_long_help(const Tree& t, Index cmd) {
    const CommandNode& c = t.command(cmd);
    if (!t.settings(c).long_about.empty() || !t.settings(c).before_long_help.empty() || !t.settings(c).after_long_help.empty()) return true;
    bool found = false;
    t.for_each_arg(cmd, [&](Index, const ArgNode& a) {
        found |= !a.hidden && (!t.layout(a).long_help.empty() || t.layout(a).hide_short_help || t.layout(a).hide_long_help ||
                               lists_value_help(t, a));
    });
    return found;
}


std::string render_help(const Context& ctx, Index cmd) { return render_help(ctx, cmd, HelpForm::Short); }

namespace {

const auto either = [](std::string_view first, std::string_view second) { return first.empty() ? second : first; };

// The rows of one command's help, by section, as the default layout, a
// help template and a flattened parent show them.
class HelpRows {
public:
    HelpRows(const Context& ctx, Index cmd, HelpForm form)
        : ctx_(ctx), t_(*ctx.tree), cmd_(cmd), c_(t_.command(cmd)), long_form_(form == HelpForm::Long),
          has_long_(has_long_help(t_, cmd)) {
        for (Index i = cmd; i != none && !next_line_asked_; i = t_.command(i).parent)
            next_line_asked_ = t_.settings(t_.command(i)).next_line_help;
        // The arguments shown, in their display order, else as declared, the
        // generated help and version after all; headings in the order first used.
        std::int32_t position = 0;
        t_.for_each_arg(cmd, [&](Index a, const ArgNode& node) {
            const bool generated = a == c_.help_arg || a == c_.version_arg;
            const std::int32_t order =
                generated ? generated_order : t_.layout(node).display_order >= 0 ? t_.layout(node).display_order : position;
            ++position;
            if (node.hidden) return;
            // An argument whose section is shown below its names is shown in either help.
            if (!t_.layout(node).next_line_help && (long_form_ ? t_.layout(node).hide_long_help : t_.layout(node).hide_short_help))
                return;
            if (!t_.layout(node).help_heading.empty() && std::ranges::find(headings_, t_.layout(node).help_heading) == headings_.end())
                headings_.push_back(t_.layout(node).help_heading);
            if (node.positional()) positionals_.push_back(a);
            placed_.push_back({a, order, node.positional() ? std::string() : sort_key(node)});
        });
        detail::sort_stably(placed_, [](const Placed& x, const Placed& y) {
            if (x.order != y.order) return x.order < y.order;
            return x.key < y.key;
        });
    }

    // The listed subcommands, in their display order, else as declared, the
    // help one last; ties (an order equal to another's place) by name.
    std::vector<Index> subcommands() const {
        std::vector<std::pair<std::int32_t, Index>> subs;
        std::int32_t position = 0;
        t_.for_each_sub(cmd_, [&](Index sub, const CommandNode& s) {
            const std::int32_t order =
                sub == c_.help_sub ? generated_order : t_.settings(s).display_order >= 0 ? t_.settings(s).display_order : position;
            ++position;
            if (t_.listed(sub)) subs.emplace_back(order, sub);
        });
        detail::sort_stably(subs, [&](const auto& x, const auto& y) {
            if (x.first != y.first) return x.first < y.first;
            if ((x.second == c_.help_sub) != (y.second == c_.help_sub)) return y.second == c_.help_sub;
            return t_.command(x.second).name < t_.command(y.second).name;
        });
        std::vector<Index> out;
        for (const auto& s : subs) out.push_back(s.second);
        return out;
    }

    std::vector<Row> subcommand_rows() const {
        std::vector<Row> rows;
        for (const Index sub : subcommands()) {
            const CommandNode& s = t_.command(sub);
            Row row{shown(s.name), shown_lines(either(s.about, t_.settings(s).long_about)), {}};
            if (t_.settings(s).short_flag != 0) row.left += ", " + short_word(t_.settings(s).short_flag);
            if (!t_.settings(s).long_flag.empty()) row.left += ", --" + shown(t_.settings(s).long_flag);
            // Short flag aliases, then long ones, then names, as clap lists them.
            std::string names;
            std::size_t listed = 0;
            for (const AliasForm form : {AliasForm::ShortFlag, AliasForm::LongFlag, AliasForm::Name})
                t_.for_each_alias(sub, [&](const AliasNode& alias) {
                    if (alias.hidden || alias.form != form) return;
                    if (listed++ != 0) names += ", ";
                    if (form == AliasForm::ShortFlag) {
                        names += short_word(alias.short_flag);
                    } else {
                        names += form == AliasForm::LongFlag ? "--" : "";
                        append_shown(names, alias.name);
                    }
                });
            if (listed != 0) row.extra = (listed == 1 ? "[alias: " : "[aliases: ") + names + ']';
            rows.push_back(std::move(row));
        }
        return rows;
    }

    Row row_of(Index a) const {
        const ArgNode& node = t_.arg(a);
        Row r;
        if (a == c_.help_arg && has_long_)
            r.right = long_form_ ? "Print help (see a summary with '-h')" : "Print help (see more with '--help')";
        else
            r.right = shown_lines(long_form_ ? either(t_.layout(node).long_help, node.help) : either(node.help, t_.layout(node).long_help));
        const bool value_help = long_form_ && lists_value_help(t_, node);
        r.extra = arg_fragments(t_, node, ctx_.env, node.first_relation != none ? alias_display(t_, node) : std::string(),
                                !value_help);
        if (value_help) r.extra += (r.extra.empty() ? "" : "\n\n") + value_help_list(t_, node);
        if (node.positional() || node.long_name.empty()) r.left = arg_display(t_, node);
        else
            r.left = (node.short_name != 0 ? short_word(node.short_name) + ", " : std::string(4, ' ')) + arg_display(t_, node);
        return r;
    }

    // Which rows a section takes.
    enum class Rows : std::uint8_t {
        Arguments,      // the positionals without a heading, as declared
        Options,        // the options without a heading
        Heading,        // those under `heading`, either sort
        AllOptions,     // every option
        AllPositionals  // every positional, as declared
    };
    // The rows of a section; `below` tells whether one asks for its help below.
    std::vector<Row> section(Rows which, bool& below, std::string_view heading = {}) const {
        std::vector<Row> rows;
        const auto add = [&](Index a) {
            rows.push_back(row_of(a));
            below |= t_.layout(t_.arg(a)).next_line_help;
        };
        if (which == Rows::Arguments || which == Rows::AllPositionals) {
            for (const Index a : positionals_)
                if (which == Rows::AllPositionals || t_.layout(t_.arg(a)).help_heading.empty()) add(a);
            return rows;
        }
        for (const Placed& p : placed_) {
            const ArgNode& node = t_.arg(p.arg);
            const bool taken = which == Rows::Heading ? t_.layout(node).help_heading == heading
                                                      : !node.positional() && (which == Rows::AllOptions || t_.layout(node).help_heading.empty());
            if (taken) add(p.arg);
        }
        return rows;
    }

    Layout layout(bool below) const { return long_form_ ? Layout::Long : below || next_line_asked_ ? Layout::Below : Layout::Beside; }
    Layout command_layout() const { return next_line_asked_ ? Layout::Below : Layout::Beside; }
    const std::vector<std::string_view>& headings() const { return headings_; }
    // A flattened command's subcommands stand for its Commands section.
    bool flattened() const { return t_.settings(c_).flat_ops != nullptr && t_.lists_subcommands(cmd_); }

private:
    struct Placed {
        Index arg;
        std::int32_t order;
        std::string key;
    };
    // Ties go by the short name (lower case first), else the long name; a
    // short name past ASCII by its UTF-8, after the ASCII ones.
    static std::string sort_key(const ArgNode& a) {
        if (a.short_name >= 0x80) {
            std::string key;
            append_utf8(key, a.short_name);
            return key;
        }
        if (a.short_name != 0) {
            const char c = static_cast<char>(a.short_name);
            const bool upper = c >= 'A' && c <= 'Z';
            std::string key(1, upper ? static_cast<char>(c - 'A' + 'a') : c);
            if (upper) key += '\x01';
            return key;
        }
        if (!a.long_name.empty()) return std::string(a.long_name);
        return "\x7f" + std::string(a.id);
    }
    static constexpr std::int32_t generated_order = 999;

    const Context& ctx_;
    const Tree& t_;
    Index cmd_;
    const CommandNode& c_;
    bool long_form_, has_long_;
    bool next_line_asked_ = false;
    std::vector<std::string_view> headings_;
    std::vector<Placed> placed_;     // every argument shown, sorted
    std::vector<Index> positionals_; // the positionals shown, as declared
};

// Each section sizes its own column, as clap's does.
std::size_t width_of(const std::vector<Row>& rows) {
    std::size_t w = 0;
    for (const Row& r : rows) w = std::max(w, columns(r.left));
    return w;
}

} // namespace

void append_help_text(std::string& out, const Context& ctx, std::string_view text) {
    append_wrapped(out, shown_lines(text), 0, 0, ctx.style.width);
}

// Only a help template asks for one sort of rows alone: a function of its
// own, which a program without templates does not carry.
void append_help_rows(std::string& out, const Context& ctx, Index cmd, HelpForm form, HelpPart part) {
    const HelpRows rows(ctx, cmd, form);
    bool below = false;
    switch (part) {
    case HelpPart::Options: {
        const std::vector<Row> options = rows.section(HelpRows::Rows::AllOptions, below);
        append_rows(out, ctx, {}, options, width_of(options), rows.layout(below));
        return;
    }
    case HelpPart::Positionals: {
        const std::vector<Row> positionals = rows.section(HelpRows::Rows::AllPositionals, below);
        append_rows(out, ctx, {}, positionals, width_of(positionals), rows.layout(below));
        return;
    }
    case HelpPart::Subcommands: {
        const std::vector<Row> commands = rows.subcommand_rows();
        append_rows(out, ctx, {}, commands, width_of(commands), rows.command_layout());
        return;
    }
    case HelpPart::AllArgs: append_all_args(out, ctx, cmd, form); return;
    }
}

void append_all_args(std::string& out, const Context& ctx, Index cmd, HelpForm form) {
    const HelpRows rows(ctx, cmd, form);
    bool below = false;
    const Tree& t = *ctx.tree;
    const CommandNode& c = t.command(cmd);
    if (!rows.flattened()) {
        const std::vector<Row> commands = rows.subcommand_rows();
        const std::string commands_header =
            t.settings(c).subcommand_heading.empty() ? std::string("Commands:") : shown(t.settings(c).subcommand_heading) + ":";
        append_rows(out, ctx, commands_header, commands, width_of(commands), rows.command_layout());
    }
    const std::vector<Row> positionals = rows.section(HelpRows::Rows::Arguments, below);
    append_rows(out, ctx, "Arguments:", positionals, width_of(positionals), rows.layout(below));
    below = false;
    const std::vector<Row> options = rows.section(HelpRows::Rows::Options, below);
    append_rows(out, ctx, "Options:", options, width_of(options), rows.layout(below));
    for (const std::string_view heading : rows.headings()) {
        below = false;
        const std::vector<Row> headed = rows.section(HelpRows::Rows::Heading, below, heading);
        append_rows(out, ctx, shown(heading) + ":", headed, width_of(headed), rows.layout(below));
    }
    if (rows.flattened()) [[unlikely]]
        t.settings(c).flat_ops->sections(out, ctx, cmd, form);
}

std::string render_help(const Context& ctx, Index cmd, HelpForm form) {
    const Tree& t = *ctx.tree;
    const CommandNode& c = t.command(cmd);
    if (const std::string_view given = t.settings(c).override_help; !given.empty()) [[unlikely]]
        return shown_lines(given);
    if (const detail::TemplateOps* ops = t.settings(c).template_ops; ops != nullptr) [[unlikely]]
        return ops->render(ctx, cmd, form);
    // The long form asked for is laid out long (each help below its name),
    // as clap's render_long_help; --help asks for it only where it says more.
    const bool long_form = form == HelpForm::Long;
    std::string out;
    const std::string_view before = long_form ? either(t.settings(c).before_long_help, t.settings(c).before_help) : t.settings(c).before_help;
    if (!before.empty()) {
        append_help_text(out, ctx, before);
        out += "\n\n";
    }
    const std::string_view about = long_form ? either(t.settings(c).long_about, c.about) : c.about;
    if (!about.empty()) {
        append_help_text(out, ctx, about);
        out += "\n\n";
    }
    append_styled(out, ctx.style, Tone::Header, "Usage:");
    out += ' ';
    if (t.settings(c).flat_ops != nullptr && t.lists_subcommands(cmd)) [[unlikely]]
        t.settings(c).flat_ops->usage(out, ctx, cmd);
    else
        append_styled(out, ctx.style, Tone::Literal, render_usage(ctx, cmd));
    append_all_args(out, ctx, cmd, form);

    const std::string_view after = long_form ? either(t.settings(c).after_long_help, t.settings(c).after_help) : t.settings(c).after_help;
    if (!after.empty()) {
        out += "\n\n";
        append_help_text(out, ctx, after);
    }
    if (long_form)
        while (!out.empty() && (out.back() == ' ' || out.back() == '\n')) out.pop_back();
    return out;
}

namespace {

// The commands a flattened `cmd` shows, in the order shown: each listed
// subcommand, and after a flattened one its own, walked with a stack of
// its own rather than the call stack.
std::vector<Index> flat_commands(const Context& ctx, Index cmd, HelpForm form) {
    std::vector<Index> order;
    std::vector<std::vector<Index>> stack;
    stack.push_back(HelpRows(ctx, cmd, form).subcommands());
    std::ranges::reverse(stack.back());
    while (!stack.empty()) {
        if (stack.back().empty()) {
            stack.pop_back();
            continue;
        }
        const Index sub = stack.back().back();
        stack.back().pop_back();
        order.push_back(sub);
        if (ctx.tree->settings(ctx.tree->command(sub)).flat_ops != nullptr && ctx.tree->lists_subcommands(sub)) {
            stack.push_back(HelpRows(ctx, sub, form).subcommands());
            std::ranges::reverse(stack.back());
        }
    }
    return order;
}

// A usage line of a flattened help: a flattened command's without its
// subcommand's placeholder, which the lines after it spell out.
std::string flat_usage(const Context& ctx, Index cmd) {
    const Tree& t = *ctx.tree;
    const CommandNode& c = t.command(cmd);
    if (t.settings(c).flat_ops == nullptr || !t.lists_subcommands(cmd) || !t.settings(c).override_usage.empty())
        return render_usage(ctx, cmd);
    std::string u = usage_path(ctx, cmd);
    bool options = false;
    append_arguments(u, ctx, cmd, false, options);
    if (u.starts_with(' ')) u.erase(0, 1);
    return u;
}

// The usage of `cmd` without its subcommand's placeholder, then each
// listed subcommand's, and below a flattened one its own: one line each.
void append_flat_usage(std::string& out, const Context& ctx, Index cmd) {
    append_styled(out, ctx.style, Tone::Literal, flat_usage(ctx, cmd));
    for (const Index sub : flat_commands(ctx, cmd, HelpForm::Short)) {
        out += "\n       ";
        append_styled(out, ctx.style, Tone::Literal, flat_usage(ctx, sub));
    }
}

// After a flattened command's own sections, one per subcommand (through
// flattened ones): its path, its about, its options and positionals.
void append_flat_sections(std::string& out, const Context& ctx, Index cmd, HelpForm form) {
    const Tree& t = *ctx.tree;
    for (const Index sub : flat_commands(ctx, cmd, form)) {
        const CommandNode& s = t.command(sub);
        out += "\n\n";
        append_styled(out, ctx.style, Tone::Header, command_path(ctx, sub) + ":");
        if (const std::string_view about = either(s.about, t.settings(s).long_about); !about.empty()) {
            out += '\n';
            append_help_text(out, ctx, about);
        }
        const HelpRows rows(ctx, sub, form);
        bool below = false;
        std::vector<Row> list = rows.section(HelpRows::Rows::AllOptions, below);
        for (Row& r : rows.section(HelpRows::Rows::AllPositionals, below)) list.push_back(std::move(r));
        if (list.empty()) continue;
        out += '\n';
        append_rows(out, ctx, {}, list, width_of(list), rows.layout(below));
    }
}

} // namespace

// Reached only from a command with flatten_help, through its settings.
const detail::FlatOps detail::flat_ops{&append_flat_usage, &append_flat_sections};

std::string version_name(const Tree& t, Index cmd, bool display) {
    const CommandNode& c = t.command(cmd);
    if (display && !t.settings(c).display_name.empty()) [[unlikely]]
        return shown(t.settings(c).display_name);
    std::string v = shown(c.name);
    for (Index p = c.parent; p != none; p = t.command(p).parent) v = shown(t.command(p).name) + '-' + v;
    return v;
}

} // namespace vur::cmdline
