# Programs on the engine compiled as C++20 by each compiler given, linked
# with the libraries this build made as C++23: every public header of the
# engine, as C++20 and GNU C++20, and programs on it (the examples, and one
# on the typed layer), built and run.
# A compiler other than the build's only compiles when the build's flags ask
# for a sanitizer, whose runtime is the build's compiler's own.
# Usage: bash cxx20.sh WORK_DIR SOURCE_DIR 'FLAGS' LIBRARY... -- BUILD_CXX [CXX...]
set -eu
work=$1 src=$2
read -ra flags <<<"${3-}" # the build's compiler and linker flags (a sanitizer's too)
shift 3
libs=()
while [[ $1 != -- ]]; do libs+=("$1"); shift; done
shift
build_cxx=$1
rm -rf "$work"
mkdir -p "$work"

includes=(-I"$src/src/cmdline/include" -I"$src/src/cmdline_complete/include" -I"$src/src/cmdline_man/include"
          -I"$src/src/cmdline_markdown/include")
{
    echo 'static_assert(__cplusplus == 202002L, "not compiled as C++20");'
    for header in "$src"/src/cmdline{,_complete,_man,_markdown}/include/vur/cmdline/*.hpp; do
        echo "#include <vur/cmdline/${header##*/}>"
    done
} >"$work/headers.cpp"

for cxx in "$@"; do
    for std in c++20 gnu++20; do
        "$cxx" -std=$std -Wall -Wextra -Wpedantic -Werror -fsyntax-only "${includes[@]}" "$work/headers.cpp" ||
            { echo "$cxx -std=$std: the engine's headers do not compile"; exit 1; }
    done
    link=1 own_flags=("${flags[@]}")
    if [[ $cxx != "$build_cxx" ]]; then
        own_flags=()
        [[ " ${flags[*]} " == *" -fsanitize="* ]] && link=0
    fi
    # source, its arguments, what it prints
    while IFS='|' read -r source args expected; do
        program=$work/$(basename "$source" .cpp)
        if ((link == 0)); then
            "$cxx" -std=c++20 -Wall -Wextra -Wpedantic -Werror -c "${includes[@]}" "$src/$source" -o "$program.o" ||
                { echo "$cxx: $source does not compile as C++20"; exit 1; }
            continue
        fi
        "$cxx" -std=c++20 -Wall -Wextra -Wpedantic -Werror "${own_flags[@]}" "${includes[@]}" \
            "$src/$source" "${libs[@]}" -o "$program" || { echo "$cxx: $source does not build as C++20"; exit 1; }
        read -ra words <<<"$args"
        out=$("$program" "${words[@]}")
        [[ $out == "$expected" ]] || { printf '%s (%s) printed: %s\n' "$source" "$cxx" "$out"; exit 1; }
    done <<'CASES'
examples/pack_builder.cpp|list -s x.pack|list x.pack with sizes
examples/pack_typed.cpp|list -s x.pack|list x.pack with sizes
tests/e2e/consumer/typed.cpp||greet world 2 times
CASES
    echo "C++20: $cxx ($("$cxx" -dumpversion)) compiles the headers and the examples"
done
rm -rf "$work"
