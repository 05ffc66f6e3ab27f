#!/usr/bin/env bash
# The release set of tools/make_release.sh: made from two clean copies of the checkout with one
# time stamp, byte for byte the same both times; SHA256SUMS verified; lintian clean for both
# packages; and each artifact unpacked or installed and run on a dialogue and on faults: the
# x86-64 programs natively, the other processors' under qemu-user (the arm64 and i386 packages
# installed beside their libraries, the others unpacked and run on the libraries their Depends
# were computed from), the .exe files under Wine, the .wasm under node's WASI through the
# set's runner (and by README's command, in a folder of the release files alone), the page's
# program under node and the page itself in headless Chromium and Firefox. Before it, the manual
# page is linted and the release configuration's direct build installed and run.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source .ci/lib.sh

# The arm64 package's Depends come from the arm64 libraries, which also run its program.
add_architecture i386 arm64
apt-get update -q >/dev/null
apt_install "${packages_release[@]}" "${packages_aarch64[@]}" "${packages_linux_ports[@]}" \
  "${packages_windows[@]}" "${packages_wine[@]}" "${packages_wasi[@]}" \
  "${packages_browsers[@]}" >/dev/null
install_node

register_qemu aarch64 arm mipsel mips64el ppc64le s390x riscv64
find_wine
enable_wine32 "$WINE32"
# A prefix of this step's own, made while the release set builds.
wine_environment "$PWD/build-wine/release-prefix"
mkdir -p build-wine
prepare_wine >build-wine/release-prepare.log 2>&1 &
wine_preparer=$!
done_with "packages and emulators"

echo "manual page:"
mandoc -Tlint -Wstyle doc/mixcalc.1
echo "  mandoc -Tlint: clean"
for locale in C.UTF-8 C; do
  warnings=$(LC_ALL=$locale MANWIDTH=80 man --warnings -l doc/mixcalc.1 2>&1 >/dev/null)
  if [[ -n $warnings ]]; then
    printf '%s\n' "$warnings"
    exit 1
  fi
  echo "  man --warnings (LC_ALL=$locale): clean"
done

