#!/usr/bin/env bash
# Times `sonvale-cli rip` against the standard tools on the same disc image:
#   MP3 128 kbit/s: sonvale-cli rip  vs  cd-paranoia then lame, track by track
#   WAVE:           sonvale-cli rip  vs  cd-paranoia, track by track
# Both sides do the same work: no jitter correction (rip's default, and
# cd-paranoia -Z) and LAME quality 5 (the "Normal" setting, and lame -q 5).
# and prints the ratio of wall times (below 1: Sonvale is faster) and
# Sonvale's peak memory. Needs a build (./scripts/setup) and the packages
# cd-paranoia, lame and time.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build"
work=$(mktemp -d /tmp/sonvale-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
command -v /usr/bin/time >/dev/null || { echo "needs /usr/bin/time (apt-get install time)" >&2; exit 1; }

# Ten tracks, about two minutes each: tones and noise (noise is the hard case
# for an encoder).
tracks=()
for i in $(seq 1 10); do
  if (( i % 2 )); then tracks+=("tone:$((220 * i)):120"); else tracks+=("noise:118"); fi
done
"$build/tools/mkdiscimage" "$work/disc.cue" "${tracks[@]}" >/dev/null

seconds() { /usr/bin/time -f "%e %M" -o "$work/time.txt" "$@" >/dev/null 2>&1; cat "$work/time.txt"; }

tools_mp3() {
  mkdir -p "$work/tools-mp3" && cd "$work/tools-mp3"
  for t in $(seq 1 10); do
    cd-paranoia -q -Z -d "$work/disc.cue" "$t" "t$t.wav" >/dev/null 2>&1
    lame --quiet -q 5 -b 128 "t$t.wav" "t$t.mp3"
    rm -f "t$t.wav"
  done
}
tools_wav() {
  mkdir -p "$work/tools-wav" && cd "$work/tools-wav"
  for t in $(seq 1 10); do cd-paranoia -q -Z -d "$work/disc.cue" "$t" "t$t.wav" >/dev/null 2>&1; done
}
export -f tools_mp3 tools_wav
export work

report() {  # name, sonvale "secs kb", tools "secs kb"
  read -r s_sec s_kb <<<"$2"
  read -r t_sec _ <<<"$3"
  printf '%-5s sonvale %6.2f s (peak %5.1f MB)   tools %6.2f s   ratio %.2f\n' \
    "$1" "$s_sec" "$(echo "$s_kb / 1024" | bc -l)" "$t_sec" "$(echo "$s_sec / $t_sec" | bc -l)"
}

sv_mp3=$(seconds "$build/sonvale-cli" rip "$work/disc.cue" --format mp3 --bitrate 128 --out "$work/sonvale-mp3")
tl_mp3=$(seconds bash -c tools_mp3)
sv_wav=$(seconds "$build/sonvale-cli" rip "$work/disc.cue" --format wav --out "$work/sonvale-wav")
tl_wav=$(seconds bash -c tools_wav)
report MP3 "$sv_mp3" "$tl_mp3"
report WAVE "$sv_wav" "$tl_wav"
