#!/bin/sh
# make bench: writes the large bench node once (cached as BUILD/bench-node,
# written again only when missing or from an older generator), then prints
# the table of Satchel beside its floors. Extra arguments pick rows
# (export filtered import newfiles download idle memory doors8 doors15
# addressees) or set the least number of runs of a row with --runs N (5 by
# default; quick rows run more).
set -eu

BUILD=${1:-build}
[ $# -gt 0 ] && shift

for tool in zip sz rz cat cp; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "bench: $tool is missing (make deps installs it)" >&2
    exit 1
  fi
done
for target in satchel satchel-bench; do
  if [ ! -x "$BUILD/$target" ]; then
    echo "bench: $BUILD/$target is missing; run make build first" >&2
    exit 1
  fi
done

type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$BUILD/CMakeCache.txt" 2>/dev/null || true)
echo "bench: build $BUILD (${type:-unknown type}), $(nproc) cores"
"$BUILD/satchel-bench" node "$BUILD/bench-node"
exec "$BUILD/satchel-bench" run "$BUILD/bench-node" "$BUILD/satchel" "$@"
