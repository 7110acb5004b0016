"""A stand-in for the maker's update server on loopback: it serves the
update description the test sets (nothing offered until it sets an offer)
and notes when each request came and with which User-Agent."""

import http.server
import json
import threading
import time

DESCRIPTION_PATH = "/updates/version1x/vrmlat/remote_lat.json"


class UpdateServer:
    def __init__(self):
        self.offer = None
        self.requests = []  # (time.monotonic(), path, User-Agent)
        server = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                server.requests.append((time.monotonic(), self.path,
                                        self.headers.get("User-Agent", "")))
                if self.path != DESCRIPTION_PATH:
                    self.send_error(404)
                    return
                offers = [server.offer] if server.offer else []
                body = json.dumps({"MacOSX": offers}).encode("utf-8")
                self.send_response(200)
                self.send_header("Content-Type", "application/json")
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def log_message(self, *args):
                pass

        self._httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.port = self._httpd.server_address[1]
        self._thread = threading.Thread(target=self._httpd.serve_forever, daemon=True)
        self._thread.start()

    @property
    def host(self):
        return "127.0.0.1:%d" % self.port

    def close(self):
        self._httpd.shutdown()
        self._httpd.server_close()
