#!/usr/bin/env python3
"""Every program given an argument it does not take says so, shows how it is called and ends
with status 2, without opening a window, reading an input file or writing anything. Asked
--help or --version it answers on standard output and ends with 0, as desktop programs do.

    check_usage.py NAME=PROGRAM ...
"""
import os
import re
import subprocess
import sys
import tempfile

BAD = [["-x"], ["--helpme"], ["--version", "--help"]]
# The programs with windows, which read their arguments before their window system starts.
WINDOW = {"hubrane", "vudo", "cavity", "vovur", "dera"}
# Programs that take one setup file refuse a second.
TWO_FILES = {"vudo", "cavity"}
# Programs whose --help prints their usage and flags on standard output and ends with 0.
HELP = {"vna-sim": ["--socket-port", "--vxi11-port", "--fixture probe", "--help"]}
# What --version prints: the program's name and the suite's three-number version.
VERSION = re.compile(r"^(\S+) \d+\.\d+\.\d+\n$")
# Further refusals of one program: its flags that need a value, given none, and words that
# are no flag at all (velloran-regsvr would load "--help" as a module).
EXTRA = {
    "vna-sim": [["--socket-port"], ["--medium", "coax", "stray"], ["--fixture", "probe", "-v"]],
    "velloran-regsvr": [["-s", "--help"], ["-u", "-q", "module.so"]],
}


def run(path, args, work, display=True):
    runtime = os.path.join(work, "runtime")
    os.makedirs(runtime, mode=0o700, exist_ok=True)
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", HOME=work,
               XDG_CONFIG_HOME=os.path.join(work, "config"),
               XDG_RUNTIME_DIR=runtime, TamrixIgnoreDefault="YES")
    if not display:
        # As from a plain terminal or over ssh: no window system to be reached at all.
        for name in ("QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"):
            env.pop(name, None)
    # A program that ignored the argument would open its window (or serve) and wait there.
    return subprocess.run([path] + args, cwd=work, env=env, capture_output=True, text=True,
                          timeout=20, stdin=subprocess.DEVNULL)


def main():
    programs = dict(a.split("=", 1) for a in sys.argv[1:])
    failures = []
    for name, path in sorted(programs.items()):
        cases = list(BAD)
        if name in TWO_FILES:
            cases.append(["one.tst", "two.tst"])
        cases += EXTRA.get(name, [])
        # Without a display as well: a window program that reached its window system first
        # ended there (status 134) instead of saying what it does not take.
        for args, display in [(a, d) for a in cases for d in (True, False)]:
            what = f"{name} {args}" + ("" if display else " (no display)")
            with tempfile.TemporaryDirectory() as work:
                try:
                    result = run(path, args, work, display)
                except subprocess.TimeoutExpired:
                    failures.append(f"{what}: still running after 20 s")
                    continue
                if result.returncode != 2:
                    failures.append(f"{what}: status {result.returncode}")
                # The refused word is named; a flag without its value is the last word.
                named = [a for a in args if f"'{a}'" in result.stderr]
                if not named or "usage: " + name not in result.stderr:
                    failures.append(f"{what}: says {result.stderr!r}")
                if result.stdout:
                    failures.append(f"{what}: printed {result.stdout!r}")
                left = [f for f in os.listdir(work) if f not in ("config", "runtime")]
                if left:
                    failures.append(f"{what}: left {left}")
        for display in (True, False):
            where = "" if display else " (no display)"
            with tempfile.TemporaryDirectory() as work:
                result = run(path, ["--help"], work, display)
                if result.returncode != 0 or not result.stdout.startswith("usage: " + name):
                    failures.append(f"{name} --help{where}: status {result.returncode}, "
                                    f"says {result.stdout!r} {result.stderr!r}")
                missing = [f for f in HELP.get(name, []) if f not in result.stdout]
                if missing:
                    failures.append(f"{name} --help{where}: names none of {missing}")
                left = [f for f in os.listdir(work) if f not in ("config", "runtime")]
                if left:
                    failures.append(f"{name} --help{where}: left {left}")
            if name in WINDOW and display:
                # The toolkit's own options are the toolkit's, not refused words.
                with tempfile.TemporaryDirectory() as work:
                    result = run(path, ["-platform", "offscreen", "-reverse", "--help"], work)
                    if result.returncode != 0 or not result.stdout.startswith("usage: " + name):
                        failures.append(f"{name} -platform offscreen -reverse --help: status "
                                        f"{result.returncode}, says {result.stderr!r}")
            with tempfile.TemporaryDirectory() as work:
                result = run(path, ["--version"], work, display)
                match = VERSION.match(result.stdout)
                if result.returncode != 0 or not match or match.group(1) != name or result.stderr:
                    failures.append(f"{name} --version{where}: status {result.returncode}, "
                                    f"says {result.stdout!r} {result.stderr!r}")
    for f in failures:
        print(f, file=sys.stderr)
    print(f"{len(programs)} programs checked, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
