#!/usr/bin/env bash
# Tries the bundled sample game as a new player would, in a real X window on a virtual screen:
# `./run.sh` on a fresh clone builds and opens the game; pictures of the window taken with
# ImageMagick's `import` and cut to the client area are compared with the end-to-end tests'
# references (app/tests/reference/sample_first/); pointer moves and clicks come from xdotool; the
# sound goes to SDL's disk audio driver and is measured for the music and the click's effect. The
# game is ended three times: once through its "quit" button, once by closing the window
# (WM_DELETE_WINDOW, as a window manager's close button sends it) and answering the game's
# question with Enter, once by SIGTERM (as `kill`, a logout or a time limit sends it: no question).
# Each end must give status 0 and leave "WindowSetting.sav" and "Volume.sav" in the save folder.
#
# Usage: scripts/try-as-player.sh [FOLDER]
#   FOLDER   a checkout to try as it is (its build/ is used, or made by run.sh). Without it the
#            committed HEAD of the repository this script lives in is cloned into a temporary
#            folder, built there from nothing and removed afterwards (KEEP=1 keeps it).
# Environment:
#   BUILD_TIMEOUT  seconds run.sh may take to build and open the window (default 3600)
#   TOLERANCE      "CHANNEL PIXELS": a picture matches when at most PIXELS pixels have a colour
#                  channel more than CHANNEL away from the reference (default "16 24", the
#                  end-to-end tests' rule: a sprite one pixel off fails it)
# Needs Xvfb, xdotool and ImageMagick (scripts/debian-packages.txt). Prints one line
# a check, "pass" or "FAIL", and exits with status 1 when any check failed (the run's files are then
# kept). Not part of ./test.sh: the fresh clone's build alone takes minutes.
set -uo pipefail

