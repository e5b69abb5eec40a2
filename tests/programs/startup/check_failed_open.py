#!/usr/bin/env python3
"""A method application started with a setup file it cannot open tells the operator why and
then ends with a status that is not 0, without its window staying up. Run on an X display
(xvfb-run): the operator's answer is a Return key sent to every window the program shows,
through Xlib's XSendEvent, so the message box is answered as a person would answer it.

    check_failed_open.py NAME=PROGRAM ...
"""
import ctypes
import os
import subprocess
import sys
import tempfile
import time

# What each program is given: a name it cannot open, one per kind of failure.
CASES = {
    "vudo": ["missing.tst"],
    "vovur": ["missing.prb"],
    "dera": ["missing.arc"],
}

KEY_PRESS, KEY_RELEASE = 2, 3
XK_RETURN = 0xFF0D


class XKeyEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                ("window", ctypes.c_ulong), ("root", ctypes.c_ulong),
                ("subwindow", ctypes.c_ulong), ("time", ctypes.c_ulong),
                ("x", ctypes.c_int), ("y", ctypes.c_int), ("x_root", ctypes.c_int),
                ("y_root", ctypes.c_int), ("state", ctypes.c_uint), ("keycode", ctypes.c_uint),
                ("same_screen", ctypes.c_int)]


class XEvent(ctypes.Union):
    _fields_ = [("xkey", XKeyEvent), ("pad", ctypes.c_long * 24)]


class Display:
    def __init__(self):
        self.x = ctypes.cdll.LoadLibrary("libX11.so.6")
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong,
                                      ctypes.POINTER(ctypes.c_ulong),
                                      ctypes.POINTER(ctypes.c_ulong),
                                      ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                                      ctypes.POINTER(ctypes.c_uint)]
        self.x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                                      ctypes.c_long, ctypes.POINTER(XEvent)]
        self.x.XFlush.argtypes = [ctypes.c_void_p]
        self.x.XFree.argtypes = [ctypes.c_void_p]
        self.d = self.x.XOpenDisplay(None)
        if not self.d:
            raise SystemExit("no X display: run under xvfb-run")
        self.root = self.x.XDefaultRootWindow(self.d)
        self.keycode = self.x.XKeysymToKeycode(self.d, XK_RETURN)

    def windows(self):
        root, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children = ctypes.POINTER(ctypes.c_ulong)()
        count = ctypes.c_uint()
        if not self.x.XQueryTree(self.d, self.root, ctypes.byref(root), ctypes.byref(parent),
                                 ctypes.byref(children), ctypes.byref(count)):
            return []
        found = [children[i] for i in range(count.value)]
        if children:
            self.x.XFree(children)
        return found

    def press_return(self, window):
        for kind in (KEY_PRESS, KEY_RELEASE):
            event = XEvent()
            event.xkey.type = kind
            event.xkey.display = self.d
            event.xkey.window = window
            event.xkey.root = self.root
            event.xkey.keycode = self.keycode
            event.xkey.same_screen = 1
            self.x.XSendEvent(self.d, window, 1, 1 << 0 if kind == KEY_PRESS else 1 << 1,
                              ctypes.byref(event))
        self.x.XFlush(self.d)


def main():
    programs = dict(a.split("=", 1) for a in sys.argv[1:])
    display = Display()
    failures = []
    for name, path in sorted(programs.items()):
        for argument in CASES[name]:
            with tempfile.TemporaryDirectory() as work:
                runtime = os.path.join(work, "runtime")
                os.makedirs(runtime, mode=0o700)
                env = dict(os.environ, QT_QPA_PLATFORM="xcb", HOME=work,
                           XDG_CONFIG_HOME=os.path.join(work, "config"),
                           XDG_RUNTIME_DIR=runtime, TamrixIgnoreDefault="YES")
                env.pop("DBUS_SESSION_BUS_ADDRESS", None)  # no other instance to hand over to
                before = set(display.windows())
                program = subprocess.Popen([path, argument], cwd=work, env=env,
                                           stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                           stderr=subprocess.STDOUT, text=True)
                answered = 0
                deadline = time.monotonic() + 60
                while program.poll() is None and time.monotonic() < deadline:
                    time.sleep(0.5)
                    # Whatever it shows now (after the splash): the message box takes Return.
                    for window in set(display.windows()) - before:
                        display.press_return(window)
                        answered += 1
                if program.poll() is None:
                    program.kill()
                    failures.append(f"{name} {argument}: still running after 60 s")
                    program.wait()
                    continue
                output = program.stdout.read()
                if program.returncode == 0:
                    failures.append(f"{name} {argument}: ended with status 0\n{output}")
                elif program.returncode < 0:
                    failures.append(f"{name} {argument}: killed by signal {-program.returncode}\n{output}")
                elif answered == 0:
                    failures.append(f"{name} {argument}: ended without telling the operator")
                else:
                    print(f"{name} {argument}: status {program.returncode}")
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
