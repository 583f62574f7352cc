#!/usr/bin/env python3
"""A loopback HTTP(S) server for the client's tests.

Prints its port on the first line of standard output, then serves. Every request is written to
the log file as one JSON line, as it arrived (request line, headers in order, TLS details),
before it is answered, so a test that has the answer can read what was sent.
"""
import argparse
import json
import socket
import ssl
import sys
import threading
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

PACKAGE = b"PK\x03\x04 package bytes \x00\xff"
LOG_LOCK = threading.Lock()


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def record(self, **extra):
        entry = {"request_line": self.requestline, "headers": list(self.headers.items())}
        if isinstance(self.connection, ssl.SSLSocket):
            entry["tls_version"] = self.connection.version()
            entry["alpn"] = self.connection.selected_alpn_protocol()
            entry["server_name"] = getattr(self.connection, "velqa_server_name", None)
        entry.update(extra)
        with LOG_LOCK, open(self.server.log_path, "a", encoding="utf-8") as log:
            log.write(json.dumps(entry) + "\n")

    def send_body(self, status, body, extra_headers=()):
        self.send_response_only(status)
        for name, value in extra_headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def redirect(self, status, location):
        self.send_body(status, b"moved", [("Location", location)])

    def do_GET(self):
        self.record()
        target = self.path
        if target.startswith("http://") or target.startswith("https://"):
            parts = urllib.parse.urlsplit(target)
            target = parts.path + ("?" + parts.query if parts.query else "")
        parts = urllib.parse.urlsplit(target)
        path, query = parts.path, urllib.parse.parse_qs(parts.query)

        if path in ("/files/pkg.zip", "/get", "/Setup%20v2.zip", "/dir/", "/",
                    "/releases/pkg-1.2.zip"):
            self.send_body(200, PACKAGE)
        elif path.startswith("/chain/"):
            left = int(path[len("/chain/"):])
            if left == 0:
                self.send_body(200, b"end of chain")
            else:
                self.redirect(302, "/chain/%d" % (left - 1))
        elif path == "/relative":
            self.redirect(301, "releases/pkg-1.2.zip")
        elif path == "/redirect":
            self.redirect(int(query.get("status", ["302"])[0]), query["to"][0])
        elif path == "/no-location":
            self.send_body(302, b"redirect page")
        elif path == "/bad-location":
            self.send_response_only(302)
            self._headers_buffer.append(b"Location: /files/\xff\xfe.zip\r\n")
            self.send_header("Content-Length", "12")
            self.end_headers()
            self.wfile.write(b"not followed")
        elif path == "/empty":
            self.send_body(200, b"")
        elif path == "/chunked":
            self.send_response_only(200)
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            for piece in (b"first ", b"second ", b"third"):
                self.wfile.write(b"%x\r\n%s\r\n" % (len(piece), piece))
            self.wfile.write(b"0\r\n\r\n")
        elif path == "/cut-short":
            self.send_response_only(200)
            self.send_header("Content-Length", "1000")
            self.end_headers()
            self.wfile.write(b"only a little")
            self.close_connection = True
        elif path == "/until-close":
            self.send_response_only(200)
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.write(PACKAGE)
            self.close_connection = True
        elif path == "/huge-length":
            self.send_response_only(200)
            self.send_header("Content-Length", str(1 << 62))
            self.end_headers()
            self.wfile.write(b"start")
            self.close_connection = True
        elif path == "/hold":
            self.hold()
        elif path == "/big":
            self.send_big(int(query["size"][0]))
        else:
            self.send_body(404, b"<html><body>not found</body></html>",
                           [("Content-Type", "text/html")])

    def hold(self):
        """Sends the head, then the body only if the client keeps waiting for it."""
        self.send_response_only(200)
        self.send_header("Content-Length", str(len(PACKAGE)))
        self.end_headers()
        self.wfile.flush()
        self.connection.settimeout(10)
        try:
            closed = self.connection.recv(1) == b""
        except socket.timeout:
            closed = False
        except OSError:
            closed = True
        self.record_outcome("closed before the body" if closed else "body sent")
        if not closed:
            self.wfile.write(PACKAGE)

    def record_outcome(self, outcome):
        with LOG_LOCK, open(self.server.log_path, "a", encoding="utf-8") as log:
            log.write(json.dumps({"outcome": outcome}) + "\n")

    def send_big(self, size):
        self.send_response_only(200)
        self.send_header("Content-Length", str(size))
        self.end_headers()
        block = b"\x5a" * (1 << 20)
        left = size
        while left > 0:
            piece = block if left >= len(block) else block[:left]
            self.wfile.write(piece)
            left -= len(piece)


class Server(ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        pass  # refused handshakes and dropped connections are what some tests are about


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--log", required=True)
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--quiet-log", action="store_true", help="record nothing (benchmarks)")
    args = parser.parse_args()

    server = Server(("127.0.0.1", 0), Handler)
    server.log_path = args.log
    if args.cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.cert, args.key)
        context.set_alpn_protocols(["h2", "http/1.1"])

        def remember_name(connection, name, _context):
            connection.velqa_server_name = name

        context.sni_callback = remember_name
        server.socket = context.wrap_socket(server.socket, server_side=True)
    if args.quiet_log:
        Handler.record = lambda self, **extra: None
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
