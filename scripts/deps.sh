# Installs the Debian packages the build, the tests and the demo need, when any is missing.
# Sourced by scripts/test and scripts/demo.
darvent_packages=(
  cmake ninja-build g++ pkg-config clang
  qt6-base-dev qt6-translations-l10n libsdl2-mixer-dev libkissfft-dev libudev-dev libsystemd-dev libgmime-3.0-dev
  libgtest-dev libgmock-dev libbenchmark-dev libmodbus-dev
  xvfb xauth fonts-dejavu-core
  dpkg-dev file python3 systemd
)

darvent_install_deps() {
  local missing=()
  for p in "${darvent_packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}
