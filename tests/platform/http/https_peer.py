#!/usr/bin/python3
"""HTTPS peer of the update tests: serves a folder over TLS on 127.0.0.1.

usage: https_peer.py ROOT CERT KEY  -- prints the port on the first line of stdout.

A folder is served as its index.html. Beside a file F, a marker file changes how F is sent:
  F.truncate  the full Content-Length, then half the bytes, then the connection closes
  F.slow      pieces of 2048 bytes, 50 ms apart
  F.endless   no Content-Length: the bytes of F, then zeros for as long as the client reads
  F.huge      a Content-Length of 1 TiB, then the bytes of F and zeros, as endless
  F.drip      the full Content-Length, then one byte every 0.5 s
  F.mute      the request is read and never answered
Every request's path and Cache-Control header are appended to ROOT/../requests.log.
"""
import http.server
import os
import ssl
import sys
import time

root, cert, key = sys.argv[1:4]
log_path = os.path.join(os.path.dirname(os.path.abspath(root)), "requests.log")


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def endless(self, body):
        try:
            self.wfile.write(body)
            zeros = bytes(65536)
            while True:
                self.wfile.write(zeros)
        except OSError:
            pass  # the client hung up, as it should
        self.close_connection = True

    def do_GET(self):
        with open(log_path, "a") as log:
            log.write("%s %s\n" % (self.path, self.headers.get("Cache-Control", "")))
        path = os.path.normpath(os.path.join(root, self.path.lstrip("/")))
        if not path.startswith(os.path.abspath(root)):
            path = os.path.join(root, "-")
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        if not os.path.isfile(path):
            body = b"not here"
            self.send_response(404)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
            return
        with open(path, "rb") as f:
            body = f.read()
        if os.path.exists(path + ".mute"):
            time.sleep(3600)
            return
        if os.path.exists(path + ".endless"):
            self.send_response(200)
            self.send_header("Connection", "close")
            self.end_headers()
            self.endless(body)
            return
        if os.path.exists(path + ".huge"):
            self.send_response(200)
            self.send_header("Content-Length", str(1 << 40))
            self.end_headers()
            self.endless(body)
            return
        self.send_response(200)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if os.path.exists(path + ".truncate"):
            self.wfile.write(body[: len(body) // 2])
            self.wfile.flush()
            self.close_connection = True
            return
        if os.path.exists(path + ".slow"):
            for i in range(0, len(body), 2048):
                self.wfile.write(body[i : i + 2048])
                self.wfile.flush()
                time.sleep(0.05)
            return
        if os.path.exists(path + ".drip"):
            try:
                for i in range(len(body)):
                    self.wfile.write(body[i : i + 1])
                    self.wfile.flush()
                    time.sleep(0.5)
            except OSError:
                pass
            return
        self.wfile.write(body)


class Server(http.server.ThreadingHTTPServer):
    def handle_error(self, request, client_address):
        pass  # a client that hangs up mid-body is what several tests make happen


server = Server(("127.0.0.1", 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
server.serve_forever()
