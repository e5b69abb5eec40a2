#!/usr/bin/env python3
"""`scripts/velloran run <application>` on a built tree, as a new user types it: the simulator
starts with the method's fixture, the application's window (offscreen) connects to it through
the settings the command presets, with no module registered by hand (the build tree's class
store serves them), lines typed to the command reach the simulator as its control lines, and
ending the application ends the simulator and the command.

    check_run.py <source folder> <build folder> application...
"""
import os
import re
import select
import signal
import socket
import subprocess
import sys
import tempfile
import time

# A control line of each fixture and the start of the simulator's answer.
CONTROL = {
    "vovur": ("probe short", "OK"),
    "dera": ("arch state?", "te sample"),
}


def established_to(port):
    """Whether some process holds an established TCP connection to 127.0.0.1:port."""
    for table in ("/proc/net/tcp", "/proc/net/tcp6"):
        try:
            with open(table) as f:
                rows = f.read().splitlines()[1:]
        except OSError:
            continue
        for row in rows:
            fields = row.split()
            remote, state = fields[2], fields[3]
            if state == "01" and int(remote.split(":")[1], 16) == port:
                return True
    return False


def listening(port):
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=2):
            return True
    except OSError:
        return False


class Output:
    """The command's output, read as it comes, kept whole for the failure messages."""

    def __init__(self, stream):
        self.stream = stream
        self.text = ""

    def wait_for(self, pattern, seconds):
        deadline = time.monotonic() + seconds
        while True:
            match = re.search(pattern, self.text, re.MULTILINE)
            if match:
                return match
            left = deadline - time.monotonic()
            if left <= 0:
                return None
            ready, _, _ = select.select([self.stream], [], [], min(left, 0.5))
            if ready:
                chunk = os.read(self.stream.fileno(), 4096)
                if not chunk:
                    return re.search(pattern, self.text, re.MULTILINE)
                self.text += chunk.decode("utf-8", "replace")


def check(top, build, application, work):
    failures = []
    home = os.path.join(work, application)
    runtime = os.path.join(home, "runtime")
    os.makedirs(runtime, mode=0o700)
    env = dict(os.environ, VELLORAN_BUILD_DIR=build, QT_QPA_PLATFORM="offscreen", HOME=home,
               XDG_RUNTIME_DIR=runtime)
    env.pop("XDG_CONFIG_HOME", None)  # the command brings its own settings store
    command = subprocess.Popen([os.path.join(top, "scripts", "velloran"), "run", application],
                               stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                               stderr=subprocess.STDOUT, env=env)
    out = Output(command.stdout)
    try:
        address = out.wait_for(r"address TCPIP0::127\.0\.0\.1::(\d+)::SOCKET", 60)
        started = out.wait_for(r"process (\d+)\)", 30)
        if not address or not started:
            return [f"{application}: the command did not start both:\n{out.text}"]
        port, pid = int(address.group(1)), int(started.group(1))
        deadline = time.monotonic() + 90
        while not established_to(port) and time.monotonic() < deadline:
            time.sleep(0.2)
        if not established_to(port):
            failures.append(f"{application} did not connect to its simulator on {port}:\n"
                            f"{out.text}")
        if application in CONTROL:
            line, answer = CONTROL[application]
            command.stdin.write((line + "\n").encode())
            command.stdin.flush()
            if not out.wait_for("^" + re.escape(answer), 20):
                failures.append(f"{application}: '{line}' got no '{answer}':\n{out.text}")
        # The operator closes the application: the simulator and the command end with it.
        os.kill(pid, signal.SIGTERM)
        try:
            command.wait(timeout=30)
        except subprocess.TimeoutExpired:
            failures.append(f"{application}: the command did not end with the application")
        out.wait_for(r"ending the simulator", 5)
        if "ending the simulator" not in out.text:
            failures.append(f"{application}: the command did not say it ends the simulator:\n"
                            f"{out.text}")
        if listening(port):
            failures.append(f"{application}: the simulator on {port} outlived the application")
    finally:
        if command.poll() is None:
            command.kill()
            command.wait()
    return failures


def main():
    top, build, applications = sys.argv[1], sys.argv[2], sys.argv[3:]
    failures = []
    with tempfile.TemporaryDirectory() as work:
        for application in applications:
            failures += check(top, build, application, work)
    for failure in failures:
        print(failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
