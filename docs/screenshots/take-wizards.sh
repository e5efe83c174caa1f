#!/usr/bin/env bash
# Takes the README's screenshots of the sitemap assistant and the media downloader on
# their shared wizard frame: serves a documentation folder on 127.0.0.1 (by default
# the Debian reference manual), crawls it in a fresh home, then makes an XML sitemap
# (options, URL list and done page are captured) and downloads the crawl's images (the
# MIME type page, the destination page in German, the URL list and the done page).
# Checks what was written: the sitemap against the strict schema of the tests, with
# LF line ends only, and the downloaded images against the files served.
# Positions are those of a 1600x1000 screen.
# Usage: docs/screenshots/take-wizards.sh [build dir] [site folder]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build}
site=${2:-/usr/share/debian-reference}
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 -m http.server --bind 127.0.0.1 --directory "$site" "$port" > /dev/null 2>&1 &
for _ in $(seq 50); do python3 -c "import socket; socket.create_connection(('127.0.0.1', $port))" 2>/dev/null && break; sleep 0.1; done
mkdir -p "$work/home/Documents"

xvfb-run -a -s "-screen 0 1600x1000x24" bash -c '
  set -e
  X="python3 $3/xtype.py"
  out=$3
  shot() { import -window root -crop 813x490+225+115 +repage "$out/$1"; }
  HOME="$1/home" XDG_CONFIG_HOME="$1/home/.config" TMPDIR="$1" "$2/bin/ovelmark" &
  app=$!
  sleep 6
  $X click 1230 15; sleep 1           # English
  $X click 322 64
  $X type "http://127.0.0.1:$4/"
  $X key Return
  sleep 45
  # The sitemap assistant: an XML sitemap of every type offered.
  $X click 703 13; sleep 2            # the Sitemap(s) tab
  $X click 929 54; sleep 3            # Sitemap Assistant
  $X click 900 582; sleep 1           # Next
  $X click 877 295; sleep 2           # XML sitemap
  shot sitemap-assistant-options.png
  $X click 900 582; sleep 5           # Next: the URL list
  shot sitemap-assistant-urls.png
  $X click 900 582; sleep 2           # Next: the check page
  $X click 900 582; sleep 8           # Next: the run
  shot sitemap-assistant-done.png
  $X click 987 582; sleep 2           # Close
  # The media downloader: the crawl'"'"'s images.
  $X click 611 13; sleep 2            # the Downloader tab
  $X click 69 54; sleep 3             # Media Downloader
  $X click 900 582; sleep 2           # Next
  shot downloader-mime-types.png
  $X click 900 582; sleep 2           # Next: destination and options
  $X click 250 582; sleep 2           # German
  shot downloader-settings-de.png
  $X click 289 582; sleep 1           # English
  $X click 900 582; sleep 5           # Next: the URL list
  shot downloader-url-list.png
  $X click 900 582; sleep 2           # Next: the check page
  $X click 900 582; sleep 8           # Next: the run
  shot downloader-done.png
  $X click 987 582; sleep 1
  kill $app
' _ "$work" "$build" "$here" "$port"

for f in sitemap-assistant-{options,urls,done} downloader-{mime-types,settings-de,url-list,done}; do
  convert "$here/$f.png" -colors 128 -strip PNG8:"$here/$f.png"
done
out="$work/home/Documents/Tenvoric/Ovelmark"
sitemap=$(ls "$out"/Sitemaps/*.xml | head -1)
xmllint --noout --nonet --schema "$root/tests/tools/fixtures/sitemap.xsd" "$sitemap"
echo "sitemap: $(grep -c '<loc>' "$sitemap") URLs, $(tr -cd '\r' < "$sitemap" | wc -c) carriage returns"
find "$out/Downloads" -type f | while read -r f; do
  cmp -s "$f" "$site/images/$(basename "$f")" && echo "downloaded, as served: $(basename "$f")" || echo "DIFFERS: $f"
done
echo "written: $here/sitemap-assistant-{options,urls,done}.png $here/downloader-{mime-types,settings-de,url-list,done}.png"
