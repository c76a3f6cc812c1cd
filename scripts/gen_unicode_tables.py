#!/usr/bin/env python3
"""Writes src/cmdline/include/vur/cmdline/unicode_tables.hpp: which code
points are escaped where, and what the escaping of the invisible ones looks
at around them.

Messages escape what can hide or reorder text: Cc, Cf, Zl, Zp, Co, Cn and
every Default_Ignorable_Code_Point (DerivedCoreProperties.txt), among them
the Hangul fillers, the Khmer inherent vowels, the combining grapheme joiner
and the variation selectors, which a terminal draws as nothing. The one-line
rendering escapes those and, besides, every other code point that is not
printable (Cs, Zs but U+0020) or is Grapheme_Extend.

A few default-ignorable code points are parts of real words; messages show
them as typed in these contexts only (text.cpp decides, from the tables
written here), and escape them anywhere else:

- ZWNJ U+200C and ZWJ U+200D right after a virama (Canonical_Combining_Class
  9, DerivedCombiningClass.txt) and right before a consonant
  (Indic_Syllabic_Category Consonant*, but not Consonant_Placeholder,
  IndicSyllabicCategory.txt): half forms and explicit viramas of Brahmic
  scripts, Sinhala conjuncts such as the one in "sri". This is the
  virama rule of IDNA's CONTEXTJ (RFC 5892, A.1 and A.2), narrowed to a
  consonant after it: at the end of a word the joiner would join nothing.
- ZWJ between a consonant and a virama: the Bengali ra before ya-phala and
  the older Devanagari eyelash ra.
- ZWNJ in Arabic-type joining, IDNA's other ZWNJ rule: a Joining_Type L or D
  letter, then Joining_Type T marks, the ZWNJ, T marks, then an R or D letter
  (DerivedJoiningType.txt). It is where ZWNJ breaks a join that would
  otherwise be drawn, as in Persian.
- ZWJ in an emoji ZWJ sequence, as grapheme clusters join them (UAX #29,
  GB11): an Extended_Pictographic (emoji/emoji-data.txt), then
  Grapheme_Cluster_Break Extend characters that are themselves shown (skin
  tones, marks; auxiliary/GraphemeBreakProperty.txt) or a variation selector
  shown by the next rule, the ZWJ, then an Extended_Pictographic.
- A variation selector U+FE00..FE0F or Mongolian U+180B..180D, U+180F right
  after a base that StandardizedVariants.txt or
  emoji/emoji-variation-sequences.txt lists with that very selector. After
  an ASCII base (#, *, 0-9), where a selector alone changes nothing drawn
  and would hide in an ASCII word, only U+FE0F before U+20E3: a keycap
  (Emoji_Keycap_Sequence in emoji/emoji-sequences.txt; coded in text.cpp).
  U+E0100..E01EF, the ideographic variation selectors, right after a
  Unified_Ideograph (PropList.txt): the registry of ideographic variation
  sequences is not in Unicode's data, and UTS #37 registers sequences on
  unified ideographs only, so any selector of that block after any of them
  is let through.
- Tag characters U+E0020..E007F only inside an emoji tag sequence of a
  subdivision flag (UTS #51): U+1F3F4, then 3 to 7 tag digits or small tag
  letters (a subdivision code, such as gbsct), then U+E007F CANCEL TAG. The
  structure is fixed by UTS #51 and coded in text.cpp.

Only code points that messages show as typed count as context: an escape,
drawn as text, breaks any join or sequence across it.

Usage: gen_unicode_tables.py [UNICODE_DIR [output]]
UNICODE_DIR holds the Unicode Character Database as Debian's unicode-data
package installs it (/usr/share/unicode).
"""

import os
import re
import sys

MAX_CODE_POINT = 0x10FFFF
NOT_PRINTABLE = {"Cc", "Cf", "Cs", "Co", "Zl", "Zp", "Zs"}
# What can hide or reorder the text around it; None stands for unassigned.
HIDES_TEXT = {"Cc", "Cf", "Zl", "Zp", "Co", None}
SPACE = 0x20
ZWNJ, ZWJ = 0x200C, 0x200D

