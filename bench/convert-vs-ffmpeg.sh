#!/usr/bin/env bash
# Times `sonvale-cli convert` against ffmpeg on the same 20 files, with the
# same codec and settings, each side using every core (sonvale-cli's default
# --jobs, and ffmpeg run by `xargs -P $(nproc)` as a user would):
#   MP3:        LAME CBR 128 kbit/s, LAME's default quality (sonvale's default)
#   Ogg Vorbis: libvorbis, 128 kbit/s nominal without bit-rate management
#   WAVE:       16-bit PCM, 44100 Hz, stereo
# Prints the ratio of wall times (below 1: Sonvale is faster). Exits non-zero
# when an output is missing or is not what was asked for. Needs a build
# (./scripts/setup) and ffmpeg.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cli="$top/build/sonvale-cli"
[[ -x $cli ]] || { echo "build sonvale-cli first" >&2; exit 1; }
work=$(mktemp -d /tmp/sonvale-convert-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
cores=$(nproc)
seconds=30

# Twenty sources, thirty seconds each: tones and noise, half of them MP3.
mkdir -p "$work/src"
for i in $(seq -w 1 20); do
  if (( 10#$i % 2 )); then
    input=(-f lavfi -i "sine=frequency=$((200 + 37 * 10#$i)):duration=$seconds:sample_rate=44100")
  else
    input=(-f lavfi -i "anoisesrc=duration=$seconds:sample_rate=44100:amplitude=0.3")
  fi
  if (( 10#$i <= 10 )); then
    ffmpeg -v error "${input[@]}" -ac 2 -c:a pcm_s16le "$work/src/s$i.wav"
  else
    ffmpeg -v error "${input[@]}" -ac 2 -c:a libmp3lame -b:a 192k "$work/src/s$i.mp3"
  fi
done
sources=("$work"/src/*)

now() { date +%s.%N; }

# check DIR EXT CODEC: 20 outputs of the codec, each as long as its source.
check() {
  local dir=$1 ext=$2 codec=$3 count=0 out name length
  for src in "${sources[@]}"; do
    name=$(basename "${src%.*}")
    out="$dir/$name.$ext"
    [[ -s $out ]] || { echo "missing: $out" >&2; return 1; }
    [[ $(ffprobe -v error -show_entries stream=codec_name -of csv=p=0 "$out") == "$codec" ]] ||
      { echo "not $codec: $out" >&2; return 1; }
    length=$(ffmpeg -v error -i "$out" -f s16le -ac 1 - | wc -c)
    (( length / 2 > (seconds * 44100) - 2048 && length / 2 < (seconds * 44100) + 2048 )) ||
      { echo "wrong length ($((length / 2)) samples): $out" >&2; return 1; }
    count=$((count + 1))
  done
  (( count == 20 ))
}

# run NAME SONVALE_FORMAT EXT CODEC FFMPEG_ARGS...
run() {
  local name=$1 format=$2 ext=$3 codec=$4
  shift 4
  local sv="$work/sonvale-$ext" ff="$work/ffmpeg-$ext" start sv_time ff_time
  start=$(now)
  "$cli" convert --format "$format" --out "$sv" "${sources[@]}" >/dev/null
  sv_time=$(echo "$(now) - $start" | bc -l)
  mkdir -p "$ff"
  start=$(now)
  printf '%s\n' "${sources[@]}" |
    xargs -P "$cores" -I{} sh -c 'f="$1"; shift; n=$(basename "${f%.*}"); ffmpeg -v error -i "$f" "$@" "'"$ff"'/$n.'"$ext"'"' _ {} "$@"
  ff_time=$(echo "$(now) - $start" | bc -l)
  check "$sv" "$ext" "$codec" || { echo "sonvale-cli's $name outputs are wrong" >&2; exit 1; }
  check "$ff" "$ext" "$codec" || { echo "ffmpeg's $name outputs are wrong" >&2; exit 1; }
  printf '%-10s sonvale %6.2f s   ffmpeg %6.2f s   ratio %.2f\n' "$name" "$sv_time" "$ff_time" \
    "$(echo "$sv_time / $ff_time" | bc -l)"
}

echo "20 files of ${seconds} s (10 WAVE, 10 MP3), $cores cores"
run "MP3" mp3 mp3 mp3 -c:a libmp3lame -b:a 128k -ar 44100 -ac 2
run "Ogg Vorbis" ogg ogg vorbis -c:a libvorbis -b:a 128k -ar 44100 -ac 2
run "WAVE" wav wav pcm_s16le -c:a pcm_s16le -ar 44100 -ac 2
