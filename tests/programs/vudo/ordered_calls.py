#!/usr/bin/env python3
"""ordered_calls.py BUS_NAME METHOD[:ARG] ...: sends the calls to Dadu.Dadavivu at /Object one
after the other on one connection without waiting for their answers (so the service receives
them in that order, the later ones while the first runs), then prints one line per answer in
the order the answers came: the method, then the answer's values or the bus error."""
import sys

import dbus
import dbus.mainloop.glib
from gi.repository import GLib


def main():
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    name, calls = sys.argv[1], sys.argv[2:]
    document = dbus.Interface(dbus.SessionBus().get_object(name, "/Object", introspect=False),
                              "Dadu.Dadavivu")
    loop = GLib.MainLoop()
    answers = []

    def handlers(method):
        def answered(*values):
            # One line an answer: a message's own line ends are written as \n.
            text = " ".join(str(v) for v in values).replace("\n", "\\n")
            answers.append(method + " " + text)
            if len(answers) == len(calls):
                loop.quit()

        def failed(error):
            answers.append(method + " error " + error.get_dbus_name())
            if len(answers) == len(calls):
                loop.quit()

        return answered, failed

    for call in calls:
        method, _, arg = call.partition(":")
        answered, failed = handlers(method)
        args = [dbus.Int32(int(arg))] if arg else []
        getattr(document, method)(*args, reply_handler=answered, error_handler=failed,
                                  timeout=120)
    GLib.timeout_add_seconds(150, loop.quit)
    loop.run()
    print("\n".join(answers))
    return 0 if len(answers) == len(calls) else 1


if __name__ == "__main__":
    sys.exit(main())
