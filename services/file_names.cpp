/*
 * Takes file names apart, builds output names from input names and expands a leading "~" to a home
 * directory. An output name goes from io_outfile to io_unread_output_name, which tries marked
 * variants when the name stands for a file that was read. That test compares device and inode, not
 * spelling, with a set kept in vso_services_kept, so io_note_file_read must have run for the
 * inputs beforehand. Expansion runs from io_trans_path through io_userpath and io_homedir to the
 * user database. Routines with a status argument first ask st_bad and return with their outputs
 * untouched when it is true.
 */
#include "services/file_names.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <vector>

#include "services/directories.h"
#include "services/line_input.h"
#include "services/services_kept.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "services/tokens.h"

namespace {

// One user-database entry, by name or (with a null name) by the real user id.
// Only the two fields used here are kept.
struct UserEntry {
  bool found = false;
  std::string name;
  std::string home;
};

UserEntry lookup_user(const char* name) {
  UserEntry entry;
  const long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 1024);
  passwd record{};
  passwd* result = nullptr;
  // ERANGE means the buffer was too small, so it doubles and the call repeats, up to 1 MiB: a
  // start of 1024 gets there in ten doublings and is tried once at that size.
  for (;;) {
    const int error = name != nullptr
                          ? getpwnam_r(name, &record, buffer.data(), buffer.size(), &result)
                          : getpwuid_r(getuid(), &record, buffer.data(), buffer.size(), &result);
    if (error != ERANGE || buffer.size() >= (std::size_t{1} << 20)) break;
    buffer.resize(buffer.size() * 2);
  }
  // Null covers both an unknown user and a failed look-up. The fields of `record` point into
  // `buffer`, so they are copied to strings before it goes.
  if (result == nullptr) return entry;
  entry.found = true;
  entry.name = record.pw_name != nullptr ? record.pw_name : "";
  entry.home = record.pw_dir != nullptr ? record.pw_dir : "";
  return entry;
}

}  // namespace

char io_path_separator() {
  int status = st_good_value;
  std::string os_name;
  std::string machine_name;
  io_system_name(os_name, machine_name, status);
  return used_part(os_name) == "WINDOWS" ? '\\' : '/';
}

void io_nodirpath(std::string_view path, std::string& file_name, int& status) {
  if (st_bad("Subroutine IO_NODIRPATH V0.1", status)) return;
  const std::string_view text = used_part(path);
  const std::size_t p = text.rfind(io_path_separator());
  file_name = std::string(p == std::string_view::npos ? text : text.substr(p + 1));
}

void io_dirpath(std::string_view path, std::string& directory, int& status) {
  if (st_bad("Subroutine IO_DIRPATH V0.1", status)) return;
  const std::string_view text = used_part(path);
  const std::size_t p = text.rfind(io_path_separator());
  // The separator stays with the directory, so this part followed by io_nodirpath's result gives
  // the used text back.
  directory = p == std::string_view::npos ? std::string() : std::string(text.substr(0, p + 1));
}

void io_extension(std::string_view name, std::string& extension, int& status) {
  if (st_bad("Subroutine IO_EXTENSION V0.1", status)) return;
  const std::string_view text = used_part(name);
  const std::size_t p = text.rfind('.');
  extension = p == std::string_view::npos ? std::string() : std::string(text.substr(p + 1));
}

void io_noextension(std::string_view name, std::string& stem, int& status) {
  if (st_bad("Subroutine IO_NOEXTENSION V0.1", status)) return;
  const std::string_view text = used_part(name);
  const std::size_t p = text.rfind('.');
  // A name with no dot, or with its only dot in front, gives an empty stem, for which io_outfile
  // takes its default name. "a.b.fit" gives "a.b".
  stem = p == std::string_view::npos || p == 0 ? std::string() : std::string(text.substr(0, p));
}

void io_basename(std::string_view path, std::string& base, int& status) {
  if (st_bad("Subroutine IO_BASENAME V0.1", status)) return;
  std::string file_name;
  io_nodirpath(path, file_name, status);
  io_noextension(file_name, base, status);
}

