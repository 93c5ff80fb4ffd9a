#!/usr/bin/env python3
"""No two source files of the tree share a base name.

A name then says which file it is wherever it stands alone: in an archive
member, a sanitizer's or a profiler's report, a comment or a search. The
base name is the file name without its extension, so x.h and x.cpp of one
folder are one source. Arguments: the project's source folder, then the
folders to look in.
"""
import os
import sys


def main(argv):
    root, folders = argv[0], argv[1:]
    where = {}
    for folder in folders:
        for path, dirs, files in os.walk(os.path.join(root, folder)):
            dirs[:] = sorted(d for d in dirs if d != "corpus")
            for name in files:
                base, ext = os.path.splitext(name)
                if ext in (".cpp", ".h"):
                    where.setdefault(base, set()).add(os.path.relpath(path, root))
    twins = {base: sorted(dirs) for base, dirs in where.items() if len(dirs) > 1}
    for base, dirs in sorted(twins.items()):
        print(f"source names: {base} in {', '.join(dirs)}")
    if twins:
        print(f"source names: {len(twins)} base names in more than one folder")
        return 1
    print(f"source names: {len(where)} base names, each in one folder")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
