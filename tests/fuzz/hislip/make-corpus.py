#!/usr/bin/env python3
# Writes the HiSLIP framing target's inputs: byte 0 the receive size step, byte 1 the caller's
# buffer, then a stream as an instrument sends it.
import os, struct
here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")
os.makedirs(here, exist_ok=True)

def msg(kind, control, parameter, payload, announced=None):
    n = len(payload) if announced is None else announced
    return b"HS" + bytes([kind, control]) + struct.pack(">IQ", parameter, n) + payload

DATA, DATA_END, ERROR, FATAL, INTERRUPTED = 6, 7, 3, 2, 13
inputs = {
    "reply_in_one_message": msg(DATA_END, 0, 0xFFFFFF00, b"Trekla,T4428W,SIM0001,1.0\n"),
    "reply_in_three_messages": msg(DATA, 0, 0xFFFFFF00, b"+1.5")
        + msg(DATA, 0, 0xFFFFFF00, b"00000000E")
        + msg(DATA_END, 0, 0xFFFFFF00, b"+09\n"),
    "data_without_end": msg(DATA, 0, 0xFFFFFF00, b"x" * 200) * 8,
    "header_announcing_2_to_the_64": msg(DATA_END, 0, 0xFFFFFF00, b"y" * 64, 2**64 - 1),
    "error_with_long_text": msg(ERROR, 1, 0, b"e" * 3000) + msg(DATA_END, 0, 0, b"1\n"),
    "interrupted_reply": msg(DATA, 0, 1, b"half") + msg(INTERRUPTED, 0, 3, b"")
        + msg(DATA_END, 0, 3, b"whole\n"),
    "empty_data_end": msg(DATA_END, 0, 0, b""),
    "broken_prefix": b"HX" + bytes(14) + msg(DATA_END, 0, 0, b"1\n"),
    "fatal_error": msg(FATAL, 3, 0, b"unknown message"),
}
for name, stream in inputs.items():
    for step, buffer in ((0, 255), (3, 7)):
        with open(os.path.join(here, f"{name}_{step}_{buffer}"), "wb") as f:
            f.write(bytes([step, buffer]) + stream)
