#!/usr/bin/python3
"""A blog ping server on 127.0.0.1 for the ping engine's tests.

Serves weblogUpdates.ping through xmlrpc.server; the request path picks the answer:
/ok accepts, /refuse answers flerror 1, /odd answers a page that is no XML-RPC,
/missing answers 404, /stall never answers, /moved301 and /moved302 send the
request on to /ok with that status. Every ping that reached the method is
appended to the log file given as the first argument (site name TAB URL), so the
test sees that our request bodies parse with the library's own reader.
Prints the port on the first line of its output.
"""
import sys
import time
from xmlrpc.server import SimpleXMLRPCServer, SimpleXMLRPCRequestHandler

LOG = sys.argv[1]


class Handler(SimpleXMLRPCRequestHandler):
    rpc_paths = ()  # every path reaches do_POST

    def do_POST(self):
        if self.path in ("/moved301", "/moved302"):
            length = int(self.headers.get("Content-Length", "0"))
            self.rfile.read(length)
            self.send_response(int(self.path[-3:]))
            self.send_header("Location", "/ok")
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        if self.path == "/missing":
            self.send_error(404)
            return
        if self.path == "/stall":
            time.sleep(30)
            return
        if self.path == "/odd":
            body = b"<html><body>Hello</body></html>"
            self.send_response(200)
            self.send_header("Content-Type", "text/html")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
            return
        self.server.mode = self.path
        super().do_POST()

    def log_message(self, *args):
        pass


server = SimpleXMLRPCServer(("127.0.0.1", 0), requestHandler=Handler, logRequests=False, allow_none=True)


def ping(site, url):
    with open(LOG, "a", encoding="utf-8") as f:
        f.write(site + "\t" + url + "\n")
    if server.mode == "/refuse":
        return {"flerror": True, "message": "Sorry, refused."}
    return {"flerror": False, "message": "Thanks for the ping."}


server.register_function(ping, "weblogUpdates.ping")
print(server.server_address[1], flush=True)
server.serve_forever()
