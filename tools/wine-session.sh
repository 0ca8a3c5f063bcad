# wine-session.sh: sourced (bash) by the scripts that run the cross build's programs under Wine
# (the tests, the stress runs, the console itself), inside the display. Sets up the quiet,
# hermetic environment of the prefix $QUARN_WINEPREFIX (created once: inside a virtual desktop
# of the size QUARN_WINE_DESKTOP gives, 1400x900 when it is unset, none when it is empty), and
# keeps one wineserver for the whole session, which goes away when the sourcing script exits,
# before the display does. A script with more to clean up at its exit calls wine_session_end
# from its own EXIT trap.
if [ -z "${QUARN_WINEPREFIX:-}" ]; then
  echo "wine-session: QUARN_WINEPREFIX must name the prefix folder" >&2
  exit 2
fi
export WINEPREFIX=$QUARN_WINEPREFIX
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export QUARN_WINE_DESKTOP=${QUARN_WINE_DESKTOP-1400x900}
# One session at a time on a prefix: a second one (a one-test run started while a full run goes
# on) waits for the first to end, since ending its wineserver would cut the first one's tests
# short. The lock (a file beside the prefix, which may not exist yet) is held by a process of
# its own, handed the lock and nothing else, that lives as long as this shell: the wineserver
# and the programs started later do not hold it, so a session killed outright leaves its
# wineserver behind but not its lock, and the next session ends that server.
session_lock=$WINEPREFIX.lock
exec {session_lock_fd}<>"$session_lock"
if ! flock -n "$session_lock_fd"; then
  holder=$(cat "$session_lock" 2>/dev/null || true)
  echo "wine-session: the Wine prefix $WINEPREFIX is in use by another run" \
    "(${holder:-process unknown}): waiting for it to end" >&2
  flock "$session_lock_fd"
  echo "wine-session: the other run has ended; this one starts" >&2
fi
echo "process $$: $0" >"$session_lock"
tail --pid=$$ -f /dev/null </dev/null >/dev/null 2>&1 &
session_lock_holder=$!
exec {session_lock_fd}>&-
# The server goes first, then the lock, so that the next session never meets this one's server.
wine_session_end() {
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  kill "$session_lock_holder" 2>/dev/null || true
}
trap wine_session_end EXIT
wineserver -k 2>/dev/null || true
"$(dirname "${BASH_SOURCE[0]}")/wine-prefix.sh"
# wineserver -p fails, silently, when a server runs already: one that a program left running
# from a run killed outright started meanwhile.
if ! wineserver -p; then
  echo "wine-session: another wineserver started on $WINEPREFIX as this run began" \
    "(a program of an earlier run still going?): run again" >&2
  exit 1
fi
# What runs from here on is inside this session: ctest's emulator (tools/wine-gtest.sh) runs
# nothing outside one.
export QUARN_WINE_SESSION=$WINEPREFIX
# Start Wine's background services now, detached from our pipes: started by the first program
# they would inherit its output pipe, and whoever reads that pipe would wait on them.
wine cmd /c exit </dev/null >/dev/null 2>&1
# The same holds for the virtual desktop, which Wine closes a second after its last window and
# starts again for the next program that needs one: desktop_keeper (tools/desktop_keeper), given
# by QUARN_DESKTOP_KEEPER, holds a window for the whole session. It is waited for, for at most
# 30 seconds, so that no program of the session starts the desktop before it.
if [ -n "${QUARN_DESKTOP_KEEPER:-}" ]; then
  if [ ! -f "$QUARN_DESKTOP_KEEPER" ]; then
    echo "wine-session: no desktop keeper at $QUARN_DESKTOP_KEEPER" >&2
    exit 1
  fi
  desktop_ready=$(mktemp -u "${TMPDIR:-/tmp}/quarn-desktop-XXXXXX")
  wine "$QUARN_DESKTOP_KEEPER" "Z:$desktop_ready" </dev/null >/dev/null 2>&1 &
  for _ in $(seq 1 600); do
    [ -e "$desktop_ready" ] && break
    sleep 0.05
  done
  if [ ! -e "$desktop_ready" ]; then
    echo "wine-session: the desktop keeper did not start within 30 s" >&2
    exit 1
  fi
  rm -f "$desktop_ready"
fi
