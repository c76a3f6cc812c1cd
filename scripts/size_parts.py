#!/usr/bin/env python3
"""What each part of the engine costs a program, in bytes of its symbols.

    scripts/size_parts.py PROGRAM...

Reads `nm --size-sort -S -C` of each (unstripped) program and sums the
sizes of its functions and constants by the part of the engine their names
belong to, first rule that matches; what no rule names is "other". The
figures are the symbols' own: a program's file also holds unwind tables,
relocations, its texts' bytes and the ELF headers (`size -A` lists them).
"""
import re
import subprocess
import sys

# (part, pattern of the demangled name), tried in order.
PARTS = [
    ("constant tree image", r"tree_image<|image_v<|layout_of<|sink_tables<|typed::detail::alternatives<"),
    ("Unicode tables", r"context_runs|variation_bases|variation_sets|escape_runs"),
    ("run-time tree check", r"cmdline::detail::check_|CheckScratch|check_tree|SubWord"),
    ("completion and manual page", r"completion|CompleteEnv|fish_script|bash_script|zsh_script|manual|ManualEnv|sh_quote"),
    ("Markdown reference", r"markdown|listed_subcommand"),
    ("argument files", r"argument_file|ArgumentFile|FileReader|KeptWords|match_expanding|names_a_file|next_word|"
                       r"read_process_file"),
    ("help and usage", r"render_help|render_usage|arg_display|arg_fragments|extended_display|shown_value_name|"
                       r"in_required_group|alias_display|group_display|command_path|range_display|"
                       r"possible_values_display|default_display|append_listed_value|has_long_help|Placed|Row"),
    ("refusal text", r"cmdline::format\(|Writer|ParseError|Refusal::|closest|Suggester|append_printable|shown_in_context"),
    ("value path", r"add_extended|take_values|refuse_value|not_possible|check_count|flag_given|apply_overrides|"
                   r"fill_env|fill_absent|Validator::holds|push_split|value_ops|ValueSettings|no_value_settings|"
                   r"cmdline::arity"),
    ("validation", r"Validator|LevelView|conditionally_required|excused|relation_ops"),
    ("reader and matcher", r"Matcher|cmdline::match|fast::read|lex\(|Lexeme|option_like|looks_like_negative|"
                           r"Matches|ArgMatches|cmdline::fast::"),
    ("typed layer", r"cmdline::typed"),
    ("tree building", r"cmdline::Tree|NodeArray|TextStore|CommandRef|NodeRef|ValueBuilder"),
    ("the program's own", r"vur::cli|^main$|\(anonymous namespace\)::run"),
    ("standard library", r"^std::|^void std::|^__gnu_cxx|^operator new|^operator delete|std::__|__cxx11::basic_string"),
]


def parts_of(program):
    out = subprocess.run(["nm", "--size-sort", "-S", "-C", program], capture_output=True, text=True, check=True).stdout
    sums = {name: 0 for name, _ in PARTS}
    sums["other"] = 0
    for line in out.splitlines():
        fields = line.split(" ", 3)
        if len(fields) < 4:
            continue
        size, name = int(fields[1], 16), fields[3]
        part = next((p for p, rx in PARTS if re.search(rx, name)), "other")
        sums[part] += size
    return sums


def main():
    programs = sys.argv[1:]
    if not programs:
        sys.exit(__doc__)
    table = [parts_of(p) for p in programs]
    names = [p.rsplit("/", 1)[-1] for p in programs]
    print("  %-28s" % "part" + "".join("%12s" % n for n in names))
    for part in [p for p, _ in PARTS] + ["other"]:
        print("  %-28s" % part + "".join("%12d" % t[part] for t in table))
    print("  %-28s" % "symbols in all" + "".join("%12d" % sum(t.values()) for t in table))


if __name__ == "__main__":
    main()
