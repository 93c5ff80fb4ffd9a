#!/usr/bin/env python3
"""The libraries' layering, read from the built archives.

Every object of a library may need symbols of its own library and of the
libraries in the tiers below it, never of a tier above. The application
subsystems form one tier: they call each other through the routines their
headers name. Arguments: --nm NM, then NAME=ARCHIVE for every library.
"""
import subprocess
import sys

# The allowed order, lowest first; the libraries of one row may call each
# other.
TIERS = [
    ["services"],
    ["maths"],
    ["formats_codecs"],
    ["graphics_x11"],
    ["graphics"],
    ["plot"],
    ["gui"],
    ["formats"],
    ["plot_dialogues"],
    ["display", "imageproc", "diffraction", "detector", "fitting", "series", "shell"],
]
# Strong definitions only: inline functions and template instances are
# defined weakly wherever they are used.
STRONG = set("TDBRG")


def tier_of(name):
    for k, row in enumerate(TIERS):
        if name in row:
            return k
    raise SystemExit(f"layering: library {name} is in no tier of the list")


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
    archives = {}
    args = iter(argv)
    for arg in args:
        if arg == "--nm":
            nm = next(args)
        else:
            name, _, path = arg.partition("=")
            archives[name] = path
    owner = {}
    for name, path in archives.items():
        for _, symbol in symbols(nm, path, True):
            owner.setdefault(symbol, name)
    faults = set()
    for name, path in archives.items():
        here = tier_of(name)
        for member, symbol in symbols(nm, path, False):
            lib = owner.get(symbol)
            if lib is not None and tier_of(lib) > here:
                faults.add((f"{name}/{member} needs {lib}:", symbol))
    if faults:
        faults = sorted(faults)
        names = subprocess.run(["c++filt"], input="\n".join(s for _, s in faults),
                               capture_output=True, text=True).stdout.splitlines()
        for (where, _), symbol in zip(faults, names):
            print(where, symbol)
        print(f"layering: {len(faults)} calls into a higher library")
        return 1
    print(f"layering: {len(archives)} libraries in order")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
