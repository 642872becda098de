#!/bin/sh
# Installs the Debian packages the build needs, only those that are missing.
set -e
packages="cmake g++ make pkg-config libre2-dev libutf8proc-dev libsndfile1-dev libogg-dev libmp3lame-dev libsqlite3-dev portaudio19-dev libasound2-dev libgtest-dev libbenchmark-dev ebook2cw cw morse multimon-ng sox pulseaudio pulseaudio-utils libasound2-plugins $EXTRA_PACKAGES"
missing=""
for p in $packages; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" = 0 ]; then
  SUDO=""
elif command -v sudo >/dev/null 2>&1; then
  SUDO="sudo"
else
  echo "Missing packages:$missing"
  echo "Run as root: apt-get update && apt-get install -y$missing"
  exit 1
fi
echo "Installing:$missing"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq $missing
