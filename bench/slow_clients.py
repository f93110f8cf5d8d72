#!/usr/bin/env python3
"""Holds N connections to a server that each send a request header one byte every few seconds,
and opens a new one whenever the server closes one (as its header deadline does): the attack
the front end must shrug off. Runs until killed; prints how many are open every 5 s.

    bench/slow_clients.py HOST PORT [connections] [seconds between bytes]
"""
import resource
import selectors
import socket
import sys
import time

host, port = sys.argv[1], int(sys.argv[2])
count = int(sys.argv[3]) if len(sys.argv) > 3 else 10000
pause = float(sys.argv[4]) if len(sys.argv) > 4 else 2.0
soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))

HEADER = b"GET /health HTTP/1.1\r\nHost: slow\r\nX-Padding: " + b"p" * 4000 + b"\r\n\r\n"
selector = selectors.DefaultSelector()
sent = {}  # socket -> bytes of the header sent


def open_one():
    s = socket.socket()
    s.setblocking(False)
    s.connect_ex((host, port))
    selector.register(s, selectors.EVENT_READ)
    sent[s] = 0


def close(s):
    selector.unregister(s)
    s.close()
    del sent[s]


for _ in range(count):
    open_one()
last_report = time.monotonic()
while True:
    start = time.monotonic()
    for s in list(sent):
        try:
            s.send(HEADER[sent[s] : sent[s] + 1])
            sent[s] = (sent[s] + 1) % len(HEADER)
        except (BlockingIOError, InterruptedError):
            pass
        except OSError:
            close(s)
    # Whatever the server closed is opened again.
    deadline = start + pause
    while time.monotonic() < deadline:
        for key, _ in selector.select(timeout=max(0.0, deadline - time.monotonic())):
            try:
                if key.fileobj.recv(4096) == b"":
                    close(key.fileobj)
            except OSError:
                close(key.fileobj)
    while len(sent) < count:
        open_one()
    if time.monotonic() - last_report >= 5:
        print(f"slow connections open: {len(sent)}", flush=True)
        last_report = time.monotonic()
