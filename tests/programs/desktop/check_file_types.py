#!/usr/bin/env python3
"""Each application's setup file is a file type of its own that a file manager opens with that
application: the MIME packages and .desktop entries of programs/ put into a data folder of the
test's own, their caches built by update-mime-database and update-desktop-database, and then
asked through gio, as a desktop asks. Every .desktop entry passes desktop-file-validate.

    check_file_types.py PROGRAMS_SOURCE_FOLDER NAME=PROGRAM ...
"""
import glob
import os
import shutil
import subprocess
import sys
import tempfile

# Program, file extension, MIME type.
TYPES = [
    ("vudo", ".tst", "application/x-velloran-vudo-setup"),
    ("vovur", ".prb", "application/x-velloran-vovur-setup"),
    ("dera", ".arc", "application/x-velloran-dera-setup"),
    ("cavity", ".cav", "application/x-velloran-cavity-setup"),
]
TOOLS = ["update-mime-database", "update-desktop-database", "desktop-file-validate", "gio"]


def main():
    source = sys.argv[1]
    programs = dict(a.split("=", 1) for a in sys.argv[2:])
    failures = []
    missing = [t for t in TOOLS if shutil.which(t) is None]
    if missing:
        print(f"missing tools: {missing}", file=sys.stderr)
        return 1
    with tempfile.TemporaryDirectory() as work:
        share = os.path.join(work, "share")
        packages = os.path.join(share, "mime", "packages")
        applications = os.path.join(share, "applications")
        os.makedirs(packages)
        os.makedirs(applications)
        for f in glob.glob(os.path.join(source, "*", "velloran-*.xml")):
            shutil.copy(f, packages)
        for f in glob.glob(os.path.join(source, "*", "velloran-*.desktop")):
            result = subprocess.run(["desktop-file-validate", f], capture_output=True, text=True)
            if result.returncode != 0 or result.stdout.strip():
                failures.append(f"{os.path.basename(f)}: {result.stdout}{result.stderr}")
            shutil.copy(f, applications)
        subprocess.run(["update-mime-database", os.path.join(share, "mime")], check=True)
        subprocess.run(["update-desktop-database", applications], check=True)
        # The entries' programs are found on PATH, as installed ones are.
        folders = sorted({os.path.dirname(p) for p in programs.values()})
        env = dict(os.environ, XDG_DATA_DIRS=share, XDG_DATA_HOME=os.path.join(work, "home"),
                   XDG_CONFIG_HOME=os.path.join(work, "config"),
                   PATH=os.pathsep.join(folders + [os.environ.get("PATH", "")]))
        for program, extension, mime in TYPES:
            # Some content, so that the type comes from the name and not from emptiness.
            path = os.path.join(work, "sample" + extension)
            with open(path, "wb") as f:
                f.write(b"\xd0\xcf\x11\xe0\x00\x01")
            info = subprocess.run(["gio", "info", "-a", "standard::content-type", path],
                                  capture_output=True, text=True, env=env).stdout
            if f"standard::content-type: {mime}" not in info:
                failures.append(f"{extension}: content type {info.strip()!r}, not {mime}")
            default = subprocess.run(["gio", "mime", mime], capture_output=True, text=True,
                                     env=env).stdout
            first = default.splitlines()[0] if default else ""
            if not first.endswith(f": velloran-{program}.desktop"):
                failures.append(f"{mime}: {first!r}, not velloran-{program}.desktop")
    for f in failures:
        print(f, file=sys.stderr)
    print(f"{len(TYPES)} file types checked, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
