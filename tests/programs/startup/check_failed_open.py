#!/usr/bin/env python3
"""A method application started with a setup file it cannot open tells the operator why, in a
message box of the document's caption, and then ends with a status that is not 0, without its
window staying up. A second start that hands such a file over to the running instance ends at
once, and the running instance tells its operator as its Open would, in a box of the
document's caption. Run on an X display
(xvfb-run): the operator's answer is a Return key sent to every window the program shows,
through Xlib's XSendEvent, so the message box is answered as a person would answer it; the
boxes are told from the splash and the main window by their titles.

    check_failed_open.py NAME=PROGRAM ...
"""
import ctypes
import os
import subprocess
import sys
import tempfile
import time

# What each program is given: a name it cannot open, one per kind of failure; the caption of
# the document's file messages, also those of a file handed over; the application title.
CASES = {
    "vudo": (["missing.tst"], "Vudo", "Transmission Vudo And Free Space Method"),
    "vovur": (["missing.prb"], "Vovur", "Coaxial Vovur Method"),
    "dera": (["missing.arc"], "Dera", "Dera Reflectivity Method"),
}

# How often the display is looked at: a window is up, or a program ended, within a few tens
# of milliseconds; a key lost on a window not yet ready for it is sent again at the next look.
POLL_SECONDS = 0.05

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
        self.x.XFetchName.argtypes = [ctypes.c_void_p, ctypes.c_ulong,
                                      ctypes.POINTER(ctypes.c_char_p)]
        # A window may close between the query and the event sent to it: that is no error here.
        handler_type = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
        self.ignore = handler_type(lambda display, error: 0)
        self.x.XSetErrorHandler.argtypes = [handler_type]
        self.x.XSetErrorHandler(self.ignore)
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

    def name(self, window):
        text = ctypes.c_char_p()
        if not self.x.XFetchName(self.d, window, ctypes.byref(text)) or not text.value:
            return ""
        value = text.value.decode("utf-8", "replace")
        self.x.XFree(text)
        return value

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


def environment(work, bus=None):
    runtime = os.path.join(work, "runtime")
    os.makedirs(runtime, mode=0o700, exist_ok=True)
    env = dict(os.environ, QT_QPA_PLATFORM="xcb", HOME=work,
               XDG_CONFIG_HOME=os.path.join(work, "config"), XDG_RUNTIME_DIR=runtime,
               TamrixIgnoreDefault="YES")
    env.pop("DBUS_SESSION_BUS_ADDRESS", None)  # no other instance to hand over to
    if bus:
        env["DBUS_SESSION_BUS_ADDRESS"] = bus
    return env


def answer_until_ended(display, program, before, caption, seconds=60):
    """Answers every window the program shows with Return until it ends; the titles of the
    windows answered, or None when it is still running after the time given."""
    told = []
    deadline = time.monotonic() + seconds
    while program.poll() is None and time.monotonic() < deadline:
        time.sleep(POLL_SECONDS)
        for window in set(display.windows()) - before:
            # A window is in the tree before its title is set: answered then, a message box
            # would close unseen. It is answered once it is named.
            title = display.name(window)
            if not title:
                continue
            if title == caption:
                told.append(caption)
            display.press_return(window)
    return told if program.poll() is not None else None


def first_start(display, name, path, argument, caption):
    with tempfile.TemporaryDirectory() as work:
        before = set(display.windows())
        program = subprocess.Popen([path, argument], cwd=work, env=environment(work),
                                   stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                   stderr=subprocess.STDOUT, text=True)
        told = answer_until_ended(display, program, before, caption)
        if told is None:
            program.kill()
            program.wait()
            return f"{name} {argument}: still running after 60 s"
        output = program.stdout.read()
        if program.returncode == 0:
            return f"{name} {argument}: ended with status 0\n{output}"
        if program.returncode < 0:
            return f"{name} {argument}: killed by signal {-program.returncode}\n{output}"
        if not told:
            return f"{name} {argument}: ended without a message box titled {caption!r}"
        print(f"{name} {argument}: told in {caption!r}, status {program.returncode}")
        return None


def wait_for_window(display, before, title, seconds=60):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        for window in set(display.windows()) - before:
            if display.name(window) == title:
                return window
        time.sleep(POLL_SECONDS)
    return None


def handed_over(display, name, path, argument, caption, title):
    """A second start hands the file over; the running instance tells its operator."""
    with tempfile.TemporaryDirectory() as work:
        daemon = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                                  stdout=subprocess.PIPE, text=True)
        running = None
        try:
            bus = daemon.stdout.readline().strip()
            if not bus:
                return f"{name}: no session bus for the hand-over"
            env = environment(work, bus)
            # Offline: the running instance asks for no analyzer, whose chooser would hold
            # every call behind it.
            store = os.path.join(work, "config", "Corvane", "Velloran")
            os.makedirs(store)
            with open(os.path.join(store, "registry.txt"), "w") as f:
                f.write("VelloranStore 2\n"
                        f"[Software\\Corvane\\Velloran\\{title}\\Preferences]\n"
                        '"Offline"=dword:00000001\nEnd keys=1 values=1\n')
            before = set(display.windows())
            running = subprocess.Popen([path], cwd=work, env=env, stdin=subprocess.DEVNULL,
                                       stdout=subprocess.DEVNULL, stderr=subprocess.STDOUT)
            # The splash goes by itself; the main window carries the application's title.
            main_title = f"Corvane Velloran ({title})"
            if wait_for_window(display, before, main_title) is None:
                return f"{name}: the first instance shows no window titled {main_title!r}"
            shown = set(display.windows())
            second = subprocess.run([path, os.path.join(work, argument)], cwd=work, env=env,
                                    stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                    stderr=subprocess.STDOUT, text=True, timeout=60)
            if second.returncode != 0:
                return f"{name}: the second start ended with status {second.returncode}"
            box = wait_for_window(display, shown, caption)
            if box is None:
                return f"{name}: the running instance told nothing of {argument}"
            display.press_return(box)
            print(f"{name} {argument}: handed over, told by the running instance")
            return None
        finally:
            if running is not None:
                running.kill()
                running.wait()
            daemon.kill()
            daemon.wait()


def main():
    programs = dict(a.split("=", 1) for a in sys.argv[1:])
    display = Display()
    failures = []
    for name, path in sorted(programs.items()):
        arguments, caption, title = CASES[name]
        for argument in arguments:
            failures.append(first_start(display, name, path, argument, caption))
            failures.append(handed_over(display, name, path, argument, caption, title))
    failures = [f for f in failures if f]
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
