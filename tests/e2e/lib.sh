# Shared by the end-to-end tests, which drive the real Drovane.exe under Wine.
# Each test gets its own X server, its own copy of the build's Wine prefix
# (so it may change the registry or the Fonts folder, and end every Wine
# program of its own) and its own data and tools folders.
#
# Environment (CTest sets the first three; the defaults fit a build in ./build):
#   DROVANE_BUILD        the build tree, holding the prepared Wine prefix
#   DROVANE_EXE          Drovane.exe
#   DROVANE_EXIT_RUNNER  exit_status_runner.exe
#   DROVANE_E2E_KEEP=1   keep the test's folder (screenshots, logs) and print where it is
#
# scripts/run uses the helpers here that need no test folder (E2E_DIR).

set -euo pipefail

e2e_lib_folder=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
e2e_source_root=$(cd "$e2e_lib_folder/../.." && pwd)
DROVANE_BUILD=${DROVANE_BUILD:-$e2e_source_root/build}
DROVANE_EXE=${DROVANE_EXE:-$DROVANE_BUILD/launcher/Drovane.exe}
DROVANE_EXIT_RUNNER=${DROVANE_EXIT_RUNNER:-$DROVANE_BUILD/tests/stand_ins/exit_status_runner.exe}
e2e_wine=/usr/lib/wine/wine64

# Tesseract's worker threads spin while they wait; on a busy machine that
# turns a second of reading into half a minute.
export OMP_THREAD_LIMIT=1

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

note() { echo "e2e: $*"; }

# A Linux path as Wine's Z: drive shows it.
win_path() { printf 'Z:%s' "${1//\//\\}"; }

# wait_until LIMIT WHAT COMMAND...: polls COMMAND until it succeeds, for at most LIMIT seconds.
# COMMAND's arguments are expanded once, by the caller: put what must be read
# anew on each try into a function. COMMAND may leave what it read in
# e2e_seen for the failure message, and may fail the wait at once where what
# it waits for can no longer come (e2e_waiting_for names WHAT).
wait_until() {
  local limit=$1
  e2e_waiting_for=$2
  shift 2
  local deadline=$((SECONDS + limit))
  e2e_seen=
  until "$@"; do
    ((SECONDS < deadline)) || fail "$e2e_waiting_for: not seen within ${limit}s${e2e_seen:+; read: $e2e_seen}"
    sleep 0.1
  done
}

# unless_ended ENDED CHECK [ARG...]: CHECK, as the condition of a wait for what
# the launcher shows. Once ENDED says that the launcher has ended, what CHECK
# does not find by then never comes, and the wait fails at once. ENDED is
# asked first, so that what the launcher showed just before its end counts.
unless_ended() {
  local ended=$1
  shift
  if "$ended"; then
    "$@" || fail "$e2e_waiting_for: the launcher has ended without it"
  else
    "$@"
  fi
}

# processes_with ENTRY PATTERN: the processes whose command line matches
# PATTERN and whose environment holds ENTRY (NAME=VALUE), one pid a line.
# A process's environment is the one it was started with: the variables a
# program, a Wine program or an X server had when it was started stay there.
processes_with() {
  local pid
  for pid in $(pgrep -f "$2" || true); do
    { tr '\0' '\n' <"/proc/$pid/environ"; } 2>/dev/null | grep -qxF "$1" && echo "$pid"
  done
  return 0
}

# expect_none_running ENTRY WHAT: no process started with ENTRY in its
# environment runs any more (a zombie, ended but not yet reaped, does not count).
expect_none_running() {
  local left
  left=$(processes_with "$1" .)
  [ -z "$left" ] || fail "$2: still running: $(ps -o pid=,args= -p "$(echo $left | tr ' ' ,)" | tr '\n' ';')"
}

# launcher_runs: a Drovane.exe runs in this Wine prefix: the one started, or
# the copy that it restarted into (started before the first one ends).
launcher_runs() { [ -n "$(processes_with "WINEPREFIX=$WINEPREFIX" 'Drovane\.exe')" ]; }

