#!/usr/bin/env python3
"""Every program given an argument it does not take says so, shows how it is called and ends
with status 2, without opening a window, reading an input file or writing anything.

    check_usage.py NAME=PROGRAM ...
"""
import os
import subprocess
import sys
import tempfile

BAD = [["--help"], ["-x"], ["--version"]]
# Programs that take one setup file refuse a second.
TWO_FILES = {"vudo", "cavity"}


def main():
    programs = dict(a.split("=", 1) for a in sys.argv[1:])
    failures = []
    for name, path in sorted(programs.items()):
        cases = list(BAD)
        if name in TWO_FILES:
            cases.append(["one.tst", "two.tst"])
        for args in cases:
            with tempfile.TemporaryDirectory() as work:
                env = dict(os.environ, QT_QPA_PLATFORM="offscreen", HOME=work,
                           XDG_CONFIG_HOME=os.path.join(work, "config"),
                           XDG_RUNTIME_DIR=work, TamrixIgnoreDefault="YES")
                # A program that ignored the argument would open its window and wait there.
                try:
                    run = subprocess.run([path] + args, cwd=work, env=env, capture_output=True,
                                         text=True, timeout=20, stdin=subprocess.DEVNULL)
                except subprocess.TimeoutExpired:
                    failures.append(f"{name} {args}: still running after 20 s")
                    continue
                what = f"{name} {args}"
                if run.returncode != 2:
                    failures.append(f"{what}: status {run.returncode}")
                if f"'{args[-1]}'" not in run.stderr or "usage: " + name not in run.stderr:
                    failures.append(f"{what}: says {run.stderr!r}")
                left = [f for f in os.listdir(work) if f not in ("config", "runtime")]
                if left:
                    failures.append(f"{what}: left {left}")
    for f in failures:
        print(f, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
