#!/usr/bin/env bash
# debian_libraries.sh SUITE ARCHITECTURE FOLDER: the C and C++ run-time libraries (libc6,
# libstdc++6, libgcc-s1) of ARCHITECTURE as Debian SUITE ships them, downloaded, not installed:
# dpkg installs another architecture's libc6 only at the version of the machine's own, which
# security updates reach on different architectures on different days, and Debian 12 has no
# riscv64 at all (Debian 13 has). Each is unpacked as a package build tree, FOLDER/PACKAGE with
# its DEBIAN/symbols and shlibs, where `dpkg-shlibdeps -S` reads the Depends that a build on that
# system would get; and all of them into FOLDER/root, for QEMU_LD_PREFIX to run the package's
# program. Apt runs on lists and a cache of its own in FOLDER: the machine's sources and
# packages stay as they are.
set -euo pipefail
[[ $# -eq 3 ]] || { echo "usage: $0 SUITE ARCHITECTURE FOLDER" >&2; exit 2; }
suite=$1 architecture=$2 folder=$3

rm -rf "$folder"
mkdir -p "$folder/apt/lists/partial" "$folder/apt/cache/archives/partial" "$folder/debs" \
  "$folder/root"
folder=$(cd "$folder" && pwd)
echo "deb [arch=$architecture signed-by=/usr/share/keyrings/debian-archive-keyring.gpg]" \
  "http://deb.debian.org/debian $suite main" >"$folder/apt/sources.list"
apt=(apt-get -q -o "Dir::Etc::SourceList=$folder/apt/sources.list"
  -o Dir::Etc::SourceParts=/dev/null -o "Dir::State::Lists=$folder/apt/lists"
  -o "Dir::Cache=$folder/apt/cache" -o "APT::Architecture=$architecture"
  -o "APT::Architectures::=$architecture" -o APT::Sandbox::User=root)
"${apt[@]}" update >/dev/null
packages=(libc6 libstdc++6 libgcc-s1)
(cd "$folder/debs" && "${apt[@]}" download "${packages[@]/%/:$architecture}" >/dev/null)
for package in "${packages[@]}"; do
  deb=$(echo "$folder/debs/${package}_"*"_$architecture.deb")
  [[ -f $deb ]] || { echo "$0: no $package for $architecture in $suite" >&2; exit 1; }
  dpkg-deb -R "$deb" "$folder/$package"
  dpkg-deb -x "$deb" "$folder/root"
  echo "$package $(dpkg-deb -f "$deb" Version)"
done
# The program names its loader under /lib, which a merged-/usr release ships under /usr/lib.
[[ -e $folder/root/lib ]] || ln -s usr/lib "$folder/root/lib"
# An absolute link (mips64el's /lib64/ld.so.1) would lead out of the root.
while IFS= read -r link; do
  target=$(readlink "$link")
  [[ $target != /* ]] || ln -sfn "$folder/root$target" "$link"
done < <(find "$folder/root" -type l)
