#!/bin/sh
# Whole runs of the scorer: `-score` of a 5,000-group copy (with slips of
# every kind) against its key, and `-progress` over 10,000 stored sessions.
# Usage: score_bench.sh path/to/keyclacker [runs]
set -e
bin="$1"
runs="${2:-3}"
[ -x "$bin" ] || { echo "usage: $0 path/to/keyclacker [runs]"; exit 1; }
bin="$(cd "$(dirname "$bin")" && pwd)/$(basename "$bin")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"

"$bin" -codeGroups -num=5000 -cgLen=5:5 >key.txt 2>/dev/null
# The copy: the key's groups with a slip in about one group of twenty. A
# learner types zero as 0, which also keeps awk, which counts bytes, from
# cutting the two bytes of the key's slashed zero apart.
sed 's/\xC3\x98/0/g' key.txt | awk '{
  for (i = 1; i <= NF; i++) {
    g = $i; n++
    if (n % 97 == 0) continue                        # a skipped group
    if (n % 41 == 0) g = substr(g, 1, 2) "E" substr(g, 4)  # one taken for another
    if (n % 53 == 0) g = substr(g, 1, 3)             # characters dropped
    if (n % 61 == 0) g = g "T"                       # one added
    if (n % 89 == 0) printf "KMRES "                 # a group added
    printf "%s ", g
  }
  printf "\n"
}' >copy.txt

# best NAME COMMAND...: the fastest of the runs, in seconds.
best() {
  name="$1"
  shift
  b=""
  i=0
  while [ "$i" -lt "$runs" ]; do
    s=$(date +%s.%N)
    "$@" >/dev/null 2>&1 || true
    e=$(date +%s.%N)
    t=$(echo "$e - $s" | bc)
    if [ -z "$b" ] || [ "$(echo "$t < $b" | bc)" = 1 ]; then b="$t"; fi
    i=$((i + 1))
  done
  printf "%-58s %8.3f\n" "$name" "$b"
}

echo "key: 5000 groups; best of $runs runs"
printf "%-58s %8s\n" "command" "wall s"
best "keyclacker -score=copy.txt -key=key.txt -noLog" "$bin" -score=copy.txt -key=key.txt -noLog

# 10,000 sessions: one scored through the program, then copied in SQL (a
# run per session would time the disk's sync, not the program).
"$bin" -score=copy.txt -key=key.txt -progressFile=progress.db >/dev/null 2>&1
if command -v sqlite3 >/dev/null 2>&1; then
  sqlite3 progress.db "
    WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 9999)
    INSERT INTO session (at, lesson, wpm, farnsworth, seed, keyHash, sent, correct, extra)
      SELECT at, lesson, wpm, farnsworth, seed, keyHash, sent, correct - i % 50, extra
      FROM session, n WHERE session.id = 1;
    INSERT INTO charCount (session, symbol, sent, correct, missed, swapped)
      SELECT s.id, c.symbol, c.sent, c.correct, c.missed, c.swapped
      FROM charCount c, session s WHERE c.session = 1 AND s.id > 1;"
  echo "sessions stored: $(sqlite3 progress.db 'SELECT count(*) FROM session')"
  best "keyclacker -progress -progressFile=progress.db" "$bin" -progress -progressFile=progress.db
else
  echo "sqlite3 not installed: -progress over 10,000 sessions is measured by keyclacker_bench only"
fi
