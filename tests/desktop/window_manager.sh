# Shared steps of the X11 window-manager tests: starting a window manager, a window's states, place and frame, a title-bar double-click, a reference window and a barrier.
# shellcheck shell=bash disable=SC2034 # left, right, top, x, y, width and reference are for the caller
#
# Sourced after lib.sh by metacity.sh, maximise_undone.sh and on_screen.sh. Needs wm_name, the
# window manager's name for messages (start_window_manager sets it).

states() { xprop -id "$1" -notype _NET_WM_STATE 2>/dev/null; }
# Maximised both ways, as Qt counts it; not_maximised: in neither direction.
maximised() { states "$1" | grep -q '_NET_WM_STATE_MAXIMIZED_VERT' && states "$1" | grep -q '_NET_WM_STATE_MAXIMIZED_HORZ'; }
not_maximised() { ! states "$1" | grep -q '_NET_WM_STATE_MAXIMIZED'; }

# place_of WINDOW: "X Y WIDTH HEIGHT" of the window's own area, in screen coordinates.
place_of() {
  xwininfo -id "$1" | awk '/Absolute upper-left X:/ { x = $4 } /Absolute upper-left Y:/ { y = $4 }
    /Width:/ { w = $2 } /Height:/ { h = $2 } END { print x, y, w, h }'
}

# frame_of WINDOW: sets left, right and top (the frame's extents: its title bar is top high) and
# x, y and width (the window's own area).
frame_of() {
  read -r left right top _ <<<"$(xprop -id "$1" -notype _NET_FRAME_EXTENTS |
    sed -n 's/^_NET_FRAME_EXTENTS = \([0-9]*\), \([0-9]*\), \([0-9]*\), \([0-9]*\)$/\1 \2 \3 \4/p')"
  [ -n "$top" ] && [ "$top" -gt 0 ] || fail "$wm_name gave the window $1 no title bar: $(xprop -id "$1" _NET_FRAME_EXTENTS)"
  read -r x y width _ <<<"$(place_of "$1")"
}

# double_click_title WINDOW: a double-click a third of the way along its title bar. (No --sync on
# the move: it would wait for ever where the pointer is there already; the server takes the move
# and the clicks in order all the same.)
double_click_title() {
  frame_of "$1"
  xdotool mousemove $((x + width / 3)) $((y - top / 2)) click --repeat 2 --delay 60 1
}

# start_reference COMMAND...: starts a plain window without frame hints, titled or named
# tolp-reference by COMMAND, and sets reference to its id once the window manager has framed it.
start_reference() {
  "$@" >/dev/null 2>&1 &
  keep $!
  reference=$(x_window_named tolp-reference)
  [ -n "$reference" ] || fail "the reference window ($1) did not appear"
  wait_until 10 sh -c "xprop -id $reference _NET_FRAME_EXTENTS | grep -q CARDINAL" ||
    fail "$wm_name did not frame the reference window"
}

# wm_barrier: returns once the window manager has handled every request and all input sent
# before it. Both reach it in order, so once the reference window has been maximised and put
# back, every earlier one has been handled too. With barrier_key set (a key that toggles
# maximise), the key does it, through the same input; else a _NET_WM_STATE request.
wm_barrier() {
  if [ -n "${barrier_key:-}" ]; then
    xdotool windowactivate --sync "$reference" key --clearmodifiers "$barrier_key"
  else
    wmctrl -i -r "$reference" -b add,maximized_vert,maximized_horz
  fi
  wait_until 10 maximised "$reference" || fail "$wm_name did not maximise the reference window"
  if [ -n "${barrier_key:-}" ]; then
    xdotool key --clearmodifiers "$barrier_key"
  else
    wmctrl -i -r "$reference" -b remove,maximized_vert,maximized_horz
  fi
  wait_until 10 not_maximised "$reference" || fail "$wm_name did not put the reference window back"
}

