#!/usr/bin/env python3
# Writes the VXI-11 framing target's inputs: byte 0 the receive size step, bytes 1-4 the call's
# transaction id, then reply records as a device sends them (record marking, XDR).
import os, struct
here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")
os.makedirs(here, exist_ok=True)
XID = 0x56580001
LAST = 0x80000000

def reply(xid, results):
    # REPLY, MSG_ACCEPTED, AUTH_NONE verifier of no bytes, SUCCESS
    return struct.pack(">IIIIII", xid, 1, 0, 0, 0, 0) + results

def opaque(data):
    return struct.pack(">I", len(data)) + data + b"\0" * (-len(data) % 4)

def record(body, fragments=1):
    out, step = b"", max(1, len(body) // fragments)
    for i in range(0, len(body), step):
        part = body[i:i + step]
        last = i + step >= len(body)
        out += struct.pack(">I", (LAST if last else 0) | len(part)) + part
    return out

read = lambda data, reason=4, error=0: reply(XID, struct.pack(">ii", error, reason) + opaque(data))
inputs = {
    "device_read": record(read(b"Trekla,T4428W,SIM0001,1.0\n")),
    "device_read_in_fragments": record(read(b"+1.500000000E+09\n"), 3),
    "device_read_beyond_its_buffer": record(read(b"z" * 600)),
    "device_read_io_timeout": record(read(b"", 0, 15)),
    "late_reply_then_this_one": record(reply(XID - 1, struct.pack(">ii", 0, 4) + opaque(b"old\n")))
        + record(read(b"new\n")),
    "create_link": record(reply(XID, struct.pack(">iiII", 0, 7, 1024, 1 << 20))),
    "read_stb": record(reply(XID, struct.pack(">iI", 0, 0x50))),
    "record_too_long": struct.pack(">I", LAST | 0x7FFFFFFF) + b"x" * 64,
    "denied": record(struct.pack(">IIII", XID, 1, 1, 0)),
}
for name, stream in inputs.items():
    for step in (255, 0):
        with open(os.path.join(here, f"{name}_{step}"), "wb") as f:
            f.write(bytes([step]) + struct.pack(">I", XID) + stream)
