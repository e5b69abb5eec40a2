#!/bin/sh
# codegen-check.sh <bus name> <folder>: the introspection data of the object at /Object of a
# running service, as gdbus reads it, its own interfaces turned into C by gdbus-codegen and
# compiled with the C compiler, warnings as errors, and the whole description as read
# likewise. Exit 77 when gdbus-codegen or GIO's headers are missing.
set -eu
name=$1
out=$2
command -v gdbus-codegen > /dev/null || exit 77
pkg-config --exists gio-2.0 || exit 77
mkdir -p "$out"
gdbus introspect --session --dest "$name" --object-path /Object --xml > "$out/object.xml"
cd "$out"
# The standard interfaces come with GIO; generated code is made for the service's own, as
# a client's build does.
/usr/bin/python3 - object.xml service.xml <<'PY'
import sys
import xml.etree.ElementTree as ET
tree = ET.parse(sys.argv[1])
root = tree.getroot()
for i in list(root.findall("interface")):
    if i.get("name", "").startswith("org.freedesktop.DBus."):
        root.remove(i)
if root.find("interface") is None:
    sys.exit("no interface of the service's own")
tree.write(sys.argv[2])
PY
gdbus-codegen --generate-c-code generated --c-namespace Velloran service.xml
# shellcheck disable=SC2046
${CC:-cc} -std=c11 -Wall -Wextra -Werror -Wno-unused-parameter -c generated.c \
  $(pkg-config --cflags gio-2.0) -o generated.o
# A client that generates code from the whole description as read, standard interfaces and
# all, gets code that compiles too: each interface is described once.
gdbus-codegen --generate-c-code whole --c-namespace Velloran object.xml
# shellcheck disable=SC2046
${CC:-cc} -std=c11 -Wall -Wextra -Werror -Wno-unused-parameter -c whole.c \
  $(pkg-config --cflags gio-2.0) -o whole.o
