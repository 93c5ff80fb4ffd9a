#!/usr/bin/env python3
"""The libraries' layering, read from the built archives.

Every object of a library may need symbols of its own library and of the
libraries in the rows above its own, never of a row below, nor of a library
its row names as standing beside it; a library that asks nothing needs none
of the prompt entries of the services. Arguments: --nm NM, then
NAME=ARCHIVE for every library.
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
    ("format_dialogues", ()),
    ("io_menus", ()),
    ("plot_dialogues", ()),
    ("display", ()),
    ("imageproc", ()),
    ("detector", ()),
    ("diffraction", ()),
    ("fitting", ()),
    ("series", ("fitting",)),
    ("shell", ()),
]
# The routines of the services that ask at the terminal, or may (a flag
# saying whether to ask): prompts, menus, line and key input, the pager,
# and the opens that ask for a name. Matched on the name before "(".
PROMPTS = frozenset([
    "io_inpi", "io_inpr", "io_inpd", "io_inpl", "io_inps", "io_inpc", "io_inptoken",
    "io_menu", "io_command",
    "io_read", "io_readc", "io_input_token", "io_input_line", "io_input_key", "io_input_keyc",
    "io_readlinec", "io_read_stdin_linec", "io_translate", "io_text", "io_variable",
    "io_open_asciifile", "io_uwrite_rarray", "io_open_logfile", "io_open_inmacro",
    "io_open_outmacro",
])
# The libraries that ask nothing, and the library whose prompt entries they
# may not need although the order lets them call it: the codecs read and
# write what they are given, their questions are their dialogues'.
ASKS_NOTHING = {"formats_codecs": ("services", PROMPTS)}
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


def demangled(symbols):
    """The readable names of the symbols, in their order (as given when the
    demangler is missing or gives another count)."""
    out = subprocess.run(["c++filt"], input="\n".join(symbols), capture_output=True,
                         text=True).stdout.splitlines()
    return out if len(out) == len(symbols) else list(symbols)


def routine(name):
    """The routine's name without its arguments."""
    return name.split("(", 1)[0].strip()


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
        needed = symbols(nm, path, False)
        for member, symbol in needed:
            lib = owner.get(symbol)
            if lib is not None and not may_call(name, lib):
                faults.add((f"{name}/{member} needs {lib}:", symbol))
        if name in ASKS_NOTHING:
            asked, prompts = ASKS_NOTHING[name]
            readable = demangled([symbol for _, symbol in needed])
            for (member, symbol), text in zip(needed, readable):
                if owner.get(symbol) == asked and routine(text) in prompts:
                    faults.add((f"{name}/{member} asks through {asked}:", symbol))
    if faults:
        faults = sorted(faults)
        names = demangled([s for _, s in faults])
        for (where, _), symbol in zip(faults, names):
            print(where, symbol)
        print(f"layering: {len(faults)} calls out of the order")
        return 1
    print(f"layering: {len(archives)} libraries in order")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
