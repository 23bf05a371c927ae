#!/usr/bin/env bash
# Builds both examples the way a host project does, with CI set in the environment, no C++ standard
# chosen and warnings as errors: against the installed package (static Release, shared Debug) and
# through add_subdirectory (Release, with clang). Each time it runs the headless example and checks
# that the host's ctest lists the example's test alone and that no generic path such as
# <platform/ui/UIView.h> is on the examples' include path. Against each installed package it also
# builds with pkg-config alone (the README's host program, which it runs, and both examples), and with
# CMake where SDL2's pkg-config file cannot be seen; the shared package's libraries must carry a
# versioned SONAME. A failing step prints its log and stops the check.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
work=${DZ_CHECK_DIR:-$root/build/install-check}
jobs=${DZ_JOBS:-$(nproc)}
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
export CI=true
mkdir -p "$work"

step() {
  local name=$1
  shift
  if ! "$@" >"$work/log" 2>&1; then
    cat "$work/log" >&2
    echo "install check: FAILED: $name" >&2
    exit 1
  fi
}

# package NAME BUILD_TYPE SHARED HOST: builds the libraries (and the host program when HOST is ON)
# and installs them into NAME/prefix.
package() {
  local dir=$work/$1
  step "$1: configure the package" cmake -S "$root" -B "$dir/package" "${generator[@]}" \
    -DCMAKE_BUILD_TYPE="$2" -DBUILD_SHARED_LIBS="$3" -DDZ_WERROR=ON \
    -DDZ_BUILD_TESTS=OFF -DDZ_BUILD_BENCH=OFF -DDZ_BUILD_HOST="$4"
  step "$1: build the package" cmake --build "$dir/package" -j "$jobs"
  rm -rf "$dir/prefix"
  step "$1: install the package" cmake --install "$dir/package" --prefix "$dir/prefix"
  if [ -d "$dir/prefix/include/DIZivadoVevadiro/platform/layout" ]; then
    fail "$1: the solver's headers were installed"
  fi
  if [ -e "$dir/prefix/include/platform" ] || [ -e "$dir/prefix/include/diagnose" ]; then
    fail "$1: headers were installed outside include/DIZivadoVevadiro"
  fi
}

fail() {
  echo "install check: FAILED: $*" >&2
  exit 1
}