# wait_for_frames N [LIMIT]: N more frames presented from now on (at most LIMIT
# seconds, 60 unless given). The X server's damage reports on the window the
# frames are drawn into count them, also on a screen that stays the same, so
# this is the state to wait for after input whose effect is to be shot, or
# whose effect must not come: the launcher has handled it by then.
wait_for_frames() {
  local limit=${2:-60} window seen
  window=$(render_output)
  [ -n "$window" ] || fail "$1 more presented frames: no frames presented at all"
  seen=$(/usr/bin/python3 "$e2e_lib_folder/presented_frames.py" "$window" "$1" "$limit") ||
    fail "$1 more presented frames: ${seen:-the count failed}"
}

# wait_for_input_handled [COUNT]: enough frames presented since the last
# COUNT keys, characters or clicks (3 unless given) for the launcher to have
# handled them. Dear ImGui takes in fast input one event a frame where two
# would clash, so up to two frames each; four more cover the frame under way
# when the input came and the frame that shows its effect.
wait_for_input_handled() { wait_for_frames $((2 * ${1:-3} + 4)); }

# Hard links for the big files that Wine only reads, real copies for every
# file it may rewrite in place (the registry, the .ini files).
copy_wine_prefix() {
  local from=$1 to=$2
  [ -f "$from/.drovane-ready" ] || fail "no prepared Wine prefix in $from; run scripts/setup"
  # Unit tests running alongside create and delete files in the prefix's Temp
  # folder meanwhile: a file that vanishes during the copy is no loss.
  cp -al "$from" "$to" 2>/dev/null || true
  [ -f "$to/system.reg" ] && [ -f "$to/user.reg" ] || fail "could not copy the Wine prefix $from"
  # One cp for them all: on a busy machine each process started costs.
  (cd "$to" && find . -type f \( -size -64k -o -name '*.reg' \) -print0 |
    (cd "$from" && xargs -0 cp --parents --remove-destination -t "$to" 2>/dev/null)) || true
}

# report_wine_session: on a failure, what the test's Wine session still runs
# (with where its first thread waits in the kernel) and the last of what Wine said.
report_wine_session() {
  local pid
  for pid in $(processes_with "WINEPREFIX=$E2E_DIR/prefix" 'wine|\.exe'); do
    echo "e2e: still running: $(ps -o pid=,stat=,etime=,nlwp=,wchan:24=,args= -p "$pid")" >&2
  done
  [ ! -s "$E2E_DIR/status" ] || echo "e2e: the launcher's last exit status: $(tr -d '\r\n' <"$E2E_DIR/status")" >&2
  [ ! -s "$E2E_DIR/keeper.out" ] || { echo "e2e: the desktop keeper's output:" >&2; tail -n 5 "$E2E_DIR/keeper.out" >&2; }
  [ ! -s "$E2E_DIR/runner.out" ] || { echo "e2e: Wine's last messages:" >&2; tail -n 15 "$E2E_DIR/runner.out" >&2; }
}

e2e_cleanup() {
  local status=$? job
  [ "$status" = 0 ] || report_wine_session
  if [ "${WINEPREFIX:-}" = "$E2E_DIR/prefix" ]; then wineserver -k >/dev/null 2>&1 || true; fi
  # What the test left running in the background, such as scripts/run, ends
  # with it, while its X server is still there.
  for job in $(jobs -p); do
    [ "$job" = "${e2e_x_pid:-}" ] || { kill "$job" 2>/dev/null && wait "$job" 2>/dev/null; } || true
  done
  stop_x_server
  if [ "${DROVANE_E2E_KEEP:-}" = 1 ] || [ "$status" != 0 ]; then
    note "test folder kept: $E2E_DIR"
  else
    rm -rf "$E2E_DIR"
  fi
}

