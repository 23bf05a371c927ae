#!/usr/bin/env bash
# The ABI of an installed package, read from its shared libraries.
#   abi/symbols.sh list PREFIX LIBRARY   the library's exported strong symbols, demangled and sorted
#   abi/symbols.sh leaks PREFIX          exported symbols (weak ones too) that name a class of the tree
#                                        whose header is not installed, one per line
# Weak symbols (inline code and templates a compiler chose to emit) change with the compiler and the
# build type, so the kept lists have the strong ones: what the libraries define.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)

exported() {
  nm -D --defined-only -C "$1" | sed -n "s/^[0-9a-f]* \\([$2]\\) /\\1 /p"
}

case ${1:-} in
  list)
    exported "$2/lib/lib$3.so" TDBR | cut -d' ' -f2- | LC_ALL=C sort -u
    ;;
  leaks)
    prefix=$2
    # The classes and structs declared at namespace level in the tree's headers that are not installed.
    internal=$(cd "$root" && git ls-files '*.h' | while read -r header; do
      [ -e "$prefix/include/DIZivadoVevadiro/$header" ] && continue
      case $header in tests/* | bench/* | fuzz/* | host/* | examples/*) continue ;; esac
      sed -n 's/^\(class\|struct\) \([A-Z_]*EXPORT \)\?\([A-Za-z_][A-Za-z0-9_]*\)\( final\)\? *[:{].*/\3/p' "$header"
    done | LC_ALL=C sort -u)
    # Classes nested in a public one but defined in a source file (an implementation pointer's class).
    nested=$(cd "$root" && git ls-files '*.cpp' | grep -Ev '^(tests|bench|fuzz|host|examples)/' | xargs sed -n \
      's/^\(class\|struct\) \(DIZIVADOVEVADIRO_NO_EXPORT \)\?\([A-Za-z_][A-Za-z0-9_]*::[A-Za-z_][A-Za-z0-9_]*\).*/\3/p' |
      LC_ALL=C sort -u | paste -sd'|')
    public=$(find "$prefix/include/DIZivadoVevadiro" -name '*.h' -exec sed -n \
      's/^\(class\|struct\) \(DIZIVADOVEVADIRO_EXPORT \)\?\([A-Za-z_][A-Za-z0-9_]*\)\( final\)\? *[:{].*/\3/p' {} + |
      LC_ALL=C sort -u)
    names=$(LC_ALL=C comm -23 <(echo "$internal") <(echo "$public") | paste -sd'|')
    [ -n "$nested" ] && names=${names:+$names|}$nested
    [ -n "$names" ] || exit 0
    for lib in "$prefix"/lib/lib*.so; do
      # What a symbol names, without the parameters (a public class's private constructor may take
      # its implementation pointer).
      exported "$lib" TDBRWVu | cut -d' ' -f2- | sed 's/(.*//' | LC_ALL=C sort -u |
        grep -E "DIZivadoVevadiro::([A-Za-z_]+::)*($names)\\b" | sed "s|^|$(basename "$lib"): |" || true
    done
    ;;
  *)
    echo "usage: abi/symbols.sh list PREFIX LIBRARY | leaks PREFIX" >&2
    exit 2
    ;;
esac
