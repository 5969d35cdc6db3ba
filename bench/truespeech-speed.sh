#!/usr/bin/env bash
# Times our TrueSpeech encoder on a minute of 8000 Hz mono input (speech from
# espeak-ng, then tones with noise), on one core, and prints its speed as a
# multiple of real time (target: 50 or more) beside ffmpeg's G.723.1 encoder,
# another analysis-by-synthesis speech coder, on the same input.
# Checks the file it wrote: ffprobe must see TrueSpeech at 8000 Hz mono, and
# ffmpeg must decode it without a message to the input's length give or take
# a frame; otherwise it exits with 1.
# Needs a build (./scripts/setup) and the packages espeak-ng, ffmpeg, time, bc.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
encoder="$top/build/tools/truespeech-encode"
work=$(mktemp -d /tmp/sonvale-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
for tool in espeak-ng ffmpeg ffprobe bc /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "needs $tool" >&2; exit 1; }
done
[[ -x "$encoder" ]] || { echo "needs $encoder (cmake --build build --target truespeech-encode)" >&2; exit 1; }

# 30 s of speech, 30 s of two tones in noise.
text="The north wind and the sun were disputing which was the stronger, when a traveller came along wrapped in a warm cloak."
for voice in en en+f3 en-us; do espeak-ng -v "$voice" -w "$work/$voice.wav" "$text"; done
ffmpeg -v error -nostdin -i "$work/en.wav" -i "$work/en+f3.wav" -i "$work/en-us.wav" \
  -f lavfi -i "sine=frequency=300:duration=30" -f lavfi -i "sine=frequency=1700:duration=30" \
  -f lavfi -i "anoisesrc=duration=30:amplitude=0.05:seed=1" \
  -filter_complex "[0][1][2]concat=n=3:v=0:a=1,aresample=8000,aloop=loop=-1:size=240000,atrim=duration=30[speech];[3][4][5]amix=inputs=3,aresample=8000[tones];[speech][tones]concat=n=2:v=0:a=1" \
  -ac 1 -ar 8000 -f s16le "$work/input.s16"
samples=$(( $(stat -c %s "$work/input.s16") / 2 ))
seconds=$(echo "$samples / 8000" | bc -l)

ours=$(taskset -c 0 "$encoder" "$work/input.s16" "$work/out.wav")
ours_multiple=$(sed -n 's/.*: \([0-9.]*\) x real time/\1/p' <<<"$ours")

/usr/bin/time -f "%U %S" -o "$work/time.txt" taskset -c 0 ffmpeg -v error -nostdin -f s16le -ar 8000 -ac 1 \
  -i "$work/input.s16" -c:a g723_1 -b:a 6300 "$work/ref.wav"
read -r user sys <"$work/time.txt"
ref_multiple=$(echo "$seconds / ($user + $sys + 0.001)" | bc -l)

# The output must be what it claims to be.
fail() { echo "FAILED: $*" >&2; exit 1; }
[[ -s "$work/out.wav" ]] || fail "no output file"
probe=$(ffprobe -v error -show_entries stream=codec_name,sample_rate,channels -of csv=p=0 "$work/out.wav")
[[ "$probe" == "truespeech,8000,1" ]] || fail "ffprobe reads '$probe'"
ffmpeg -v warning -nostdin -i "$work/out.wav" -f s16le "$work/decoded.s16" 2>"$work/decode.log"
if [[ -s "$work/decode.log" ]]; then fail "ffmpeg: $(cat "$work/decode.log")"; fi
decoded=$(( $(stat -c %s "$work/decoded.s16") / 2 ))
(( decoded >= samples && decoded < samples + 240 )) || fail "decoded $decoded samples of $samples"

printf 'input        %.1f s of 8000 Hz mono\n' "$seconds"
printf 'TrueSpeech   %6.1f x real time (target 50)\n' "$ours_multiple"
printf 'G.723.1      %6.1f x real time (ffmpeg)\n' "$ref_multiple"
printf 'ratio        %6.2f (TrueSpeech speed / G.723.1 speed)\n' "$(echo "$ours_multiple / $ref_multiple" | bc -l)"
if (( $(echo "$ours_multiple < 50" | bc -l) )); then echo "below the target of 50 x real time"; fi
