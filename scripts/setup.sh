#!/usr/bin/env bash
# Installs the Debian packages that a make target needs, where any is missing.
# Usage: setup.sh [build|package|test|aarch64]
#   build    building the programs (make build, run, install)
#   package  building, the aarch64 cross compiler for the package's aarch64 reader, and the
#            Debian package tools (make package)
#   test     building, the package tools and the test tools (make test, fuzz, bench,
#            screenshots)
#   aarch64  all of the above, the aarch64 test libraries and qemu-user (make test-aarch64)
set -euo pipefail
what=${1:-build}

build=(g++ cmake make pkg-config libncurses-dev libcmark-gfm-dev libcmark-gfm-extensions-dev
       binutils)
package=(dpkg-dev)
cross=(g++-aarch64-linux-gnu libncurses-dev:arm64 libcmark-gfm-dev:arm64
       libcmark-gfm-extensions-dev:arm64)
test=(libgtest-dev libgmock-dev libvterm-dev libexpat1-dev less ncurses-term tmux clang
      libclang-rt-14-dev groff-base man-db lintian strace valgrind)
aarch64=(qemu-user qemu-user-static libstdc++6:arm64 libgtest-dev:arm64 libgmock-dev:arm64
         libvterm-dev:arm64 libexpat1-dev:arm64)
case $what in
  build) packages=("${build[@]}") ;;
  package) packages=("${build[@]}" "${package[@]}" "${cross[@]}") ;;
  test) packages=("${build[@]}" "${package[@]}" "${test[@]}") ;;
  aarch64) packages=("${build[@]}" "${package[@]}" "${test[@]}" "${cross[@]}" "${aarch64[@]}") ;;
  *) echo "setup.sh: unknown set '$what' (build, package, test or aarch64)" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
# The aarch64 libraries come from Debian's arm64 archive beside the machine's own.
if [[ " ${missing[*]}" == *:arm64* ]] && ! dpkg --print-foreign-architectures | grep -qx arm64; then
  $sudo dpkg --add-architecture arm64
fi
$sudo apt-get update
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