void io_fileextension(std::string_view input_name, std::string_view extension, int& result,
                      std::string& output_name, int& status) {
  if (st_bad("Subroutine IO_FILEEXTENSION V0.1", status)) return;
  const std::string_view text = used_part(input_name);
  const std::size_t p = text.rfind('.');
  std::string_view new_extension = used_part(extension);
  // The dot is added below, so "fit" and ".fit" give the same name; only one leading dot is
  // dropped.
  if (!new_extension.empty() && new_extension.front() == '.') new_extension.remove_prefix(1);
  output_name = std::string(p == std::string_view::npos ? text : text.substr(0, p));
  output_name += '.';
  output_name += new_extension;
  result = 0;
}

namespace {

using FileId = std::pair<std::uint64_t, std::uint64_t>;

// The device and inode of the file a name stands for, a leading "~"
// translated; false when it names no file.
bool file_id(std::string_view name, FileId& id) {
  int translated = 0, status = st_good_value;
  std::string path;
  io_trans_path(name, translated, path, status);
  struct stat info {};
  if (translated != 0 || status != st_good_value || path.empty() ||
      stat(path.c_str(), &info) != 0)
    return false;
  id = {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
  return true;
}

// The output name may not replace the input, nor any file the run read.
bool taken(const std::string& name, std::string_view input_name) {
  FileId output{}, input{};
  // A name with no file behind it cannot overwrite anything, so it is free.
  if (!file_id(name, output)) return false;
  if (file_id(used_part(input_name), input) && input == output) return true;
  return vso_services_kept().files_read.count(output) > 0;
}

// `name` with `mark` before the extension of its last component.
std::string marked(const std::string& name, const std::string& mark) {
  const std::size_t slash = name.rfind('/');
  const std::size_t dot = name.rfind('.');
  // A dot in a directory name does not count: "a.d/b" becomes "a.d/b_out", while "a/b.fit" becomes
  // "a/b_out.fit".
  const bool has_extension = dot != std::string::npos &&
                             (slash == std::string::npos || dot > slash + 1);
  return has_extension ? name.substr(0, dot) + mark + name.substr(dot) : name + mark;
}

}  // namespace

void io_note_file_read(std::string_view name) {
  FileId id{};
  // The file must exist at this call, since its device and inode are read now; a name that leads
  // to no file is passed over.
  if (file_id(used_part(name), id)) vso_services_kept().files_read.insert(id);
}

void io_note_series_member(std::uint64_t device, std::uint64_t inode) {
  vso_services_kept().series_members.insert({device, inode});
}

bool io_series_member_file(const std::string& path) {
  const auto& members = vso_services_kept().series_members;
  // Saves a stat call when no series member was noted. The path is taken as it stands, with no "~"
  // expanded.
  if (members.empty()) return false;
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return false;
  return members.count({static_cast<std::uint64_t>(info.st_dev),
                        static_cast<std::uint64_t>(info.st_ino)}) > 0;
}

void io_outfile(bool keep_path, std::string_view input_name, std::string_view extension,
                std::string_view default_name, std::string& output_name, int& status) {
  if (st_bad("Subroutine IO_OUTFILE V0.1", status)) return;
  std::string stem;
  if (keep_path)
    io_noextension(input_name, stem, status);
  else
    io_basename(input_name, stem, status);
  // The extension is appended as given, so it must bring its own dot: "/d/a.fit" with ".tbl" gives
  // "/d/a.tbl" when the path is kept and "a.tbl" otherwise.
  output_name = stem.empty() ? std::string(used_part(default_name)) : stem + std::string(used_part(extension));
  io_unread_output_name(input_name, output_name);
}

void io_unread_output_name(std::string_view input_name, std::string& output_name) {
  if (!taken(output_name, input_name)) return;
  const std::string proposed(used_part(output_name));
  for (int k = 1; k < 100; ++k) {
    // Each try starts from the proposed name, so marks do not pile up: "a.fit" leads to
    // "a_out.fit", then "a_out2.fit", up to "a_out99.fit".
    output_name = marked(proposed, k == 1 ? "_out" : "_out" + std::to_string(k));
    if (!taken(output_name, input_name)) return;
  }
}

int io_lastoccurence(char character, std::string_view text) {
  // Positions are 1-based and absence is -1, not 0.
  const std::size_t p = text.rfind(character);
  return p == std::string_view::npos ? -1 : static_cast<int>(p) + 1;
}

void io_trans_path(std::string_view input_path, int& result, std::string& output_path,
                   int& status) {
  if (st_bad("Subroutine IO_TRANS_PATH V0.4", status)) return;
  result = 0;
  const std::string_view text = used_part(input_path);
  const int start = io_start(text);
  if (start < 1) {
    output_path.clear();
    return;
  }
  const std::string_view path = text.substr(static_cast<std::size_t>(start - 1));
  if (path.size() > static_cast<std::size_t>(io_max_path_length)) {
    result = 2;
    return;
  }
  // From here on output_path holds the name unexpanded, and a later failure leaves it so with a
  // non-zero result.
  output_path = std::string(path);
  if (path.front() != '~') return;

  // "~/x.fit" splits into "~" and "/x.fit"; with the home "/h" the result is "/h/x.fit". Without a
  // slash the whole text is the tilde part.
  const std::size_t slash = path.find('/');
  const std::string_view tilde_part = path.substr(0, slash);
  const std::string_view rest = slash == std::string_view::npos ? "" : path.substr(slash);
  std::string home;
  int code = 0;
  io_userpath(tilde_part, code, home, status);
  if (code != 0) {
    io_write("WARNING: Problem obtaining home directory information", status);
    result = code;
    return;
  }
  const std::string_view home_used = used_part(home);
  if (home_used.size() + rest.size() > static_cast<std::size_t>(io_max_path_length)) {
    result = 2;
    return;
  }
  output_path = std::string(home_used) + std::string(rest);
}

// Result codes: 0 found, 1 no such user, 2 home too long, 3 a slash in the part, 4 nothing after
// the first character.
void io_userpath(std::string_view tilde_part, int& result, std::string& home_directory,
                 int& status) {
  if (st_bad("Subroutine IO_USERPATH V0.1", status)) return;
  const std::string_view part = used_part(tilde_part);
  if (part == "~") {
    // HOME first, so a run (and a test) can be given a home of its own.
    const char* home = std::getenv("HOME");
    // An empty HOME counts as unset and falls through to the user database.
    if (home != nullptr && home[0] != '\0') {
      result = std::strlen(home) > static_cast<std::size_t>(io_max_path_length) ? 2 : 0;
      if (result == 0) home_directory = home;
      return;
    }
    std::string login_name;
    int user_id = 0;
    io_loginname(login_name, user_id, status);
    io_homedir(login_name, result, home_directory, status);
    return;
  }
  if (part.find('/') != std::string_view::npos) {
    result = 3;
    return;
  }
  if (part.size() < 2) {
    result = 4;
    return;
  }
  // The first character is the "~" of the caller's path.
  io_homedir(part.substr(1), result, home_directory, status);
}

void io_loginname(std::string& login_name, int& user_id, int& status) {
  if (st_bad("Subroutine IO_LOGINNAME V0.1", status)) return;
  login_name.clear();
  int found = -1;
  int real_id = -1;
  io_loginnamec(found, real_id, login_name, io_max_path_length);
  if (found == 0 && !login_name.empty()) {
    user_id = real_id;
  } else {
    login_name = "*** UNKNOWN ***";
    user_id = -1;
  }
}

void io_homedir(std::string_view user_name, int& result, std::string& home_directory,
                int& status) {
  if (st_bad("Subroutine IO_HOMEDIR V0.1", status)) return;
  // Cleared first, so a failed look-up does not leave an earlier home in place.
  home_directory.clear();
  const std::string name(used_part(user_name));
  io_homedirc(name.c_str(), result, home_directory, io_max_path_length + 1);
}

void io_homedirc(const char* user_name, int& result, std::string& home_directory, int room) {
  const UserEntry entry = lookup_user(user_name);
  if (!entry.found) {
    result = 1;
    return;
  }
  const std::size_t limit = room > 0 ? static_cast<std::size_t>(room) : 0;
  home_directory = entry.home.substr(0, limit);
  // `room` is one more than the longest home accepted: with 5, "/abc" gives 0 and "/abcd" gives 2,
  // though its five characters are still stored. Hence io_homedir passes io_max_path_length + 1.
  result = entry.home.size() >= limit ? 2 : 0;
}

// `found` is 0 on success and -1 on failure; the user id is set in both cases.
void io_loginnamec(int& found, int& user_id, std::string& login_name, int room) {
  user_id = static_cast<int>(getuid());
  const UserEntry entry = lookup_user(nullptr);
  if (!entry.found || entry.name.empty()) {
    found = -1;
    return;
  }
  found = 0;
  login_name = entry.name.substr(0, room > 0 ? static_cast<std::size_t>(room) : 0);
}
