/*
 * Answers questions about the system, single files and the current directory, and builds filtered,
 * sorted directory listings. Most work is split in two: an outer routine checks the status and
 * trims the text arguments, and a partner whose name ends in "c" makes the system call. A listing
 * is one text store plus a table of start positions, and both filters and the sort read names
 * through listed_name. In io_listfiles the store is filled first, then type matches switch flags
 * on, the pattern switches flags off, and the flagged numbers are sorted. The flags and the order
 * table hold name numbers only; the names themselves never move.
 */
#include "services/directories.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "services/file_names.h"
#include "services/line_input.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "services/tokens.h"

namespace {

// The system-name tables; a code outside them leaves the name unchanged.
constexpr const char* os_names[] = {"IBM-AIX",     "DEC-UNIX",  "HP-UX-9", "HP-UX-10",
                                    "SG-IRIX",     "SG-IRIX64", "LINUX",   "SUN-OS",
                                    "SUN-SOLARIS", "DEC-VMS",   "WINDOWS", "MAC-OSX"};
constexpr const char* machine_names[] = {"IBM-RS6000", "DEC-ALPHA", "HP-700",  "HP-800", "SG-MIPS",
                                         "PC",         "SUN-4",     "DEC-VAX", "MAC"};
// Codes are 1-based places in the tables above: 7 selects "LINUX" and 6 selects "PC". Inserting a
// name earlier in a table means changing its code too.
constexpr int linux_code = 7;
constexpr int pc_code = 6;

// The table length is deduced from the array, so the range check follows when a table grows.
template <std::size_t N>
void name_from_table(const char* const (&table)[N], int code, std::string& name) {
  if (code >= 1 && code <= static_cast<int>(N)) name = table[code - 1];
}

// Name k (1-based) of a listing; empty when the positions lie outside the store.
std::string_view listed_name(std::string_view names, std::span<const int> start_positions, int k) {
  // With start positions 1, 6, 9, name 2 begins at index 5 and ends before index 8, three
  // characters long. Reading entry k as well as k - 1 is why callers first check that the table
  // has one entry more than there are names.
  const std::size_t first = static_cast<std::size_t>(std::max(start_positions[k - 1] - 1, 0));
  const std::size_t last = static_cast<std::size_t>(std::max(start_positions[k] - 1, 0));
  if (first >= names.size() || last <= first) return {};
  return names.substr(first, std::min(last, names.size()) - first);
}

// The checks shared by the filters and the sort: a usable maximum, and tables
// that hold what the listing says.
bool listing_fault(int max_files, int num_files, std::span<const int> start_positions,
                   std::size_t flags, const char* position, int& status) {
  // True means that the status is set and the caller must return. A maximum of 1 is refused as
  // well as zero and negative ones.
  if (max_files <= 1) {
    st_set(io_bad_xtext, position, status);
    return true;
  }
  // A negative count is taken as 0 before the cast, which would otherwise turn it into a huge
  // size.
  const std::size_t n = static_cast<std::size_t>(std::max(num_files, 0));
  if (num_files > max_files || start_positions.size() < n + 1 || flags < n) {
    st_set(io_bad_xdim, position, status);
    return true;
  }
  return false;
}

// Writes with a status of its own, so neither the skipped entry nor a failed write reaches the
// caller's status.
void report_stat_failure(int error, const char* entry_name) {
  int said = st_good_value;
  switch (error) {
    case EACCES:
      io_put("WARNING: in io_directoryc from stat: EACCES\n", said);
      io_put(io_format("         Problem file/directory = %s \n", entry_name), said);
      break;
    case EBADF:
      io_put("WARNING: in io_directoryc from stat: EBADF\n", said);
      break;
    case ENAMETOOLONG:
      io_put("WARNING: in io_directoryc from stat: ENAMETOOLONG\n", said);
      break;
    case ENOENT:
      break;  // removed while being listed
    case ENOTDIR:
      io_put("ERROR: in io_directoryc from stat: ENOTDIR\n", said);
      break;
    default:
      io_put("ERROR: in io_directoryc from stat: unknown ??\n", said);
      break;
  }
}

// The first 132 characters of two names, blank-padded, by character code.
bool name_before(std::string_view a, std::string_view b) {
  // Comparing as unsigned puts bytes above 127 after the ASCII characters. Padding makes "run"
  // come before "run.a", since a blank (32) is below "." (46).
  constexpr std::size_t compared = 132;
  for (std::size_t i = 0; i < compared; ++i) {
    const unsigned char ca = i < a.size() ? static_cast<unsigned char>(a[i]) : ' ';
    const unsigned char cb = i < b.size() ? static_cast<unsigned char>(b[i]) : ' ';
    if (ca != cb) return ca < cb;
  }
  // Equal names must give false: the sort needs a strict order, and this is what lets stable_sort
  // keep their listing order.
  return false;
}

}  // namespace