version=$(sed -n 's/^project(mixcalc VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
[[ -n $version ]]
scratch=$(mktemp -d)
cleanup() {
  kill "$wine_preparer" 2>/dev/null || true
  "$WINESERVER" -k 2>/dev/null || true
  dpkg -r mixcalc >/dev/null 2>&1 || true
  rm -rf "$scratch"
}
trap cleanup EXIT

# The direct build, the release configuration's: static, installed with its manual page.
release_targets mixcalc mixcalc_manual
file -L build/mixcalc | grep -q 'statically linked'
cmake --install build --prefix "$scratch/prefix" >/dev/null
man -l "$scratch/prefix/share/man/man1/mixcalc.1.gz" 2>/dev/null | grep -q '^NAME'
[[ "$(printf '2 20\n3 70\n\n' | "$scratch/prefix/bin/mixcalc" | tail -c 19 | tr -d '\r\n')" == \
  'v= 5.00; t= 50.00' ]]
echo "direct build: static, installs with its manual page and answers"
done_with "manual page and direct build"

# The release set twice, from clean copies at different paths, with one time stamp. (Building
# the second set while the first is checked saves nothing: both want the two cores.)
export SOURCE_DATE_EPOCH
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
# The other architectures' libraries, downloaded once for both trees.
export MIXCALC_RELEASE_LIBRARIES=$scratch/libraries
for tree in "$scratch/first" "$scratch/second/tree"; do
  mkdir -p "$tree"
  git archive --format=tar HEAD | tar -x -C "$tree"
  "$tree/tools/make_release.sh" >"$tree.log" 2>&1 || { cat "$tree.log" && exit 1; }
  done_with "release set made in a clean tree"
done
dist=$scratch/first/dist
tail -n 8 "$scratch/first.log"
mapfile -t expected_files < <(tools/release_files.sh "$version")
[[ "$(cd "$dist" && LC_ALL=C ls)" == "$(printf '%s\n' "${expected_files[@]}")" ]]
for file in "${expected_files[@]}"; do cmp "$dist/$file" "$scratch/second/tree/dist/$file"; done
echo "the same ${#expected_files[@]} files from both trees"
# README's Install table names every file of the set, with this version.
for file in "${expected_files[@]}"; do
  grep -qF "\`$file\`" README.md || { echo "README.md does not name $file" && exit 1; }
done
echo "README.md names each of them"
(cd "$dist" && sha256sum --check --strict SHA256SUMS)

# What a run must give: the prompts in code page 1251, the answer line, and a report whose
# address is masked.
cp1251() { printf '%s' "$1" | iconv -f UTF-8 -t CP1251; }
cp1251 'Введите объем и температуру 1й жидкости: ' >"$scratch/first_prompt"
cp1251 'Введите объем и температуру 2й жидкости: ' >"$scratch/second_prompt"
cat "$scratch/first_prompt" "$scratch/second_prompt" >"$scratch/both_prompts"
{ cat "$scratch/both_prompts" && printf 'v= 5.00; t= 50.00\r\n'; } >"$scratch/dialogue"
printf '2 20\n3 70\n\n' >"$scratch/dialogue_input"
printf '2 x\n' >"$scratch/bad_figure_input"
printf '1 20\n-1 70\n\n' >"$scratch/zero_divide_input"

# run_case NAME INPUT STDOUT EXIT REPORT MODULE COMMAND...: the command's standard output must be
# the STDOUT file's bytes, its exit code EXIT, and its standard error empty (REPORT "") or that
# report ("Class|Message"). Under Wine a run that fails with no output at all is the loader's rare
# start-up failure, not the program's: it is run once more, and said so.
run_case() {
  local name=$1 input=$2 stdout=$3 status=$4 report=$5 module=$6 code tries
  shift 6
  for tries in 1 2; do
    code=0
    "$@" <"$input" >"$scratch/out" 2>"$scratch/err" || code=$?
    [[ $code -eq 1 && ! -s $scratch/out && ! -s $scratch/err && ($1 == "$WINE64" || $1 == "$WINE32") ]] || break
    echo "    $name: no output at all from Wine's loader, run again"
  done
  cmp "$scratch/out" "$stdout"
  [[ $code -eq $status ]] || { echo "$name: exit code $code" && exit 1; }
  if [[ -z $report ]]; then
    [[ ! -s $scratch/err ]] || { cat "$scratch/err" && exit 1; }
  else
    printf 'Exception %s in module %s at XXXXXXXX.\r\n%s.\r\n\r\n' "${report%%|*}" "$module" \
      "${report#*|}" >"$scratch/report"
    sed -E 's/ at [0-9A-F]{8,}\.\r$/ at XXXXXXXX.\r/' "$scratch/err" | cmp - "$scratch/report"
  fi
}

# check_program NAME MODULE ARITHMETIC COMMAND...: --version, the dialogue, a bad figure and, if
# ARITHMETIC is yes, a division by zero.
check_program() {
  local name=$1 module=$2 arithmetic=$3
  shift 3
  [[ "$("$@" --version </dev/null)" == "mixcalc $version" ]]
  run_case "$name" "$scratch/dialogue_input" "$scratch/dialogue" 0 "" "$module" "$@"
  run_case "$name" "$scratch/bad_figure_input" "$scratch/first_prompt" 1 \
    "EInOutError|Invalid numeric input" "$module" "$@"
  if [[ $arithmetic == yes ]]; then
    run_case "$name" "$scratch/zero_divide_input" "$scratch/both_prompts" 1 \
      "EZeroDivide|Floating point division by zero" "$module" "$@"
  fi
  local cases="--version, the dialogue, a bad figure"
  [[ $arithmetic != yes ]] || cases+=" and a division by zero"
  echo "  $name: $cases"
}

# An i386 program runs under qemu-i386 where the kernel runs none (enable_wine32), and the
# emulator raises no x87 exception: its division by zero is then .ci/i386.sh's.
i386_arithmetic=yes
if [[ -e $binfmt/qemu-i386 ]] && grep -qx enabled "$binfmt/qemu-i386"; then i386_arithmetic=no; fi
# Wine's reserved address space (enable_wine32) is past the top of qemu-arm's: the Linux programs
# run without it.
linux=(env -u QEMU_RESERVED_VA)

# The archives: one top folder with the stripped static program and the documents. `file` names
# the processor; an ARM archive's name is the oldest core it runs on, which its build attributes
# name.
for target in x86_64:x86-64 aarch64:"ARM aarch64" i686:"Intel 80386" armv5tel:"ARM, EABI5" \
  armv7l:"ARM, EABI5" mipsel:"MIPS, MIPS32" mips64el:"MIPS, MIPS64" ppc64le:"64-bit PowerPC" \
  s390x:"IBM S/390" riscv64:"UCB RISC-V"; do
  processor=${target%%:*}
  name=mixcalc-$version-$processor-linux
  [[ "$(tar -tzf "$dist/$name.tar.gz" | xargs)" == "$name/ $name/LICENSE $name/README.md \
$name/changelog $name/mixcalc $name/mixcalc.1" ]]
  tar -xzf "$dist/$name.tar.gz" -C "$scratch"
  kind=$(file -b "$scratch/$name/mixcalc")
  [[ $kind == *", ${target#*:}"*"statically linked"*", stripped" ]] || { echo "$kind" && exit 1; }
  if [[ $processor == armv* ]]; then
    core=$(readelf -A "$scratch/$name/mixcalc" | sed -n 's/^ *Tag_CPU_arch: //p')
    [[ arm${core,,}l == "$processor" ]] || { echo "$name: built for ARM $core" && exit 1; }
  fi
  cmp "$scratch/$name/LICENSE" LICENSE
  arithmetic=yes
  [[ $processor != i686 ]] || arithmetic=$i386_arithmetic
  check_program "$name.tar.gz" mixcalc "$arithmetic" "${linux[@]}" "$scratch/$name/mixcalc"
done

# The packages: lint-clean, and run: those of the machine's architectures installed beside the
# libraries that their Depends name, and removed; the others unpacked and run on the downloaded
# libraries whose symbols gave their Depends (tools/debian_libraries.sh).
for package in amd64:x86-64 arm64:"ARM aarch64" i386:"Intel 80386" armel:"ARM, EABI5" \
  armhf:"ARM, EABI5" mipsel:"MIPS, MIPS32" mips64el:"MIPS, MIPS64" ppc64el:"64-bit PowerPC" \
  s390x:"IBM S/390" riscv64:"UCB RISC-V"; do
  architecture=${package%%:*}
  deb=$dist/mixcalc_${version}_$architecture.deb
  echo "  lintian $(basename "$deb"):"
  lintian_status=0
  notes=$(lintian --fail-on error,warning --display-info "$deb" 2>&1) || lintian_status=$?
  printf '%s\n' "$notes" | sed 's/^/    /'
  [[ $lintian_status -eq 0 ]]
  # Info notes pass --fail-on: the package build's hardening, and an override gone stale.
  unwanted='hardening-no-bindnow|hardening-no-fortify-functions|binary-has-unneeded-section'
  unwanted+='|unused-override|mismatched-override'
  if grep -qE ": ($unwanted)( |\$)" <<<"$notes"; then
    echo "    a hardening note or a stale override" && exit 1
  fi
  echo "    no error, no warning, no hardening note"
  [[ $(dpkg-deb -f "$deb" Architecture) == "$architecture" ]]
  depends=$(dpkg-deb -f "$deb" Depends)
  echo "  $architecture: Depends: $depends"
  # Debian's own names of the C and C++ libraries, libc6 first, each with its least version and
  # none for another architecture.
  [[ $depends == "libc6 ("* ]] || { echo "    no libc6 first" && exit 1; }
  IFS=, read -ra relations <<<"${depends//, /,}"
  for relation in "${relations[@]}"; do
    [[ $relation =~ ^(libc6|libgcc-s1|libstdc\+\+6)\ \(\>=\ [0-9][0-9.]*\)$ ]] ||
      { echo "    $relation: not a C or C++ library of its own architecture" && exit 1; }
  done
  arithmetic=yes
  if [[ $architecture =~ ^(amd64|arm64|i386)$ ]]; then
    root=/
    dpkg -i "$deb" >/dev/null
    man -w mixcalc >/dev/null
    [[ $architecture != i386 ]] || arithmetic=$i386_arithmetic
  else
    root=$scratch/deb-$architecture
    dpkg-deb -x "$deb" "$root"
    [[ -f $root/usr/share/man/man1/mixcalc.1.gz ]]
    export QEMU_LD_PREFIX=$scratch/first/build-libraries-deb-$architecture/root
  fi
  kind=$(file -b "$root/usr/bin/mixcalc")
  [[ $kind == *", ${package#*:}"*"dynamically linked"*", stripped" ]] ||
    { echo "$kind" && exit 1; }
  cmp "$root/usr/share/doc/mixcalc/copyright" doc/copyright
  check_program "mixcalc_${version}_$architecture.deb" mixcalc "$arithmetic" "${linux[@]}" \
    "$root/usr/bin/mixcalc"
  unset QEMU_LD_PREFIX
  [[ $root != / ]] || dpkg -r mixcalc >/dev/null
done
done_with "archives and packages checked"

# The page: one folder of its files; its program run under node's WASI on the dialogue and on
# faults, and the folder served and driven in headless Chromium and Firefox.
name=mixcalc-$version-web
[[ "$(unzip -Z1 "$dist/$name.zip" | xargs)" == "$name/ $name/LICENSE $name/README.md \
$name/index.html $name/main.js $name/mixcalc.wasm $name/style.css $name/terminal.js $name/wasi.js" ]]
unzip -q "$dist/$name.zip" -d "$scratch"
cmp "$scratch/$name/LICENSE" LICENSE
check_program "$name.zip" mixcalc yes tools/run_wasi.mjs "$scratch/$name/mixcalc.wasm"
[[ -d tests/web/node_modules ]] || npm ci --prefix tests/web --no-audit --no-fund >/dev/null
for browser in chromium firefox; do
  node tests/web/browser_test.mjs "$browser" "$scratch/$name" "$scratch/screenshots" \
    "$version" |
    grep -v '^  screenshot: ' | sed 's/^/    /'
done
done_with "page checked"

# The zips under Wine, in this step's prefix.
wait "$wine_preparer" || { cat build-wine/release-prepare.log; exit 1; }
done_with "Wine ready"

# An emulated i386 processor raises no x87 exception, so the i686 .exe's fault is the bad figure,
# which needs no trap; .ci/windows.sh runs its arithmetic faults where they can be seen.
for target in win64:"$WINE64":x86-64:yes win32:"$WINE32":"Intel 80386":no; do
  IFS=: read -r windows loader machine arithmetic <<<"$target"
  name=mixcalc-$version-$windows
  [[ "$(unzip -Z1 "$dist/$name.zip" | xargs)" == \
    "$name/ $name/mixcalc.exe $name/README.txt $name/LICENSE.txt" ]]
  unzip -q "$dist/$name.zip" -d "$scratch"
  kind=$(file -b "$scratch/$name/mixcalc.exe")
  [[ $kind == *"(console) $machine (stripped to external PDB)"* ]] || { echo "$kind" && exit 1; }
  for text in README.md:README.txt LICENSE:LICENSE.txt; do
    if grep -qv $'\r$' "$scratch/$name/${text#*:}"; then
      echo "$name: ${text#*:} has a line without CR LF" && exit 1
    fi
    sed 's/\r$//' "$scratch/$name/${text#*:}" | cmp - "${text%%:*}"
  done
  echo "  $name.zip: mixcalc.exe $(stat -c %s "$scratch/$name/mixcalc.exe") bytes, stripped;" \
    "README.txt and LICENSE.txt with CR LF"
  check_program "$name.zip" mixcalc.exe "$arithmetic" "$loader" "$scratch/$name/mixcalc.exe"
done
done_with "zips checked under Wine"

# The module under node's WASI, through the runner of the set, which is the sources' own.
wasm=$dist/mixcalc-$version-wasi.wasm
runner=$dist/mixcalc-$version-run_wasi.mjs
kind=$(file -b "$wasm")
[[ $kind == "WebAssembly (wasm) binary module"* ]] || { echo "$kind" && exit 1; }
echo "  mixcalc-$version-wasi.wasm: $(stat -c %s "$wasm") bytes"
cmp "$runner" tools/run_wasi.mjs
check_program "mixcalc-$version-wasi.wasm" mixcalc yes \
  node --no-warnings --experimental-wasi-unstable-preview1 "$runner" "$wasm"

# README's command for the .wasm, as a reader copies it, run in a folder that holds the release
# files and nothing else: the sh block of the paragraph that starts with **WebAssembly.**, one
# line.
command=$(awk '
  /^\*\*/ { in_paragraph = /^\*\*WebAssembly\.\*\*/ }
  /^## / { in_paragraph = 0 }
  in_paragraph && /^```sh$/ { in_block = 1; next }
  in_block && /^```$/ { in_block = 0; in_paragraph = 0; next }
  in_block { print }
' README.md)
[[ -n $command && $command != *$'\n'* ]] ||
  { echo "README.md: the .wasm's command is missing or not one line" && exit 1; }
mkdir "$scratch/downloads"
cp -- "${expected_files[@]/#/$dist/}" "$scratch/downloads/"
run_case "README's .wasm command" "$scratch/dialogue_input" "$scratch/dialogue" 0 "" mixcalc \
  bash -c 'cd "$1" && eval "$2"' - "$scratch/downloads" "$command"
echo "  README's command, in a folder of the release files alone: $command"
done_with "WebAssembly module checked under node"