# e2e_setup [--no-display]: the test's folders, Wine prefix and X server.
# Sets E2E_DIR, E2E_DATA, E2E_TOOLS, E2E_LOG and exports WINEPREFIX and DISPLAY.
e2e_setup() {
  [ -f "$DROVANE_EXE" ] || fail "missing $DROVANE_EXE; build first"
  [ -f "$DROVANE_EXIT_RUNNER" ] || fail "missing $DROVANE_EXIT_RUNNER; build first"
  E2E_DIR=$(mktemp -d /tmp/drovane-e2e.XXXXXX)
  trap e2e_cleanup EXIT
  trap "exit 1" INT TERM
  E2E_DATA=$E2E_DIR/data
  E2E_TOOLS=$E2E_DIR/tools
  E2E_LOG=$E2E_DATA/logs/launcher.log
  mkdir -p "$E2E_TOOLS"

  copy_wine_prefix "$DROVANE_BUILD/wineprefix" "$E2E_DIR/prefix"
  export WINEPREFIX=$E2E_DIR/prefix WINEARCH=win64 WINEDEBUG=-all,err+all WINEDLLOVERRIDES="mscoree,mshtml="
  # Mesa's software renderer draws on the launcher's own Direct3D thread
  # instead of on a thread for each core: the frames that no test waits for
  # take far less of the CPU (a third on eight cores).
  export LP_NUM_THREADS=0

  if [ "${1:-}" = --no-display ]; then
    unset DISPLAY
    return
  fi
  start_x_server "$E2E_DIR" Xvfb -screen 0 1280x960x24 -nolisten tcp
  start_wine_session
}

# start_x_server FOLDER SERVER [ARG...]: starts an X server that takes a free
# display and writes its number to FOLDER/display, and exports DISPLAY once
# the number is there. A number left in that file by an earlier server is
# never read. The server's output goes to FOLDER/x-server.out.
start_x_server() {
  local folder=$1
  shift
  rm -f "$folder/display"
  "$1" -displayfd 3 "${@:2}" 3>"$folder/display" >"$folder/x-server.out" 2>&1 &
  e2e_x_pid=$!
  wait_until 30 "$1 telling its display number" test -s "$folder/display"
  export DISPLAY=:$(head -n1 "$folder/display")
}

# stop_x_server: ends the X server of start_x_server and waits until it has gone.
stop_x_server() {
  [ -n "${e2e_x_pid:-}" ] || return 0
  kill "$e2e_x_pid" 2>/dev/null || true
  wait "$e2e_x_pid" 2>/dev/null || true
  e2e_x_pid=
}

# start_dummy_xorg FOLDER: a real X server, Xorg with the dummy video driver
# and a 1280x960 screen, as start_x_server starts it. Xorg wants an absolute
# path to its configuration, which is written to FOLDER.
start_dummy_xorg() {
  cat >"$1/xorg.conf" <<'EOF'
Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "AutoAddGPU" "false"
EndSection
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 256000
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
  Modeline "1280x960" 101.25 1280 1360 1488 1696 960 963 967 996 -hsync +vsync
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Modes "1280x960"
  EndSubSection
EndSection
EOF
  start_x_server "$1" Xorg -config "$1/xorg.conf" -noreset -nolisten tcp -logfile "$1/xorg.log"
}

# start_wine_session: the test's Wine session, its desktop up and kept up
# until the test ends (see desktop_keeper.cpp): the launcher's starts then
# never race Wine's own start of the desktop. A session whose desktop came
# up without a display driver is ended and started again.
start_wine_session() {
  local try said ready=$E2E_DIR/desktop-ready ended=$E2E_DIR/keeper-ended
  for try in 1 2 3; do
    rm -f "$ready" "$ended"
    { "$e2e_wine" "$e2e_desktop_keeper" "$(win_path "$ready")" >>"$E2E_DIR/keeper.out" 2>&1 && status=0 || status=$?
      echo "desktop keeper ended: $status" >>"$E2E_DIR/keeper.out"
      echo "$status" >"$ended"; } &
    wait_until 180 "Wine's desktop" written_before_end "$ready" "$ended" \
      "the desktop keeper ended without saying whether Wine's desktop can make windows"
    said=$(tr -d '\r\n' <"$ready")
    if [ "$said" = ready ]; then
      e2e_desktop_kept=1
      return
    fi
    note "Wine's desktop came up without a display driver ($said); starting the session again"
    end_wine_session
  done
  fail "Wine's desktop came up without a display driver $try times"
}

# end_wine_session: ends every Wine program of the test and waits for the Wine server to go.
end_wine_session() {
  wineserver -k
  wineserver -w
}

