#!/bin/sh
# Word and text practice on a 100 MB English corpus, against `wc -w` on the
# same file: wall time as a ratio to wc, and peak memory.
# Usage: words_bench.sh path/to/keyclacker [runs]
# The corpus is made once in bench/corpus/ (not in git) from the fortune
# texts, repeated; the fortunes package is installed when missing.
set -e
bin="$1"
runs="${2:-3}"
[ -x "$bin" ] || { echo "usage: $0 path/to/keyclacker [runs]"; exit 1; }
bin="$(cd "$(dirname "$bin")" && pwd)/$(basename "$bin")"
here="$(cd "$(dirname "$0")" && pwd)"
corpusDir="$here/corpus"
corpus="$corpusDir/corpus.txt"
size=104857600
fortunes=/usr/share/games/fortunes

need() {
  # $1 command, $2 package
  command -v "$1" >/dev/null 2>&1 && return 0
  [ -x "$1" ] && return 0
  install "$2"
}
install() {
  if [ "$(id -u)" = 0 ]; then sudo=""; elif command -v sudo >/dev/null 2>&1; then sudo="sudo"; else
    echo "Missing package $1; run as root: apt-get install -y $1"
    exit 1
  fi
  echo "Installing $1"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "$1" >/dev/null
}

need /usr/bin/time time
if [ -z "$(find "$fortunes" -maxdepth 2 -type f ! -name '*.dat' ! -name '*.u8' 2>/dev/null)" ]; then
  install fortunes-min
fi

if [ ! -f "$corpus" ] || [ "$(wc -c <"$corpus")" -ne "$size" ]; then
  echo "Making the corpus: $corpus"
  mkdir -p "$corpusDir"
  find "$fortunes" -maxdepth 2 -type f ! -name '*.dat' ! -name '*.u8' | sort |
    xargs cat >"$corpusDir/seed.txt"
  # Doubling reaches 100 MB in a few steps; the last copy is cut to size.
  cp "$corpusDir/seed.txt" "$corpusDir/grow.txt"
  while [ "$(wc -c <"$corpusDir/grow.txt")" -lt "$size" ]; do
    cat "$corpusDir/grow.txt" "$corpusDir/grow.txt" >"$corpusDir/next.txt"
    mv "$corpusDir/next.txt" "$corpusDir/grow.txt"
  done
  head -c "$size" "$corpusDir/grow.txt" >"$corpus"
  rm -f "$corpusDir/seed.txt" "$corpusDir/grow.txt"
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"  # no lessonChars.txt here: the built-in lesson order

# measure NAME COMMAND...: appends "NAME seconds kilobytes" to the results.
measure() {
  name="$1"
  shift
  /usr/bin/time -v "$@" >/dev/null 2>"$work/time.txt" </dev/null || true
  awk -v name="$name" '
    /Elapsed \(wall clock\)/ {
      n = split($NF, p, ":"); s = 0
      for (i = 1; i <= n; i++) s = s * 60 + p[i]
    }
    /Maximum resident set size/ { kb = $NF }
    END { print name, s, kb }' "$work/time.txt" >>"$work/results.txt"
}

# The runs are interleaved so that a busy machine slows all alike; the
# fastest run of each counts.
i=0
while [ "$i" -lt "$runs" ]; do
  measure wc wc -w "$corpus"
  measure text "$bin" -textFile="$corpus" -num=5000
  measure word "$bin" -inFile="$corpus" -num=5000
  i=$((i + 1))
done

echo "corpus: $corpus ($(wc -w <"$corpus") words, $size bytes); best of $runs runs"
awk '
  { if (!($1 in best) || $2 < best[$1]) best[$1] = $2
    if ($3 > rss[$1]) rss[$1] = $3 }
  END {
    base = best["wc"] > 0 ? best["wc"] : 0.01
    printf "%-44s %8s %8s %10s\n", "command", "wall s", "x wc -w", "peak MB"
    printf "%-44s %8.2f %8.2f %10.1f\n", "wc -w corpus", best["wc"], 1, rss["wc"] / 1024
    printf "%-44s %8.2f %8.2f %10.1f\n", "keyclacker -textFile=corpus -num=5000", best["text"], best["text"] / base, rss["text"] / 1024
    printf "%-44s %8.2f %8.2f %10.1f\n", "keyclacker -inFile=corpus -num=5000", best["word"], best["word"] / base, rss["word"] / 1024
    ok = best["text"] <= base && best["word"] <= base && rss["text"] <= 65536 && rss["word"] <= 65536
    print "targets (wall <= 1.0 x wc -w, peak <= 64 MB): " (ok ? "met" : "NOT met")
  }' "$work/results.txt"
