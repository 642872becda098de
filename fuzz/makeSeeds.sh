#!/bin/sh
# Makes the seed corpora of the score, tutor, keyer, progressDb and decoder targets
# from real runs of the program: practice texts it wrote, a learner's
# copies of them with slips, the README's examples, and a progress database
# after a week of sessions. The seeds are kept in git; run this again when
# the program's output changes.
# Usage: fuzz/makeSeeds.sh path/to/keyclacker
set -eu
bin="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
here="$(cd "$(dirname "$0")" && pwd)"
corpus="$here/corpus"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir -p "$corpus/score" "$corpus/tutor" "$corpus/keyer" "$corpus/progressDb" "$corpus/decoder"

# seed FILE PICK TEXT...: the pick byte (octal) and the texts, parted by NUL.
seed() {
  file="$1"
  pick="$2"
  shift 2
  {
    printf "\\$pick"
    first=1
    for part in "$@"; do
      [ "$first" -eq 1 ] || printf '\0'
      printf '%s' "$part"
      first=0
    done
  } >"$file"
}

# A learner's copy: a few characters copied wrong, a group missed, one run
# into the next, and the tutor's pauses left in.
slips() {
  sed -e 's/E/S/3' -e 's/\(.....\) \(.....\) /\2 /5' -e 's/K/M/2' -e 's/ //12' -e 's/$/ |S250/'
}

db=week.db
for day in 1 2 3 4 5 6 7; do
  lesson=$((2 + day / 2))
  "$bin" -codeGroups -lesson=$lesson -num=12 -seed=$day -outFile=key$day.txt \
    -progressFile=$db 2>/dev/null >/dev/null
  slips <key$day.txt >copy$day.txt
  "$bin" -score=copy$day.txt -key=key$day.txt -progressFile=$db >/dev/null 2>&1
done
{ printf '\0'; cat $db; } >"$corpus/progressDb/week"
# Row edits: counts at the edge of 32 bits, text for a number, a row gone.
printf '\001\003\000\005\000\001\000\003\001\006\000\001\001\003\002\007\001\003\004\000\003\003\000\000\000\000' \
  >"$corpus/progressDb/edits"

seed "$corpus/score/readme" 120 "KMURE REEKM UUMRE" "KMURE RSEKM UUMER"
seed "$corpus/score/week1" 040 "$(cat key1.txt)" "$(cat copy1.txt)"
seed "$corpus/score/week7" 266 "$(cat key7.txt)" "$(cat copy7.txt)"
"$bin" -codeGroups -lesson=41 -num=30 -seed=3 -outFile=all.txt >/dev/null 2>&1
# Every character, typed as learners do: zero as 0, prosigns as ^BT or =.
seed "$corpus/score/everyCharacter" 101 "$(cat all.txt)" \
  "$(sed -e 's/Ø/0/g' -e 's/<BT>/=/g' -e 's/<AR>/^AR/g' all.txt | slips)"
# A copy of another text altogether: the alignment finds no anchor and works
# under its memory cap.
"$bin" -codeGroups -lesson=41 -num=500 -seed=26 -outFile=long.txt >/dev/null 2>&1
"$bin" -codeGroups -lesson=41 -num=520 -seed=27 -outFile=other.txt >/dev/null 2>&1
seed "$corpus/score/farApart" 140 "$(cat long.txt)" "$(cat other.txt)"
seed "$corpus/score/longCopy" 000 "$(cat key1.txt)" "$(for i in 1 2 3 4 5 6 7 8; do cat key2.txt; done)"

seed "$corpus/tutor/readme" 000 "MMMKM KMKKK KKKMM
A2N/P L2JAO L5GEY/QRP T3VI U2SH H5RIJ E9HLP/3 G9YTA GY9SR SR5VG YI2JN FU5W

KKMKKK MMMM KKKKMK MMM"
seed "$corpus/tutor/codes" 001 "KMURE {SNA) |S250 00 (AS [SK

VE\$ #HH %DU !VA &SOS }KA ]SN |S1000"
seed "$corpus/tutor/everyCharacter" 002 "$(cat all.txt)"
seed "$corpus/tutor/letters" 000 "ÄÖÜ ÇÉÈ ÀÑ ß αβγ ЖЩ <bt> ^SK ^SOS <QQ> ~ |S12AB"

# Five bytes: speed, Farnsworth, tone (two bytes), sample rate; then text.
seed "$corpus/keyer/paris" '017\000\364\001\000' "PARIS PARIS"
seed "$corpus/keyer/fast" '137\005\124\013\000' "<BT> |S250 Ø KMURE
ABC"
seed "$corpus/keyer/groups" '012\006\364\001\002' "$(head -c 200 key3.txt)"

# Sound: the program's own WAV of a group (22050 Hz, 16 bits, its header
# left out), and AR keyed as stretches of tone and silence of 4 ms units.
"$bin" -codeGroups -lesson=2 -num=1 -seed=1 -wpm=40 -audio=group.wav >/dev/null 2>&1
{
  printf '\003\000'
  tail -c +45 group.wav
} >"$corpus/decoder/group22050"
printf '\000\001\130\002\300\010\217\017\255\017\217\017\255\017\217\077\217\017\255\017\217\017\255\017\217\177' \
  >"$corpus/decoder/keyedAR"
