#!/bin/sh
# Band conditions: a 2,000-group text with every condition on (noise,
# fading, two other stations, static, a fist and spreads of speed and tone),
# rendered to WAV (speed as a multiple of real time) and to MP3 (time as a
# ratio to ebook2cw's with its noise, -N, on the same text at the same rate,
# tone and bit rate), and peak memory of a 20-group against a 2,000-group
# render. With conditions an MP3 is encoded on one core, so processor and
# wall time agree on an idle machine; on a shared one the wall time grows
# with the others' load, and the processor time is what the render costs,
# so the targets are judged on it (both are shown).
# Usage: conditions_bench.sh path/to/keyclacker [runs]
set -e
bin="$1"
runs="${2:-3}"
[ -x "$bin" ] || { echo "usage: $0 path/to/keyclacker [runs]"; exit 1; }
bin="$(cd "$(dirname "$bin")" && pwd)/$(basename "$bin")"
command -v ebook2cw >/dev/null 2>&1 || { echo "ebook2cw is not installed (make deps)"; exit 1; }
[ -x /usr/bin/time ] || { echo "/usr/bin/time is not installed (apt-get install time)"; exit 1; }

wpm=25
# ebook2cw's receiver filter is made for 800 Hz at 8000 Hz only.
tone=800
snr=6

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
export HOME="$work"

echo "KMURESNAPTLWI.JZ=FOY,VG5/Q92H38B?47C1D60X" >lessonChars.txt
set -- -codeGroups -lesson=40 -seed=1 -wpm="$wpm" -tone="$tone" -snr="$snr" -qsb=10 -qrm=2 \
  -qrn=20 -fist=10 -wpmSpread=10 -toneSpread=40
"$bin" "$@" -num=2000 >groups.txt 2>/dev/null

measure() {
  name="$1"
  shift
  /usr/bin/time -f "%e %U %S %M" -o "$work/time.txt" "$@" >/dev/null 2>&1 </dev/null ||
    { echo "failed: $*"; exit 1; }
  read -r wall user sys kb <"$work/time.txt"
  echo "$name $wall $(echo "$user $sys" | awk '{ print $1 + $2 }') $kb" >>"$work/results.txt"
}

i=0
while [ "$i" -lt "$runs" ]; do
  measure ours_mp3 "$bin" "$@" -num=2000 -audio=ours.mp3
  measure ebook2cw ebook2cw -w "$wpm" -f "$tone" -b 16 -s 8000 -N "$snr" -B 500 -C 800 -o e groups.txt
  measure ours_wav "$bin" "$@" -num=2000 -audio=ours.wav
  measure ours_wav20 "$bin" "$@" -num=20 -audio=small.wav
  i=$((i + 1))
done

seconds=$(($(wc -c <ours.wav) - 44))
seconds=$(echo "$seconds" | awk '{ printf "%.1f", $1 / 2 / 22050 }')
echo "text: keyclacker -codeGroups -lesson=40 -num=2000 -seed=1 at $wpm wpm, $tone Hz, -snr=$snr -qsb=10 -qrm=2 -qrn=20 -fist=10 -wpmSpread=10 -toneSpread=40: $seconds s of audio; best of $runs runs"
awk -v audio="$seconds" '
  { if (!($1 in wall) || $2 < wall[$1]) wall[$1] = $2
    if (!($1 in cpu) || $3 < cpu[$1]) cpu[$1] = $3
    if ($4 > rss[$1]) rss[$1] = $4 }
  END {
    printf "%-50s %8s %8s %9s\n", "command", "wall s", "cpu s", "peak MB"
    printf "%-50s %8.2f %8.2f %9.1f\n", "ebook2cw -s 8000 -N to MP3", wall["ebook2cw"], cpu["ebook2cw"], rss["ebook2cw"] / 1024
    printf "%-50s %8.2f %8.2f %9.1f\n", "keyclacker, all conditions, to MP3 (8 kHz)", wall["ours_mp3"], cpu["ours_mp3"], rss["ours_mp3"] / 1024
    printf "%-50s %8.2f %8.2f %9.1f\n", "keyclacker, all conditions, to WAV, 2000 groups", wall["ours_wav"], cpu["ours_wav"], rss["ours_wav"] / 1024
    printf "%-50s %8.2f %8.2f %9.1f\n", "keyclacker, all conditions, to WAV, 20 groups", wall["ours_wav20"], cpu["ours_wav20"], rss["ours_wav20"] / 1024
    w = wall["ours_mp3"] / wall["ebook2cw"]; c = cpu["ours_mp3"] / cpu["ebook2cw"]
    rt = audio / (wall["ours_wav"] > 0 ? wall["ours_wav"] : 0.01)
    rc = audio / (cpu["ours_wav"] > 0 ? cpu["ours_wav"] : 0.01)
    dm = (rss["ours_wav"] - rss["ours_wav20"]) / 1024
    printf "MP3 time / ebook2cw -N: wall %.2f, cpu %.2f; target <= 0.5: %s\n", w, c, (c <= 0.5 ? "met" : "NOT met")
    printf "WAV speed with all conditions: %.0f x real time by wall, %.0f x by cpu; target >= 1000: %s\n", rt, rc, (rc >= 1000 ? "met" : "NOT met")
    printf "peak memory, 2000 - 20 groups: %.1f MB; target <= 4 MB: %s\n", dm, (dm <= 4 ? "met" : "NOT met")
  }' "$work/results.txt"
