#!/usr/bin/env bash
# Every program lands in <build>/bin, and `cmake --install` puts the programs, and nothing else,
# in <prefix>/bin, and orvik-meet's module in the programs' private library folder.
set -uo pipefail
build="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "install test: $*" >&2; exit 1; }

programs=(orvik-meet pelk-whisper pelk-whisper-encoder orvik-keys orvik-calendar orvik-procs)
for p in "${programs[@]}" coreml-run; do
  [ -x "$build/bin/$p" ] || fail "$build/bin/$p is missing"
done
cmake --install "$build" --prefix "$work/prefix" > "$work/log" 2>&1 || { cat "$work/log" >&2; fail "cmake --install failed"; }
installed="$(cd "$work/prefix" && find . -type f | sort | tr '\n' ' ')"
# orvik-meet's normalization engine is a module, opened on first use.
libdir="$(sed -n 's/^CMAKE_INSTALL_LIBDIR:PATH=//p' "$build/CMakeCache.txt")"
expected="$( (printf './bin/%s\n' "${programs[@]}"; echo "./${libdir:-lib}/orvik/orvik-meet-normwright.so") | sort | tr '\n' ' ')"
[ "$installed" = "$expected" ] || fail "installed: $installed; expected: $expected"
# An installed program runs from its new place.
"$work/prefix/bin/orvik-meet" > /dev/null 2> "$work/usage"
[ "$?" -eq 2 ] && grep -q '^usage: orvik-meet ' "$work/usage" || fail "installed orvik-meet gave no usage"
echo "install test: passed"