if [[ "${1:-}" != "--inside" ]]; then
  here="$(cd "$(dirname "$0")/.." && pwd)"
  work="$(mktemp -d "${TMPDIR:-/tmp}/try-as-player.XXXXXX")"
  if [[ $# -ge 1 ]]; then
    folder="$(cd "$1" && pwd)"
  else
    folder="$work/veltorun"
    git clone --quiet --no-hardlinks "$here" "$folder" || { echo "FAIL  clone $here"; exit 1; }
    echo "Cloned $(git -C "$folder" rev-parse --short HEAD) into $folder"
  fi
  # The game runs with its own home folder; the build keeps the caller's compiler cache.
  if [[ -z "${CCACHE_DIR:-}" ]] && command -v ccache >/dev/null; then
    CCACHE_DIR="$(ccache -k cache_dir 2>/dev/null || true)"
    [[ -n "$CCACHE_DIR" ]] && export CCACHE_DIR
  fi
  "$here/scripts/with-xvfb.sh" 1600x900x24 "$0" --inside "$folder" "$work"
  status=$?
  if [[ "${KEEP:-0}" == 1 || "$status" != 0 ]]; then echo "Kept $work"; else rm -rf "$work"; fi
  exit "$status"
fi

folder="$2"
work="$3"
cd "$folder" || exit 1
read -r channel pixels <<<"${TOLERANCE:-16 24}"
references="$folder/app/tests/reference/sample_first"
check="$folder/build/bin/player-check"
save_path="Documents/Marovek/VeltoRun First Sample/SaveData"
failures=0
game=""
trap '[[ -n "$game" ]] && kill -KILL "$game" 2>/dev/null' EXIT

result() {  # result STATUS TEXT...: one line a check
  local status="$1"
  shift
  if [[ "$status" == 0 ]]; then echo "pass  $*"; else echo "FAIL  $*"; failures=$((failures + 1)); fi
}

# start NAME: runs ./run.sh in the background with its own home and sound file.
start() {
  local home="$work/$1-home"
  mkdir -p "$home" "$work/$1-run"
  chmod 700 "$work/$1-run"
  HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
    XDG_RUNTIME_DIR="$work/$1-run" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/$1.raw" \
    ./run.sh >"$work/$1.log" 2>&1 &
  game=$!
}

# find_window SECONDS: sets window, left, top (the client area's corner) once the game's window shows.
find_window() {
  local until=$((SECONDS + $1)) id
  window=""
  while ((SECONDS < until)) && kill -0 "$game" 2>/dev/null; do
    id="$(xdotool search --onlyvisible --pid "$game" 2>/dev/null | head -n1)"
    if [[ -n "$id" ]]; then
      window="$id"
      eval "$(xdotool getwindowgeometry --shell "$window")"
      # The client area is the window's bottom 1280 x 720; a menu bar, if any, sits above it.
      left="$X"
      top=$((Y + HEIGHT - 720))
      xdotool windowfocus "$window" 2>/dev/null
      return 0
    fi
    sleep 0.5
  done
  return 1
}

# shot FILE: the client area as it shows on the screen.
shot() {
  import -silent -window root -crop "1280x720+$left+$top" +repage "png:$1" 2>/dev/null
}

# Rectangles (X Y W H) of a screen that move with the clock and are left out of its comparison:
# the title's looping animation (part 7, 160 x 160 at 1080, 40), caught at any phase in real time.
declare -A moving=([title]="1080 40 160 160" [title-hover]="1080 40 160 160")

# wait_picture NAME SECONDS: takes pictures until one matches the reference NAME.png; the last
# comparison's line is left in $measured.
wait_picture() {
  local until=$((SECONDS + $2)) file="$work/$1-ACTUAL.png"
  while :; do
    shot "$file"
    measured="$("$check" picture "$references/$1.png" "$file" "$channel" "$pixels" ${moving[$1]:-})" && return 0
    ((SECONDS < until)) || return 1
    sleep 0.3
  done
}

# wait_end SECONDS: the game's exit status, or 124 if it is still running.
wait_end() {
  local until=$((SECONDS + $1))
  while kill -0 "$game" 2>/dev/null; do
    if ((SECONDS >= until)); then
      kill -KILL "$game" 2>/dev/null
      wait "$game" 2>/dev/null
      game=""
      return 124
    fi
    sleep 0.2
  done
  wait "$game"
  local status=$?
  game=""
  return "$status"
}

saves() {  # saves NAME: both settings files in the save folder
  [[ -f "$work/$1-home/$save_path/WindowSetting.sav" && -f "$work/$1-home/$save_path/Volume.sav" ]]
}

# click X Y: the left button at client pixels X, Y, held for a few frames as a hand does (the game
# reads the button's state once a frame).
click() {
  xdotool mousemove $((left + $1)) $((top + $2)) sleep 0.1 mousedown 1 sleep 0.1 mouseup 1
}

# ---- A game played to its "quit" button.
begun=$SECONDS
start quit
find_window "${BUILD_TIMEOUT:-3600}"
result $? "./run.sh builds and opens the game's window ($((SECONDS - begun)) s)"
if [[ -n "$window" ]]; then
  wait_picture title 30
  result $? "title screen matches title.png: $measured"
  xdotool mousemove $((left + 600)) $((top + 450))
  wait_picture title-hover 10
  result $? "cursor on \"start\" matches title-hover.png: $measured"
  click 600 450
  wait_picture second 20
  result $? "a click on \"start\" leads to the second screen, matches second.png: $measured"
  click 100 650
  wait_picture title 20
  result $? "a click on the second screen returns to the title: $measured"
  click 600 550
  wait_end 20
  status=$?
  result "$status" "\"quit\" ends the game with status $status"
  saves quit
  result $? "WindowSetting.sav and Volume.sav are in the save folder after \"quit\""
  # The music plays at about 0.42 of full scale (group 80 % of the whole); the effect at about 0.2.
  measured="$("$check" tone "$work/quit.raw" 330 0.2)"
  result $? "the recorded sound holds the music: $measured"
  measured="$("$check" tone "$work/quit.raw" 1000 0.05)"
  result $? "the recorded sound holds the click's effect: $measured"
fi

# ---- A game ended by closing its window.
start close
find_window 120
result $? "./run.sh opens the window again"
if [[ -n "$window" ]]; then
  wait_picture title 30
  result $? "title screen shows: $measured"
  "$check" close "$window" >/dev/null
  # The game asks first whether to end, in a box of its own (a second visible window of the
  # game's process): the player answers with Enter, its default answer.
  box=""
  for _ in $(seq 50); do
    box="$(xdotool search --onlyvisible --pid "$game" 2>/dev/null | grep -vx "$window" | head -n1)"
    [[ -n "$box" ]] && break
    sleep 0.2
  done
  [[ -n "$box" ]]
  result $? "closing the window asks whether to end the game"
  [[ -n "$box" ]] && xdotool windowfocus "$box" sleep 0.2 key Return
  wait_end 20
  status=$?
  result "$status" "closing the window ends the game with status $status"
  saves close
  result $? "WindowSetting.sav and Volume.sav are in the save folder after closing"
fi

# ---- A game ended by SIGTERM: at once, without the question.
start term
find_window 120
result $? "./run.sh opens the window a third time"
if [[ -n "$window" ]]; then
  wait_picture title 30
  result $? "title screen shows: $measured"
  kill -TERM "$game"
  wait_end 5
  status=$?
  result "$status" "SIGTERM ends the game within 5 s with status $status"
  saves term
  result $? "WindowSetting.sav and Volume.sav are in the save folder after SIGTERM"
fi

# ---- A quick click: press and release with no pause between them, as `xdotool click` and a
# touchpad tap send them (both arrive between two frames), must count as a click.
start quick
find_window 120
result $? "./run.sh opens the window for a quick click"
if [[ -n "$window" ]]; then
  wait_picture title 30
  result $? "title screen shows: $measured"
  xdotool mousemove $((left + 640)) $((top + 452)) sleep 0.3 click 1
  wait_picture second 20
  result $? "a quick click (xdotool click) on \"start\" leads to the second screen: $measured"
  click 100 650
  wait_picture title 20 && click 600 550
  wait_end 20
  status=$?
  result "$status" "after the quick click \"quit\" ends the game with status $status"
fi

if ((failures > 0)); then
  echo "$failures check(s) failed; the run's files are in $work"
  exit 1
fi
echo "All checks passed"
