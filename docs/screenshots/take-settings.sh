#!/usr/bin/env bash
# Takes four pages of the settings dialog and the update manager. The update check asks
# a service on 127.0.0.1 (HTTPS with a certificate authority made here) that offers a
# newer version. Usage: docs/screenshots/take-settings.sh [build dir]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build}
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -p "$work/home/Documents"
port=${PORT:-8132}

# A certificate authority and a server certificate for 127.0.0.1.
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=ScreenshotCA -keyout "$work/ca.key" \
  -out "$work/ca.pem" 2>/dev/null
openssl req -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 -keyout "$work/srv.key" -out "$work/srv.csr" 2>/dev/null
printf 'subjectAltName=IP:127.0.0.1\n' > "$work/ext"
openssl x509 -req -in "$work/srv.csr" -CA "$work/ca.pem" -CAkey "$work/ca.key" -CAcreateserial -days 2 \
  -extfile "$work/ext" -out "$work/srv.pem" 2>/dev/null

python3 - "$work" "$port" <<'PY' &
import http.server, ssl, sys
work, port = sys.argv[1], int(sys.argv[2])
class H(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        body = b"<TENVORICRESULT>SUCCESS|Ovelmark|9.1.0.0|48213760|2026-12-01|notes</TENVORICRESULT>"
        self.send_response(200)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
    def log_message(self, *a):
        pass
srv = http.server.HTTPServer(("127.0.0.1", port), H)
ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
ctx.load_cert_chain(work + "/srv.pem", work + "/srv.key")
srv.socket = ctx.wrap_socket(srv.socket, server_side=True)
srv.serve_forever()
PY

xvfb-run -a -s "-screen 0 1600x1000x24" bash -c '
  set -e
  work=$1; build=$2; here=$3; port=$4
  run() { HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" TMPDIR="$work" "$build/bin/ovelmark" & }
  click() { python3 "$here/xtype.py" click "$1" "$2"; sleep ${3:-1}; }
  shot() { import -window root -crop ${2:-1280x800+0+0} +repage "$here/$1"; }
  # A first start writes the settings file; the update service goes into it.
  run; app=$!; sleep 6; kill $app; wait $app 2>/dev/null || true
  cfg=$(find "$work/home" -name config.adf | head -1)
  sed -i "s|^UpdateServiceURL=.*|UpdateServiceURL=https://127.0.0.1:$port|;s|^UpdateCACertificateFile=.*|UpdateCACertificateFile=$work/ca.pem|;s|^LanguageID=.*|LanguageID=1|;s|^UpdateIntervall=.*|UpdateIntervall=0|" "$cfg"
  run; app=$!; sleep 6

  wid() { xdotool search --onlyvisible --name "$1" | head -1; }
  # The window wide enough for every command of its ribbons.
  xdotool windowsize "$(wid Ovelmark)" 1600 900; sleep 1
  click 950 54 2                                   # Settings
  d=$(wid " Settings"); eval "$(xdotool getwindowgeometry --shell "$d")"
  node() { click $((X + $1)) $((Y + $2)); import -window root -crop 950x700+$X+$Y +repage "$here/$3"; }
  node 88 521 settings-print-page.png              # Printing > Table > Page
  node 106 325 settings-report-pdf.png             # Export > Report > PDF export
  node 123 451 settings-report-html45.png          # Export > Report > HTML 4/5 export
  node 110 143 settings-geoip.png                  # Analysis > GEO IP Information
  click $((X + 740)) $((Y + 681))                  # Cancel
  click 785 13                                     # Help/Support
  click 1421 54 4                                  # Check for updates
  python3 "$here/xtype.py" key Return; sleep 3     # Yes: the update manager opens
  u=$(wid "UpdateManager"); eval "$(xdotool getwindowgeometry --shell "$u")"
  import -window root -crop 750x480+$X+$Y +repage "$here/update-manager.png"
  kill $app
' _ "$work" "$build" "$here" "$port"
echo "written: $here/settings-*.png $here/update-manager.png"
