#!/bin/sh
# The live path through a private PulseAudio null sink (the tests' set-up):
# the time from the learner's Enter to the next item's first sound reaching
# the device (median; target at most 50 ms), underruns in a long -play
# with both cores kept busy by a CPU hog (target none; LIVE_MINUTES sets
# its length, 10 by default), and the processor time of -play as a share
# of one core (target at most 2 %).
# Usage: live_bench.sh path/to/keyclacker
set -e
bin="$1"
[ -x "$bin" ] || { echo "usage: $0 path/to/keyclacker"; exit 1; }
bin="$(cd "$(dirname "$bin")" && pwd)/$(basename "$bin")"
latency="$(dirname "$bin")/liveLatency"
minutes="${LIVE_MINUTES:-10}"
for tool in pulseaudio parec pactl; do
  command -v $tool >/dev/null 2>&1 || { echo "$tool is not installed (make deps)"; exit 1; }
done
[ -x /usr/bin/time ] || { echo "/usr/bin/time is not installed (apt-get install time)"; exit 1; }

work="$(mktemp -d)"
hogs=""
cleanup() {
  for p in $hogs; do kill "$p" 2>/dev/null || true; done
  [ -n "$server" ] && kill "$server" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work"
env -i HOME="$work" XDG_RUNTIME_DIR="$work" PATH=/usr/bin:/bin pulseaudio --daemonize=no \
  --use-pid-file=false -n --exit-idle-time=-1 --high-priority=yes --realtime=yes \
  "--load=module-null-sink sink_name=kc_null rate=48000 channels=1" \
  "--load=module-native-protocol-unix auth-anonymous=1 socket=$work/native" >/dev/null 2>&1 &
server=$!
echo "autospawn = no" >client.conf
export PULSE_SERVER="unix:$work/native" PULSE_CLIENTCONFIG="$work/client.conf"
i=0
until pactl info >/dev/null 2>&1; do
  i=$((i + 1)); [ $i -lt 100 ] || { echo "the private PulseAudio server did not start"; exit 1; }
  sleep 0.1
done

"$latency" "$bin" 30

# Processor time of one minute of -play on an idle machine.
/usr/bin/time -f "%U %S %e" -o cpu.txt "$bin" -codeGroups -lesson=10 -num=500 -minutes=1 \
  -play -noLog >/dev/null 2>play.err
awk '{ printf "CPU while playing: %.2f %% of one core (%.1f s of %.1f s)\n", 100 * ($1 + $2) / $3, $1 + $2, $3 }' cpu.txt

# A long -play with both cores busy.
for n in 1 2; do
  sh -c 'while :; do :; done' &
  hogs="$hogs $!"
done
"$bin" -codeGroups -lesson=10 -num=5000 -minutes="$minutes" -play -noLog >/dev/null 2>hog.err
dry="$(sed -n 's/^Note: the sound ran dry \([0-9]*\) times.*/\1/p' hog.err)"
echo "Underruns in $minutes minutes of -play with two CPU hogs: ${dry:-0}"
