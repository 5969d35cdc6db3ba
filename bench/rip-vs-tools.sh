#!/usr/bin/env bash
# Times `sonvale-cli rip` against the standard tools doing the same work on
# the same disc image, the tools run one track at a time and as many tracks
# at a time as the machine has cores (xargs -P "$(nproc)"), on a disc of
# short tracks and a disc of long tracks:
#   MP3 128 kbit/s  cd-paranoia | lame -q 5 -b 128 -m s --noreplaygain
#                   (the program's Normal quality, Stereo, no ReplayGain):
#                   both files must decode to the same PCM
#   Ogg Vorbis      cd-paranoia | oggenc --managed -b 128 (libvorbis with
#                   128 kbit/s nominal, bit-rate management on, as the
#                   program sets it; the two do not give the same packets):
#                   the encoders' parameters and each file's length are compared
#   WMA             cd-paranoia | ffmpeg -c:a wmav2 -b:a 128k (44100 Hz
#                   stereo, as `--channels stereo --rate 44100`): the
#                   encoders' parameters are compared, and each file's length
#   WAVE            cd-paranoia: the PCM must be the same
# No side corrects jitter (rip's default, cd-paranoia -Z). Every exit code
# and every output file is checked; a missing or wrong one ends the script
# with an error. Each side runs ROUNDS times, alternately (A B A B), and its
# best time counts. Prints the ratios (below 1: Sonvale is faster) and
# Sonvale's peak memory. Needs a build (./scripts/setup) and cd-paranoia,
# lame, vorbis-tools, ffmpeg, time and bc.
#
# SONVALE_BENCH_SMOKE=1 runs it on two tiny discs, once (the test suite's
# check that the script works); SONVALE_BENCH_ROUNDS sets ROUNDS (default 2);
# SONVALE_BENCH_FORMATS the formats to time (default "mp3 ogg wma wav").
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="${SONVALE_BUILD:-$top/build}"
cli="$build/sonvale-cli"
[[ -x $cli ]] || { echo "build sonvale-cli first" >&2; exit 1; }
for tool in cd-paranoia lame oggenc ffmpeg ffprobe bc /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "needs $tool" >&2; exit 1; }
done
work=$(mktemp -d /tmp/sonvale-rip-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
# A private data folder: no title cache or disc image of the user's.
export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config"
cores=$(nproc)
rounds=${SONVALE_BENCH_ROUNDS:-2}

fail() { echo "$*" >&2; exit 1; }

# The discs: tones and noise (noise is the hard case for an encoder).
make_disc() {  # cue, tracks, seconds
  local items=() i
  for i in $(seq 1 "$2"); do
    if (( i % 2 )); then items+=("tone:$((220 * i)):$3"); else items+=("noise:$3"); fi
  done
  "$build/tools/mkdiscimage" "$1" "${items[@]}" >/dev/null
}
if [[ ${SONVALE_BENCH_SMOKE:-} == 1 ]]; then
  discs=("short:3:2" "long:2:4")
  rounds=1
else
  discs=("short:10:120" "long:6:300")
fi

# pcm FILE: the decoded audio's checksum and its size in bytes.
pcm() {
  ffmpeg -v error -i "$1" -f s16le -ac 2 -ar 44100 -y "$work/pcm.raw"
  echo "$(md5sum <"$work/pcm.raw" | cut -c1-32) $(stat -c %s "$work/pcm.raw")"
}
# params FILE: codec, rate, channels and bit rate, as ffprobe reads them.
params() {
  ffprobe -v error -select_streams a:0 -show_entries stream=codec_name,sample_rate,channels,bit_rate \
    -of csv=p=0 "$1"
}

# The tools' commands for one track: track number, output folder.
tool_mp3() { cd-paranoia -q -Z -d "$disc" "$1" - 2>/dev/null | lame --quiet -q 5 -b 128 -m s --noreplaygain - "$2/$1.mp3"; }
tool_ogg() { cd-paranoia -q -Z -d "$disc" "$1" - 2>/dev/null | oggenc -Q --managed -b 128 -o "$2/$1.ogg" -; }
tool_wma() {
  cd-paranoia -q -Z -d "$disc" "$1" - 2>/dev/null |
    ffmpeg -v error -f wav -i - -c:a wmav2 -b:a 128k -ar 44100 -ac 2 "$2/$1.wma"
}
tool_wav() { cd-paranoia -q -Z -d "$disc" "$1" "$2/$1.wav" >/dev/null 2>&1; }

# One track after the other, or $cores at a time; a failing track fails the run.
tools_serial() {  # format, folder
  local t
  for t in $(seq 1 "$tracks"); do "tool_$1" "$t" "$2" || return 1; done
}
tools_parallel() {
  seq 1 "$tracks" | xargs -P "$cores" -I{} bash -c 'set -o pipefail; tool_'"$1"' "$1" "$2"' _ {} "$2"
}
sonvale() {  # format, folder
  local options=(--format "$1")
  case $1 in
    mp3) options+=(--bitrate 128) ;;
    ogg) options+=(--bitrate 128) ;;
    wma) options+=(--bitrate 128 --channels stereo --rate 44100) ;;
  esac
  "$cli" rip "$disc" "${options[@]}" --out "$2"
}

