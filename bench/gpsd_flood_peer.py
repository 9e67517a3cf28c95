#!/usr/bin/env python3
"""What bench/gpsd-flood.sh puts on gpsd's port: a peer that greets and
acknowledges the watch as gpsd does, then sends one fix (QUIET) every half
second. SIGUSR1 starts a flood: distinct fixes as fast as the socket takes
them for FLOOD_SECONDS, then one last fix (LAST) which it keeps sending
quietly. The number of flood lines goes to COUNT_FILE when the flood ends.

    gpsd_flood_peer.py PORT FLOOD_SECONDS COUNT_FILE
"""
import signal
import socket
import sys
import time

QUIET = (48.8566, 2.3522)
LAST = (43.2965, 5.3698)

port, flood_seconds, count_file = int(sys.argv[1]), float(sys.argv[2]), sys.argv[3]
flood_until = 0.0
quiet = QUIET


def start_flood(*_):
    global flood_until
    flood_until = time.monotonic() + flood_seconds


signal.signal(signal.SIGUSR1, start_flood)


def tpv(latitude, longitude):
    return ('{"class":"TPV","device":"/dev/ttyUSB0","mode":3,"lat":%.6f,"lon":%.6f,"altMSL":35.0}\r\n'
            % (latitude, longitude)).encode()


def flood_chunk(first, count):
    # Every report distinct, so each one would move the position on screen.
    return b"".join(tpv(10 + (n % 800000) * 1e-4, 20 + (n % 700000) * 1e-4) for n in range(first, first + count))


def serve(client):
    global quiet
    client.sendall(b'{"class":"VERSION","release":"3.22","rev":"3.22","proto_major":3,"proto_minor":14}\r\n')
    request = b""
    while b"\n" not in request:
        part = client.recv(256)
        if not part:
            return
        request += part
    client.sendall(b'{"class":"WATCH","enable":true,"json":true,"nmea":false,"raw":0}\r\n')
    sent = 0
    while True:
        if time.monotonic() < flood_until:
            client.sendall(flood_chunk(sent, 400))
            sent += 400
            continue
        if sent:
            quiet = LAST
            with open(count_file, "w") as f:
                f.write("%d\n" % sent)
            sent = 0
        client.sendall(tpv(*quiet))
        time.sleep(0.5)


listener = socket.create_server(("127.0.0.1", port))
while True:
    client, _ = listener.accept()
    try:
        serve(client)
    except OSError:
        pass
    client.close()