void io_system_name(std::string& os_name, std::string& machine_name, int& status) {
  if (st_bad("Subroutine IO_SYSTEM_NAME V0.1", status)) return;
  int os_code = 0;
  int machine_code = 0;
  io_system_namec(os_code, machine_code);
  name_from_table(os_names, os_code, os_name);
  name_from_table(machine_names, machine_code, machine_name);
}

// The codes are fixed when the program is built; nothing is asked of the running system.
void io_system_namec(int& os_code, int& machine_code) {
  os_code = linux_code;
  machine_code = pc_code;
}

void io_fileexist(std::string_view file_name, bool& exists, int& kind, int& result, int& status) {
  static constexpr const char* position = "Subroutine IO_FILEEXIST V0.2";
  if (st_bad(position, status)) return;
  const std::string_view text = used_part(file_name);
  const int start = io_start(text);
  if (start < 1) {
    st_set(io_bad_xtext, position, status);
    return;
  }
  // The copy supplies the terminating null that the system call needs and a view does not promise.
  // It also drops leading blanks, which the start position skips.
  const std::string name(text.substr(static_cast<std::size_t>(start - 1)));
  io_fileexistc(name.c_str(), exists, kind, result);
}

void io_fileexistc(const char* file_name, bool& exists, int& kind, int& result) {
  struct stat info {};
  // stat follows symbolic links, so a link to a directory is of kind 2 and a link whose target is
  // gone counts as absent. Any other failure, such as a directory that may not be searched, also
  // reads as absent.
  exists = ::stat(file_name, &info) == 0;
  if (exists) kind = S_ISDIR(info.st_mode) ? 2 : 1;
  result = 0;
}

void io_filesize(std::string_view file_name, std::int64_t& size, int& status) {
  static constexpr const char* position = "Subroutine IO_FILESIZE V0.1";
  if (st_bad(position, status)) return;
  const std::string_view text = used_part(file_name);
  if (io_start(text) < 1) {
    st_set(io_bad_xtext, position, status);
    return;
  }
  // Leading blanks remain part of the name here, unlike in io_fileexist.
  const std::string name(text);
  io_filesizec(name.c_str(), size);
}

void io_filesizec(const char* file_name, std::int64_t& size) {
  struct stat info {};
  // -1 keeps a failure distinct from an empty file, whose size is 0.
  size = ::stat(file_name, &info) == 0 ? static_cast<std::int64_t>(info.st_size) : -1;
}

void io_getcwd(int& result, std::string& directory, int& status) {
  if (st_bad("Subroutine IO_GETCWD V0.1", status)) return;
  // Cleared first because io_getcwdc writes the text only on success.
  directory.clear();
  io_getcwdc(result, directory);
}

void io_getcwdc(int& result, std::string& directory) {
  // One byte more than the longest path, for the terminating null. A longer path makes getcwd fail
  // and gives result 1.
  std::vector<char> area(static_cast<std::size_t>(io_max_path_length) + 1);
  if (::getcwd(area.data(), area.size()) == nullptr) {
    result = 1;
    return;
  }
  directory = area.data();
  result = 0;
}

void io_directory(bool files, std::string_view directory, int max_files, int& result,
                  int& num_files, std::span<int> start_positions, std::string& names, int& status) {
  static constexpr const char* position = "Subroutine IO_DIRECTORY V0.2";
  if (st_bad(position, status)) return;
  // The negative test comes first, since the cast of a negative maximum would give a meaningless
  // size.
  if (max_files < 0 || start_positions.size() < static_cast<std::size_t>(max_files) + 1) {
    st_set(io_bad_xdim, position, status);
    return;
  }
  // Fills the store without resizing it, so the caller must give names its full length beforehand;
  // with an empty string the first entry to be listed already gives result 3.
  std::fill(names.begin(), names.end(), ' ');
  const std::string path(used_part(directory));
  io_directoryc(files, max_files, path.c_str(), static_cast<int>(names.size()), result, num_files,
                start_positions.data(), names.data());
}

