#!/usr/bin/python3
"""velloran-files given a setup file with charts writes the whole file back: python3-olefile
reads the written measurement.tst, and its "Contents" stream equals the given file's byte for
byte, the view section with the charts included. Skips (77) when olefile is not installed."""
import os
import shutil
import subprocess
import sys

try:
    import olefile
except ImportError:
    print("python3-olefile is not installed")
    sys.exit(77)

program, given, folder = sys.argv[1], sys.argv[2], sys.argv[3]
shutil.rmtree(folder, ignore_errors=True)
os.makedirs(folder)
env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
listed = subprocess.run([program, given, folder], check=True, env=env, capture_output=True,
                        text=True).stdout.split()
written = os.path.join(folder, "measurement.tst")
assert written in listed, listed


def contents(path):
    assert olefile.isOleFile(path), path
    with olefile.OleFileIO(path) as ole:
        assert ole.listdir() == [["Contents"]], ole.listdir()
        return ole.openstream("Contents").read()


before = contents(given)
after = contents(written)
assert len(after) == len(before), "wrote %d of %d bytes" % (len(after), len(before))
assert after == before, "first difference at byte %d" % next(
    i for i, (a, b) in enumerate(zip(after, before)) if a != b)
# The charts' titles, as the chart view stored them, are in the written file.
for title in (b"Permittivity", b"S21 raw", b"Slab report"):
    assert title in after, title
print("ok: %d bytes" % len(after))
