#!/usr/bin/python3
"""Our compound files read by python3-olefile: the stream list is exactly "Contents" and its
bytes equal the pattern the writer was given. Skips (77) when olefile is not installed."""
import os
import subprocess
import sys

try:
    import olefile
except ImportError:
    print("python3-olefile is not installed")
    sys.exit(77)

writer, folder = sys.argv[1], sys.argv[2]
for size in (0, 100, 4095, 4096, 5000, 300000):
    path = os.path.join(folder, "sample-%d.tst" % size)
    subprocess.run([writer, path, str(size)], check=True)
    expected = bytes(((i * 131 + i // 251) & 0xFF) for i in range(size))
    assert olefile.isOleFile(path), path
    with olefile.OleFileIO(path) as ole:
        assert ole.listdir() == [["Contents"]], ole.listdir()
        got = ole.openstream("Contents").read()
        assert got == expected, "size %d: %d bytes differ" % (size, len(got))
print("ok")
