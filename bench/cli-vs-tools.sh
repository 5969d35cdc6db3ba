#!/usr/bin/env bash
# Times sonvale-cli's tag commands against the standard tools on the same
# MP3 files (one second of LAME at 128 kbit/s, with an ID3v1 tag):
#   mpeginfo, every file in one call   vs  mediainfo, every file in one call
#   mpeginfo, one call per file        vs  mp3info -x, one call per file
#   tag set, every file in one call    vs  mp3info -t, one call per file
#   tag set, one call per file         vs  mp3info -t, one call per file
# and prints the ratio of wall times (below 1: Sonvale is faster). Exits
# non-zero when a run fails or its output is missing or wrong. Needs a build
# (./scripts/setup) and ffmpeg, lame, mp3info and mediainfo.
# SONVALE_BENCH_FILES sets the number of files (default 1000; the one-call-
# per-file runs take a fifth of them).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cli="${SONVALE_CLI:-$top/build/sonvale-cli}"
[[ -x $cli ]] || { echo "build sonvale-cli first" >&2; exit 1; }
for tool in ffmpeg lame mp3info mediainfo; do
  command -v "$tool" >/dev/null || { echo "needs $tool" >&2; exit 1; }
done
work=$(mktemp -d /tmp/sonvale-cli-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
count=${SONVALE_BENCH_FILES:-1000}
single=$(( count / 5 > 0 ? count / 5 : 1 ))

fail() { echo "$*" >&2; exit 1; }

ffmpeg -v error -f lavfi -i "sine=frequency=440:duration=1:sample_rate=44100" -ac 2 "$work/tone.wav"
lame --quiet -q 5 -b 128 "$work/tone.wav" "$work/tone.mp3"
mp3info -t "Tone" "$work/tone.mp3"
mkdir "$work/mp3"
for i in $(seq -w 1 "$count"); do cp "$work/tone.mp3" "$work/mp3/f$i.mp3"; done
files=("$work"/mp3/*.mp3)
few=("${files[@]:0:$single}")

now() { date +%s%N; }
# elapsed START: milliseconds since START, with a fraction.
elapsed() { echo "($(now) - $1) / 1000000" | bc -l; }
# lines_matching PATTERN FILE: how many lines of FILE match.
lines_matching() { grep -c -- "$1" "$2" || true; }

report() {  # what, sonvale ms, tools ms, tools' name
  printf '%-34s sonvale %9.1f ms   %-24s %9.1f ms   ratio %.2f\n' "$1" "$2" "$4" "$3" "$(echo "$2 / $3" | bc -l)"
}

# mpeginfo over every file in one call, against mediainfo.
start=$(now)
"$cli" mpeginfo "${files[@]}" >"$work/sv-info.txt"
sv=$(elapsed "$start")
start=$(now)
mediainfo "${files[@]}" >"$work/mi-info.txt"
mi=$(elapsed "$start")
(( $(lines_matching '^File: ' "$work/sv-info.txt") == count )) || fail "mpeginfo: not every file reported"
(( $(lines_matching '^Bitrate: 128Kbit$' "$work/sv-info.txt") == count )) || fail "mpeginfo: wrong bit rates"
(( $(lines_matching '^Complete name' "$work/mi-info.txt") == count )) || fail "mediainfo: not every file reported"
report "mpeginfo, $count files, one call" "$sv" "$mi" "mediainfo, one call"

# One call per file, against mp3info -x.
start=$(now)
for f in "${few[@]}"; do "$cli" mpeginfo "$f"; done >"$work/sv-each.txt"
sv=$(elapsed "$start")
start=$(now)
for f in "${few[@]}"; do mp3info -x "$f"; done >"$work/mp-each.txt" 2>&1
mp=$(elapsed "$start")
(( $(lines_matching '^Bitrate: 128Kbit$' "$work/sv-each.txt") == single )) || fail "mpeginfo: wrong output per file"
(( $(lines_matching '^File: ' "$work/mp-each.txt") == single )) || fail "mp3info: wrong output per file"
report "mpeginfo, $single calls" "$sv" "$mp" "mp3info -x, $single calls"

# tag set: every file in one call, then one call per file; mp3info -t one
# call per file. Each run writes its own title, checked afterwards.
titles_are() {  # title, files...
  local title=$1; shift
  local shown
  shown=$("$cli" tag show "$@" | grep -c "^Title: $title\$" || true)
  (( shown == $# )) || fail "tag set: $(( $# - shown )) of $# files lack the title $title"
}
# time_tag_set WHAT one|each FILES...: sets a title on the files with
# sonvale-cli (in one call, or one call per file with "each"),
# then another with mp3info -t one call per file; checks both titles and
# reports the two times.
time_tag_set() {
  local what=$1 calls=$2 f sv mp start; shift 2
  start=$(now)
  if [[ $calls == one ]]; then
    "$cli" tag set "$@" --title "Ours $what"
  else
    for f in "$@"; do "$cli" tag set "$f" --title "Ours $what"; done
  fi
  sv=$(elapsed "$start")
  titles_are "Ours $what" "$@"
  start=$(now)
  for f in "$@"; do mp3info -t "Tools $what" "$f"; done
  mp=$(elapsed "$start")
  titles_are "Tools $what" "$@"
  report "tag set, $what" "$sv" "$mp" "mp3info -t, $# calls"
}
time_tag_set "$count files, one call" one "${files[@]}"
time_tag_set "$single calls" each "${few[@]}"
