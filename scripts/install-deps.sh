#!/usr/bin/env bash
# Installs with apt-get what building and testing need, when it is missing. A name with
# an architecture (libicu-dev:arm64) adds that architecture to dpkg first.
set -euo pipefail
pkgs=(g++ cmake make pkg-config libsqlite3-dev libicu-dev libgtest-dev googletest
      tmux sqlite3 locales clang-14 libclang-rt-14-dev
      openssh-server sshfs fuse3 unzip)
pkgs+=("$@")
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  for p in "${missing[@]}"; do
    arch=${p#*:}
    if [ "$arch" != "$p" ] && [ "$arch" != "$(dpkg --print-architecture)" ] &&
       ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
      dpkg --add-architecture "$arch"
    fi
  done
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