# The variation selectors that the variation-sequence data can name, and
# their bits in a set of selectors.
VARIATION_SELECTORS = [*range(0xFE00, 0xFE10), 0x180B, 0x180C, 0x180D, 0x180F]
IDEOGRAPHIC_SELECTORS = range(0xE0100, 0xE01F0)
TAGS = range(0xE0020, 0xE0080)
# Shown as typed in some contexts, escaped in any other.
IN_CONTEXT = {ZWNJ, ZWJ, *VARIATION_SELECTORS, *IDEOGRAPHIC_SELECTORS, *TAGS}

DEFAULT_DIR = "/usr/share/unicode"
DEFAULT_OUTPUT = os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..", "src", "cmdline", "include", "vur", "cmdline", "unicode_tables.hpp"
)

# Bits of a context run: what a code point is to its invisible neighbours.
VIRAMA, CONSONANT, JOINS_FORWARD, JOINS_BACKWARD, TRANSPARENT, EXTEND, PICTOGRAPHIC, IDEOGRAPH = (1 << i for i in range(8))
FLAG_NAMES = [
    (VIRAMA, "virama"),
    (CONSONANT, "consonant"),
    (JOINS_FORWARD, "joins_forward"),
    (JOINS_BACKWARD, "joins_backward"),
    (TRANSPARENT, "transparent"),
    (EXTEND, "extend"),
    (PICTOGRAPHIC, "pictographic"),
    (IDEOGRAPH, "ideograph"),
]


def read_categories(path):
    """Maps every assigned code point to its general category; code points
    missing from the result are unassigned (Cn)."""
    categories = {}
    range_start = None
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if not line:
                continue
            fields = line.split(";")
            cp = int(fields[0], 16)
            name, category = fields[1], fields[2]
            # Large blocks (CJK, Hangul, private use...) are given as a
            # <..., First> / <..., Last> pair standing for the whole range.
            if name.endswith(", First>"):
                range_start = cp
                continue
            if name.endswith(", Last>"):
                if range_start is None:
                    sys.exit(f"{path}: range end {fields[0]} without a start")
                for c in range(range_start, cp + 1):
                    categories[c] = category
                range_start = None
                continue
            categories[cp] = category
    return categories


def read_values(path, wanted):
    """Returns the code points whose second field passes `wanted`, from a
    file of `code points ; value` lines."""
    points = set()
    with open(path, encoding="utf-8") as f:
        for line in f:
            data = line.split("#", 1)[0].strip()
            if not data:
                continue
            fields = [x.strip() for x in data.split(";")]
            if len(fields) < 2 or not wanted(fields[1]):
                continue
            if ".." in fields[0]:
                first, last = (int(x, 16) for x in fields[0].split(".."))
            else:
                first = last = int(fields[0], 16)
            points.update(range(first, last + 1))
    return points


def read_version(path):
    with open(path, encoding="utf-8") as f:
        for line in f:
            m = re.search(r"DerivedCoreProperties-(\d+\.\d+\.\d+)\.txt", line)
            if m:
                return m.group(1)
    sys.exit(f"{path}: no Unicode version found in the header")


def read_variation_sequences(paths):
    """Maps each base to the set of selectors listed after it."""
    bases = {}
    for path in paths:
        with open(path, encoding="utf-8") as f:
            for line in f:
                data = line.split("#", 1)[0].strip()
                if not data:
                    continue
                base, selector = (int(x, 16) for x in data.split(";")[0].split())
                if selector not in VARIATION_SELECTORS:
                    sys.exit(f"{path}: {selector:04X} is not a variation selector this table knows")
                bases.setdefault(base, set()).add(selector)
    return bases


NEVER, RENDERING, EVERYWHERE, CONTEXT = 0, 1, 2, 3


