#!/usr/bin/env bash
# Builds both examples the way a host project does, with CI set in the environment, no C++ standard
# chosen and warnings as errors: against the installed package (static Release, shared Debug) and
# through add_subdirectory (Release, with clang). Each time it runs the headless example and checks
# that the host's ctest lists the example's test alone and that no generic path such as
# <platform/ui/UIView.h> is on the examples' include path. Against each installed package it also
# builds with pkg-config alone (the README's host program, which it runs, and both examples), and with
# CMake where SDL2's pkg-config file cannot be seen, and the README's find_package example; with
# pkg-config's flags and strict warnings each installed header compiles alone and a host with names of
# its own (platform::Router, a global Router) builds beside the package. The shared package's
# libraries must carry a SONAME with the version, export only the installed API and exactly the
# symbols kept in abi/, answer their version, and uninstall without a trace. Last, the README's
# FetchContent example builds from a file:// repository of the tree. A failing step prints its log
# and stops the check.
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
  for doc in LICENSE CHANGELOG.md; do
    cmp -s "$root/$doc" "$dir/prefix/share/doc/DIZivadoVevadiro/$doc" ||
      fail "$1: $doc is not installed under share/doc/DIZivadoVevadiro"
  done
}

# uninstall NAME: an install into a prefix where lib/ already holds a file of another package, then the
# uninstall target, leaves that file and its folder and nothing else.
uninstall() {
  local dir=$work/$1 prefix=$work/$1/uninstall-prefix left
  rm -rf "$prefix"
  mkdir -p "$prefix/lib"
  touch "$prefix/lib/other-package.so"
  step "$1: install for the uninstall" cmake --install "$dir/package" --prefix "$prefix"
  step "$1: uninstall" cmake --build "$dir/package" --target uninstall
  left=$(cd "$prefix" && find . -mindepth 1 | LC_ALL=C sort | paste -sd' ')
  [ "$left" = "./lib ./lib/other-package.so" ] || fail "$1: after uninstall the prefix holds: $left"
}

# readme_find_package NAME: the README's find_package example, as printed, against NAME/prefix.
readme_find_package() {
  local dir=$work/$1/readme-find-package
  rm -rf "$dir"
  mkdir -p "$dir"
  {
    printf 'cmake_minimum_required(VERSION 3.22)\nproject(readme_host LANGUAGES CXX)\n'
    printf 'add_executable(my-app main.cpp)\n'
    awk '/^find_package\(DIZivadoVevadiro/ { inside = 1 } inside && /^```$/ { exit } inside { print }' "$root/README.md"
  } >"$dir/CMakeLists.txt"
  grep -q "^find_package" "$dir/CMakeLists.txt" || fail "README: no find_package example found"
  cp "$here/minimal-host/main.cpp" "$dir/main.cpp"
  step "$1: configure the README's find_package example" cmake -S "$dir" -B "$dir/build" "${generator[@]}" \
    -DCMAKE_PREFIX_PATH="$work/$1/prefix" -DCMAKE_CXX_FLAGS="-Wall -Wextra -Werror"
  step "$1: build the README's find_package example" cmake --build "$dir/build" -j "$jobs"
  step "$1: run the README's find_package example" "$dir/build/my-app"
}

