#!/bin/sh
# Morse audio: a 5,000-word text rendered to MP3 by keyclacker and by
# ebook2cw at the same speed, tone and bit rate (time as a ratio to
# ebook2cw's), WAV speed as a multiple of real time, and peak memory of a
# 50-word against a 5,000-word render. A long MP3 is encoded on two cores at
# once, so its wall time is the figure to compare (on an otherwise idle
# machine); the processor time is shown beside it.
# Usage: audio_bench.sh path/to/keyclacker [runs]
set -e
bin="$1"
runs="${2:-3}"
[ -x "$bin" ] || { echo "usage: $0 path/to/keyclacker [runs]"; exit 1; }
bin="$(cd "$(dirname "$bin")" && pwd)/$(basename "$bin")"
command -v ebook2cw >/dev/null 2>&1 || { echo "ebook2cw is not installed (make deps)"; exit 1; }
[ -x /usr/bin/time ] || { echo "/usr/bin/time is not installed (apt-get install time)"; exit 1; }

wpm=25
tone=600
kbps=16

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
# ebook2cw keeps a configuration folder in $HOME; give it one of its own.
export HOME="$work"

# Five-letter code groups of the whole lesson order from a fixed seed; with
# lessonChars.txt in the folder standard output is the practice text alone.
echo "KMURESNAPTLWI.JZ=FOY,VG5/Q92H38B?47C1D60X" >lessonChars.txt
set -- -codeGroups -lesson=40 -seed=1 -wpm="$wpm" -tone="$tone"
"$bin" "$@" -num=5000 >words5000.txt 2>/dev/null

# measure NAME COMMAND...: appends "NAME wall cpu kilobytes" to the results.
measure() {
  name="$1"
  shift
  /usr/bin/time -f "%e %U %S %M" -o "$work/time.txt" "$@" >/dev/null 2>&1 </dev/null ||
    { echo "failed: $*"; exit 1; }
  read -r wall user sys kb <"$work/time.txt"
  echo "$name $wall $(echo "$user $sys" | awk '{ print $1 + $2 }') $kb" >>"$work/results.txt"
}

# The runs are interleaved so that a busy machine slows all alike; the
# fastest run of each counts.
i=0
while [ "$i" -lt "$runs" ]; do
  measure ours_mp3 "$bin" "$@" -num=5000 -audio=ours.mp3
  measure ebook2cw_8k ebook2cw -w "$wpm" -f "$tone" -b "$kbps" -s 8000 -o e8k words5000.txt
  measure ebook2cw_11k ebook2cw -w "$wpm" -f "$tone" -b "$kbps" -o e11k words5000.txt
  measure ours_wav "$bin" "$@" -num=5000 -audio=ours.wav
  measure ours_wav50 "$bin" "$@" -num=50 -audio=small.wav
  i=$((i + 1))
done

# Audio length of the WAV: 16-bit mono at 22050 Hz after a 44-byte header.
seconds=$(($(wc -c <ours.wav) - 44))
seconds=$(echo "$seconds" | awk '{ printf "%.1f", $1 / 2 / 22050 }')
ours_kbps=$(echo "$(wc -c <ours.mp3) $seconds" | awk '{ printf "%.1f", $1 * 8 / $2 / 1000 }')
e8k_kbps=$(echo "$(wc -c <e8k0000.mp3) $seconds" | awk '{ printf "%.1f", $1 * 8 / $2 / 1000 }')

echo "text: keyclacker -codeGroups -lesson=40 -num=5000 -seed=1 (5000 five-letter groups) at $wpm wpm, $tone Hz: $seconds s of audio; best of $runs runs"
echo "MP3 bit rates: keyclacker $ours_kbps kbit/s (8 kHz), ebook2cw -b $kbps -s 8000 $e8k_kbps kbit/s"
awk -v audio="$seconds" '
  { if (!($1 in wall) || $2 < wall[$1]) wall[$1] = $2
    if (!($1 in cpu) || $3 < cpu[$1]) cpu[$1] = $3
    if ($4 > rss[$1]) rss[$1] = $4 }
  END {
    printf "%-46s %8s %8s %9s\n", "command", "wall s", "cpu s", "peak MB"
    printf "%-46s %8.2f %8.2f %9.1f\n", "ebook2cw -s 11025 (its default rate) to MP3", wall["ebook2cw_11k"], cpu["ebook2cw_11k"], rss["ebook2cw_11k"] / 1024
    printf "%-46s %8.2f %8.2f %9.1f\n", "ebook2cw -s 8000 to MP3", wall["ebook2cw_8k"], cpu["ebook2cw_8k"], rss["ebook2cw_8k"] / 1024
    printf "%-46s %8.2f %8.2f %9.1f\n", "keyclacker to MP3 (8 kHz)", wall["ours_mp3"], cpu["ours_mp3"], rss["ours_mp3"] / 1024
    printf "%-46s %8.2f %8.2f %9.1f\n", "keyclacker to WAV, 5000 groups", wall["ours_wav"], cpu["ours_wav"], rss["ours_wav"] / 1024
    printf "%-46s %8.2f %8.2f %9.1f\n", "keyclacker to WAV, 50 groups", wall["ours_wav50"], cpu["ours_wav50"], rss["ours_wav50"] / 1024
    r8 = cpu["ours_mp3"] / cpu["ebook2cw_8k"]; r11 = cpu["ours_mp3"] / cpu["ebook2cw_11k"]
    w8 = wall["ours_mp3"] / wall["ebook2cw_8k"]; w11 = wall["ours_mp3"] / wall["ebook2cw_11k"]
    rt = audio / (wall["ours_wav"] > 0 ? wall["ours_wav"] : 0.01)
    dm = (rss["ours_wav"] - rss["ours_wav50"]) / 1024
    printf "MP3 time / ebook2cw: wall %.2f (8 kHz) %.2f (11 kHz); cpu %.2f (8 kHz) %.2f (11 kHz); wall target <= 0.5: %s\n", w8, w11, r8, r11, (w8 <= 0.5 ? "met" : "NOT met")
    printf "WAV speed: %.0f x real time; target >= 2000: %s\n", rt, (rt >= 2000 ? "met" : "NOT met")
    printf "peak memory, 5000 - 50 groups: %.1f MB; target <= 4 MB: %s\n", dm, (dm <= 4 ? "met" : "NOT met")
  }' "$work/results.txt"
