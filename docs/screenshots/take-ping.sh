#!/usr/bin/env bash
# Takes the README's screenshots of the URL ping assistant and the ping server
# settings: serves the demo site and a blog ping server (tests/tools/xmlrpc_peer.py)
# on 127.0.0.1, writes a ping server list of two groups and three servers of that
# peer into a fresh home, crawls the site, then in the URL Pinger tab runs the ping
# assistant over all URLs to two ticked servers (the server page and the summary are
# captured) and opens the ping server list. Positions are those of a 1600x1000 screen.
# Usage: docs/screenshots/take-ping.sh [build dir]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build}
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT

python3 "$here/demo_site.py" "$work/site" > "$work/port" &
python3 "$root/tests/tools/xmlrpc_peer.py" "$work/pings.txt" > "$work/peer" &
for _ in $(seq 50); do [[ -s "$work/port" && -s "$work/peer" ]] && break; sleep 0.1; done
port=$(cat "$work/port")
peer=$(head -1 "$work/peer")

store="$work/home/Documents/Tenvoric/Ovelmark"
mkdir -p "$store"
server() { printf '[PingServer%s]\r\nURL=http://127.0.0.1:%s/%s\r\nGermanDesc=%s\r\nEnglishDesc=%s\r\nServerIndex=%s\r\nGroupIndex=%s\r\n\r\n' "$@"; }
{
  printf '[Identifier]\r\nApplication=Ovelmark\r\nVendor=Tenvoric\r\nFiletype=PingServerListFile\r\n\r\n'
  printf '[PingServerGroups]\r\nPingServerGroupCount=2\r\n\r\n'
  printf '[PingServerGroup0]\r\nGermanDesc=Lokale Pingserver\r\nEnglishDesc=Local ping servers\r\nGroupIndex=0\r\n\r\n'
  printf '[PingServerGroup1]\r\nGermanDesc=Weitere Pingserver\r\nEnglishDesc=More ping servers\r\nGroupIndex=1\r\n\r\n'
  printf '[PingServer]\r\nPingServerCount=3\r\n\r\n'
  server 0 "$peer" ok "Annehmender Server" "Accepting server" 0 0
  server 1 "$peer" refuse "Ablehnender Server" "Refusing server" 1 0
  server 2 "$peer" ok2 "Zweiter Server" "Second server" 2 1
} > "$store/pingserver.adf"

xvfb-run -a -s "-screen 0 1600x1000x24" bash -c '
  set -e
  X="python3 $3/xtype.py"
  HOME="$1/home" XDG_CONFIG_HOME="$1/home/.config" TMPDIR="$1" "$2/bin/ovelmark" &
  app=$!
  sleep 6
  $X move 800 500
  $X type "http://127.0.0.1:$4/"
  $X key Return
  sleep 30
  $X click 1230 15; sleep 2          # English
  $X click 792 13; sleep 2           # the URL Pinger tab
  $X click 757 54; sleep 3           # Ping assistant
  $X click 908 581; sleep 1          # Next
  $X click 932 245; sleep 1          # All URLs
  $X click 922 245; sleep 1          # Ping using server selection list
  $X click 500 234; $X click 500 276; sleep 1
  import -window root -crop 813x490+225+115 +repage "$3/ping-assistant-servers.png"
  $X click 908 581; sleep 1          # Next: the pre-summary
  $X click 908 581; sleep 15         # Next: the run
  import -window root -crop 813x490+225+115 +repage "$3/ping-assistant-summary.png"
  $X click 989 581; sleep 2          # Close
  $X click 55 54; sleep 3            # Pingserver list
  $X click 270 155; sleep 1
  import -window root -crop 950x745+156+0 +repage "$3/ping-server-settings.png"
  kill $app
' _ "$work" "$build" "$here" "$port"
echo "written: $here/ping-assistant-servers.png $here/ping-assistant-summary.png $here/ping-server-settings.png"
echo "pings received: $(wc -l < "$work/pings.txt")"
