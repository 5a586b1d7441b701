#!/usr/bin/env bash
# Installs, with apt-get, every Debian 12 package that building, running and testing Ondrava needs,
# and only what is missing, so it costs a second when everything is there. Both README commands
# call it; later code may rely on everything listed here being installed.
set -euo pipefail

packages=(
  # compiler and build tools
  build-essential cmake ninja-build ccache pkg-config git
  # Qt 6 (Core, Gui, Widgets, Network, PrintSupport, Test are all in qt6-base-dev)
  qt6-base-dev
  # Qt's own dialog texts in Chinese, the icon theme of the toolbar buttons, and Qt's SVG plugins for
  # the program's own button pictures
  qt6-translations-l10n adwaita-icon-theme libqt6svg6
  # the status bar's CAPS, NUM and SCRL read the X server's keyboard indicators (Xlib's XKB)
  libx11-dev
  # tests, benchmarks, fuzzing (clang with its runtime brings libFuzzer and the sanitizers)
  libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev
  # PROJ: cs2cs is the projection tests' oracle, libproj the geodesy benchmark's baseline (never
  # linked by the program or the tests)
  proj-bin libproj-dev
  # libraries the program calls
  rapidjson-dev libeigen3-dev libdxflib-dev libqrcodegencpp-dev zlib1g-dev libminizip-dev
  libxlsxwriter-dev libusb-1.0-0-dev libssl-dev libcpp-httplib-dev
  # the system's certificate store, against which the cloud server's certificate is verified
  ca-certificates
  # the tests read exported workbooks and DXF drawings back with Debian's python3
  python3-openpyxl python3-ezdxf
  # the QR code test reads the drawn code back with zbarimg
  zbar-tools
  # a display for interface tests and screenshots, a font with Chinese characters, locales; xdotool
  # presses Caps Lock on that display for the indicator test
  xvfb xauth fonts-wqy-zenhei locales xdotool
)

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# A decimal-comma locale: the tests check that numbers keep their '.' under it.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  echo "generating the de_DE.UTF-8 locale"
  "${sudo_cmd[@]}" localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