# start_window_manager NAME: kwin_x11, openbox, fluxbox, fvwm3 or enlightenment, on a private Xvfb
# with the test's own HOME, once it manages the screen; sets wm (NAME), wm_name and wm_pid.
start_window_manager() {
  wm=$1
  # The window managers keep their settings under HOME and the XDG folders: these are the test's own,
  # so neither the caller's settings nor another test's reach them.
  export HOME="$desk_tmp/home" XDG_CONFIG_HOME="$desk_tmp/home/.config" XDG_DATA_HOME="$desk_tmp/home/.local/share" \
    XDG_CACHE_HOME="$desk_tmp/home/.cache"
  mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"

  start_xvfb
  step "start $wm"
  case $wm in
    kwin_x11)
      need kwin_x11 kwin-x11
      need dbus-run-session dbus-daemon
      # Without its Breeze decoration KWin frames no window at all, so there is no title bar. The
      # plugin lies in the folder of the decoration interface KWin loads it through, whose name
      # carries that interface's version (org.kde.kdecoration2 for KWin 5, kdecoration3 for KWin 6),
      # and its plugin id is org.kde.breeze: named in its embedded metadata (KWin 5), or its file
      # name (KWin 6).
      breeze=$(find /usr/lib -path '*/org.kde.kdecoration[0-9]/*.so' \( -name org.kde.breeze.so -o -exec grep -q org.kde.breeze {} \; \) \
        -print -quit 2>/dev/null)
      [ -n "$breeze" ] || fail "KWin's Breeze frame is not installed: it comes with the Debian package kwin-style-breeze"
      # KWin wants a session bus (for its shortcuts and settings): a private one. No compositing:
      # Xvfb has no GPU, and frames and maximise do not depend on it.
      KWIN_COMPOSE=N dbus-run-session -- sh -c 'echo $$ >"$1"; exec kwin_x11 --replace' sh "$desk_tmp/wm.pid" \
        >"$desk_tmp/$wm.log" 2>&1 &
      kwin_session=$!
      # dbus-run-session stops its bus once KWin has ended, but not when it is itself killed: KWin
      # is stopped first, and the session left to end by itself. Kept all the same, so that a
      # session that does not end fails the test by name.
      keep "$kwin_session"
      stop_kwin_session() {
        kill "${wm_pid:-$kwin_session}" 2>/dev/null
        wait_until 5 ended "$kwin_session"
      }
      on_cleanup stop_kwin_session
      wait_until 10 test -s "$desk_tmp/wm.pid" || fail "dbus-run-session did not start KWin"
      wm_pid=$(cat "$desk_tmp/wm.pid")
      wm_name=KWin
      ;;
    openbox)
      need openbox openbox
      openbox --replace >"$desk_tmp/$wm.log" 2>&1 &
      wm_pid=$!
      wm_name=Openbox
      ;;
    fluxbox)
      need fluxbox fluxbox
      # Debian's default style has fluxbox's helper set a picture as wallpaper, and with no picture
      # setter installed the helper pops up a message window over the screen; a plain black
      # background it sets with fluxbox's own tool. No toolbar: nothing on screen but the windows
      # under test.
      mkdir -p "$HOME/.fluxbox"
      printf '%s\n' 'background: solid' 'background.color: black' >"$HOME/.fluxbox/overlay"
      printf '%s\n' 'session.screen0.toolbar.visible: false' "session.styleOverlay: $HOME/.fluxbox/overlay" \
        'session.styleFile: /usr/share/fluxbox/styles/Flux' >"$HOME/.fluxbox/init"
      fluxbox >"$desk_tmp/$wm.log" 2>&1 &
      wm_pid=$!
      wm_name=Fluxbox
      # fluxbox makes X requests inside its SIGTERM handler: a signal that comes while it waits for
      # a reply of its own leaves it waiting for ever. SIGKILL ends it at once, with nothing of the
      # test's lost.
      stop_fluxbox() { kill -KILL "$wm_pid" 2>/dev/null; }
      on_cleanup stop_fluxbox
      ;;
    fvwm3)
      need fvwm3 fvwm3
      # With no configuration in the test's HOME, fvwm3 reads the one it ships, as a player's first
      # start does: its frame, its title-bar double-click and maximise button, and a panel on the
      # right that maximised windows leave free.
      fvwm3 >"$desk_tmp/$wm.log" 2>&1 &
      wm_pid=$!
      wm_name=FVWM
      # fvwm3 1.0 names itself "FVWM" on its check window; later releases need not say it alike.
      wm_names='fvwm3?'
      ;;
    enlightenment)
      need enlightenment_start enlightenment
      need dbus-run-session dbus-daemon
      # Started without a profile, Enlightenment takes its "default" one, whose only module is the
      # first-start wizard, waiting for clicks; -profile names the "standard" profile the wizard
      # offers, which it copies into the test's HOME and starts from. Its services talk on a
      # session bus: a private one, which ends with Enlightenment's launcher, stopped by SIGTERM.
      dbus-run-session -- sh -c 'echo $$ >"$1"; exec enlightenment_start -profile standard' sh "$desk_tmp/wm.pid" \
        >"$desk_tmp/$wm.log" 2>&1 &
      e_session=$!
      keep "$e_session"
      wait_until 10 test -s "$desk_tmp/wm.pid" || fail "dbus-run-session did not start Enlightenment"
      wm_pid=$(cat "$desk_tmp/wm.pid")
      stop_e_session() {
        kill "$wm_pid" 2>/dev/null
        wait_until 10 ended "$e_session"
      }
      on_cleanup stop_e_session
      wm_name=Enlightenment
      ;;
    *) fail "no such window manager in this test: $wm" ;;
  esac
  keep "$wm_pid"
  # The window manager names itself on its check window once it manages the screen.
  wm_up() {
    local check
    check=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | sed -n 's/.*window id # \(0x[0-9a-f]*\).*/\1/p')
    [ -n "$check" ] && xprop -id "$check" _NET_WM_NAME 2>/dev/null | grep -qiE "\"(${wm_names:-$wm_name})\""
  }
  wait_until 20 wm_up || fail "$wm_name did not take the screen within 20 s"
  kill -0 "$wm_pid" 2>/dev/null || fail "$wm_name ended"
  ok "$wm_name manages $DISPLAY"
  # Some 5 s after it starts, Enlightenment shows a dialog ("ACPI Error") where the machine has ACPI
  # but no acpid answers on its socket, and gives it the focus; it ignores a request to close it. So
  # the test waits for it, and it has come and taken the focus before anything of the test's own is
  # on the screen (the game's window, raised, covers most of it).
  if [ "$wm" = enlightenment ] && [ -e /proc/acpi ] && ! [ -S /var/run/acpid.socket ]; then
    acpi_dialog() { [ -n "$(xdotool search --onlyvisible --name '^ACPI Error$' 2>/dev/null)" ]; }
    wait_until 15 acpi_dialog && sleep 0.5
  fi
}
