#!/usr/bin/env bash
# Takes the screenshots of the special pages after a real crawl of the demo site on
# 127.0.0.1: the domain page, the sitemaps page (two sitemaps named in robots.txt) and
# the site icon. A site on this machine is never looked up in a geo-IP service, so for
# the GEO IP page the script closes the crawl, writes the answer a geo-IP service gives
# for a server in Frankfurt into the crawl's result database (isql-fb), opens the
# crawl again and shows the page with its map. Node positions are those of the tree
# on a 1600x1000 screen, scrolled to its end.
# Usage: docs/screenshots/take-special.sh [build dir]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build}
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT

python3 "$here/demo_site.py" "$work/site" > "$work/port" &
for _ in $(seq 50); do [[ -s "$work/port" ]] && break; sleep 0.1; done
port=$(cat "$work/port")
mkdir -p "$work/home/Documents"
cat > "$work/geo.sql" <<'SQL'
UPDATE DomainTable SET GEOINFOIP = '192.0.2.10', GEOINFOSTATUS = 'success', GEOINFOCOUNTRYCODE = 'DE',
  GEOINFOCOUNTRYNAME = 'Germany', GEOINFOREGIONCODE = 'HE', GEOINFOCITY = 'Frankfurt am Main',
  GEOINFOZIPPOSTALCODE = '60313', GEOINFOLATITUDE = '50.1109', GEOINFOLONGITUDE = '8.6821',
  GEOINFOTIMEZONEOFFSET = '+01:00';
COMMIT;
SQL

xvfb-run -a -s "-screen 0 1600x1000x24" bash -c '
  set -e
  work=$1 build=$2 out=$3 port=$4
  x() { python3 "$out/xtype.py" "$@"; }
  shot() { sleep 4; import -window root -crop 1280x800+0+0 +repage "$out/$1"; }
  QT_QPA_PLATFORM=xcb HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" TMPDIR="$work" "$build/bin/ovelmark" \
    > "$work/app.log" 2>&1 &
  app=$!
  trap "kill -9 $app 2>/dev/null" EXIT   # the window would ask before closing
  sleep 6
  x click 1258 15                      # English
  sleep 2
  x click 300 64
  x type "http://127.0.0.1:$port/"
  x key Return
  sleep 45
  x click 60 106; sleep 3; x key End   # the tree scrolled to its end
  x click 56 624; shot special-domain.png
  x click 60 610; shot special-sitemaps.png
  x click 75 750; shot special-favicon.png
  x click 614 54; sleep 3              # close the crawl
  db=$(ls "$work"/home/Documents/Tenvoric/Ovelmark/Results/*.db)
  isql-fb -user SYSDBA -q -i "$work/geo.sql" "$db"
  x click 829 54; sleep 3              # open it again
  x type "$db"; x key Return; sleep 8
  x click 60 106; sleep 3; x key End
  x click 110 638; shot special-geo.png
' _ "$work" "$build" "$here" "$port"
echo "written: $here/special-{domain,sitemaps,favicon,geo}.png"