# wine_reg ARGS...: `reg` in the test's own prefix, seen by the launcher's next start.
wine_reg() {
  "$e2e_wine" reg "$@" >>"$E2E_DIR/runner.out" 2>&1 || fail "reg $*"
  # Without a kept session the Wine server writes the registry out as it ends.
  [ -n "${e2e_desktop_kept:-}" ] || wineserver -w
}

# write_settings LINE...: the settings file the launcher will read.
write_settings() {
  mkdir -p "$E2E_DATA"
  printf '%s\n' "$@" >"$E2E_DATA/settings.ini"
}

settings_has() { grep -qxF -- "$1" "$E2E_DATA/settings.ini" 2>/dev/null; }

# wait_for_setting LINE: the settings file holds LINE, character for character.
wait_for_setting() { wait_until 20 "settings.ini line '$1'" settings_has "$1"; }

# make_disc_image FILE: a sparse file with the Xbox disc magic where the volume
# descriptor of an image of the game partition alone lies.
make_disc_image() {
  mkdir -p "$(dirname "$1")"
  truncate -s 1M "$1"
  printf 'MICROSOFT*XBOX*MEDIA' | dd of="$1" bs=1 seek=$((0x10000)) conv=notrunc status=none
}

e2e_stand_ins=$DROVANE_BUILD/tests/stand_ins
e2e_desktop_keeper=$e2e_stand_ins/desktop_keeper.exe

# lay_out_finished_build MODULE: a tools folder with its VERSION, a disc
# image, the settings that point at it, and a work folder as a finished build
# of that image leaves it, with MODULE (from the build's stand-ins) as the
# game, so that the launcher starts on its menu. Sets E2E_WORK.
lay_out_finished_build() {
  local module=$e2e_stand_ins/$1 iso
  [ -f "$module" ] || fail "missing stand-in game module $module; build first"
  mkdir -p "$E2E_TOOLS"
  printf 'stand-in 1\n' >"$E2E_TOOLS/VERSION"
  make_disc_image "$E2E_DIR/game.iso"
  iso=$(win_path "$E2E_DIR/game.iso")
  E2E_WORK=$E2E_DATA/work
  mkdir -p "$E2E_WORK/build" "$E2E_WORK/stamps"
  printf 'iso=%s\nversion=stand-in 1\n' "$iso" >"$E2E_WORK/ready.txt"
  printf '{}\n' >"$E2E_WORK/stamps/build.json"
  cp "$module" "$E2E_WORK/build/drovane_game.dll"
  write_settings "iso=$iso"
}

# Starts Drovane.exe through the exit status runner, in the test's folder.
# Under Xvfb a launcher draws as fast as it can; with several end-to-end runs
# side by side on a small machine, the launchers would take the CPU from the
# tests' own tools (xdotool, xwd, convert, tesseract). At a lower priority they
# draw with what those leave.
start_launcher() {
  rm -f "$E2E_DIR/status" "$E2E_DIR/runner-ended"
  (cd "$E2E_DIR" && {
    DROVANE_DATA=$(win_path "$E2E_DATA") DROVANE_TOOLS=$(win_path "$E2E_TOOLS") \
      nice -n 5 "$e2e_wine" "$DROVANE_EXIT_RUNNER" "$(win_path "$E2E_DIR/status")" "$(win_path "$DROVANE_EXE")" \
      >>"$E2E_DIR/runner.out" 2>&1 && ended=0 || ended=$?
    echo "$ended" >"$E2E_DIR/runner-ended"
  } &)
}

# written_before_end FILE ENDED MESSAGE: FILE is there, as the condition of a
# wait. Fails the wait at once with MESSAGE once ENDED holds the exit status
# of the program that writes FILE and FILE is still not there. ENDED is read
# first: the program writes FILE before it ends, so a FILE missing after that
# never comes.
written_before_end() {
  local ended
  ended=$(cat "$2" 2>/dev/null) || true
  test -s "$1" && return
  [ -z "$ended" ] || fail "$e2e_waiting_for: $3 (exit status $ended)"
  return 1
}

