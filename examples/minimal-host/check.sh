#!/usr/bin/env bash
# Builds the package, installs it into a temporary prefix, then builds and runs the minimal host against
# that prefix alone. Any failing step prints its log and stops the check.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)

step() {
  local name=$1
  shift
  if ! "$@" >"$work/log" 2>&1; then
    cat "$work/log" >&2
    echo "minimal-host check: FAILED: $name" >&2
    exit 1
  fi
}

step "configure the package" cmake -S "$root" -B "$work/build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release \
  -DDZ_BUILD_TESTS=OFF -DDZ_BUILD_BENCH=OFF -DDZ_BUILD_HOST=OFF
step "build the package" cmake --build "$work/build" -j "$(nproc)"
step "install the package" cmake --install "$work/build" --prefix "$work/prefix"
step "configure the example" cmake -S "$here" -B "$work/example" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_PREFIX_PATH="$work/prefix"
step "build the example" cmake --build "$work/example"
if ! "$work/example/minimal-host"; then
  echo "minimal-host check: FAILED: run the example" >&2
  exit 1
fi
echo "minimal-host check: ok"
