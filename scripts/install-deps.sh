#!/usr/bin/env bash
# Installs every Debian package that building, running and testing the importer needs.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

packages=(
  # build tools
  build-essential cmake pkg-config ccache clang clang-format clang-tidy libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  # text, JSON, URLs and transfers
  libicu-dev nlohmann-json3-dev libcurl4-openssl-dev libcpp-httplib-dev
  # web pages (an HTML5 parser)
  libgumbo-dev
  # images
  libvips-dev libheif-dev
  # PDF (static MuPDF and the libraries its static archive needs)
  libmupdf-dev libmujs-dev libharfbuzz-dev libfreetype-dev
  libjbig2dec0-dev libopenjp2-7-dev libjpeg-dev zlib1g-dev
  # text recognition
  libtesseract-dev libleptonica-dev tesseract-ocr tesseract-ocr-eng
  # page rendering, and the browsers the extension is tested in
  chromium firefox-esr
  # the sheet
  qt6-base-dev qt6-svg-dev qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools libqt6svg6
  # the sheet's window on Wayland, and the X and Wayland clients that check a display opens
  qt6-wayland libxcb1-dev libwayland-dev
  # the desktop: applications, the link handoff and notifications (GIO), a private session bus
  # for the tests, indexing and checking the installed desktop entries, and asking xdg-mime for
  # the default applications that installing must leave alone
  libglib2.0-dev dbus-daemon desktop-file-utils xdg-utils
  # rendering the manual pages in the tests
  groff-base
  # fixtures and end-to-end tests (a virtual X display for the sheet's window)
  python3 fonts-dejavu-core xvfb
  # a headless Wayland compositor, where the tests open the sheet's window on Wayland
  weston
  # the picture corpus (tools/picture-corpus): its drawing and the typefaces of its pages
  python3-pil python3-numpy fonts-liberation2 fonts-noto-core fonts-league-spartan
  fonts-roboto-unhinted fonts-comfortaa fonts-cantarell fonts-ebgaramond
)

export DEBIAN_FRONTEND=noninteractive
if [ "$(id -u)" -ne 0 ]; then
  exec sudo --preserve-env=DEBIAN_FRONTEND "$0" "$@"
fi
apt-get update -q
apt-get install -y -q --no-install-recommends "${packages[@]}"
