#!/usr/bin/python3
"""A small CDDB server for tests and trials, Python 3 standard library only.

It answers the CDDB protocol over HTTP (GET /~cddb/cddb.cgi?cmd=...&hello=...
&proto=N, POST /~cddb/submit.cgi) or over CDDBP (plain TCP, one command a
line), from a folder of xmcd records laid out as <folder>/<category>/<discid>.

Commands: cddb query, cddb read, cddb lscat, sites, proto, motd, ver, help,
quit (CDDBP), and submissions over HTTP.

Every request is appended to the log file (--log) as one JSON object a line:
  {"transport": "http", "method", "path", "query", "params", "headers", "body"}
  {"transport": "cddbp", "line"}
so tests can check what a client sent.

Faults for tests (--fault, applied to the commands named by --fault-on):
  slow       wait --delay seconds before answering
  truncated  the answer stops before its end (no terminating "." line)
  garbage    the answer is bytes that are no CDDB reply
  close      the connection is reset in the middle of the answer
  stall      half of the answer comes, then nothing for --delay seconds
  bad-http   (HTTP) the answer is not even an HTTP response
--refuse-submit answers submissions with an error.

When it is ready it prints its port on stdout (one line) and serves until it
is killed. It binds to 127.0.0.1, port 0 (a free one) unless --port is given.
"""

import argparse
import http.server
import json
import os
import re
import socket
import socketserver
import struct
import sys
import threading
import time
import urllib.parse

STANDARD_CATEGORIES = ["blues", "classical", "country", "data", "folk", "jazz",
                       "misc", "newage", "reggae", "rock", "soundtrack"]
DEFAULT_SITES = [
    "cddb.example.org http 80 /~cddb/cddb.cgi N051.30 W000.07 Test server, London",
    "cddb.example.org cddbp 8880 - N051.30 W000.07 Test server, London",
]
PROTOCOL_LEVEL = 6
MAX_REQUEST_BYTES = 1 << 20


class Records:
    """The xmcd records of <folder>/<category>/<discid>."""

    def __init__(self, folder):
        self.folder = folder

    def categories(self):
        if not os.path.isdir(self.folder):
            return []
        return sorted(c for c in os.listdir(self.folder)
                      if os.path.isdir(os.path.join(self.folder, c)))

    def path(self, category, discid):
        if not re.fullmatch(r"[a-z]+", category) or not re.fullmatch(r"[0-9a-f]{8}", discid):
            return None
        p = os.path.join(self.folder, category, discid)
        return p if os.path.isfile(p) else None

    def read(self, category, discid):
        p = self.path(category, discid)
        if p is None:
            return None
        with open(p, "rb") as f:
            return f.read()

    def all(self):
        for category in self.categories():
            for discid in sorted(os.listdir(os.path.join(self.folder, category))):
                data = self.read(category, discid)
                if data is not None:
                    yield category, discid, data


def dtitle(record):
    parts = []
    for line in record.split(b"\n"):
        line = line.rstrip(b"\r")
        if line.startswith(b"DTITLE="):
            parts.append(line[len(b"DTITLE="):])
    return b"".join(parts)


def frame_offsets(record):
    offsets = []
    in_offsets = False
    for line in record.split(b"\n"):
        line = line.strip()
        if line.startswith(b"# Track frame offsets"):
            in_offsets = True
            continue
        if in_offsets:
            m = re.fullmatch(rb"#\s*(\d+)", line)
            if m:
                offsets.append(int(m.group(1)))
            else:
                in_offsets = False
    return offsets


