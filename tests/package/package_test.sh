#!/usr/bin/env bash
# Builds the Debian package from a build folder, unpacks it into a temporary root the way
# dpkg would lay it out, and runs the packaged programs from there.
# Usage: package_test.sh BUILD_DIR VERSION
set -euo pipefail
build="$1"
version="$2"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
fail() { echo "package test: $*" >&2; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/out" >"$tmp/cpack.log" 2>&1 || { cat "$tmp/cpack.log"; fail "cpack failed"; }
debs=("$tmp"/out/darvent-station_"$version"_*.deb)
[ -f "${debs[0]}" ] || fail "no darvent-station_${version}_*.deb in $(ls "$tmp/out")"
deb="${debs[0]}"

# The dependencies come from the programs' libraries, with their Debian package names.
depends="$(dpkg-deb -f "$deb" Depends)"
for library in libqt6widgets6 libsdl2-mixer libudev1 libsystemd0 libgmime-3.0; do
  [[ "$depends" == *"$library"* ]] || fail "Depends lacks $library: $depends"
done
# What the programs find only at run time, which dpkg-shlibdeps cannot see: on a bare system
# without them the dialogs speak English and the Russian texts show as boxes. A sound server
# is recommended. Each name must stand as a package of its own, not inside a longer name.
names() { dpkg-deb -f "$deb" "$1" | tr ',|' '\n\n' | sed 's/(.*)//; s/:any//; s/[[:space:]]//g'; }
for field_name in Depends:qt6-translations-l10n Depends:fonts-dejavu-core \
  Recommends:pipewire-pulse Recommends:pulseaudio; do
  field="${field_name%%:*}" name="${field_name#*:}"
  names "$field" | grep -qx -- "$name" || fail "$field lacks $name: $(dpkg-deb -f "$deb" "$field")"
done

root="$tmp/root"
dpkg-deb -x "$deb" "$root"
for file in usr/bin/darvent-station usr/bin/darvent-sim \
  usr/share/darvent-station/Help/HelpDarvent.mht \
  usr/share/darvent-station/image/str_up.bmp usr/share/darvent-station/image/str_down.bmp \
  usr/share/darvent-station/demo/Config.ini \
  usr/share/applications/darvent-station.desktop \
  usr/share/icons/hicolor/scalable/apps/darvent-station.svg \
  usr/lib/udev/rules.d/60-darvent-station-serial.rules \
  usr/lib/systemd/user/darvent-station.service; do
  [ -s "$root/$file" ] || fail "the package lacks /$file"
done
compgen -G "$root/usr/share/darvent-station/demo/messages/*.mp3" >/dev/null || fail "the package lacks the demo messages"
grep -qx 'Exec=darvent-station' "$root/usr/share/applications/darvent-station.desktop" || fail "menu entry does not start darvent-station"
grep -q 'GROUP="dialout", MODE="0660"' "$root/usr/lib/udev/rules.d/60-darvent-station-serial.rules" || fail "udev rule lacks dialout 0660"

# The user unit: what the watchdog and the restarts rest on, and systemd's own reading of it. The
# check runs as the user manager would read the unit (--user), on a copy whose ExecStart names
# the unpacked program, so that the program is checked for being there and executable too.
unit="$root/usr/lib/systemd/user/darvent-station.service"
for line in 'Type=notify' 'WatchdogSec=10' 'Restart=on-failure' 'RestartSec=1' 'PartOf=graphical-session.target' \
  'After=graphical-session.target' 'WantedBy=graphical-session.target' \
  'EnvironmentFile=%h/.config/darvent-station/station.conf' \
  'ExecStart=/usr/bin/darvent-station --workdir ${STATION_FOLDER} $STATION_OPTIONS'; do
  grep -qxF -- "$line" "$unit" || fail "the unit lacks the line $line"
done
if command -v systemd-analyze >/dev/null; then
  mkdir -p "$tmp/unit" "$tmp/runtime"
  sed "s|^ExecStart=/usr/bin/darvent-station|ExecStart=$root/usr/bin/darvent-station|" "$unit" >"$tmp/unit/darvent-station.service"
  verified="$(XDG_RUNTIME_DIR="$tmp/runtime" systemd-analyze --user verify "$tmp/unit/darvent-station.service" 2>&1)" \
    || fail "systemd-analyze verify: $verified"
  [ -z "$verified" ] || fail "systemd-analyze verify said: $verified"
  echo "package test: systemd-analyze --user verify accepts the unit"
else
  echo "package test: systemd-analyze is not installed; the unit was checked line by line only"
fi

said="$(QT_QPA_PLATFORM=offscreen "$root/usr/bin/darvent-station" --version)" || fail "darvent-station --version failed"
[[ "$said" == *"$version"* ]] || fail "darvent-station --version said: $said"
said="$("$root/usr/bin/darvent-sim" --help)" || fail "darvent-sim --help failed"
[[ "$said" == "usage: darvent-sim"* ]] || fail "darvent-sim --help said: $said"
echo "package test: $(basename "$deb") unpacks and runs"
