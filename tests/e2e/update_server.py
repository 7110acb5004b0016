"""A stand-in for the maker's update server on loopback: it serves the
update description the test sets (nothing offered until it sets an offer)
and notes when each request came and with which User-Agent; and one that
accepts connections and never answers."""

import http.server
import json
import select
import socket
import threading
import time

DESCRIPTION_PATH = "/updates/version1x/vrmlat/remote_lat.json"


class UpdateServer:
    def __init__(self):
        self.offer = None
        self.requests = []  # (time.monotonic(), path, User-Agent)
        # When set to a threading.Event, each request waits until it is set.
        self.hold = None
        server = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                server.requests.append((time.monotonic(), self.path,
                                        self.headers.get("User-Agent", "")))
                if server.hold is not None:
                    server.hold.wait(600)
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


class SilentServer:
    """A server that accepts each connection and never answers; it notes
    how many came and how many are still open (the client has not hung
    up)."""

    def __init__(self):
        self._listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self._listener.bind(("127.0.0.1", 0))
        self._listener.listen(8)
        self._listener.settimeout(0.05)
        self.port = self._listener.getsockname()[1]
        self.accepted = 0
        self._open = []
        self._stop = False
        self._thread = threading.Thread(target=self._serve, daemon=True)
        self._thread.start()

    def _serve(self):
        while not self._stop:
            try:
                client, _ = self._listener.accept()
                self._open.append(client)
                self.accepted += 1
            except socket.timeout:
                pass
            # A readable socket that reads nothing has been closed by the peer;
            # the request itself is read and ignored.
            readable = select.select(self._open, [], [], 0)[0] if self._open else []
            for client in readable:
                try:
                    data = client.recv(4096)
                except OSError:
                    data = b""
                if not data:
                    client.close()
                    self._open.remove(client)

    @property
    def host(self):
        return "127.0.0.1:%d" % self.port

    def open_connections(self):
        return len(self._open)

    def close(self):
        self._stop = True
        self._thread.join()
        for client in self._open:
            client.close()
        self._listener.close()