# no_generic_paths NAME COMPILE_COMMANDS: no include folder of the host's own files reaches a tree
# header by its generic path. The commands are read as the shell would, so a folder may hold spaces.
no_generic_paths() {
  local name=$1 commands=$2 path read=0
  while IFS= read -r path; do
    read=$((read + 1))
    if [ -e "$path/platform/ui/UIView.h" ] || [ -e "$path/diagnose/Target_Survey.h" ]; then
      fail "$name: <platform/ui/UIView.h> resolves through $path"
    fi
  done < <(python3 -c '
import json, shlex, sys
for line in open(sys.argv[1], encoding="utf-8"):
    words = shlex.split(json.loads(line.split(":", 1)[1].strip().rstrip(",")))
    for i, word in enumerate(words):
        if word in ("-I", "-isystem") and i + 1 < len(words):
            print(words[i + 1])
        elif word.startswith("-isystem"):
            print(word[len("-isystem"):])
        elif word.startswith("-I"):
            print(word[2:])
' "$commands" | sort -u)
  [ "$read" -gt 0 ] || fail "$name: no include folder found in the compile commands"
}

# examples NAME BUILD_TYPE CMAKE_ARGS...: builds both examples, runs the headless one, lists the tests.
examples() {
  local dir=$work/$1 type=$2
  shift 2
  step "$(basename "$dir"): configure the examples" cmake -S "$here" -B "$dir/examples" "${generator[@]}" \
    -DCMAKE_BUILD_TYPE="$type" -DCMAKE_CXX_FLAGS="-Wall -Wextra -Werror" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON "$@"
  step "$(basename "$dir"): build the examples" cmake --build "$dir/examples" -j "$jobs"
  step "$(basename "$dir"): run the headless example" "$dir/examples/minimal-host/minimal-host"
  local listed
  listed=$(ctest --test-dir "$dir/examples" -N | sed -n 's/^Total Tests: //p')
  if [ "$listed" != 1 ]; then
    fail "$(basename "$dir"): the host's ctest lists $listed tests, not 1"
  fi
  # The host's own files: the examples' folders, not the component's when it is a subproject.
  awk -v here="$here/" '/^ *"command":/ { command = $0 }
       /^ *"file":/ && index($0, "\"" here) { print command }' "$dir/examples/compile_commands.json" >"$dir/host-commands"
  [ -s "$dir/host-commands" ] || fail "$(basename "$dir"): no compile commands for the examples"
  no_generic_paths "$(basename "$dir")" "$dir/host-commands"
}

# The README's host program, as printed: the C++ block after the line that names this check.
readme_program() {
  awk '/compiles and runs this program/ { found = 1; next }
       found && /^```cpp$/ { inside = 1; next }
       inside && /^```$/ { exit }
       inside { print }' "$root/README.md"
}

# pc_words ARGS...: pkg-config's output as the words a shell reads from it (its escapes undone), in pc.
pc=()
pc_words() {
  local out
  out=$(pkg-config "$@") || fail "pkg-config $*"
  eval "pc=($out)"
}

# pkgconfig NAME: builds with `pkg-config --cflags --libs` alone against NAME/prefix.
pkgconfig() {
  local dir=$work/$1 prefix=$work/$1/prefix
  # pkg-config reads the values in a .pc file as shell words: spaces and letters outside ASCII it
  # escapes, as a shell (or make) reads them back, but quotes and backslashes it drops and $ ( ) it
  # leaves for the shell. A prefix that holds them is reached by a link under a plain name, as such a
  # host has to do too.
  case $prefix in
    *[\'\"\\\$\`\(\)]*)
      pc_link=$(mktemp -d)
      trap 'rm -rf "$pc_link"' EXIT
      ln -s "$prefix" "$pc_link/prefix"
      echo "install check: $1: pkg-config reads the package through $pc_link/prefix"
      prefix=$pc_link/prefix
      ;;
  esac
  local pc_dir
  pc_dir=$(dirname "$(find -L "$prefix" -name DIZivadoVevadiro.pc | head -1)")
  [ -f "$pc_dir/DIZivadoVevadiro.pc" ] || fail "$1: no DIZivadoVevadiro.pc installed"
  export PKG_CONFIG_PATH=$pc_dir${PKG_CONFIG_PATH:+:$PKG_CONFIG_PATH}
  local version
  version=$(pkg-config --modversion DIZivadoVevadiro)
  grep -q "^project(DIZivadoVevadiro VERSION $version " "$root/CMakeLists.txt" ||
    fail "$1: DIZivadoVevadiro.pc says version $version"
  mkdir -p "$dir/pkg-config"
  readme_program >"$dir/pkg-config/readme.cpp"
  [ -s "$dir/pkg-config/readme.cpp" ] || fail "README: no host program found after its check line"
  pc_words --cflags --libs DIZivadoVevadiro
  step "$1: the README's program with pkg-config" c++ -Wall -Wextra -Werror -o "$dir/pkg-config/readme" \
    "$dir/pkg-config/readme.cpp" "${pc[@]}"
  step "$1: run the README's program" env LD_LIBRARY_PATH="$prefix/lib" \
    sh -c 'cd "$1" && ./readme' sh "$dir/pkg-config"
  step "$1: the headless example with pkg-config" c++ -Wall -Wextra -Werror -o "$dir/pkg-config/minimal-host" \
    "$here/minimal-host/main.cpp" "${pc[@]}"
  step "$1: run the headless example built with pkg-config" env LD_LIBRARY_PATH="$prefix/lib" \
    "$dir/pkg-config/minimal-host"
  if [ -f "$pc_dir/DIZivadoVevadiro-sdl.pc" ]; then
    pc_words --cflags --libs DIZivadoVevadiro-sdl
    step "$1: the window example with pkg-config" c++ -Wall -Wextra -Werror -o "$dir/pkg-config/sdl-host" \
      "$here/sdl-host/main.cpp" "${pc[@]}"
  fi
  # A generic path does not compile; the one root does.
  printf '#include <platform/ui/UIView.h>\n' >"$dir/pkg-config/generic.cpp"
  pc_words --cflags DIZivadoVevadiro
  if c++ -fsyntax-only "$dir/pkg-config/generic.cpp" "${pc[@]}" 2>/dev/null; then
    fail "$1: <platform/ui/UIView.h> resolves with pkg-config's flags"
  fi
}

# without_sdl NAME: the examples against NAME/prefix where pkg-config sees every module but SDL2's; the
# core is found, the window example is left out, and asking for the sdl component fails clearly.
without_sdl() {
  local dir=$work/$1 view=$work/$1/pkg-config-without-sdl
  rm -rf "$view"
  mkdir -p "$view"
  local search
  search=$(pkg-config --variable pc_path pkg-config)
  IFS=: read -ra search_dirs <<<"${PKG_CONFIG_PATH:+$PKG_CONFIG_PATH:}$search"
  for d in "${search_dirs[@]}"; do
    [ -d "$d" ] || continue
    for pc in "$d"/*.pc; do
      [ -e "$pc" ] && [ ! -e "$view/$(basename "$pc")" ] && ln -s "$pc" "$view/$(basename "$pc")"
    done
  done
  rm -f "$view/sdl2.pc"
  PKG_CONFIG_LIBDIR=$view PKG_CONFIG_PATH='' examples "$1-without-sdl" "$2" -DCMAKE_PREFIX_PATH="$dir/prefix"
  [ ! -e "$work/$1-without-sdl/examples/sdl-host" ] || fail "$1-without-sdl: the window example was configured"
  mkdir -p "$work/$1-without-sdl/ask-sdl"
  printf 'cmake_minimum_required(VERSION 3.22)\nproject(ask LANGUAGES CXX)\nfind_package(DIZivadoVevadiro REQUIRED COMPONENTS sdl)\n' \
    >"$work/$1-without-sdl/ask-sdl/CMakeLists.txt"
  if PKG_CONFIG_LIBDIR=$view PKG_CONFIG_PATH='' cmake -S "$work/$1-without-sdl/ask-sdl" -B "$work/$1-without-sdl/ask-sdl/build" \
    -DCMAKE_PREFIX_PATH="$dir/prefix" >"$work/log" 2>&1; then
    fail "$1-without-sdl: COMPONENTS sdl was found without SDL2"
  fi
  grep -q "sdl2, which the sdl component needs" "$work/log" || {
    cat "$work/log" >&2
    fail "$1-without-sdl: asking for the sdl component does not say what is missing"
  }
}

# versioned_sonames NAME: every shared library of the package is named for the package and carries a
# SONAME with the major version.
versioned_sonames() {
  local prefix=$work/$1/prefix major lib soname
  major=$(sed -n 's/^project(DIZivadoVevadiro VERSION \([0-9]*\)\..*/\1/p' "$root/CMakeLists.txt")
  local found=0
  for lib in "$prefix"/lib/lib*.so; do
    [ -e "$lib" ] || continue
    found=$((found + 1))
    case $(basename "$lib") in
      libDIZivadoVevadiro.so | libDIZivadoVevadiro_*.so) ;;
      *) fail "$1: $(basename "$lib") is not named for the package" ;;
    esac
    soname=$(readelf -d "$lib" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
    [ "$soname" = "$(basename "$lib").$major" ] || fail "$1: $(basename "$lib") has SONAME '$soname'"
    [ -e "$prefix/lib/$soname" ] || fail "$1: $soname is not installed"
  done
  [ "$found" -gt 0 ] || fail "$1: no shared libraries installed"
}

# Release with GCC, the host program included; shared Debug; then a clang Release subproject, which
# needs none of the test frameworks nor the host program's JSON reader.
package static Release OFF ON
examples static Release -DCMAKE_PREFIX_PATH="$work/static/prefix"
(pkgconfig static)
without_sdl static Release
package shared Debug ON OFF
examples shared Debug -DCMAKE_PREFIX_PATH="$work/shared/prefix"
versioned_sonames shared
(pkgconfig shared)
examples subdirectory-clang Release -DDZ_SOURCE_TREE="$root" -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON \
  -DCMAKE_DISABLE_FIND_PACKAGE_nlohmann_json=ON
echo "install check: passed"
