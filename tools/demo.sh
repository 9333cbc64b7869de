#!/bin/sh
# make demo: writes a sample node into ./demo (or the folder given second)
# and runs the door on it in a local session, with the sysop's console on
# this terminal. D there builds a packet of the sample's new mail and copies
# it into the node's download folder. Without a terminal (a script, CI) the
# session runs in a tmux window of its own, and the demo itself plays the
# caller: D, yes, the offered path, G.
# A third word "next" keeps the node and makes the session the caller's next
# call: satchel-mkbbs --caller writes the host's files for it, as a BBS
# does for every call; played, that caller logs off at once.
set -eu

# The door's own start, on this terminal or in the tmux window. A local
# session never uses the caller's line; the console is the terminal it runs on.
if [ "${1:-}" = --door ]; then
  bin=$2 demo=$3 status=0
  cd "$demo/DOORS/SATCHEL"
  SATCHEL_DRIVE_C=$demo SATCHEL_CONSOLE=/dev/tty SATCHEL_LINK=/dev/null \
    SATCHEL_SCREEN_DUMP=$demo/screen.txt "$bin/satchel" 'C:\DOORS\SATCHEL\SATCHEL.CFG' || status=$?
  echo "$status" >"$demo/door-status"
  exit "$status"
fi

build=${1:-build}
top=$(cd "$(dirname "$0")/.." && pwd)
case "$build" in
  /*) bin=$build ;;
  *) bin=$top/$build ;;
esac
demo=${2:-$top/demo}
next=${3:-}
case "$demo" in
  /*) ;;
  *) demo=$(pwd)/$demo ;;
esac

for program in satchel satchel-mkbbs; do
  if [ ! -x "$bin/$program" ]; then
    echo "demo: $bin/$program is missing; run make build first" >&2
    exit 1
  fi
done
played=no
if [ ! -t 0 ] || [ ! -t 1 ]; then
  played=yes
  if ! command -v tmux >/dev/null; then
    echo "demo: without a terminal the demo runs the session in tmux, which is missing (apt-get install tmux)" >&2
    exit 1
  fi
fi

if [ "$next" = next ]; then
  rm -f "$demo/door-status"
  "$bin/satchel-mkbbs" --caller --local "$demo" >/dev/null
else
  rm -rf "$demo"
  "$bin/satchel-mkbbs" --local "$demo" >/dev/null
fi
# The sample's local download path, C:\DOWNLOAD, is this folder.
download=$(find "$demo" -maxdepth 1 -type d -iname download | head -n 1)
[ -n "$download" ] || download=$demo/download

if [ "$played" = no ]; then
  echo "A local session on the sample node: press D for a packet of its new mail;"
  echo "Enter at the path prompt copies it to $download. G logs off."
  sleep 2
  sh "$top/tools/demo.sh" --door "$bin" "$demo" || true
else
  tmux="tmux -u -L satchel-demo-$$ -f /dev/null"
  trap '$tmux kill-server 2>/dev/null || true' EXIT
  screen() { $tmux capture-pane -p 2>/dev/null || true; }
  ended() { [ -f "$demo/door-status" ] || ! $tmux has-session 2>/dev/null; }
  shows() { screen | grep -qF -- "$1"; }
  # Waits up to a minute for a check to pass; a door that ends first, or
  # never passes it, ends the demo with its screen as it stands.
  wait_for() {
    what=$1
    shift
    tries=0
    until "$@"; do
      tries=$((tries + 1))
      # A door that ended between the two looks may still have passed it.
      if [ "$tries" -gt 600 ] || { ended && ! "$@"; }; then
        echo "demo: the door $what; its screen:" >&2
        screen >&2
        exit 1
      fi
      sleep 0.1
    done
  }
  await() { wait_for "never showed \"$1\"" shows "$1"; }
  keys() { $tmux send-keys "$@"; }

  echo "No terminal here: the session runs in a tmux window and the demo plays the caller."
  $tmux new-session -d -x 80 -y 25 sh "$top/tools/demo.sh" --door "$bin" "$demo"
  await "Command?"
  if [ "$next" = next ]; then
    echo "The caller's next call:"
    screen | grep -F "Welcome," || true
    keys G Enter
    wait_for "did not end after G" ended
    status=$(cat "$demo/door-status" 2>/dev/null || echo 1)
    echo "The door ended with exit status $status."
    exit "$status"
  fi
  keys D Enter
  await "Do you want to download this packet?"
  echo "The caller pressed D; the door scanned the conferences:"
  screen | sed -n '/Scanning Conferences/,/download this packet/p'
  keys Y Enter
  await "Enter Path to copy"
  keys Enter
  await "Press (Enter)"
  keys Enter
  await "Command?"
  keys G Enter
  wait_for "did not end after G" ended
fi

status=$(cat "$demo/door-status" 2>/dev/null || echo 1)
echo "The door ended with exit status $status."
echo "The node is in $demo; the last screen is in $demo/screen.txt."
echo "The caller's next call on it: $0 $build $demo next"
packet=$(find "$download" -maxdepth 1 -type f -iname '*.qwk' | head -n 1)
if [ -n "$packet" ]; then
  echo "The packet is $packet:"
  unzip -l "$packet" || true
elif [ "$played" = yes ]; then
  echo "demo: no packet in $download after the played D" >&2
  exit 1
else
  echo "No packet in $download (D was not used, or the packet was refused)."
fi
exit "$status"
