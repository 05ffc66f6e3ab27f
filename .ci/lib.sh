# Shared by the CI steps: a configuration is a CMake preset (CMakePresets.json), and its tests run
# on every core. Sourced, not run.

# configure_and_build PRESET: configures and builds the preset's configuration.
configure_and_build() {
  cmake --preset "$1"
  cmake --build --preset "$1"
}

# run_tests PRESET [CTEST ARGUMENTS]: the preset's tests, as many at a time as there are cores.
run_tests() {
  ctest --preset "$1" --parallel "$(nproc)" "${@:2}"
}

# apt_install PACKAGE...: installs without recommendations or questions.
apt_install() {
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "$@"
}
