// Dynamic completion: the words before the cursor matched against the tree
// as a parse reads them, and the candidates for the word at the cursor.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "one_line.hpp"
#include "vur/cmdline/completion.hpp"
#include "vur/cmdline/lexer.hpp"
#include "vur/cmdline/text.hpp"

namespace vur::cmdline {

namespace {

using detail::one_line;

// The argument of `cmd` (its own or a global from above) with this long
// name or long alias, or none.
Index find_long_name(const Tree& tree, Index cmd, std::string_view name) {
    Index found = none;
    tree.for_each_arg(cmd, [&](Index i, const ArgNode& a) {
        if (found != none || a.positional()) return;
        if (a.long_name == name) found = i;
        tree.for_each_relation(a.first_relation, [&](const RelationNode& r) {
            if (found == none && r.kind == RelationKind::Alias && r.id == name) found = i;
        });
    });
    return found;
}

// The same, and "--no-name" of a negatable flag "--name", which no argument is called.
Index find_long(const Tree& tree, Index cmd, std::string_view name) {
    const Index found = find_long_name(tree, cmd, name);
    if (found != none || !name.starts_with("no-")) return found;
    const Index flag = find_long_name(tree, cmd, name.substr(3));
    return flag != none && tree.arg(flag).negatable ? flag : none;
}

// Likewise by short name or short alias.
Index find_short(const Tree& tree, Index cmd, char32_t c) {
    Index found = none;
    tree.for_each_arg(cmd, [&](Index i, const ArgNode& a) {
        if (found != none || a.positional()) return;
        if (a.short_name == c) found = i;
        tree.for_each_relation(a.first_relation, [&](const RelationNode& r) {
            if (found == none && r.kind == RelationKind::ShortAlias && r.short_name == c) found = i;
        });
    });
    return found;
}

// The positional of `cmd` that the word after `n` positional words fills,
// or none: a list takes every word left.
Index positional_at(const Tree& tree, Index cmd, std::size_t n) {
    Index found = none;
    tree.for_each_arg(cmd, [&](Index i, const ArgNode& a) {
        if (found != none || !a.positional()) return;
        if (tree.many(a)) {
            found = i;
            return;
        }
        const std::size_t takes = std::max<std::size_t>(tree.arity(a).min, 1);
        if (n < takes) found = i;
        else n -= takes;
    });
    return found;
}

// Whether `id` is `b`, or a group of `cmd` that `b` is a member of.
bool names(const Tree& tree, Index cmd, std::string_view id, const ArgNode& b) {
    if (id == b.id) return true;
    for (Index g = tree.command(cmd).first_group; g != none; g = tree.group(g).next) {
        if (tree.group(g).id != id) continue;
        bool member = false;
        tree.for_each_member(cmd, tree.group(g), [&](std::string_view m) { member |= m == b.id; });
        return member;
    }
    return false;
}

// Whether `a` refuses to be given with `b` in `cmd`: it says so of `b` or
// of a group of `b`'s, or the two share a group of one member at a time.
bool conflicts(const Tree& tree, Index cmd, const ArgNode& a, const ArgNode& b) {
    for (std::string_view id : a.conflicts)
        if (names(tree, cmd, id, b)) return true;
    bool found = false;
    tree.for_each_relation(a.first_relation, [&](const RelationNode& r) {
        found = found || (r.kind == RelationKind::ConflictsWith && names(tree, cmd, r.id, b));
    });
    for (Index g = tree.command(cmd).first_group; g != none && !found; g = tree.group(g).next) {
        const GroupNode& group = tree.group(g);
        if (group.multiple) continue;
        bool has_a = false, has_b = false;
        tree.for_each_member(cmd, group, [&](std::string_view m) {
            has_a |= m == a.id;
            has_b |= m == b.id;
        });
        found = has_a && has_b;
    }
    return found;
}

// Where the walk of the words before the cursor ended.
struct Walk {
    Index cmd = 0;
    bool escaped = false;      // after "--": only positionals
    bool help = false;         // after the help subcommand: names of `cmd`'s subcommands
    Index pending = none;      // the option whose values come next
    std::size_t need = 0;      // the values it must still have
    bool more = false;         // it takes more, until a word that looks like an option
    std::size_t positionals = 0; // positional words of `cmd` given
    std::vector<Index> given;  // the options given on the way, globals included
};

void expect_values(const Tree& tree, Walk& w, Index a) {
    const ValueCount n = tree.arity(tree.arg(a));
    w.pending = a;
    w.need = std::max<std::size_t>(n.min, 1);
    w.more = n.max > w.need;
}

// Reads the words before the cursor; no recursion and one pass, however many.
Walk walk(const Tree& tree, std::span<const std::string_view> words) {
    Walk w;
    // A program of several names: the name it was called by, without
    // directory and extension, chooses the first subcommand.
    if (tree.command(0).multicall && !words.empty()) {
        std::string_view name = words[0].substr(words[0].rfind('/') + 1);
        if (const std::size_t dot = name.rfind('.'); dot != std::string_view::npos && dot != 0) name = name.substr(0, dot);
        if (const Index s = tree.find_subcommand(0, name); s != none) w.cmd = s;
    }
    for (std::size_t i = 1; i < words.size(); ++i) {
        const std::string_view word = words[i];
        if (w.need > 0) {
            --w.need;
            continue;
        }
        const Lexeme l = lex(word);
        if (w.more && !l.option_like()) continue;
        w.more = false;
        w.pending = none;
        if (w.escaped) {
            ++w.positionals;
            continue;
        }
        if (w.help) {
            if (const Index s = tree.find_subcommand(w.cmd, word); s != none) w.cmd = s;
            continue;
        }
        switch (l.shape) {
        case Shape::Escape: w.escaped = true; break;
        case Shape::Long:
            if (const Index a = find_long(tree, w.cmd, l.name); a != none) {
                w.given.push_back(a);
                if (tree.arg(a).takes_value() && !l.has_value) expect_values(tree, w, a);
            }
            break;
        case Shape::Short:
            for (std::size_t k = 0; k < l.name.size();) {
                const ShortLetter letter = short_letter(l.name, k);
                const Index a = letter.len != 0 ? find_short(tree, w.cmd, letter.c) : none;
                if (a == none) break;
                w.given.push_back(a);
                k += letter.len;
                if (!tree.arg(a).takes_value()) continue;
                if (k == l.name.size()) expect_values(tree, w, a);
                break; // the rest of the cluster is its value
            }
            break;
        case Shape::Plain:
        case Shape::Dash: {
            const Index s = tree.find_subcommand(w.cmd, word);
            if (s == none) {
                if (const Index p = positional_at(tree, w.cmd, w.positionals); p != none && tree.arg(p).trailing) w.escaped = true;
                ++w.positionals;
            } else if (tree.command(s).role == CommandRole::HelpOfSiblings) {
                w.help = true;
            } else {
                w.cmd = s;
                w.positionals = 0;
            }
            break;
        }
        }
    }
    return w;
}

// What is offered, gathered: each value once, in order.
class Offer {
public:
    explicit Offer(std::string_view partial) : partial_(partial) {}
    void add(std::string value, std::string_view help) {
        if (!value.starts_with(partial_) || !seen_.insert(value).second) return;
        out_.candidates.push_back({std::move(value), std::string(help)});
    }
    Completions& result() { return out_; }

private:
    std::string_view partial_;
    std::set<std::string> seen_; // a completer may return many: no quadratic search
    Completions out_;
};

std::string_view help_of(const Tree& tree, const ArgNode& a) { return a.help.empty() ? tree.layout(a).long_help : a.help; }

// Whether option `a` may still be given after those of `w`.
bool may_give(const Tree& tree, const Walk& w, Index a) {
    const ArgNode& arg = tree.arg(a);
    for (Index g : w.given) {
        const ArgNode& other = tree.arg(g);
        if (g == a) {
            const bool repeats = arg.action == Action::Append || arg.action == Action::Count || arg.negatable ||
                                 tree.values(arg).overridden_by(arg.id) || tree.command(w.cmd).args_override_self;
            if (!repeats) return false;
            continue;
        }
        if (arg.exclusive || other.exclusive || conflicts(tree, w.cmd, arg, other) || conflicts(tree, w.cmd, other, arg))
            return false;
    }
    return true;
}

void offer_options(const Tree& tree, const Walk& w, Offer& offer) {
    tree.for_each_arg(w.cmd, [&](Index i, const ArgNode& a) {
        if (a.positional() || a.hidden || !may_give(tree, w, i)) return;
        const std::string_view help = help_of(tree, a);
        if (!a.long_name.empty()) offer.add("--" + std::string(a.long_name), help);
        tree.for_each_relation(a.first_relation, [&](const RelationNode& r) {
            if (r.kind == RelationKind::Alias && r.visible) offer.add("--" + std::string(r.id), help);
        });
        if (a.negatable && !a.long_name.empty()) offer.add("--no-" + std::string(a.long_name), {});
        if (a.short_name != 0) offer.add(cmdline::short_word(a.short_name), help);
        tree.for_each_relation(a.first_relation, [&](const RelationNode& r) {
            if (r.kind == RelationKind::ShortAlias && r.visible) offer.add(cmdline::short_word(r.short_name), help);
        });
    });
}

// The short flags that may still join the cluster `word`.
void offer_cluster(const Tree& tree, const Walk& w, std::string_view word, Offer& offer) {
    tree.for_each_arg(w.cmd, [&](Index i, const ArgNode& a) {
        if (a.positional() || a.hidden || a.short_name == 0 || !may_give(tree, w, i)) return;
        std::string joined(word);
        append_utf8(joined, a.short_name);
        offer.add(std::move(joined), help_of(tree, a));
    });
}

void offer_subcommands(const Tree& tree, Index cmd, bool help_walk, Offer& offer) {
    tree.for_each_sub(cmd, [&](Index s, const CommandNode& sub) {
        if (!tree.listed(s)) return;
        if (sub.role == CommandRole::HelpOfSiblings && help_walk) return;
        const std::string_view about = sub.about.empty() ? tree.settings(sub).long_about : sub.about;
        offer.add(std::string(sub.name), about);
        if (sub.role != CommandRole::Run) return;
        tree.for_each_alias(s, [&](const AliasNode& a) {
            if (!a.hidden) offer.add(std::string(a.name), about);
        });
    });
}

void offer_values(const Tree& tree, Index a, std::string_view partial, Offer& offer) {
    const ArgNode& arg = tree.arg(a);
    for (const PossibleValue& v : tree.values(arg).possible)
        if (!v.hidden) offer.add(std::string(v.name), v.help_text);
    if (const ArgCompleter* c = tree.completer(a); c != nullptr && c->fn != nullptr)
        for (Candidate& candidate : c->fn(partial, c->context)) offer.add(std::move(candidate.value), candidate.help);
    ValueHint hint = arg.value_hint();
    if (hint == ValueHint::Unknown && arg.kind->completes_files) hint = ValueHint::FilePath;
    offer.result().hint = hint;
}

} // namespace

Completions complete_words(const Tree& tree, std::span<const std::string_view> words, std::size_t index) {
    if (tree.command_count() == 0) return {};
    const std::string_view cur = index < words.size() ? words[index] : std::string_view();
    const Walk w = walk(tree, words.first(std::min(index, words.size())));
    const auto value_of = [&](Index a, std::string_view prefix) {
        Offer offer(cur.substr(prefix.size()));
        offer_values(tree, a, cur.substr(prefix.size()), offer);
        offer.result().prefix = std::string(prefix);
        return std::move(offer.result());
    };
    if (w.need > 0 || (w.more && !cur.starts_with('-'))) return value_of(w.pending, {});
    const auto positional = [&](bool subcommands) {
        Offer offer(cur);
        if (subcommands) offer_subcommands(tree, w.cmd, w.help, offer);
        if (!w.help)
            if (const Index p = positional_at(tree, w.cmd, w.positionals); p != none) offer_values(tree, p, cur, offer);
        return std::move(offer.result());
    };
    if (w.escaped) return positional(false);
    if (!cur.starts_with('-')) return positional(true);
    if (w.help) return {};
    const Lexeme l = lex(cur);
    if (l.shape == Shape::Long && l.has_value) {
        const Index a = find_long(tree, w.cmd, l.name);
        if (a == none || !tree.arg(a).takes_value()) return {};
        return value_of(a, cur.substr(0, l.name.size() + 3));
    }
    if (l.shape == Shape::Short) {
        Walk cluster = w; // with the letters of the cluster given
        for (std::size_t k = 0; k < l.name.size();) {
            const ShortLetter letter = short_letter(l.name, k);
            const Index a = letter.len != 0 ? find_short(tree, w.cmd, letter.c) : none;
            if (a == none) return {};
            cluster.given.push_back(a);
            k += letter.len;
            if (!tree.arg(a).takes_value()) continue;
            if (k == l.name.size()) { // "-vo": whole, its value comes next
                Offer offer(cur);
                offer.add(std::string(cur), help_of(tree, tree.arg(a)));
                return std::move(offer.result());
            }
            const std::size_t start = k + 1 + (l.name[k] == '=' ? 1 : 0);
            return value_of(a, cur.substr(0, start));
        }
        if (l.name.size() > 1) {
            Offer offer(cur);
            offer_cluster(tree, cluster, cur, offer);
            return std::move(offer.result());
        }
    }
    Offer offer(cur);
    offer_options(tree, w, offer);
    return std::move(offer.result());
}

std::string completion_answer(const Completions& completions) {
    std::string out;
    switch (completions.hint) {
    case ValueHint::FilePath:
    case ValueHint::ExecutablePath: out = "files"; break;
    case ValueHint::DirPath: out = "dirs"; break;
    case ValueHint::CommandName: out = "commands"; break;
    case ValueHint::Username: out = "users"; break;
    case ValueHint::Hostname: out = "hosts"; break;
    default: out = "values"; break;
    }
    out += ':';
    out += completions.prefix;
    out += '\n';
    for (const Candidate& c : completions.candidates) {
        // A value is put on the line as it is: one that a line of the answer
        // cannot hold, or a terminal would act on, is not offered at all.
        if (c.value.empty() || !is_printable(c.value)) continue;
        out += c.value;
        if (!c.help.empty()) {
            out += '\t';
            out += one_line(c.help);
        }
        out += '\n';
    }
    return out;
}

namespace {

// The word as the shell reads it, its quotes taken away: '...', "..." (where
// a backslash escapes " \ $ `) and a backslash before any character. An
// unclosed quote runs to the end, as it does while the word is typed.
std::string unquoted(std::string_view word) {
    std::string out;
    char quote = 0;
    for (std::size_t i = 0; i < word.size(); ++i) {
        const char c = word[i];
        if (quote == '\'') {
            if (c == '\'') quote = 0;
            else out += c;
        } else if (quote == '"') {
            if (c == '"') quote = 0;
            else if (c == '\\' && i + 1 < word.size() && std::string_view("\"\\$`").find(word[i + 1]) != std::string_view::npos)
                out += word[++i];
            else out += c;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == '\\' && i + 1 < word.size()) {
            out += word[++i];
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

std::string shell_reply(const Tree& tree, Shell shell, std::span<const std::string_view> words, std::size_t index) {
    // Bash splits "--opt=value" at the '=' (a word break), into "--opt" "="
    // "value", and replaces only what follows the '=': the three are one word
    // here, and what is offered leaves out the part before the '='.
    std::vector<std::string> joined;
    std::size_t at = std::string::npos;
    bool split = false;
    for (std::size_t i = 0; i < words.size() && i <= index; ++i) {
        // Fish hands over the words before the cursor unquoted already.
        std::string word = shell != Shell::Fish || i == index ? unquoted(words[i]) : std::string(words[i]);
        if (shell == Shell::Bash && words[i] == "=" && !joined.empty() && joined.back().starts_with('-') &&
            joined.back().find('=') == std::string::npos) {
            joined.back() += '=';
            bool here = i == index;
            if (i + 1 <= index && i + 1 < words.size() && words[i + 1] != "=") {
                ++i;
                joined.back() += unquoted(words[i]);
                here |= i == index;
            }
            if (here) {
                at = joined.size() - 1;
                split = true;
            }
            continue;
        }
        joined.push_back(std::move(word));
        if (i == index) at = joined.size() - 1;
    }
    if (at == std::string::npos) at = joined.size();
    std::vector<std::string_view> views(joined.begin(), joined.end());
    Completions c = complete_words(tree, views, at);
    if (split) c.prefix.erase(0, c.prefix.find('=') + 1);
    return completion_answer(c);
}

} // namespace vur::cmdline
