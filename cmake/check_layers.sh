#!/bin/sh
# A static library links a call into a layer above it without complaint, so
# this compares symbols instead: it fails when a layer's objects need a
# global symbol that no layer at or below it defines and a layer above does.
# Usage: check_layers.sh NAME=FILE[,FILE...] ...   (lowest layer first)
set -eu
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# symbols FILE... : "name type" for each global symbol of the objects.
symbols() {
  for f in "$@"; do nm -P -g "$f" 2>/dev/null; done |
    awk 'NF >= 2 && $1 !~ /:$/ { print $1, $2 }'
}

n=0
for arg in "$@"; do
  n=$((n + 1))
  name=${arg%%=*}
  files=$(printf '%s' "${arg#*=}" | tr ',' ' ')
  echo "$name" >"$tmp/name.$n"
  # shellcheck disable=SC2086
  symbols $files >"$tmp/all.$n"
  awk '$2 != "U" && $2 != "w" && $2 != "v" { print $1 }' "$tmp/all.$n" | sort -u >"$tmp/def.$n"
  awk '$2 == "U" { print $1 }' "$tmp/all.$n" | sort -u >"$tmp/undef.$n"
done

status=0
: >"$tmp/below"
i=1
while [ "$i" -le "$n" ]; do
  sort -u "$tmp/below" "$tmp/def.$i" -o "$tmp/below"
  comm -23 "$tmp/undef.$i" "$tmp/below" >"$tmp/missing"
  j=$((i + 1))
  while [ "$j" -le "$n" ]; do
    for sym in $(comm -12 "$tmp/missing" "$tmp/def.$j"); do
      echo "$(cat "$tmp/name.$i") calls $(echo "$sym" | c++filt), which only $(cat "$tmp/name.$j") above it defines" >&2
      status=1
    done
    j=$((j + 1))
  done
  i=$((i + 1))
done
[ "$status" -eq 0 ] && echo "$n layers: no call reaches a layer above"
exit "$status"
