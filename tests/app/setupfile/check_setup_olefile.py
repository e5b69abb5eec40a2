#!/usr/bin/python3
"""Our .tst setup file read by python3-olefile: one "Contents" stream whose bytes equal the
bare archive byte for byte. Skips (77) when olefile is not installed."""
import os
import subprocess
import sys

try:
    import olefile
except ImportError:
    print("python3-olefile is not installed")
    sys.exit(77)

writer, folder = sys.argv[1], sys.argv[2]
os.makedirs(folder, exist_ok=True)
subprocess.run([writer, folder], check=True)
tst = os.path.join(folder, "sample.tst")
with open(os.path.join(folder, "sample.archive"), "rb") as f:
    archive = f.read()
assert olefile.isOleFile(tst)
with olefile.OleFileIO(tst) as ole:
    assert ole.listdir() == [["Contents"]], ole.listdir()
    contents = ole.openstream("Contents").read()
assert contents == archive, "stream of %d bytes, archive of %d" % (len(contents), len(archive))
assert archive.startswith(b"QRVLumexE7.0106\0"), archive[:16]
print("ok: %d bytes" % len(archive))