class Cddb:
    """The commands, as text in and lines out."""

    def __init__(self, options):
        self.options = options
        self.records = Records(options.records)
        self.categories = (STANDARD_CATEGORIES if options.categories is None else
                           [c for c in options.categories.split(",") if c])
        self.sites = DEFAULT_SITES
        if options.sites:
            with open(options.sites, encoding="utf-8") as f:
                self.sites = [line.rstrip("\n") for line in f if line.strip()]

    @staticmethod
    def command_name(words):
        if not words:
            return ""
        if words[0].lower() == "cddb" and len(words) > 1:
            return words[1].lower()
        return words[0].lower()

    def answer(self, line):
        """The reply to one command line, as bytes (CR LF line ends)."""
        words = line.split()
        name = self.command_name(words)
        if name == "query":
            return self.query(words[2:])
        if name == "read":
            return self.read(words[2:])
        if name == "lscat":
            return lines([b"210 OK, category list follows (until terminating `.')"] +
                         [c.encode() for c in self.categories], end=True)
        if name == "sites":
            return lines([b"210 OK, site information follows (until terminating `.')"] +
                         [s.encode() for s in self.sites], end=True)
        if name == "proto":
            if len(words) > 1:
                return lines([b"201 OK, CDDB protocol level now: %d" % PROTOCOL_LEVEL])
            return lines([b"200 CDDB protocol level: current %d, supported %d" %
                          (PROTOCOL_LEVEL, PROTOCOL_LEVEL)])
        if name == "motd":
            return lines([b"210 Last modified: 01/01/2026 00:00:00 MOTD follows (until terminating `.')",
                          b"Welcome to the test CDDB server."], end=True)
        if name == "ver":
            return lines([b"200 cddb-server.py v1.0 Copyright (c) the test suite"])
        if name == "help":
            return lines([b"210 OK, help information follows (until terminating `.')",
                          b"query read lscat sites proto motd ver help quit"], end=True)
        return lines([b"500 Unrecognized command."])

    def query(self, args):
        # cddb query discid ntrks off_1 ... off_n nsecs
        if len(args) < 3:
            return lines([b"500 Command syntax error."])
        discid = args[0].lower()
        try:
            count = int(args[1])
            offsets = [int(a) for a in args[2:2 + count]]
            int(args[2 + count])  # the disc's length in seconds
        except (ValueError, IndexError):
            return lines([b"500 Command syntax error."])
        if len(offsets) != count:
            return lines([b"500 Command syntax error."])
        exact = [(c, d, r) for c, d, r in self.records.all() if d == discid]
        if len(exact) == 1:
            c, d, r = exact[0]
            return lines([b"200 " + c.encode() + b" " + d.encode() + b" " + dtitle(r)])
        if exact:
            return lines([b"210 Found exact matches, list follows (until terminating `.')"] +
                         [c.encode() + b" " + d.encode() + b" " + dtitle(r) for c, d, r in exact],
                         end=True)
        # Inexact: a record with as many tracks whose offsets are each within
        # two seconds of the disc's.
        close = [(c, d, r) for c, d, r in self.records.all()
                 if len(frame_offsets(r)) == count and
                 all(abs(a - b) <= 150 for a, b in zip(frame_offsets(r), offsets))]
        if close:
            return lines([b"211 Found inexact matches, list follows (until terminating `.')"] +
                         [c.encode() + b" " + d.encode() + b" " + dtitle(r) for c, d, r in close],
                         end=True)
        return lines([b"202 No match found."])

    def read(self, args):
        if len(args) < 2:
            return lines([b"500 Command syntax error."])
        category, discid = args[0].lower(), args[1].lower()
        record = self.records.read(category, discid)
        if record is None:
            return lines([b"401 " + category.encode() + b" " + discid.encode() + b" No such CD entry in database."])
        body = [l.rstrip(b"\r") for l in record.split(b"\n")]
        while body and body[-1] == b"":
            body.pop()
        # A line holding only "." would end the reply early: CDDB doubles it.
        body = [b"." + l if l.startswith(b".") else l for l in body]
        return lines([b"210 " + category.encode() + b" " + discid.encode() +
                      b" CD database entry follows (until terminating `.')"] + body, end=True)


def lines(items, end=False):
    if end:
        items = items + [b"."]
    return b"".join(i + b"\r\n" for i in items)


class Log:
    def __init__(self, path):
        self.path = path
        self.lock = threading.Lock()

    def write(self, entry):
        if not self.path:
            return
        with self.lock, open(self.path, "a", encoding="utf-8") as f:
            f.write(json.dumps(entry, ensure_ascii=False) + "\n")


