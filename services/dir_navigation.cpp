/*
 * Moves a directory held as text, either up to its parent or to wherever a typed name leads. The
 * parent move is pure text work, while a typed name is mostly checked against the file system
 * through entry_kind before anything is changed. The operating system name and the path separator
 * are fetched on each call and select the rules for drives. In io_changedir the forms are tried in
 * a fixed order: blank, ".", absolute, "..", drive, and last a name relative to the directory.
 */
#include "services/dir_navigation.h"

#include <cctype>
#include <string_view>

#include "services/directories.h"
#include "services/file_names.h"
#include "services/line_input.h"
#include "services/status.h"
#include "services/tokens.h"

namespace {

// When the status is already bad, io_system_name leaves the empty name alone and the answer is
// false.
bool on_windows(int& status) {
  std::string os_name;
  std::string machine_name;
  io_system_name(os_name, machine_name, status);
  return used_part(os_name) == "WINDOWS";
}

// Kind of an existing entry: 0 none, 1 a file, 2 a directory.
int entry_kind(const std::string& path, int& status) {
  // Both start values matter, because io_fileexist returns without setting them on a bad status
  // and leaves the kind alone for an absent entry.
  bool exists = false;
  int kind = 0;
  int result = 0;
  io_fileexist(path, exists, kind, result, status);
  return exists ? kind : 0;
}

// The directory and a relative part with one separator between them.
std::string joined(std::string_view directory, std::string_view part, char sep) {
  // "/data" and "run" give "/data/run", "/" and "run" give "/run". An empty directory also gets
  // the separator, so it acts as the root.
  std::string path(directory);
  if (path.empty() || path.back() != sep) path += sep;
  return path + std::string(part);
}

}  // namespace

void io_up_directory(std::string& directory, int& result, int& status) {
  if (st_bad("Subroutine IO_UP_DIRECTORY V0.1", status)) return;
  result = 0;
  const bool windows = on_windows(status);
  const char sep = io_path_separator();
  // A view into the directory text itself, so each assignment below builds a new string from it
  // before replacing the text.
  const std::string_view d = used_part(directory);
  // "C:\" and "C:" become empty with result 0; "C" or a blank text gives result 1.
  if (windows && d.size() <= 3) {
    // A drive root, or a drive letter alone.
    if (d.size() >= 2)
      directory.clear();
    else
      result = 1;
    return;
  }
  if (d.size() <= 1) {
    result = 1;
    return;
  }
  // For "/data/run/" the last separator is at index 9, the final character, so the search resumes
  // before it and finds index 5, giving "/data".
  std::size_t p = d.rfind(sep);
  if (p != std::string_view::npos && p + 1 == d.size())
    p = p == 0 ? std::string_view::npos : d.rfind(sep, p - 1);
  if (p == std::string_view::npos) {
    directory.clear();
  } else if (windows && p == 2) {
    // Three characters keep the separator of the drive root: "C:\run" gives "C:\".
    directory = std::string(d.substr(0, 3));
  } else if (p == 0) {
    directory = std::string(1, sep);
  } else {
    directory = std::string(d.substr(0, p));
  }
}

