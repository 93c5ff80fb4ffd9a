#!/usr/bin/env python3
"""The layering check on small made-up archives, read by a stand-in nm."""
import json
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
CHECK = os.path.join(HERE, "layering_check.py")

# Prints the lines of the made-up archive (a JSON file) that nm would give
# for the flags asked.
FAKE_NM = """#!/usr/bin/env python3
import json, sys
archive = json.load(open(sys.argv[-1]))
print("\\n".join(archive["defined" if "--defined-only" in sys.argv else "undefined"]))
"""


def archive(name, defines=(), needs=(), weak=()):
    member = f"{name}.cpp.o"
    return {
        "defined": [f"lib{name}.a:{member}:0000000000000000 T {s}" for s in defines] +
                   [f"lib{name}.a:{member}:0000000000000000 W {s}" for s in weak],
        "undefined": [f"lib{name}.a:{member}:                 U {s}" for s in needs],
    }


class LayeringCheck(unittest.TestCase):
    def run_check(self, archives, *flags):
        with tempfile.TemporaryDirectory() as tmp:
            nm = os.path.join(tmp, "nm")
            with open(nm, "w") as f:
                f.write(FAKE_NM)
            os.chmod(nm, 0o755)
            args = [sys.executable, CHECK, "--nm", nm, *flags]
            for name, content in archives.items():
                path = os.path.join(tmp, f"{name}.json")
                with open(path, "w") as f:
                    json.dump(content, f)
                args.append(f"{name}={path}")
            return subprocess.run(args, capture_output=True, text=True)

    def test_cases(self):
        cases = [
            ("a call down the order passes",
             {"gui": archive("gui", defines=["gs_menu"]),
              "display": archive("display", needs=["gs_menu"])}, 0, []),
            ("a call within a library passes",
             {"display": archive("display", defines=["vso_zoom"], needs=["vso_zoom"])}, 0, []),
            ("a call up the order fails and names the member",
             {"display": archive("display", needs=["vso_draw_cake"]),
              "diffraction": archive("diffraction", defines=["vso_draw_cake"])}, 1,
             ["display/display.cpp.o needs diffraction: vso_draw_cake"]),
            ("detector below diffraction: the scan may read the spline",
             {"detector": archive("detector", defines=["vso_in_spatial"]),
              "diffraction": archive("diffraction", needs=["vso_in_spatial"])}, 0, []),
            ("series may not call fitting, though fitting comes first",
             {"fitting": archive("fitting", defines=["vso_fit"]),
              "series": archive("series", needs=["vso_fit"])}, 1,
             ["series/series.cpp.o needs fitting: vso_fit"]),
            ("nor fitting series",
             {"fitting": archive("fitting", needs=["vso_fs"]),
              "series": archive("series", defines=["vso_fs"])}, 1,
             ["fitting/fitting.cpp.o needs series: vso_fs"]),
            ("a weak definition above owns nothing",
             {"display": archive("display", needs=["inline_helper"]),
              "shell": archive("shell", weak=["inline_helper"])}, 0, []),
            ("the codecs may not ask through the services",
             {"services": archive("services", defines=["_Z7io_menuv"]),
              "formats_codecs": archive("formats_codecs", needs=["_Z7io_menuv"])}, 1,
             ["formats_codecs/formats_codecs.cpp.o asks through services: io_menu()"]),
            ("nor name a file through a routine that may ask for it",
             {"services": archive("services", defines=["io_open_asciifile"]),
              "formats_codecs": archive("formats_codecs", needs=["io_open_asciifile"])}, 1,
             ["formats_codecs/formats_codecs.cpp.o asks through services: io_open_asciifile"]),
            ("a codec reads binary values through the services",
             {"services": archive("services", defines=["_Z11io_inp_2di2v", "io_read_file"]),
              "formats_codecs": archive("formats_codecs",
                                        needs=["_Z11io_inp_2di2v", "io_read_file"])}, 0, []),
            ("the dialogues ask",
             {"services": archive("services", defines=["_Z7io_menuv"]),
              "format_dialogues": archive("format_dialogues", needs=["_Z7io_menuv"])}, 0, []),
        ]
        for name, archives, code, lines in cases:
            with self.subTest(name):
                result = self.run_check(archives)
                self.assertEqual(result.returncode, code, result.stdout + result.stderr)
                for line in lines:
                    self.assertIn(line, result.stdout)

    def test_a_library_with_no_row_is_refused(self):
        result = self.run_check({"extras": archive("extras")})
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("library extras has no row in the order", result.stderr)

    def test_the_whole_build_must_give_every_library_of_the_order(self):
        result = self.run_check({"services": archive("services")}, "--all")
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("no archive given for maths", result.stderr)


if __name__ == "__main__":
    unittest.main()
