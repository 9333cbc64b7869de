#!/bin/sh
# make demo: writes a sample node into ./demo and runs the door on it in a
# local session, with the sysop's console on this terminal.
set -eu

build=${1:-build}
top=$(cd "$(dirname "$0")/.." && pwd)
case "$build" in
  /*) bin=$build ;;
  *) bin=$top/$build ;;
esac
demo=$top/demo

for program in satchel satchel-mkbbs; do
  if [ ! -x "$bin/$program" ]; then
    echo "demo: $bin/$program is missing; run make build first" >&2
    exit 1
  fi
done
if [ ! -t 0 ] || [ ! -t 1 ]; then
  echo "demo: the sysop's console needs a terminal" >&2
  exit 1
fi

rm -rf "$demo"
"$bin/satchel-mkbbs" --local "$demo" >/dev/null

# A local session never uses the caller's line; the console is this terminal.
status=0
(
  cd "$demo/DOORS/SATCHEL"
  SATCHEL_DRIVE_C=$demo SATCHEL_CONSOLE=/dev/tty SATCHEL_LINK=/dev/null \
    SATCHEL_SCREEN_DUMP=$demo/screen.txt "$bin/satchel" 'C:\DOORS\SATCHEL\SATCHEL.CFG'
) || status=$?

echo "The door ended with exit status $status."
echo "The node is in $demo; the last screen is in $demo/screen.txt."
exit "$status"