# fetchcontent: the README's FetchContent example, with its GIT_TAG, against a file:// repository of
# this tree as it is now; the reference must also exist in this repository. The host links the core
# alone, so neither backend may be built.
fetchcontent() {
  local dir=$work/fetchcontent ref
  ref=$(sed -n 's/^ *GIT_TAG \([^ )]*\).*/\1/p' "$root/README.md" | head -1)
  [ -n "$ref" ] || fail "README: no GIT_TAG in the FetchContent example"
  # A fresh clone of another branch has the tag's branch as its remote's only.
  git -C "$root" rev-parse --verify --quiet "$ref^{commit}" >/dev/null ||
    git -C "$root" rev-parse --verify --quiet "origin/$ref^{commit}" >/dev/null ||
    fail "README: the FetchContent example's GIT_TAG $ref names no commit of the repository"
  rm -rf "$dir"
  mkdir -p "$dir/source" "$dir/host"
  (cd "$root" && { git ls-files; git ls-files --others --exclude-standard; } | LC_ALL=C sort -u |
    while read -r file; do [ -e "$file" ] && printf '%s\n' "$file"; done) >"$dir/files"
  tar -C "$root" -cf - -T "$dir/files" | tar -C "$dir/source" -xf -
  step "fetchcontent: a repository of the tree" sh -c 'cd "$1" && git init -q -b "$2" && git add -A &&
    git -c user.name=check -c user.email=check@localhost commit -qm tree' sh "$dir/source" "$ref"
  {
    printf 'cmake_minimum_required(VERSION 3.22)\nproject(fetch_host LANGUAGES CXX)\n'
    printf 'add_executable(my-app main.cpp)\n'
    awk '/^include\(FetchContent\)$/ { inside = 1 } inside && /^```$/ { exit } inside { print }' "$root/README.md" |
      sed "s|GIT_REPOSITORY [^ ]*|GIT_REPOSITORY \"file://$dir/source\"|"
  } >"$dir/host/CMakeLists.txt"
  grep -qF "file://$dir/source" "$dir/host/CMakeLists.txt" || fail "README: no FetchContent example found"
  cp "$here/minimal-host/main.cpp" "$dir/host/main.cpp"
  step "fetchcontent: configure the host" cmake -S "$dir/host" -B "$dir/build" "${generator[@]}" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS="-Wall -Wextra -Werror"
  step "fetchcontent: build the host" cmake --build "$dir/build" -j "$jobs"
  step "fetchcontent: run the host" "$dir/build/my-app"
  if find "$dir/build" -name 'libDIZivadoVevadiro_*' | grep -q .; then
    fail "fetchcontent: a backend the host does not link was built"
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
  # A shared library keeps what its headers do not expose to itself.
  if [ -e "$prefix/lib/libDIZivadoVevadiro.so" ]; then
    pkg-config --print-requires-private DIZivadoVevadiro | grep -q '^librsvg-2.0' ||
      fail "$1: librsvg-2.0 is not in DIZivadoVevadiro.pc's Requires.private"
    if pkg-config --print-requires DIZivadoVevadiro | grep -q '^librsvg-2.0'; then
      fail "$1: DIZivadoVevadiro.pc requires librsvg-2.0, which no public header includes"
    fi
  fi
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
  strict_headers "$1"
}

# The flags a strict host builds with; the package's headers must give no warning under them.
strict_flags=(-Werror -Wall -Wextra -Wpedantic -Wshadow -Wconversion)

# pkg_module HEADER: the pkg-config module whose flags a host uses for an installed header.
pkg_module() {
  case $1 in
    */backends/sdl/* | */sdl.h) echo DIZivadoVevadiro-sdl ;;
    */backends/atspi/* | */atspi.h) echo DIZivadoVevadiro-atspi ;;
    *) echo DIZivadoVevadiro ;;
  esac
}

