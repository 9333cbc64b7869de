#!/bin/sh
# make demo: writes a sample node into ./demo and runs the door on it in a
# local session, with the sysop's console on this terminal. D there builds a
# packet of the sample's new mail and copies it into demo/download/.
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
# The sample's local download path, C:\DOWNLOAD, is this folder.
download=$(find "$demo" -maxdepth 1 -type d -iname download | head -n 1)
[ -n "$download" ] || download=$demo/download

echo "A local session on the sample node: press D for a packet of its new mail;"
echo "Enter at the path prompt copies it to $download. G logs off."
sleep 2

# A local session never uses the caller's line; the console is this terminal.
status=0
(
  cd "$demo/DOORS/SATCHEL"
  SATCHEL_DRIVE_C=$demo SATCHEL_CONSOLE=/dev/tty SATCHEL_LINK=/dev/null \
    SATCHEL_SCREEN_DUMP=$demo/screen.txt "$bin/satchel" 'C:\DOORS\SATCHEL\SATCHEL.CFG'
) || status=$?

echo "The door ended with exit status $status."
echo "The node is in $demo; the last screen is in $demo/screen.txt."
packet=$(find "$download" -maxdepth 1 -type f -iname '*.qwk' | head -n 1)
if [ -n "$packet" ]; then
  echo "The packet is $packet:"
  unzip -l "$packet" || true
else
  echo "No packet in $download (D was not used, or the packet was refused)."
fi
exit "$status"