# launcher_has_ended: the launcher's status is there. Fails at once when the
# runner ended without it: Wine started neither the runner nor the launcher.
launcher_has_ended() {
  written_before_end "$E2E_DIR/status" "$E2E_DIR/runner-ended" "the exit status runner ended without the launcher's status"
}

# launcher_gone: the launcher has ended, and no copy that it restarted into runs.
launcher_gone() { launcher_has_ended && ! launcher_runs; }

log_has() { [ -f "$E2E_LOG" ] && grep -qE "$1" "$E2E_LOG"; }

# wait_for_log REGEX [LIMIT]
wait_for_log() { wait_until "${2:-120}" "launcher log line matching '$1'" unless_ended launcher_gone log_has "$1"; }

last_log_line() { tail -n1 "$E2E_LOG" | tr -d '\r'; }

# count_log_lines REGEX: how many launcher log lines match.
count_log_lines() {
  local count
  count=$(grep -cE "$1" "$E2E_LOG" 2>/dev/null) || true
  echo "${count:-0}"
}

# log_line_count_is N REGEX: N launcher log lines match.
log_line_count_is() { [ "$(count_log_lines "$2")" = "$1" ]; }

# window_named TITLE: the X window of that exact title (no regular expression
# characters in it), empty while there is none.
window_named() { xdotool search --name "^$1\$" 2>/dev/null | head -n1 || true; }

# The X window of the frame.
frame_window() { window_named 'Drovane Recompilation'; }

# WxH+X+Y of an X window.
window_geometry() {
  local WIDTH HEIGHT X Y
  eval "$(xdotool getwindowgeometry --shell "$1" | grep -E '^(WIDTH|HEIGHT|X|Y)=')"
  echo "${WIDTH}x${HEIGHT}+${X}+${Y}"
}

# Wine 8 draws Direct3D for a child window into an offscreen X window of its
# own (held by a 1x1 window at -1,-1), as large as the render window; the
# launcher's own copy of each frame on the frame window is what the screen shows.
render_output() {
  xwininfo -root -tree | awk '
    /\+-1\+-1$/ && $0 !~ / 1x1\+/ {
      for (i = 1; i <= NF; i++) if ($i ~ /^[0-9]+x[0-9]+\+/) { split($i, s, /[x+]/); area = s[1] * s[2] }
      if (area > best) { best = area; id = $1 }
    }
    END { if (id) print id }'
}

# WxH of the presented frames.
render_size() { xwininfo -id "$(render_output)" 2>/dev/null | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w "x" h}'; }

render_size_is() { [ "$(render_size)" = "$1" ]; }

frame_geometry_is() { [ "$(window_geometry "$(frame_window)")" = "$1" ]; }

# The colour the launcher clears to: red 0.06, green 0.06, blue 0.08.
render_pixel_is_clear_color() {
  local id
  id=$(render_output)
  [ -n "$id" ] || return 1
  # Low in the middle, where no screen draws anything yet.
  local pixel
  pixel=$(capture_render | convert xwd:- -format '%[pixel:p{w/2,h-10}]' info: 2>/dev/null) || return 1
  [ "$pixel" = "srgb(15,15,20)" ]
}

has_frame_window() { [ -n "$(frame_window)" ]; }

# Waits for the frame window and a presented frame.
wait_for_launcher_window() {
  wait_until 120 "the launcher's frame window" unless_ended launcher_gone has_frame_window
  wait_until 120 "a presented frame in the launcher's colours" unless_ended launcher_gone render_pixel_is_clear_color
}

# capture_window ID: the window's pixels as an xwd image on standard output.
# xwd rather than import: given a window that has just gone, import falls back
# to waiting for a mouse click and holds the X server meanwhile.
capture_window() { timeout 20 xwd -silent -id "$1"; }

