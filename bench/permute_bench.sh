#!/bin/sh
# Whole-process timing of the permutation mode: triples and both, with
# -num=5000, on a lesson file of 100 distinct characters (a million
# triples) and on the built-in lesson order of 41 characters. Wall time is
# the best of several runs; peak memory comes from /usr/bin/time -v. The
# code-group run of the same size is the reference in the same folder.
# Target: a 100-character triple run in at most 0.25 s and 96 MB.
set -e
bin="$1"
runs=10
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT INT TERM

# 26 letters, 10 digits, 8 punctuation marks, 32 Cyrillic and 24 Greek
# capitals: 100 distinct characters.
printf '%s\n' 'ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,?/:;@'"'" \
  'АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ' 'ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩ' >"$dir/lessonChars.txt"
mkdir "$dir/builtin"

now_ns() { date +%s%N; }

# Prints: best wall time in seconds, peak RSS in MB, items printed.
measure() {
  where="$1"; shift
  best=""
  for i in $(seq "$runs"); do
    start=$(now_ns)
    (cd "$where" && "$bin" "$@" >"$dir/out" 2>/dev/null)
    end=$(now_ns)
    ns=$((end - start))
    if [ -z "$best" ] || [ "$ns" -lt "$best" ]; then best=$ns; fi
  done
  (cd "$where" && /usr/bin/time -v -o "$dir/time" "$bin" "$@" >/dev/null 2>&1)
  rss_kb=$(sed -n 's/^[[:space:]]*Maximum resident set size (kbytes): //p' "$dir/time")
  items=$(grep -v "^Using internal koch lesson order:" "$dir/out" | wc -w)
  echo "$best $rss_kb $items" | awk '{ printf "%.4f %.1f %d", $1 / 1e9, $2 / 1024, $3 }'
}

report() {
  label="$1"; where="$2"; shift 2
  set -- $(measure "$where" "$@")
  ratio=$(echo "$1 $ref" | awk '{ printf "%.2f", $1 / $2 }')
  printf '%-34s %8ss %8s MB %6s items  %6sx reference\n' "$label" "$1" "$2" "$3" "$ratio"
  [ "$label" != "100 chars -permute=t -num=5000" ] && return 0
  verdict=$(echo "$1 $2" | awk '{ print ($1 <= 0.25 && $2 <= 96) ? "met" : "MISSED" }')
  echo "  target 0.25 s / 96 MB: $verdict"
}

set -- $(measure "$dir" -codeGroups -num=5000 -cgLen=3:3)
ref=$1
printf '%-34s %8ss %8s MB (reference)\n' "100 chars -codeGroups -num=5000" "$1" "$2"
report "100 chars -permute=t -num=5000" "$dir" -permute=t -num=5000
report "100 chars -permute=b -num=5000" "$dir" -permute=b -num=5000
report "41 chars -permute=t -num=5000" "$dir/builtin" -permute=t -num=5000
report "41 chars -permute=b -num=5000" "$dir/builtin" -permute=b -num=5000