void io_directoryc(bool files, int max_files, const char* directory, int store_length, int& result,
                   int& num_files, int* start_positions, char* names) {
  struct DirCloser {
    void operator()(DIR* d) const { ::closedir(d); }
  };
  // Closes the directory on each way out of the routine. The deleter is not called for a null
  // pointer, so a failed open needs no special care.
  const std::unique_ptr<DIR, DirCloser> dir(::opendir(directory));
  if (!dir) {
    // The count and the positions are left unset on this return, so callers must look at the
    // result before using them.
    result = 1;
    return;
  }
  const int dir_fd = ::dirfd(dir.get());
  num_files = 0;
  int store_position = 0;
  result = 0;
  while (const dirent* entry = ::readdir(dir.get())) {
    struct stat info {};
    // The flag 0 follows links: a link to a directory is listed as a directory, and a broken link
    // fails with ENOENT and is passed over without a message.
    if (::fstatat(dir_fd, entry->d_name, &info, 0) != 0) {
      report_stat_failure(errno, entry->d_name);
      continue;
    }
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    // Drops directories when files are wanted, and everything else when directories are wanted.
    if (S_ISDIR(info.st_mode) == files) continue;
    // Tested after the entry has passed the filters, so a directory with exactly max_files
    // suitable entries still gives result 0; only one more gives 2.
    if (num_files >= max_files) {
      result = 2;
      break;
    }
    // Positions count from 1. Listing "a.dat" and then "b" stores 1 and 6, and the closing entry
    // after the loop is 7.
    start_positions[num_files] = store_position + 1;
    const int length = static_cast<int>(std::strlen(entry->d_name));
    // Not negative, because store_position advances only by names that fitted and so stays within
    // store_length.
    const int fitting = std::min(length, store_length - store_position);
    std::memcpy(names + store_position, entry->d_name, static_cast<std::size_t>(fitting));
    if (fitting < length) {
      // The cut name stays in the store, beyond the end of the listing.
      result = 3;
      break;
    }
    store_position += length;
    ++num_files;
  }
  // Marks the end of the last listed name. num_files can equal max_files here, which is why the
  // table needs max_files + 1 entries. After a cut name the position has not advanced, so the cut
  // text lies outside the listing.
  start_positions[num_files] = store_position + 1;
}

void io_filestype(int max_files, int num_files, std::span<const int> start_positions,
                  std::string_view names, std::string_view file_type, std::span<bool> match,
                  int& num_matched, int& status) {
  static constexpr const char* position = "Subroutine IO_FILESTYPE V0.1";
  if (st_bad(position, status)) return;
  if (listing_fault(max_files, num_files, start_positions, match.size(), position, status)) return;
  for (int k = 1; k <= num_files; ++k) {
    bool& flag = match[static_cast<std::size_t>(k - 1)];
    // Names already flagged are not tested again, so repeated calls with different types collect
    // names that have any of them. The caller must clear the flags before the first call.
    if (!flag) flag = io_filetype(listed_name(names, start_positions, k), file_type, status);
  }
  // Counts all the flags, including those set by earlier calls, not just the ones this call added.
  num_matched = static_cast<int>(std::count(match.begin(), match.begin() + num_files, true));
}

bool io_filetype(std::string_view name, std::string_view file_type, int& status) {
  static constexpr const char* position = "Subroutine IO_FILETYPE V0.1";
  if (st_bad(position, status)) return false;
  const std::string_view text = used_part(name);
  const std::string_view type = used_part(file_type);
  if (text.empty() || type.empty()) {
    st_set(io_bad_xtext, position, status);
    return false;
  }
  const std::size_t dot = text.rfind('.');
  // "run.tar.gz" has the type "gz"; ".profile" and "run." have none. The type is given without its
  // dot.
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == text.size()) return false;
  return text.substr(dot + 1) == type;
}

void io_filesmatch(int max_files, int num_files, std::span<const int> start_positions,
                   std::string_view names, std::string_view pattern, std::span<bool> match,
                   int& num_matched, int& status) {
  static constexpr const char* position = "Subroutine IO_FILESMATCH V0.1";
  if (st_bad(position, status)) return;
  if (listing_fault(max_files, num_files, start_positions, match.size(), position, status)) return;
  for (int k = 1; k <= num_files; ++k) {
    bool& flag = match[static_cast<std::size_t>(k - 1)];
    // Only flags already true are tested, so this can narrow a selection but never widen it. The
    // flags must be set before the call.
    if (flag) flag = io_stringmatch(listed_name(names, start_positions, k), pattern, status);
  }
  num_matched = static_cast<int>(std::count(match.begin(), match.begin() + num_files, true));
}

