# Programs on the engine compiled as C++20 by each compiler given, linked
# with the libraries this build made as C++23: every public header of the
# engine, as C++20 and GNU C++20, and the two example programs, built and run.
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

includes=(-I"$src/src/cmdline/include" -I"$src/src/cmdline_complete/include" -I"$src/src/cmdline_man/include")
{
    echo 'static_assert(__cplusplus == 202002L, "not compiled as C++20");'
    for header in "$src"/src/cmdline{,_complete,_man}/include/vur/cmdline/*.hpp; do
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
    for program in pack_builder pack_typed; do
        if ((link == 0)); then
            "$cxx" -std=c++20 -Wall -Wextra -Wpedantic -Werror -c "${includes[@]}" "$src/examples/$program.cpp" \
                -o "$work/$program.o" || { echo "$cxx: $program.cpp does not compile as C++20"; exit 1; }
            continue
        fi
        "$cxx" -std=c++20 -Wall -Wextra -Wpedantic -Werror "${own_flags[@]}" "${includes[@]}" \
            "$src/examples/$program.cpp" "${libs[@]}" -o "$work/$program" ||
            { echo "$cxx: $program.cpp does not build as C++20"; exit 1; }
        out=$("$work/$program" list -s x.pack)
        [[ $out == "list x.pack with sizes" ]] || { printf '%s (%s) printed: %s\n' "$program" "$cxx" "$out"; exit 1; }
    done
    echo "C++20: $cxx ($("$cxx" -dumpversion)) compiles the headers and the examples"
done
rm -rf "$work"
