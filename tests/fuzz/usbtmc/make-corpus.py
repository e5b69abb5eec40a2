#!/usr/bin/env python3
# Writes the USBTMC header target's inputs: byte 0 the tag of the request, then a bulk-IN
# transfer as a device sends it (12-byte header, data, padding).
import os, struct
here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")
os.makedirs(here, exist_ok=True)

def transfer(msg_id, tag, data, attributes=1, announced=None):
    n = len(data) if announced is None else announced
    head = struct.pack("<BBBBIBBH", msg_id, tag, ~tag & 0xFF, 0, n, attributes, 0, 0)
    return head + data + b"\0" * (-len(data) % 4)

inputs = {
    "reply_with_eom": (5, transfer(2, 5, b"Trekla,T4428W,SIM0001,1.0\n")),
    "reply_part_without_eom": (9, transfer(2, 9, b"+1.5000", 0)),
    "size_beyond_the_transfer": (3, transfer(2, 3, b"abc", 1, 0xFFFFFFFF)),
    "another_tag": (4, transfer(2, 3, b"1\n")),
    "bad_inverse_tag": (1, b"\x02\x01\x01\x00" + bytes(8)),
    "out_message": (1, transfer(1, 1, b"*IDN?\n")),
    "short": (1, b"\x02\x01\xfe"),
}
for name, (tag, data) in inputs.items():
    with open(os.path.join(here, name), "wb") as f:
        f.write(bytes([tag]) + data)