def where_escaped(cp, categories, extend, ignorable):
    """NEVER: never; RENDERING: in the one-line rendering only; EVERYWHERE: in
    messages too; CONTEXT: in the rendering, and in messages unless the
    context makes it part of a word."""
    if cp in IN_CONTEXT:
        return CONTEXT
    category = categories.get(cp)
    if category in HIDES_TEXT or cp in ignorable:
        return EVERYWHERE
    if cp in extend or (cp != SPACE and category in NOT_PRINTABLE):
        return RENDERING
    return NEVER


def to_runs(classify, end=MAX_CODE_POINT + 1):
    """Runs of one value each, (first code point, value), from code point 0
    on, the last of value 0 up to `end`; a value holds up to the next run's
    first code point."""
    runs = []
    for cp in range(end):
        value = classify(cp)
        if not runs or runs[-1][1] != value:
            runs.append((cp, value))
    if runs[-1][1] != 0:
        runs.append((end, 0))
    return runs


def render(version, escape_runs, context_runs, variation_bases, variation_sets):
    names = {NEVER: "Never", RENDERING: "Rendering", EVERYWHERE: "Everywhere", CONTEXT: "Context"}
    out = [
        f"// Generated by scripts/gen_unicode_tables.py from Unicode {version}, do not edit.",
        "// Which code points are escaped where. Everywhere: what can hide or",
        "// reorder text (Cc, Cf, Zl, Zp, Co, Cn, Default_Ignorable_Code_Point),",
        "// escaped in messages and in the one-line rendering. Context: the joiners,",
        "// variation selectors and tags, escaped in the rendering, and in messages",
        "// unless what surrounds them makes them part of a word (the generator's",
        "// docstring gives the rule). Rendering: the rest that is not printable",
        "// (Cs, Zs except U+0020) or is Grapheme_Extend, escaped in the rendering",
        "// only, so that a message shows a word of any script as it was typed.",
        "#pragma once",
        "",
        "#include <array>",
        "#include <cstddef>",
        "#include <cstdint>",
        "",
        "namespace vur::cmdline {",
        "",
        "enum class Escape : std::uint8_t { Never, Rendering, Everywhere, Context };",
        "",
        "// An entry of a table by code point as the lists below give it.",
        "template <class V>",
        "struct CodePointEntry {",
        "    std::uint32_t cp;",
        "    V value;",
        "};",
        "",
        "// Code points in ascending order, each with a value of `Bits` bits, kept",
        "// in two or three bytes an entry: the code point's low 16 bits, beside",
        "// the index of each plane's first entry, and the values packed. Made at",
        "// compile time from a list of entries. As a table of runs (a first entry",
        "// at 0, each value holding up to the next entry), value_at gives what",
        "// holds a code point.",
        "template <class V, std::size_t N, unsigned Bits>",
        "class CodePointTable {",
        "    static_assert(N > 0 && N < 0x10000 && (Bits == 2 || Bits == 4 || Bits == 8));",
        "",
        "public:",
        "    // Planes 0 to 16, then the one past U+10FFFF, where a table of runs ends.",
        "    static constexpr std::size_t planes = 18;",
        "",
        "    consteval explicit CodePointTable(const std::array<CodePointEntry<V>, N>& entries) {",
        "        std::size_t plane = 0;",
        "        for (std::size_t i = 0; i < N; ++i) {",
        "            const std::uint32_t cp = entries[i].cp;",
        "            const auto value = static_cast<unsigned>(entries[i].value);",
        "            if ((i != 0 && cp <= entries[i - 1].cp) || cp >> 16 >= planes || value >> Bits != 0)",
        "                throw \"code points out of order or out of range, or a value too wide\";",
        "            while (plane <= cp >> 16) plane_start_[plane++] = static_cast<std::uint16_t>(i);",
        "            low_[i] = static_cast<std::uint16_t>(cp & 0xFFFF);",
        "            values_[i * Bits / 8] |= static_cast<std::uint8_t>(value << i * Bits % 8);",
        "        }",
        "        while (plane <= planes) plane_start_[plane++] = static_cast<std::uint16_t>(N);",
        "    }",
        "",
        "    constexpr std::size_t size() const noexcept { return N; }",
        "    constexpr std::uint32_t code_point(std::size_t i) const noexcept {",
        "        std::size_t plane = planes - 1;",
        "        while (plane_start_[plane] > i) --plane;",
        "        return static_cast<std::uint32_t>(plane) << 16 | low_[i];",
        "    }",
        "    constexpr V value(std::size_t i) const noexcept {",
        "        return static_cast<V>(values_[i * Bits / 8] >> i * Bits % 8 & ((1u << Bits) - 1));",
        "    }",
        "    // The last entry at or before cp, or size() when there is none.",
        "    constexpr std::size_t at_or_before(std::uint32_t cp) const noexcept {",
        "        const bool past = cp >> 16 >= planes;",
        "        const std::size_t plane = past ? planes - 1 : cp >> 16;",
        "        const std::uint32_t low = past ? 0xFFFF : cp & 0xFFFF;",
        "        // The plane's first entry past low, by halving; the one before it",
        "        // is at or before cp, in this plane or an earlier one.",
        "        std::size_t lo = plane_start_[plane], hi = plane_start_[plane + 1];",
        "        while (lo < hi) {",
        "            const std::size_t mid = lo + (hi - lo) / 2;",
        "            if (low_[mid] <= low) lo = mid + 1;",
        "            else hi = mid;",
        "        }",
        "        return lo == 0 ? N : lo - 1;",
        "    }",
        "    // The entry of cp itself, or size().",
        "    constexpr std::size_t find(std::uint32_t cp) const noexcept {",
        "        const std::size_t i = at_or_before(cp);",
        "        return i != N && code_point(i) == cp ? i : N;",
        "    }",
        "    constexpr V value_at(std::uint32_t cp) const noexcept { return value(at_or_before(cp)); }",
        "",
        "private:",
        "    std::array<std::uint16_t, planes + 1> plane_start_{}; // [planes]: size()",
        "    std::array<std::uint16_t, N> low_{};",
        "    std::array<std::uint8_t, (N * Bits + 7) / 8> values_{};",
        "};",
        "",
        f'inline constexpr char unicode_tables_version[] = "{version}";',
        "",
        "// Runs of a kind each, from code point 0 to past the last one; neighbours",
        "// differ in kind.",
        f"inline constexpr CodePointTable<Escape, {len(escape_runs)}, 2> escape_runs{{std::array<CodePointEntry<Escape>, {len(escape_runs)}>{{{{",
    ]
    for first, where in escape_runs:
        out.append(f"    {{0x{first:04X}, Escape::{names[where]}}},")
    out += [
        "}}};",
        "",
        "// What a code point is to a joiner, variation selector or tag beside it.",
        "namespace context {",
    ]
    for bit, name in FLAG_NAMES:
        out.append(f"inline constexpr std::uint8_t {name} = 0x{bit:02X};")
    out += [
        "} // namespace context",
        "",
        "// Runs of bits of namespace context, from code point 0 to past the last one.",
        f"inline constexpr CodePointTable<std::uint8_t, {len(context_runs)}, 8> context_runs{{",
        f"    std::array<CodePointEntry<std::uint8_t>, {len(context_runs)}>{{{{",
    ]
    for first, value in context_runs:
        out.append(f"        {{0x{first:04X}, 0x{value:02X}}},")
    out += [
        "    }}};",
        "",
        "// The selectors a base takes: bit i stands for the i-th of U+FE00..FE0F,",
        "// then U+180B, U+180C, U+180D and U+180F.",
        f"inline constexpr std::array<std::uint32_t, {len(variation_sets)}> variation_sets{{{{",
    ]
    out += [f"    0x{s:05X}," for s in variation_sets]
    out += [
        "}};",
        "",
        "// Every base of a variation sequence, with the index of its selectors in",
        "// variation_sets.",
        f"inline constexpr CodePointTable<std::uint8_t, {len(variation_bases)}, 4> variation_bases{{",
        f"    std::array<CodePointEntry<std::uint8_t>, {len(variation_bases)}>{{{{",
    ]
    for base, index in variation_bases:
        out.append(f"        {{0x{base:04X}, {index}}},")
    out += ["    }}};", "", "} // namespace vur::cmdline", ""]
    return "\n".join(out)