# capture_render: the presented frame as the screen shows it, an xwd image on
# standard output. Under Wine the launcher mirrors its frames onto the frame
# window, and then reading Wine's offscreen window gives the screen around it
# instead. So the render window's area is cut from the root window: centred
# in the frame's client area, which the X window Wine draws the mirror through
# covers exactly.
capture_render() {
  local frame client output rw rh X Y WIDTH HEIGHT
  frame=$(frame_window)
  output=$(render_output)
  # Both are missing for a moment while the launcher restarts; xwininfo given
  # no window would wait for a click.
  [ -n "$frame" ] && [ -n "$output" ] || return 1
  IFS=x read -r rw rh < <(xwininfo -id "$output" | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w "x" h}')
  client=$(xwininfo -children -id "$frame" | awk '$1 ~ /^0x/ && $0 !~ / 1x1\+/ {print $1; exit}')
  eval "$(xwininfo -id "${client:-$frame}" | awk '/Absolute upper-left X/ {print "X=" $4} /Absolute upper-left Y/ {print "Y=" $4}
    /Width:/ {print "WIDTH=" $2} /Height:/ {print "HEIGHT=" $2}')"
  [ -n "$rw" ] && [ -n "$rh" ] && [ -n "$WIDTH" ] || return 1
  capture_window "$(xwininfo -root | awk '/Window id:/ {print $4}')" |
    convert xwd:- -crop "${rw}x${rh}+$((X + (WIDTH - rw) / 2))+$((Y + (HEIGHT - rh) / 2))" +repage xwd:-
}

shoot_render() { capture_render | convert xwd:- "$1"; }
shoot_screen() { capture_window "$(xwininfo -root | awk '/Window id:/ {print $4}')" | convert xwd:- "$1"; }

# shoot_until LIMIT WHAT SHOT CHECK [ARG...]: shoots the render area into SHOT
# until `CHECK SHOT ARG...` succeeds, for at most LIMIT seconds.
shoot_until() { wait_until "$1" "$2" shot_passes "${@:3}"; }
shot_passes() { shoot_render "$1" 2>/dev/null && "$2" "$1" "${@:3}"; }

# The logo's colours as the frames show them.
title_red='rgb(224,18,13)'
subtitle_grey='rgb(163,166,179)'

# only_color IMAGE COLOR FUZZ OUT: what is drawn in COLOR, black on white.
only_color() {
  convert "$1" -fuzz "$3%" -fill black -opaque "$2" -fuzz 0 -fill white +opaque black "$4"
}

# ocr IMAGE: the text that tesseract reads in a screenshot.
ocr() { tesseract "$1" - 2>/dev/null; }

# ocr_dark IMAGE: the same for light text on a dark background.
ocr_dark() {
  local negated=${1%.png}-negated.png
  convert "$1" -colorspace gray -negate "$negated"
  ocr "$negated"
}

# ocr_color IMAGE COLOR FUZZ [PSM]: the one line of text drawn in COLOR, taken
# apart from the halo and enlarged, as small type needs it. PSM 6 reads a
# block instead, where stray dots of another colour share the line's area.
ocr_color() {
  local line=${1%.png}-line.png
  only_color "$1" "$2" "$3" "$line"
  convert "$line" -trim -bordercolor white -border 10 -scale 400% -morphology Erode Disk:1 "$line"
  tesseract "$line" - --psm "${4:-7}" 2>/dev/null | tr -d ' '
}

# logo_area IMAGE OUT: the band from the title's top to twice its height
# below it, so that the screen's own grey text stays out of the subtitle's line.
logo_area() {
  local box height top
  box=$(only_color "$1" "$title_red" 15 - | convert - -format '%@' info:)
  [[ $box =~ ^[0-9]+x([0-9]+)\+[0-9]+\+([0-9]+)$ ]] || fail "no logo title in $1"
  height=${BASH_REMATCH[1]} top=${BASH_REMATCH[2]}
  convert "$1" -crop "x$((2 * height + 10))+0+$top" +repage "$2"
}

# expect_logo IMAGE WHAT: both words of the logo can be read, the large type
# as it stands, the 13-pixel built-in font word by word.
expect_logo() {
  local logo=${1%.png}-logo.png text
  logo_area "$1" "$logo"
  text=$(ocr_dark "$logo"; ocr_color "$logo" "$title_red" 15; ocr_color "$logo" "$subtitle_grey" 10 6)
  grep -q DROVANE <<<"$text" || fail "$2: no DROVANE; tesseract read: $text"
  grep -q Recompilation <<<"$text" || fail "$2: no Recompilation; tesseract read: $text"
}

