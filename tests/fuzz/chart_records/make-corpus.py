#!/usr/bin/python3
# Writes the small fixed starting inputs of the chart-record fuzzer: one valid record of each
# kind behind its selector byte (see FuzzChartRecords.cpp).
import os
import struct

here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")
os.makedirs(here, exist_ok=True)

def i32(*v): return b"".join(struct.pack("<i", x) for x in v)
def f64(*v): return b"".join(struct.pack("<d", x) for x in v)
def word(v): return struct.pack("<H", v)
def text(s): return bytes([len(s)]) + s.encode()
def byte(*v): return bytes(v)

scale = i32(1) + f64(1e9, 3e9, -50, 50)
display = i32(1) + scale + text("Hz") + text("dB") + byte(0, 1) + i32(3)
attribute = i32(1, 2, 1, 0x8000, 0, 1)
marker = i32(1, 3) + f64(2e9) + byte(1, 1, 0, 0, 1)

def trace(type_, source, name="S21", number=1, ident=1):
    r = i32(1) + text(name) + i32(2 if type_ != 0 else 0, type_, number, ident)
    if type_ in (1, 2, 3):
        r += i32(source)
    r += attribute + i32(9) + i32(1) + word(9) + display + byte(1, 1) + i32(10, 1, 3) + marker
    return r

registry = i32(1, 3, 2, 1) + trace(1, 1, ident=1) + i32(2) + trace(3, 0, "Eq", 2, 2) + \
    i32(3, 2, 1, 1, 2, 2)
point = lambda s, r, c: i32(1) + f64(s, r) + byte(c)
line = i32(1) + text("MAX") + i32(9, 2) + point(1e9, 1, 1) + point(3e9, 2, 0)
limits = i32(1, 0, 1, 1, 2) + line + line + i32(1, 1) + byte(1) + i32(1, 1) + byte(1)
operand = lambda t, c, m: i32(1, t, c, m)
maths = i32(1, 3, 2) + \
    i32(1) + byte(1) + text("Tr1 / Eq") + i32(4) + operand(1, 1, -1) + operand(3, -1, 2) + i32(0, 1) + \
    i32(1) + byte(0) + text("") + i32(7) + operand(0, -1, -1) + operand(0, -1, -1) + i32(2, 1)
fmt = f64(0, 100, 0, 100) + i32(0, 0) + text("") + text("a") * 4 + text("MHz") + text("GHz") + \
    (f64(0, 100, 0, 100) + text("MHz") + text("GHz")) * 2
freqs = word(3) + f64(1e9, 2e9, 3e9)
mytrace = i32(1, 0, 2, 0, 0xFF) + bytes(range(60)) + i32(1, 1) + text("< Data") + \
    word(1) + f64(2.5, 0.1) + word(1) + f64(1, 0) + word(1) + f64(1e9)

records = {
    "trace-data": (0, trace(1, 1)),
    "trace-math": (0, trace(3, 0)),
    "registry": (1, registry),
    "scale": (2, scale),
    "limits": (3, limits),
    "marker": (4, marker),
    "maths": (5, maths),
    "format": (6, fmt),
    "freqlist": (7, freqs),
    "mytrace": (8, mytrace),
    "limitline": (9, line),
    "attribute": (10, attribute),
    "palette": (11, i32(2) + attribute + attribute),
}
for name, (kind, body) in records.items():
    with open(os.path.join(here, name), "wb") as out:
        out.write(bytes([kind]) + body)
