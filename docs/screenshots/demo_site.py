#!/usr/bin/env python3
"""A small web site on 127.0.0.1 for the screenshots: ten pages with six sub-pages
each, answering a little slowly so the crawl can be watched; robots.txt naming two
sitemaps, humans.txt, a favicon and a touch icon. Prints its port."""
import http.server, os, socketserver, struct, sys, time, zlib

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
with open(os.path.join(root, "humans.txt"), "w") as f:
    f.write("/* TEAM */\nShop keeper: Example Person\nLocation: Example Town\n\n/* SITE */\nStandards: HTML5\n")


def colour(x, y, n):   # a green disc with a white ring on a transparent ground
    r = ((x - n / 2 + 0.5) ** 2 + (y - n / 2 + 0.5) ** 2) ** 0.5
    if r < n * 0.30:
        return (39, 174, 96, 255)
    if r < n * 0.42:
        return (255, 255, 255, 255)
    if r < n * 0.5:
        return (39, 174, 96, 255)
    return (0, 0, 0, 0)


# favicon.ico: one 32 x 32 picture, 32 bits per pixel, rows bottom-up.
n = 32
pixels = b"".join(bytes((c[2], c[1], c[0], c[3])) for y in reversed(range(n)) for x in range(n)
                  for c in [colour(x, y, n)])
bmp = struct.pack("<IiiHHIIiiII", 40, n, 2 * n, 1, 32, 0, len(pixels), 0, 0, 0, 0) + pixels + bytes(n * 4)
with open(os.path.join(root, "favicon.ico"), "wb") as f:
    f.write(struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", n, n, 0, 0, 1, 32, len(bmp), 22) + bmp)

# apple-touch-icon.png: 144 x 144, RGB.
n = 144
raw = b"".join(b"\0" + b"".join(bytes(colour(x, y, n)[:3]) if colour(x, y, n)[3] else b"\xff\xff\xff"
                                for x in range(n)) for y in range(n))
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)
with open(os.path.join(root, "apple-touch-icon.png"), "wb") as f:
    f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", n, n, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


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
# robots.txt and the sitemaps name the site's own address.
origin = f"http://127.0.0.1:{srv.server_address[1]}"
with open(os.path.join(root, "robots.txt"), "w") as f:
    f.write("User-agent: *\nDisallow: /private/\nAllow: /private/press/\n\n"
            f"Sitemap: {origin}/sitemap-pages.xml\nSitemap: {origin}/sitemap-items.xml\n")


def sitemap(urls, origin):
    body = "".join(f"  <url>\n    <loc>{origin}/{u}</loc>\n    <changefreq>weekly</changefreq>\n"
                   f"  </url>\n" for u in urls)
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<!-- written by hand for the demo -->\n'
            f'<urlset xmlns="http://www.sitemaps.org/schemas/sitemap/0.9">\n{body}</urlset>\n')


with open(os.path.join(root, "sitemap-pages.xml"), "w") as f:
    f.write(sitemap((p + ".html" for p in pages), origin))
with open(os.path.join(root, "sitemap-items.xml"), "w") as f:
    f.write(sitemap((f"{p}/item{j}.html" for p in pages[:3] for j in range(6)), origin))
print(srv.server_address[1], flush=True)
srv.serve_forever()