export -f tool_mp3 tool_ogg tool_wma tool_wav tools_serial tools_parallel sonvale
export cli cores

# timed FOLDER FUNCTION ARGS...: runs one of the functions above into a fresh
# folder; prints "seconds peak-kB"; fails when the function does.
timed() {
  local folder=$1; shift
  rm -rf "$folder" && mkdir -p "$folder"
  /usr/bin/time -f "%e %M" -o "$work/time.txt" bash -c 'set -o pipefail; "$@"' _ "$@" "$folder" >/dev/null 2>"$work/stderr.txt" ||
    fail "failed: $* $folder ($(tr '\n' ' ' <"$work/stderr.txt"))"
  cat "$work/time.txt"
}

# check FORMAT: Sonvale's files ("Track N.ext") against the tools' ("N.ext").
check() {
  local format=$1 t ours theirs length
  for t in $(seq 1 "$tracks"); do
    ours="$work/sv/Track $t.$format" theirs="$work/tools/$t.$format"
    [[ -s $ours ]] || fail "sonvale-cli wrote no $ours"
    [[ -s $theirs ]] || fail "the tools wrote no $theirs"
    case $format in
      mp3 | wav)
        [[ $(pcm "$ours") == "$(pcm "$theirs")" ]] || fail "$format track $t: the two files decode differently" ;;
      ogg | wma)
        [[ $(params "$ours") == "$(params "$theirs")" ]] ||
          fail "$format track $t: $(params "$ours") against $(params "$theirs")"
        length=$(pcm "$ours" | cut -d' ' -f2)
        (( length / 4 >= seconds * 44100 - 4096 && length / 4 <= seconds * 44100 + 4096 )) ||
          fail "$format track $t: $((length / 4)) samples for $seconds seconds"
        ;;
    esac
  done
  (( $(find "$work/sv" -type f | wc -l) == tracks )) || fail "$format: sonvale-cli wrote other files too"
}

best() { printf '%s\n' "$@" | sort -n | head -1; }
ratio() { echo "$1 / $2" | bc -l; }

printf '%-6s %-26s %8s %8s %8s %7s %7s %9s\n' format disc sonvale serial "-P$cores" "/serial" "/-P$cores" "peak MB"
for disc_layout in "${discs[@]}"; do
  IFS=: read -r name tracks seconds <<<"$disc_layout"
  disc="$work/$name.cue"
  make_disc "$disc" "$tracks" "$seconds"
  export disc tracks
  for format in ${SONVALE_BENCH_FORMATS:-mp3 ogg wma wav}; do
    [[ $format =~ ^(mp3|ogg|wma|wav)$ ]] || fail "no such format: $format"
    sv_times=() serial_times=() parallel_times=() peak=0
    for _ in $(seq 1 "$rounds"); do
      run=$(timed "$work/sv" sonvale "$format")
      read -r s kb <<<"$run"
      sv_times+=("$s")
      (( kb > peak )) && peak=$kb
      run=$(timed "$work/tools" tools_serial "$format")
      serial_times+=("${run% *}")
      run=$(timed "$work/tools" tools_parallel "$format")
      parallel_times+=("${run% *}")
    done
    check "$format"
    sv=$(best "${sv_times[@]}") serial=$(best "${serial_times[@]}") parallel=$(best "${parallel_times[@]}")
    printf '%-6s %-26s %8.2f %8.2f %8.2f %7.2f %7.2f %9.1f\n' "$format" "$name: $tracks x $seconds s" \
      "$sv" "$serial" "$parallel" "$(ratio "$sv" "$serial")" "$(ratio "$sv" "$parallel")" \
      "$(echo "$peak / 1024" | bc -l)"
  done
done
