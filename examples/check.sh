#!/usr/bin/env bash
# Builds both examples the way a host project does, with CI set in the environment, no C++ standard
# chosen and warnings as errors: against the installed package (static Release, shared Debug) and
# through add_subdirectory (Release, with clang). Each time it runs the headless example and checks
# that the host's ctest lists the example's test alone. A failing step prints its log and stops the
# check.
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
    echo "install check: FAILED: $1: the solver's headers were installed" >&2
    exit 1
  fi
}

# examples NAME BUILD_TYPE CMAKE_ARGS...: builds both examples, runs the headless one, lists the tests.
examples() {
  local dir=$work/$1 type=$2
  shift 2
  step "$(basename "$dir"): configure the examples" cmake -S "$here" -B "$dir/examples" "${generator[@]}" \
    -DCMAKE_BUILD_TYPE="$type" -DCMAKE_CXX_FLAGS="-Wall -Wextra -Werror" "$@"
  step "$(basename "$dir"): build the examples" cmake --build "$dir/examples" -j "$jobs"
  step "$(basename "$dir"): run the headless example" "$dir/examples/minimal-host/minimal-host"
  local listed
  listed=$(ctest --test-dir "$dir/examples" -N | sed -n 's/^Total Tests: //p')
  if [ "$listed" != 1 ]; then
    echo "install check: FAILED: $(basename "$dir"): the host's ctest lists $listed tests, not 1" >&2
    exit 1
  fi
}

# Release with GCC, the host program included; shared Debug; then a clang Release subproject, which
# needs none of the test frameworks nor the host program's JSON reader.
package static Release OFF ON
examples static Release -DCMAKE_PREFIX_PATH="$work/static/prefix"
package shared Debug ON OFF
examples shared Debug -DCMAKE_PREFIX_PATH="$work/shared/prefix"
examples subdirectory-clang Release -DDZ_SOURCE_TREE="$root" -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON \
  -DCMAKE_DISABLE_FIND_PACKAGE_nlohmann_json=ON
echo "install check: passed"
