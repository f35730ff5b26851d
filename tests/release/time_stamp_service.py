#!/usr/bin/env python3
"""A local RFC 3161 time-stamping service for the signing test.

    time_stamp_service.py <openssl ts config> <port file>

Answers each POST of a time-stamp query with `openssl ts -reply` under the
configuration's default authority, on 127.0.0.1 at a port of the system's
choosing, which it writes to <port file> and prints once it listens. It serves
until it is ended.
"""
import http.server
import os
import subprocess
import sys
import tempfile


def handler(config):
    class TimeStampHandler(http.server.BaseHTTPRequestHandler):
        def do_POST(self):
            query = self.rfile.read(int(self.headers.get("Content-Length", "0")))
            with tempfile.TemporaryDirectory() as work:
                query_file = os.path.join(work, "query.tsq")
                reply_file = os.path.join(work, "reply.tsr")
                with open(query_file, "wb") as out:
                    out.write(query)
                result = subprocess.run(
                    ["openssl", "ts", "-reply", "-config", config, "-queryfile", query_file, "-out", reply_file],
                    capture_output=True,
                    check=False,
                )
                if result.returncode != 0:
                    sys.stderr.write(result.stderr.decode(errors="replace"))
                    self.send_error(500, "openssl ts -reply failed")
                    return
                with open(reply_file, "rb") as reply:
                    body = reply.read()
            self.send_response(200)
            self.send_header("Content-Type", "application/timestamp-reply")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def log_message(self, format, *args):  # quiet: the test prints what matters
            pass

    return TimeStampHandler


def main():
    if len(sys.argv) != 3:
        print("usage: time_stamp_service.py <openssl ts config> <port file>", file=sys.stderr)
        return 2
    server = http.server.HTTPServer(("127.0.0.1", 0), handler(os.path.abspath(sys.argv[1])))
    port_file = sys.argv[2]
    with open(port_file + ".new", "w", encoding="ascii") as out:
        out.write(str(server.server_address[1]))
    os.replace(port_file + ".new", port_file)
    # A caller that reads our output waits for this line, not on a timer.
    print(server.server_address[1], flush=True)
    server.serve_forever()
    return 0


if __name__ == "__main__":
    sys.exit(main())