bool io_stringmatch(std::string_view text, std::string_view pattern, int& status) {
  static constexpr const char* position = "Subroutine IO_STRINGMATCH V0.1";
  if (st_bad(position, status)) return false;
  const std::string_view t = used_part(text);
  const std::string_view q = used_part(pattern);
  if (t.empty() || q.empty()) {
    st_set(io_bad_xtext, position, status);
    return false;
  }
  // Without a "*" the pattern is a plain name and must equal the whole text.
  if (q.find('*') == std::string_view::npos) return t == q;

  // i, j: 1-based positions in the pattern and the text; k: the last "*" met.
  // A "*" between pieces takes exactly one character of the text; only the
  // final test lets the text run on.
  const std::size_t m = t.size();
  const std::size_t n = q.size();
  std::size_t i = 1, j = 1, k = 1;
  // Each turn handles the pattern up to its next "*". For "run*.dat" on "run12.dat", the first
  // turn matches "run" and sets i and j to 5, past the "*" and the one character it takes; the
  // second finds no more "*" and compares the ending.
  while (i < n) {
    // The text is used up while the pattern still has characters to match.
    if (j > m) return false;
    const std::size_t star = q.find('*', i - 1);
    // The rest of the pattern must end the text, looking no further back than j. That makes
    // "run*.dat" refuse "run.dat": j is 5, and "dat" does not end with ".dat".
    if (star == std::string_view::npos) return t.substr(j - 1).ends_with(q.substr(i - 1));
    const std::size_t s = star + 1;
    // A "*" at the start of the pattern, or straight after another, has no piece before it and
    // simply takes one character.
    if (s == i) {
      ++i;
      ++j;
      k = s;
      continue;
    }
    const std::string_view piece = q.substr(i - 1, s - i);
    if (i == 1) {
      // Text before the first "*" is anchored to the start, whereas later pieces are searched for.
      if (!t.starts_with(piece)) return false;
      j = s + 1;
    } else {
      const std::size_t found = t.find(piece, j - 1);
      if (found == std::string_view::npos) return false;
      // The piece is taken at its first occurrence from j on. found is 0-based, so found + size +
      // 1 is the 1-based position just after the piece; one more steps over the character the next
      // "*" takes.
      j = found + piece.size() + 2;
    }
    i = s + 1;
    k = s;
  }
  if (q.back() == '*') return true;
  // Reached when a single character follows the last "*", as in "a*b*c", because the loop stops
  // once i equals n. It is compared with the last character of the text.
  const std::size_t tail = n - k;
  return m >= tail && t.substr(m - tail) == q.substr(k);
}

void io_filesorder(int max_files, int num_files, std::span<const int> start_positions,
                   std::string_view names, int num_matched, std::span<const bool> match,
                   std::span<int> order, int& status) {
  static constexpr const char* position = "Subroutine IO_FILESORDER V0.1";
  if (st_bad(position, status)) return;
  // The smaller of the two sizes is checked, because both tables are indexed up to num_files.
  if (listing_fault(max_files, num_files, start_positions, std::min(match.size(), order.size()),
                    position, status))
    return;
  // Collects the flagged numbers in listing order; entries of order beyond them are not written.
  std::size_t filled = 0;
  for (int k = 1; k <= num_files; ++k)
    if (match[static_cast<std::size_t>(k - 1)]) order[filled++] = k;
  // Bounded by the numbers really collected, so a num_matched that is too large cannot make the
  // sort run into unwritten entries. A smaller one leaves the remainder in listing order.
  const std::size_t sorted = std::min(filled, static_cast<std::size_t>(std::max(num_matched, 0)));
  std::stable_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(sorted),
                   [&](int a, int b) {
                     return name_before(listed_name(names, start_positions, a),
                                        listed_name(names, start_positions, b));
                   });
}

void io_listfiles(std::string_view directory, int max_files, io_lines file_types,
                  std::string_view pattern, int& result, int& num_files, std::span<bool> match,
                  int& num_matched, std::span<int> order, std::span<int> start_positions,
                  std::string& names, int& status) {
  if (st_bad("Subroutine IO_LISTFILES V0.1", status)) return;
  io_directory(true, directory, max_files, result, num_files, start_positions, names, status);
  // Results 2 and 3 return here too: a partial listing is neither filtered nor sorted, and the
  // flags and the order are left as they were.
  if (status != st_good_value || result != 0) return;
  // Limited to the size of match so that the fills stay inside it. A match table shorter than the
  // listing is then reported by the check in io_filesorder.
  const std::span<bool> listed =
      match.first(std::min(match.size(), static_cast<std::size_t>(num_files)));
  if (file_types.empty()) {
    std::fill(listed.begin(), listed.end(), true);
    num_matched = num_files;
  } else {
    // Clearing first lets each type add its names: with "dat" and "txt", a name needs just one of
    // the two.
    std::fill(listed.begin(), listed.end(), false);
    for (const std::string& type : file_types)
      io_filestype(max_files, num_files, start_positions, names, type, match, num_matched, status);
  }
  // Must follow the type pass. That pass tests names whose flag is false, so run afterwards it
  // would bring back names the pattern had rejected.
  if (slen(pattern) > 0)
    io_filesmatch(max_files, num_files, start_positions, names, pattern, match, num_matched,
                  status);
  // Uses the count from the last pass that ran, which equals the number of true flags, so all the
  // selected names are sorted.
  io_filesorder(max_files, num_files, start_positions, names, num_matched, match, order, status);
}
