#!/usr/bin/env python3
"""The libraries' layering, read from the built archives.

Every object of a library may need symbols of its own library and of the
libraries in the rows above its own, never of a row below, nor of a library
its row names as standing beside it. Arguments: --nm NM, then NAME=ARCHIVE
for every library.
"""
import subprocess
import sys

# The allowed order, lowest first, one row per library: the library, then
# the libraries above it in the order that it must not call all the same
# (they stand side by side: neither calls the other).
ORDER = [
    ("services", ()),
    ("maths", ()),
    ("formats_codecs", ()),
    ("graphics_x11", ()),
    ("graphics", ()),
    ("plot", ()),
    ("gui", ()),
    ("formats", ()),
    ("plot_dialogues", ()),
    ("display", ()),
    ("imageproc", ()),
    ("detector", ()),
    ("diffraction", ()),
    ("fitting", ()),
    ("series", ("fitting",)),
    ("shell", ()),
]
# Strong definitions only: inline functions and template instances are
# defined weakly wherever they are used.
STRONG = set("TDBRG")


def row_of(name):
    for k, (library, _) in enumerate(ORDER):
        if library == name:
            return k
    raise SystemExit(f"layering: library {name} has no row in the order")


def may_call(name, other):
    """True when library `name` may need a symbol defined in `other`."""
    if name == other:
        return True
    if other in ORDER[row_of(name)][1]:
        return False
    return row_of(other) < row_of(name)


def symbols(nm, archive, defined):
    flags = ["--defined-only"] if defined else ["--undefined-only"]
    out = subprocess.run([nm, "-A", "-g", *flags, archive], capture_output=True, text=True,
                         check=True).stdout
    found = []
    for line in out.splitlines():
        where, _, rest = line.partition(": ")
        if not rest:
            where, _, rest = line.rpartition(":")
        fields = rest.split()
        if len(fields) < 2:
            continue
        kind, symbol = fields[-2], fields[-1]
        member = where.split(":")[-1]
        if defined and kind not in STRONG:
            continue
        if not defined and kind != "U":
            continue
        found.append((member, symbol))
    return found


def main(argv):
    nm = "nm"
    whole = False
    archives = {}
    args = iter(argv)
    for arg in args:
        if arg == "--nm":
            nm = next(args)
        elif arg == "--all":
            whole = True
        else:
            name, _, path = arg.partition("=")
            archives[name] = path
    for name in archives:
        row_of(name)
    missing = [library for library, _ in ORDER if library not in archives]
    if whole and missing:
        raise SystemExit(f"layering: no archive given for {', '.join(missing)}")
    owner = {}
    for name, path in archives.items():
        for _, symbol in symbols(nm, path, True):
            owner.setdefault(symbol, name)
    faults = set()
    for name, path in archives.items():
        for member, symbol in symbols(nm, path, False):
            lib = owner.get(symbol)
            if lib is not None and not may_call(name, lib):
                faults.add((f"{name}/{member} needs {lib}:", symbol))
    if faults:
        faults = sorted(faults)
        names = subprocess.run(["c++filt"], input="\n".join(s for _, s in faults),
                               capture_output=True, text=True).stdout.splitlines()
        if len(names) != len(faults):
            names = [s for _, s in faults]
        for (where, _), symbol in zip(faults, names):
            print(where, symbol)
        print(f"layering: {len(faults)} calls out of the order")
        return 1
    print(f"layering: {len(archives)} libraries in order")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
