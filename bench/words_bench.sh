#!/bin/sh
# Word and text practice against `wc -w` on 100 MB corpora: wall time as a
# ratio to wc on the same file, and peak memory.
# Usage: words_bench.sh path/to/keyclacker [runs]
# The corpora are made once in bench/corpus/ (not in git), with a fixed seed:
#   fortunes    Debian's fortunes repeated: little distinct text
#   vocabulary  dictionary words and their capitalised, punctuated and
#               numbered forms, about 600,000 distinct tokens drawn by a Zipf
#               law of exponent 1 (makeCorpus, beside the binary)
#   distinct    made-up words, nearly all distinct
#   none        tokens no practice list takes
# More files can be set beside them: EXTRA_CORPORA="a.txt b.txt".
# Targets: vocabulary at most 1.0 x wc -w and 64 MB; distinct and none at
# most 2.0 x wc -w with memory as flat as on the others.
set -e
bin="$1"
runs="${2:-3}"
[ -x "$bin" ] || { echo "usage: $0 path/to/keyclacker [runs]"; exit 1; }
bin="$(cd "$(dirname "$bin")" && pwd)/$(basename "$bin")"
makeCorpus="$(dirname "$bin")/makeCorpus"
here="$(cd "$(dirname "$0")" && pwd)"
corpusDir="$here/corpus"
size=104857600
fortunes=/usr/share/games/fortunes
words="/usr/share/dict/american-english-large /usr/share/dict/british-english"

EXTRA_PACKAGES="time fortunes-min wamerican-large wbritish" sh "$here/../scripts/deps.sh"
mkdir -p "$corpusDir"

# makeCorpusFile NAME COMMAND...: the corpus NAME.txt from the command's output,
# unless it is there at full size already.
makeCorpusFile() {
  name="$1"
  shift
  file="$corpusDir/$name.txt"
  [ -f "$file" ] && [ "$(wc -c <"$file")" -eq "$size" ] && return 0
  echo "Making the corpus: $file"
  "$@" >"$file.part"
  mv "$file.part" "$file"
}

fortuneCorpus() {
  find "$fortunes" -maxdepth 2 -type f ! -name '*.dat' ! -name '*.u8' | sort |
    xargs cat >"$corpusDir/seed.txt"
  # Doubling reaches the size in a few steps; the last copy is cut to size.
  cp "$corpusDir/seed.txt" "$corpusDir/grow.txt"
  while [ "$(wc -c <"$corpusDir/grow.txt")" -lt "$size" ]; do
    cat "$corpusDir/grow.txt" "$corpusDir/grow.txt" >"$corpusDir/next.txt"
    mv "$corpusDir/next.txt" "$corpusDir/grow.txt"
  done
  head -c "$size" "$corpusDir/grow.txt"
  rm -f "$corpusDir/seed.txt" "$corpusDir/grow.txt"
}

makeCorpusFile corpus fortuneCorpus  # the name the fortune corpus always had
# shellcheck disable=SC2086
makeCorpusFile vocabulary-1 "$makeCorpus" vocabulary "$size" 1 $words
makeCorpusFile distinct-2 "$makeCorpus" distinct "$size" 2
makeCorpusFile none-3 "$makeCorpus" none "$size" 3

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"  # no lessonChars.txt here: the built-in lesson order

# measure CORPUS NAME COMMAND...: appends "CORPUS NAME seconds kilobytes".
measure() {
  mCorpus="$1"
  mCommand="$2"
  shift 2
  /usr/bin/time -o "$work/time.txt" -f "%e %M" "$@" >/dev/null 2>&1 </dev/null || true
  echo "$mCorpus $mCommand $(tail -n 1 "$work/time.txt")" >>"$work/results.txt"
}

corpora="fortunes:$corpusDir/corpus.txt vocabulary:$corpusDir/vocabulary-1.txt"
corpora="$corpora distinct:$corpusDir/distinct-2.txt none:$corpusDir/none-3.txt"
for extra in $EXTRA_CORPORA; do corpora="$corpora $(basename "$extra"):$extra"; done

# The runs are interleaved so that a busy machine slows all alike; the
# fastest run of each counts.
i=0
while [ "$i" -lt "$runs" ]; do
  for entry in $corpora; do
    name="${entry%%:*}"
    file="${entry#*:}"
    measure "$name" "wc -w" wc -w "$file"
    measure "$name" "-textFile" "$bin" -textFile="$file" -num=5000
    measure "$name" "-inFile" "$bin" -inFile="$file" -num=5000
    measure "$name" "-inFile -lesson=0:0" "$bin" -inFile="$file" -lesson=0:0 -num=5000
  done
  i=$((i + 1))
done

echo "best of $runs runs; each keyclacker run with -num=5000; wall s, ratio to wc -w, peak MB"
awk -F' ' '
  {
    n = NF; kb = $n; s = $(n - 1); corpus = $1
    name = $2; for (k = 3; k < n - 1; k++) name = name " " $k
    key = corpus SUBSEP name
    if (!(key in best) || s < best[key]) best[key] = s
    if (kb > peak[key]) peak[key] = kb
    if (!(corpus in seen)) { seen[corpus] = 1; order[++corpora] = corpus }
  }
  END {
    split("-textFile|-inFile|-inFile -lesson=0:0", names, "|")
    printf "%-12s %-22s %8s %8s %9s\n", "corpus", "command", "wall s", "x wc -w", "peak MB"
    for (c = 1; c <= corpora; c++) {
      corpus = order[c]
      base = best[corpus SUBSEP "wc -w"]; if (base <= 0) base = 0.01
      printf "%-12s %-22s %8.2f %8.2f %9.1f\n", corpus, "wc -w", base, 1, peak[corpus SUBSEP "wc -w"] / 1024
      limit = corpus == "vocabulary" ? 1.0 : (corpus == "distinct" || corpus == "none") ? 2.0 : 0
      ok = 1
      for (k = 1; k <= 3; k++) {
        key = corpus SUBSEP names[k]
        printf "%-12s %-22s %8.2f %8.2f %9.1f\n", corpus, names[k], best[key], best[key] / base, peak[key] / 1024
        if (limit > 0 && (best[key] / base > limit || peak[key] > 65536)) ok = 0
      }
      if (limit > 0) printf "  target <= %.1f x wc -w, <= 64 MB: %s\n", limit, ok ? "met" : "NOT met"
    }
  }' "$work/results.txt"