# press KEYS...: xdotool key names, sent to the launcher's frame. Returns
# once they are sent: wait for the state they lead to.
press() {
  xdotool windowfocus --sync "$(frame_window)" key "$@"
}

# type_text TEXT: keys typed into the focused widget of the launcher, and
# handled.
type_text() {
  xdotool windowfocus --sync "$(frame_window)" type --delay 20 "$1"
  wait_for_input_handled ${#1}
}

# render_point X Y: "X Y" in the frame window of the point (X,Y) of the render
# area, which fills the frame's client area below the title bar and inside the
# side borders (none in full screen).
render_point() {
  local fw fh rw rh border
  IFS=x read -r fw fh < <(window_geometry "$(frame_window)" | cut -d+ -f1)
  IFS=x read -r rw rh < <(render_size)
  border=$(((fw - rw) / 2))
  echo "$(($1 + border)) $(($2 + fh - rh - border))"
}

# click X Y: a left click on the point (X,Y) of the render area. Returns once
# the click is sent, as a click may open a dialog that stops the drawing:
# wait for the state it leads to.
click() {
  local frame x y
  frame=$(frame_window)
  [ -n "$frame" ] || fail "no frame window to click in"
  read -r x y < <(render_point "$1" "$2")
  xdotool windowfocus --sync "$frame" mousemove --window "$frame" "$x" "$y"
  # Dear ImGui forgets where the pointer is whenever the window loses the
  # keyboard focus, which focus changes on a busy machine can cause; so the
  # pointer moves once more, by one pixel, right before the press. It then
  # leaves the widget for the render area's corner: a lit button is harder to read.
  wait_for_input_handled 1
  xdotool mousemove --window "$frame" "$x" $((y + 1)) click 1 \
    mousemove --window "$frame" $((x - $1 + 2)) $((y - $2 + 2))
}

# click_window WINDOW X Y: a left click at a point of an X window, such as a
# button of a Windows dialog.
click_window() { xdotool mousemove --window "$1" "$2" "$3" click 1; }

# Keeps the pointer off the launcher, so no button shows as hovered.
park_pointer() { xdotool mousemove 1279 959; }

# The height in pixels of what is drawn in the logo's red in an image.
title_red_height() {
  only_color "$1" "$title_red" 15 - | convert - -trim -format '%h' info:
}

# Asks the launcher to close, as the close button does (WM_CLOSE).
close_launcher() { "$e2e_wine" taskkill /im Drovane.exe >>"$E2E_DIR/runner.out" 2>&1 || fail "taskkill found no Drovane.exe"; }

# The launcher's full exit status, once it has ended.
exit_status() {
  wait_until "${1:-120}" "the launcher's end" launcher_has_ended
  tr -d '\r\n' <"$E2E_DIR/status"
}

expect_eq() {
  [ "$1" = "$2" ] || fail "$3: expected '$2', got '$1'"
}

# expect_each_match TEXT REGEX...: each REGEX matches somewhere in TEXT.
expect_each_match() {
  local text=$1 regex
  shift
  for regex in "$@"; do
    grep -qE "$regex" <<<"$text" || fail "'$regex' not read; tesseract read: $text"
  done
}

# Text as compared here: tesseract's spacing around backslashes and dots varies.
squeeze() { tr -d ' \n'; }

# text_has_ignoring_blanks TEXT EXPECTED: EXPECTED appears in TEXT, blanks aside.
text_has_ignoring_blanks() { grep -qF -- "$(squeeze <<<"$2")" <<<"$(squeeze <<<"$1")"; }

# expect_text_ignoring_blanks TEXT EXPECTED WHAT
expect_text_ignoring_blanks() { text_has_ignoring_blanks "$1" "$2" || fail "$3: no '$2' in: $1"; }

# expect_no_text_ignoring_blanks TEXT UNEXPECTED WHAT
expect_no_text_ignoring_blanks() { ! text_has_ignoring_blanks "$1" "$2" || fail "$3: '$2' should not be in: $1"; }