void io_changedir(std::string& directory, std::string& name, int& result, bool& chosen_file,
                  int& status) {
  if (st_bad("Subroutine IO_CHANGEDIR V0.3", status)) return;
  const bool windows = on_windows(status);
  const char sep = io_path_separator();
  std::string translated;
  int trans_result = 0;
  io_trans_path(name, trans_result, translated, status);
  if (trans_result != 0) {
    // An untranslatable "~" is taken as typed.
    const int start = io_start(used_part(name));
    // io_start counts from 1 and gives less than 1 for a blank name, hence the test before the
    // subtraction.
    translated = start < 1 ? std::string() : std::string(used_part(name).substr(start - 1));
  }
  // Views the translated copy and not the name, so clearing or replacing the name leaves it valid.
  const std::string_view t = used_part(translated);
  result = 0;
  if (t.empty()) return;
  const std::string_view d = used_part(directory);
  // The last separator of the typed name, npos when there is none.
  const std::size_t q = t.size() > 1 ? t.rfind(sep) : std::string_view::npos;
  // With no separator q is npos, and q + 1 wraps to 0, so the whole typed text is returned.
  const auto after_last_sep = [&] { return std::string(t.substr(q + 1)); };

  if (t == "." || (t.size() == 2 && t[0] == '.' && t[1] == sep)) {
    name.clear();
    chosen_file = false;
    return;
  }

  // An absolute name ignores the current directory. "/data/run.dat" as a file gives directory
  // "/data" and name "run.dat".
  if (t.front() == sep) {
    const int kind = entry_kind(std::string(t), status);
    if (kind == 0) {
      result = 1;
    } else if (kind == 1) {
      // A file directly in the root keeps the root as its directory.
      directory = q == 0 ? std::string(1, sep) : std::string(t.substr(0, q));
      name = after_last_sep();
      chosen_file = true;
    } else {
      directory = std::string(t);
      name.clear();
      chosen_file = false;
    }
    return;
  }

  if (t.starts_with("..")) {
    // Count the leading ".." groups.
    std::size_t pos = 0;
    // "../../run" counts 2 levels and leaves pos at 6, where "run" begins.
    int levels = 0;
    while (t.substr(pos).starts_with("..")) {
      // Tested first, so that t[pos + 2] is not read when ".." ends the text.
      if (pos + 2 == t.size()) {
        pos += 2;
      } else if (t[pos + 2] == sep) {
        pos += 3;
      } else {
        result = 2;
        return;
      }
      ++levels;
    }
    // Walk up one separator per level; a trailing separator is no level.
    std::string_view up = d;
    while (up.size() > 1 && up.back() == sep) up.remove_suffix(1);
    // From "/data/run", one level leaves "/data", two leave an empty text that stands for the
    // root, and a third finds no separator and gives 1. Only the view shrinks, so the directory is
    // intact on that return.
    for (int level = 0; level < levels; ++level) {
      const std::size_t p = up.rfind(sep);
      if (p == std::string_view::npos) {
        result = 1;
        return;
      }
      up = up.substr(0, p);
    }
    const std::string_view rest = t.substr(pos);
    if (rest.empty()) {
      directory = up.empty() ? std::string(1, sep) : std::string(up);
      name.clear();
      chosen_file = false;
      return;
    }
    const std::string base = std::string(up) + sep;
    const int kind = entry_kind(base + std::string(rest), status);
    if (kind == 0) {
      result = 1;
    } else if (kind == 1) {
      // From "/data/x", "../run/a.dat" gives "/data/run", while "../a.dat" has no separator after
      // pos and gives "/data/" with its trailing separator, which both routines accept.
      directory =
          base + (q != std::string_view::npos && q >= pos ? std::string(t.substr(pos, q - pos))
                                                          : std::string());
      name = after_last_sep();
      chosen_file = true;
    } else {
      directory = base + std::string(rest);
      name.clear();
      chosen_file = false;
    }
    return;
  }

  if (windows) {
    const bool letter = std::isalpha(static_cast<unsigned char>(t[0])) != 0;
    const bool drive = (t.size() == 1 && letter) || (t.size() == 2 && letter && t[1] == ':') ||
                       (t.size() == 3 && t[1] == ':' && t[2] == '\\');
    if (drive) {
      // "c" and "c:" both become "c:\". This comes before the relative lookup, so on Windows a
      // single letter means a drive even if an entry has that name.
      directory = t.size() == 3 ? std::string(t) : std::string(1, t[0]) + ":\\";
      name.clear();
      chosen_file = false;
      return;
    }
  }

  const int kind = entry_kind(joined(d, t, sep), status);
  if (kind == 0) {
    result = 1;
  } else if (kind == 1) {
    // A plain file name changes neither the directory nor the name; from "/data", "sub/a.dat"
    // gives "/data/sub" and "a.dat".
    if (q != std::string_view::npos) {
      directory = joined(d, t.substr(0, q), sep);
      name = after_last_sep();
    }
    chosen_file = true;
  } else {
    directory = joined(d, t, sep);
    name.clear();
    chosen_file = false;
  }
}