class Faults:
    def __init__(self, options):
        self.mode = options.fault
        self.delay = options.delay
        self.on = set((options.fault_on or "all").split(","))

    def applies(self, command):
        return self.mode and ("all" in self.on or command in self.on)

    def send(self, sock_file, raw_sock, command, payload, header=b""):
        """Writes header + payload, spoiled as the fault says. False when
        the connection must end."""
        if not self.applies(command):
            sock_file.write(header + payload)
            return True
        if self.mode == "slow":
            time.sleep(self.delay)
            try:
                sock_file.write(header + payload)
            except OSError:
                pass
            return True
        if self.mode == "truncated":
            cut = payload
            if cut.endswith(b".\r\n"):
                cut = cut[:-3]
            sock_file.write(header + cut[: max(len(cut) * 2 // 3, 1)])
            return False
        if self.mode == "garbage":
            junk = bytes((i * 73 + 41) % 256 for i in range(600))
            sock_file.write(header + junk + b"\r\n")
            return False
        if self.mode == "close":
            sock_file.write(header + payload[: len(payload) // 2])
            sock_file.flush()
            # A reset, not an orderly end.
            raw_sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            return False
        if self.mode == "stall":
            sock_file.write(header + payload[: len(payload) // 2])
            sock_file.flush()
            time.sleep(self.delay)
            return False
        if self.mode == "bad-http":
            sock_file.write(b"SSH-2.0-NotHttp\r\n" + bytes(range(1, 200)))
            return False
        sock_file.write(header + payload)
        return True


class HttpHandler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"
    server_version = "cddb-server.py/1.0"

    def log_message(self, fmt, *args):  # quiet
        pass

    def record(self, body=b""):
        parsed = urllib.parse.urlsplit(self.path)
        self.server.log.write({
            "transport": "http",
            "method": self.command,
            "path": parsed.path,
            "query": parsed.query,
            "params": {k: v[0] for k, v in urllib.parse.parse_qs(parsed.query, keep_blank_values=True).items()},
            "headers": {k: v for k, v in self.headers.items()},
            "body": body.decode("utf-8", "replace"),
        })
        return parsed

    def reply(self, command, payload, status=200):
        header = (b"HTTP/1.0 %d OK\r\nServer: cddb-server.py\r\nContent-Type: text/plain; charset=UTF-8\r\n"
                  b"Connection: close\r\n\r\n" % status)
        self.server.faults.send(self.wfile, self.connection, command, payload, header)
        self.close_connection = True

    def do_GET(self):
        parsed = self.record()
        if parsed.path != "/~cddb/cddb.cgi":
            self.reply("", b"<html>Not found</html>\r\n", status=404)
            return
        params = urllib.parse.parse_qs(parsed.query, keep_blank_values=True)
        cmd = params.get("cmd", [""])[0]
        hello = params.get("hello", [""])[0].split()
        proto = params.get("proto", [""])[0]
        command = Cddb.command_name(cmd.split())
        if len(hello) != 4:
            self.reply(command, lines([b"500 Command syntax error: incorrect number of arguments."]))
            return
        if not proto.isdigit() or not 1 <= int(proto) <= PROTOCOL_LEVEL:
            self.reply(command, lines([b"501 Illegal protocol level."]))
            return
        self.reply(command, self.server.cddb.answer(cmd))

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0") or 0)
        body = self.rfile.read(min(max(length, 0), MAX_REQUEST_BYTES))
        parsed = self.record(body)
        if parsed.path != "/~cddb/submit.cgi":
            self.reply("submit", b"<html>Not found</html>\r\n", status=404)
            return
        if self.server.options.refuse_submit:
            self.reply("submit", lines([b"500 Invalid header information: submission refused."]))
            return
        missing = [h for h in ("Category", "Discid", "User-Email", "Submit-Mode")
                   if not self.headers.get(h)]
        if missing:
            self.reply("submit", lines([b"500 Missing required header information: " +
                                        ", ".join(missing).encode()]))
            return
        self.reply("submit", lines([b"200 OK, submission has been sent."]))


class HttpServer(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


class CddbpHandler(socketserver.StreamRequestHandler):
    def handle(self):
        server = self.server
        self.wfile.write(b"201 cddb-server.py CDDBP server v1.0 ready at " +
                         time.strftime("%a %b %d %H:%M:%S %Y").encode() + b"\r\n")
        greeted = False
        while True:
            raw = self.rfile.readline(MAX_REQUEST_BYTES)
            if not raw:
                return
            line = raw.decode("utf-8", "replace").strip()
            server.log.write({"transport": "cddbp", "line": line})
            words = line.split()
            command = Cddb.command_name(words)
            if command == "quit":
                self.wfile.write(b"230 Closing connection.  Goodbye.\r\n")
                return
            if command == "hello":
                if len(words) != 6:
                    payload = lines([b"431 Handshake not successful, closing connection."])
                elif greeted:
                    payload = lines([b"402 Already shook hands."])
                else:
                    greeted = True
                    payload = lines([b"200 Hello and welcome " + words[2].encode() + b"@" +
                                     words[3].encode() + b" running " + words[4].encode() + b" " +
                                     words[5].encode() + b"."])
            elif not greeted and command not in ("proto", "ver", "help", "motd"):
                payload = lines([b"409 No handshake."])
            else:
                payload = server.cddb.answer(line)
            if not server.faults.send(self.wfile, self.connection, command, payload):
                return
            self.wfile.flush()


class CddbpServer(socketserver.ThreadingMixIn, socketserver.TCPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--records", required=True, help="folder of <category>/<discid> xmcd records")
    parser.add_argument("--log", help="append every request to this file (JSON lines)")
    parser.add_argument("--protocol", choices=["http", "cddbp"], default="http")
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--categories", help="comma-separated lscat answer (default: the 11 standard ones)")
    parser.add_argument("--sites", help="file of site lines for the sites command")
    parser.add_argument("--fault", choices=["slow", "truncated", "garbage", "close", "stall", "bad-http"])
    parser.add_argument("--fault-on", help="comma-separated commands the fault applies to "
                        "(query, read, lscat, sites, submit, hello, proto; default all)")
    parser.add_argument("--delay", type=float, default=5.0, help="seconds of the slow fault")
    parser.add_argument("--refuse-submit", action="store_true")
    options = parser.parse_args()

    handler = HttpHandler if options.protocol == "http" else CddbpHandler
    server_class = HttpServer if options.protocol == "http" else CddbpServer
    server = server_class(("127.0.0.1", options.port), handler)
    server.options = options
    server.cddb = Cddb(options)
    server.log = Log(options.log)
    server.faults = Faults(options)
    print(server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