# strict_headers NAME: with pkg-config's flags and the strict warnings, under g++ and clang++, each
# installed header compiles alone, no header includes Cairo, Pango, GLib, SDL2 or ATK (but the one that
# says it needs Cairo), and a host with its own `platform`, `host` and `Router` builds, links and runs
# beside the package.
strict_headers() {
  local dir=$work/$1/strict prefix=$work/$1/prefix header module compiler
  rm -rf "$dir"
  mkdir -p "$dir"
  local headers=()
  while IFS= read -r header; do headers+=("$header"); done < <(cd "$prefix/include" && find DIZivadoVevadiro -name '*.h' | sort)
  [ ${#headers[@]} -gt 0 ] || fail "$1: no headers installed"
  for header in "${headers[@]}"; do
    module=$(pkg_module "$header")
    pkg-config --exists "$module" || continue
    if [ "$header" != DIZivadoVevadiro/platform/ui/CairoDrawing.h ] &&
      grep -Eq '^#include <(cairo|pango|glib|gio|SDL|atk)[^>]*>' "$prefix/include/$header"; then
      fail "$1: $header includes $(grep -Eo '^#include <(cairo|pango|glib|gio|SDL|atk)[^>]*>' "$prefix/include/$header" | head -1)"
    fi
    printf '#include <%s>\n' "$header" >"$dir/alone.cpp"
    pc_words --cflags "$module"
    for compiler in g++ clang++; do
      step "$1: <$header> alone with $compiler and strict warnings" "$compiler" -fsyntax-only "${strict_flags[@]}" \
        "$dir/alone.cpp" "${pc[@]}"
    done
  done
  # A host whose own names are the generic ones the package's are not.
  cat >"$dir/names.cpp" <<'HOST'
#include <DIZivadoVevadiro/DIZivadoVevadiro.h>

#include <string>

namespace platform {
class Router {
 public:
  std::string name() const { return "host's platform::Router"; }
};
}  // namespace platform
namespace host {}
class Router {
 public:
  int routes() const { return 1; }
};

int main() {
  platform::Router own;
  Router global;
  DIZivadoVevadiro::platform::Router& router = DIZivadoVevadiro::platform::Router::shared();
  (void)router;
  return own.name().empty() || global.routes() != 1;
}
HOST
  local libs=()
  pc_words --cflags --libs DIZivadoVevadiro
  libs=("${pc[@]}")
  for compiler in g++ clang++; do
    step "$1: a host with its own platform, host and Router ($compiler)" "$compiler" "${strict_flags[@]}" \
      -o "$dir/names-$compiler" "$dir/names.cpp" "${libs[@]}"
    step "$1: run the host with its own names ($compiler)" env LD_LIBRARY_PATH="$prefix/lib" "$dir/names-$compiler"
  done
  # A view of the host's own, drawn with the one header that needs Cairo, into a frame.
  cat >"$dir/custom-view.cpp" <<'HOST'
#include <DIZivadoVevadiro/DIZivadoVevadiro.h>
#include <DIZivadoVevadiro/platform/ui/CairoDrawing.h>

#include <cstdint>
#include <memory>

using namespace DIZivadoVevadiro::platform;

class Swatch : public UIView {
 public:
  static std::shared_ptr<Swatch> make() { return std::shared_ptr<Swatch>(new Swatch()); }
  void drawContent(DrawingContext& context) const override {
    addRoundedRect(context.cr(), 0, 0, bounds().width(), bounds().height(), 4);
    cairo_set_source_rgb(context.cr(), 1, 0, 0);
    cairo_fill(context.cr());
  }
  CGRect contentExtent(UIUserInterfaceStyle, UIUserInterfaceLayoutDirection) const override { return bounds(); }
};

int main() {
  RunLoop::main().useManualClock(0);
  auto window = UIWindow::create(CGRectMake(0, 0, 40, 40));
  auto swatch = Swatch::make();
  swatch->setFrame(CGRectMake(10, 10, 20, 20));
  window->addSubview(swatch);
  Renderer renderer(1);
  renderer.render(*window, 0);
  cairo_surface_t* frame = renderer.surface();
  if (!frame) return 1;
  cairo_surface_flush(frame);
  const unsigned char* pixels = cairo_image_surface_get_data(frame);
  const int stride = cairo_image_surface_get_stride(frame);
  std::uint32_t centre = 0;
  for (int i = 0; i < 4; ++i) centre |= std::uint32_t(pixels[20 * stride + 20 * 4 + i]) << (8 * i);
  return centre == 0xFFFF0000u ? 0 : 1;  // opaque red, as ARGB32 reads
}
HOST
  # It draws with Cairo itself, so it names cairo and pango as a host that uses them does.
  # shellcheck disable=SC2046
  step "$1: a view of the host's own drawn with CairoDrawing.h" c++ "${strict_flags[@]}" -o "$dir/custom-view" \
    "$dir/custom-view.cpp" $(pkg-config --cflags --libs DIZivadoVevadiro cairo pango)
  step "$1: run the host's own view" env LD_LIBRARY_PATH="$prefix/lib" "$dir/custom-view"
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
# SONAME with the major version, and with the minor one too while the major is 0.
versioned_sonames() {
  local prefix=$work/$1/prefix major lib soname
  major=$(sed -n 's/^project(DIZivadoVevadiro VERSION \([0-9]*\)\.\([0-9]*\).*/\1/p' "$root/CMakeLists.txt")
  if [ "$major" = 0 ]; then
    major=$(sed -n 's/^project(DIZivadoVevadiro VERSION \([0-9]*\.[0-9]*\).*/\1/p' "$root/CMakeLists.txt")
  fi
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

# exported_api NAME: the shared libraries export only what the installed headers declare, and exactly
# the symbols kept in abi/ (DZ_UPDATE_ABI=1 writes those lists instead), and the library loaded answers
# its own version.
exported_api() {
  local prefix=$work/$1/prefix lib name all strong leaks
  leaks=$("$root/abi/symbols.sh" leaks "$prefix")
  if [ -n "$leaks" ]; then
    echo "$leaks" | head -20 >&2
    fail "$1: the libraries export symbols of classes whose headers are not installed"
  fi
  for lib in "$prefix"/lib/lib*.so; do
    name=$(basename "$lib" .so)
    name=${name#lib}
    all=$(nm -D --defined-only "$lib" | wc -l)
    strong=$("$root/abi/symbols.sh" list "$prefix" "$name" | tee "$work/$1/$name.symbols" | wc -l)
    echo "install check: $name exports $all symbols, $strong of them strong"
    if [ "${DZ_UPDATE_ABI:-}" = 1 ]; then
      cp "$work/$1/$name.symbols" "$root/abi/$name.symbols"
    elif [ ! -f "$root/abi/$name.symbols" ]; then
      fail "$1: no abi/$name.symbols (DZ_UPDATE_ABI=1 examples/check.sh writes it)"
    elif ! diff -u "$root/abi/$name.symbols" "$work/$1/$name.symbols" >"$work/log"; then
      cat "$work/log" >&2
      fail "$1: the ABI of $name changed; if that is meant, DZ_UPDATE_ABI=1 examples/check.sh updates abi/"
    fi
  done
  # Built against headers that claim a later release, the program still hears the library's own.
  local version
  version=$(sed -n 's/^project(DIZivadoVevadiro VERSION \([0-9.]*\) .*/\1/p' "$root/CMakeLists.txt")
  rm -rf "$work/$1/version"
  mkdir -p "$work/$1/version"
  cp -R "$prefix/include" "$work/$1/version/include"
  sed -i 's/^#define DIZIVADOVEVADIRO_VERSION ".*"/#define DIZIVADOVEVADIRO_VERSION "99.0.0"/' \
    "$work/$1/version/include/DIZivadoVevadiro/Version.h"
  printf '%s\n' '#include <DIZivadoVevadiro/Version.h>' '#include <cstdio>' \
    'int main() { std::printf("%s %s\n", DIZivadoVevadiro::version(), DIZivadoVevadiro::kVersion); }' \
    >"$work/$1/version/main.cpp"
  step "$1: a program that asks the library's version" c++ -std=c++20 -Wall -Wextra -Werror \
    -I"$work/$1/version/include" -o "$work/$1/version/version" "$work/$1/version/main.cpp" \
    -L"$prefix/lib" -lDIZivadoVevadiro
  step "$1: the library answers its version" env LD_LIBRARY_PATH="$prefix/lib" "$work/$1/version/version"
  [ "$(cat "$work/log")" = "$version 99.0.0" ] ||
    fail "$1: version() and kVersion answer '$(cat "$work/log")', not '$version 99.0.0'"
}

# Release with GCC, the host program included; shared Debug; then a clang Release subproject, which
# needs none of the test frameworks nor the host program's JSON reader.
package static Release OFF ON
examples static Release -DCMAKE_PREFIX_PATH="$work/static/prefix"
(pkgconfig static)
without_sdl static Release
readme_find_package static
package shared Debug ON OFF
examples shared Debug -DCMAKE_PREFIX_PATH="$work/shared/prefix"
versioned_sonames shared
exported_api shared
readme_find_package shared
uninstall shared
(pkgconfig shared)
examples subdirectory-clang Release -DDZ_SOURCE_TREE="$root" -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON \
  -DCMAKE_DISABLE_FIND_PACKAGE_nlohmann_json=ON
fetchcontent
echo "install check: passed"
