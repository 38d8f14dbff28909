#!/bin/sh
# Renders the example documents with headless Chromium: recipe.pdf (two A4 pages, the dish photo
# on the first) and screenshot.png (a recipe app's screen). Run from anywhere.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
browser=${CHROMIUM:-chromium}
profile=$(mktemp -d)
trap 'rm -rf "$profile"' EXIT
sandbox=""
[ "$(id -u)" = 0 ] && sandbox="--no-sandbox"
"$browser" --headless $sandbox --disable-gpu --user-data-dir="$profile" --allow-file-access-from-files \
    --no-pdf-header-footer --print-to-pdf="$here/recipe.pdf" "file://$here/recipe.html"
"$browser" --headless $sandbox --disable-gpu --user-data-dir="$profile" --hide-scrollbars \
    --window-size=800,1100 --screenshot="$here/screenshot.png" "file://$here/screenshot.html"
