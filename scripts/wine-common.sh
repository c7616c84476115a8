# Shared by scripts/test, scripts/run and scripts/bench (sourced): Wine's environment, a
# private Xvfb and prefix creation.

WINE=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="

XVFB_PID=""

# Starts Xvfb on the first free display from $1 on and exports DISPLAY. Xvfb
# reports the display through -displayfd once it accepts clients; $2 receives
# its output.
start_xvfb() {
  local first="$1" log="$2" display ready waited
  ready="$(mktemp)"
  for ((display = first; display < first + 50; display++)); do
    [[ -e /tmp/.X$display-lock || -e /tmp/.X11-unix/X$display ]] && continue
    : >"$ready"
    # Started outside the caller's job table, so a plain `wait` never waits for it,
    # and in a session of its own, so that a Ctrl+C reaches the programs on the
    # display and the caller's clean-up before the display goes.
    XVFB_PID="$(sh -c 'setsid Xvfb ":$1" -screen 0 1920x1080x24 -nolisten tcp -displayfd 3 3>"$2" >"$3" 2>&1 </dev/null & echo $!' \
      xvfb "$display" "$ready" "$log")"
    for ((waited = 0; waited < 100; waited++)); do
      if [[ -s $ready ]]; then
        rm -f "$ready"
        export DISPLAY=":$display"
        return 0
      fi
      kill -0 "$XVFB_PID" 2>/dev/null || break
      sleep 0.1
    done
    kill "$XVFB_PID" 2>/dev/null
    XVFB_PID=""
  done
  rm -f "$ready"
  echo "could not start Xvfb (log: $log)" >&2
  return 1
}

stop_xvfb() {
  if [[ -n $XVFB_PID ]]; then
    kill "$XVFB_PID" 2>/dev/null
    XVFB_PID=""
  fi
}

# Creates a Wine prefix in $1 and waits until Wine has written it out; $2
# receives wineboot's output.
make_prefix() {
  WINEPREFIX="$1" "$WINE" wineboot -u >"$2" 2>&1 </dev/null && WINEPREFIX="$1" "$WINESERVER" -w
}

# The Windows form of a Linux path: Wine maps the root to Z:.
windows_path() {
  local path="$1"
  printf 'Z:%s' "${path//\//\\}"
}
