#!/usr/bin/env bash
# Times the window program's start, from exec to its main window mapped on
# the display, against a bare Qt 6 window (bench/bare-window.cpp) on the same
# X server (Xvfb), and reads each one's memory (resident set) two seconds
# after its window appeared. Each side runs ROUNDS times, alternately; the
# median counts. Prints the ratio (the goal: below 1.3) and the memory (the
# goal: below 45 MB). Exits non-zero when a window does not appear. Needs a
# build and an installation (./scripts/setup: ./stage), xvfb-run and xdotool.
# SONVALE_BENCH_ROUNDS sets ROUNDS (default 10; the test suite's smoke run
# uses 1).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
if [[ -z ${DISPLAY:-} || ${1:-} != --on-display ]]; then
  # -noreset: Xvfb otherwise resets when its last client leaves, and a
  # window started during the reset finds no display.
  exec xvfb-run -a -s "-screen 0 1024x768x24 -noreset" "$0" --on-display
fi
program="${SONVALE_PROGRAM:-$top/stage/bin/sonvale}"
bare="${SONVALE_BARE_WINDOW:-$top/build/bench/bare-window}"
for file in "$program" "$bare"; do [[ -x $file ]] || { echo "missing: $file" >&2; exit 1; }; done
command -v xdotool >/dev/null || { echo "needs xdotool" >&2; exit 1; }
work=$(mktemp -d /tmp/sonvale-window-bench.XXXXXX)
pid=
trap '[[ -n $pid ]] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run"
mkdir -m 700 "$work/run"
rounds=${SONVALE_BENCH_ROUNDS:-10}

# start TITLE PROGRAM: milliseconds from exec to a visible window of that
# title, and the program's resident set in kB two seconds later.
start() {
  local title=$1 begin end rss
  shift
  begin=$(date +%s%N)
  "$@" >/dev/null 2>"$work/stderr" &
  pid=$!
  until xdotool search --onlyvisible --name "^$title\$" >/dev/null 2>&1; do
    kill -0 "$pid" 2>/dev/null || { echo "$* ended before its window appeared:" >&2; cat "$work/stderr" >&2; exit 1; }
    (( ($(date +%s%N) - begin) < 20000000000 )) || { echo "no window \"$title\" after 20 s" >&2; exit 1; }
  done
  end=$(date +%s%N)
  sleep 2
  rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status")
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  pid=
  echo "$(( (end - begin) / 1000000 )) $rss"
}

median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

sv_ms=() sv_kb=() bare_ms=() bare_kb=()
for _ in $(seq 1 "$rounds"); do
  # start runs in a subshell: its failure ends the benchmark here.
  read -r ms kb <<<"$(start "Sonvale 3.5" "$program")"
  [[ -n $kb ]] || exit 1
  sv_ms+=("$ms") sv_kb+=("$kb")
  read -r ms kb <<<"$(start "Bare Qt window" "$bare")"
  [[ -n $kb ]] || exit 1
  bare_ms+=("$ms") bare_kb+=("$kb")
done
sv=$(median "${sv_ms[@]}") bw=$(median "${bare_ms[@]}")
printf 'window start: sonvale %d ms, bare Qt window %d ms, ratio %.2f\n' "$sv" "$bw" "$(echo "$sv / $bw" | bc -l)"
printf 'memory at rest: sonvale %.1f MB, bare Qt window %.1f MB\n' \
  "$(echo "$(median "${sv_kb[@]}") / 1024" | bc -l)" "$(echo "$(median "${bare_kb[@]}") / 1024" | bc -l)"
