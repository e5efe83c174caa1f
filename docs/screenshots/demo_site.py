#!/usr/bin/env python3
"""A small web site on 127.0.0.1 for the screenshots: ten pages with six sub-pages
each, answering a little slowly so the crawl can be watched. Prints its port."""
import http.server, os, socketserver, sys, time

root = sys.argv[1]
os.makedirs(root, exist_ok=True)
pages = ["index", "about", "products", "contact", "blog", "team", "pricing", "faq", "news", "careers"]
for p in pages:
    links = "".join(f'<li><a href="/{q}.html">{q.title()}</a></li>' for q in pages if q != p)
    subs = "".join(f'<a href="/{p}/item{j}.html">Item {j}</a> ' for j in range(6))
    with open(os.path.join(root, p + ".html"), "w") as f:
        f.write(f'<!DOCTYPE html><html lang="en"><head><meta charset="utf-8"><title>{p.title()} - Example Shop'
                f'</title><meta name="description" content="The {p} page of the example shop."></head><body>'
                f'<h1>{p.title()}</h1><p>Some words about {p}.</p><ul>{links}</ul><p>{subs}</p></body></html>')
    os.makedirs(os.path.join(root, p), exist_ok=True)
    for j in range(6):
        with open(os.path.join(root, p, f"item{j}.html"), "w") as f:
            f.write(f'<html><head><title>{p} item {j}</title></head><body><h1>Item {j}</h1>'
                    f'<a href="/{p}.html">back</a> <a href="/">home</a></body></html>')
with open(os.path.join(root, "robots.txt"), "w") as f:
    f.write("User-agent: *\nDisallow: /private/\n")


class Slow(http.server.SimpleHTTPRequestHandler):
    def __init__(self, *a, **k):
        super().__init__(*a, directory=root, **k)

    def do_GET(self):
        time.sleep(0.6)
        super().do_GET()

    def log_message(self, *a):
        pass


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True


srv = Server(("127.0.0.1", 0), Slow)
print(srv.server_address[1], flush=True)
srv.serve_forever()
