#!/usr/bin/env bash
# Installs every Debian package the project needs. Safe to run on every
# build: when everything is present it only checks and returns.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config
  libsdl2-dev libpng-dev libjpeg62-turbo-dev zlib1g-dev libvorbisidec-dev
  libxmp-dev libmpg123-dev # tracked modules and MP3 for the music libraries
  libmp3lame-dev # the MP3 encoder of tools/ only, never linked into the game
  libvorbis-dev # the Ogg encoder of tools/ only, never linked into the game
  libfreetype-dev fonts-dejavu-core
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth libx11-dev
  xfonts-base # X core fonts: SDL's own message box needs them, and shows itself in a forked process
  openbox # tests only: a reparenting window manager on the tests' virtual X servers
  libxss-dev # the X server's screen saver, asked for idle blanking
  libgl1-mesa-dri libglx-mesa0
  libpixman-1-dev
  desktop-file-utils # the install test checks the desktop entry with desktop-file-validate
  clang-14 libclang-rt-14-dev
)

missing=()
for pkg in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$pkg")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