def main(argv):
    if len(argv) > 3:
        sys.exit(__doc__)
    ucd = argv[1] if len(argv) > 1 else DEFAULT_DIR
    output = argv[2] if len(argv) > 2 else DEFAULT_OUTPUT
    path = lambda name: os.path.join(ucd, name)

    categories = read_categories(path("UnicodeData.txt"))
    derived = path("DerivedCoreProperties.txt")
    version = read_version(derived)
    extend = read_values(derived, lambda v: v == "Grapheme_Extend")
    ignorable = read_values(derived, lambda v: v == "Default_Ignorable_Code_Point")
    missing = IN_CONTEXT - ignorable
    if missing:
        sys.exit(f"not default-ignorable: {sorted(missing)}")

    def where(cp):
        return where_escaped(cp, categories, extend, ignorable)

    escape_runs = to_runs(where)

    def shown(cp):
        return where(cp) in (NEVER, RENDERING)

    virama = read_values(path("extracted/DerivedCombiningClass.txt"), lambda v: v == "9")
    consonant = read_values(
        path("IndicSyllabicCategory.txt"), lambda v: v.startswith("Consonant") and v != "Consonant_Placeholder"
    )
    joining = path("extracted/DerivedJoiningType.txt")
    forward = read_values(joining, lambda v: v in ("L", "D"))
    backward = read_values(joining, lambda v: v in ("R", "D"))
    transparent = read_values(joining, lambda v: v == "T")
    grapheme_extend = read_values(path("auxiliary/GraphemeBreakProperty.txt"), lambda v: v == "Extend")
    pictographic = read_values(path("emoji/emoji-data.txt"), lambda v: v == "Extended_Pictographic")
    ideograph = read_values(path("PropList.txt"), lambda v: v == "Unified_Ideograph")

    def context(cp):
        # Only what is shown is context: an escape, drawn as text, breaks
        # every join and sequence across it.
        if not shown(cp):
            return 0
        bits = 0
        bits |= VIRAMA if cp in virama else 0
        bits |= CONSONANT if cp in consonant else 0
        bits |= JOINS_FORWARD if cp in forward else 0
        bits |= JOINS_BACKWARD if cp in backward else 0
        bits |= TRANSPARENT if cp in transparent else 0
        bits |= EXTEND if cp in grapheme_extend else 0
        bits |= PICTOGRAPHIC if cp in pictographic else 0
        bits |= IDEOGRAPH if cp in ideograph else 0
        return bits

    context_runs = to_runs(context)

    bases = read_variation_sequences(
        [path("StandardizedVariants.txt"), path("emoji/emoji-variation-sequences.txt")]
    )
    masks = {b: sum(1 << VARIATION_SELECTORS.index(s) for s in sel) for b, sel in bases.items()}
    variation_sets = sorted(set(masks.values()))
    if len(variation_sets) > 16:
        sys.exit("too many sets of variation selectors for an entry's four bits")
    variation_bases = [(b, variation_sets.index(masks[b])) for b in sorted(masks)]

    with open(output, "w", encoding="utf-8", newline="\n") as f:
        f.write(render(version, escape_runs, context_runs, variation_bases, variation_sets))
    print(
        f"{os.path.normpath(output)}: Unicode {version}, {len(escape_runs)} escape runs, "
        f"{len(context_runs)} context runs, {len(variation_bases)} variation bases"
    )


if __name__ == "__main__":
    main(sys.argv)
