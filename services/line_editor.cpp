/*
 * Reads one line of input, either as plain bytes from standard input or key by key in raw mode
 * with editing and file-name completion. Each key goes to Editor::act, which changes the buffer,
 * the length and the cursor together and echoes just enough text and backspaces to keep the
 * terminal in step with them. The helpers work directly on the caller's buffer and length; the
 * closing zero byte is written only when the line ends. TAB splits the line into directory and
 * prefix, adds what the matching names share, and lists them when they share nothing more.
 */
#include "services/line_editor.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "services/raw_terminal.h"

namespace {

constexpr unsigned char key_escape = 27;

void put(char c) { std::fputc(c, stdout); }
void put(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); }
void put(const char* text, int count) {
  if (count > 0) std::fwrite(text, 1, static_cast<std::size_t>(count), stdout);
}
void bell() { put('\a'); }
void flush() { std::fflush(stdout); }

// One byte is kept back for the closing zero: a size of 257 gives 256 characters, a size of 1 or
// less gives none.
int line_capacity(int size) { return std::clamp(size - 1, 0, io_editor_max_line); }

// Shows the prompt and the line again after a listing or a message.
void show_again(const char* prompt, const char* buffer, int length) {
  put(prompt);
  put(buffer, length);
  flush();
}

bool key_is(const unsigned char* key, int k, std::string_view bytes) {
  return k == static_cast<int>(bytes.size()) &&
         std::memcmp(key, bytes.data(), bytes.size()) == 0;
}

void report_unknown(const unsigned char* key, int k) {
  std::printf("\nUn-known sequence with %i character(s)\n", k);
  for (int i = 0; i < k; ++i) {
    if (key[i] >= 41 && key[i] <= 126)
      std::printf("Character %i equals %c\n", i, key[i]);
    else
      std::printf("Character %i equals %i\n", i, key[i]);
  }
}

void report_stat_error(int error, const char* name) {
  const char* text = "ERROR: from stat: unknown ??";
  switch (error) {
    case EACCES: text = "WARNING: from stat: EACCES"; break;
    case EBADF: text = "WARNING: from stat: EBADF"; break;
    case ENAMETOOLONG: text = "WARNING: from stat: ENAMETOOLONG"; break;
    case ENOENT: text = "ERROR: from stat: ENOENT"; break;
    case ENOTDIR: text = "ERROR: from stat: ENOTDIR"; break;
    default: break;
  }
  std::printf("\n%s\nProblem with file or directory: %s \n", text, name);
}

// An open directory, closed on every way out.
class Directory {
 public:
  explicit Directory(const std::string& path) : dir_(opendir(path.c_str())) {}
  ~Directory() {
    if (dir_) closedir(dir_);
  }
  Directory(const Directory&) = delete;
  Directory& operator=(const Directory&) = delete;
  bool open() const { return dir_ != nullptr; }
  // The next entry other than "." and "..", or nullptr.
  const char* next() {
    // The name lies in the directory stream's own storage and may be overwritten by the next call,
    // so callers copy what they keep.
    while (dirent* entry = readdir(dir_)) {
      const char* name = entry->d_name;
      if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0) return name;
    }
    return nullptr;
  }
  // Status of an entry, looked up beside the directory (no change of the
  // working directory).
  bool status(const char* name, struct stat& info) const {
    // With flags 0 a symbolic link is followed: a link to a directory counts as a directory, and a
    // dangling link fails.
    return fstatat(dirfd(dir_), name, &info, 0) == 0;
  }

 private:
  DIR* dir_;
};

bool begins_with(const char* name, const std::string& prefix) {
  // An empty prefix compares no characters and so matches each name, as after a path ending in a
  // slash.
  return std::strncmp(name, prefix.c_str(), prefix.size()) == 0;
}

// Home directory from the user database: the running user when `name` is
// empty, else the named user. False when the database has no entry.
bool home_directory(const std::string& name, std::string& home) {
  const passwd* entry = name.empty() ? getpwuid(getuid()) : getpwnam(name.c_str());
  if (entry == nullptr || entry->pw_dir == nullptr) return false;
  // Copied at once, because a later lookup may overwrite the library's entry.
  home = entry->pw_dir;
  return true;
}

// Appends one character at the end of the line (the cursor is there) and
// shows it.
void append(char c, int& cursor, int& length, char* buffer) {
  // There is no bound check here: callers first make sure that the line has room.
  buffer[length++] = c;
  cursor = length;
  put(c);
}

// The key actions of the editor on one line.
struct Editor {
  const char* prompt;
  int max_line;
  int& length;
  char* buffer;
  // Number of characters before the cursor, 0 to length; the terminal's cursor must stand at the
  // same place.
  int cursor;

  void insert(char c) {
    if (length >= max_line) {
      bell();
      return;
    }
    // Inserting b into "acd" at cursor 1 moves "cd" one place right, writes "bcd" and steps back
    // twice, so that the cursor stands after the b.
    std::memmove(buffer + cursor + 1, buffer + cursor, static_cast<std::size_t>(length - cursor));
    buffer[cursor] = c;
    ++length;
    put(buffer + cursor, length - cursor);
    for (int i = cursor + 1; i < length; ++i) put('\b');
    ++cursor;
  }

  void delete_under_cursor() {
    if (cursor >= length) {
      bell();
      return;
    }
    // Writing the character again only moves the terminal's cursor past it; the deletion before
    // the cursor then does the rest.
    put(buffer[cursor]);
    ++cursor;
    DeletePreviousCharacter(cursor, length, buffer);
  }

  void transpose() {
    if (cursor < 1 || cursor >= length) {
      bell();
      return;
    }
    // With "abc" and the cursor at 1, the step back and the rewritten "ba" leave the cursor at 2,
    // so repeating the key carries the a further right.
    std::swap(buffer[cursor - 1], buffer[cursor]);
    put('\b');
    put(buffer + cursor - 1, 2);
    ++cursor;
  }

  void right() {
    if (cursor >= length) {
      bell();
      return;
    }
    put(buffer[cursor++]);
  }

  void left() {
    if (cursor <= 0) {
      bell();
      return;
    }
    put('\b');
    --cursor;
  }

  // Acts on one key; returns true when it ends the line, with the result.
  bool act(const unsigned char* key, int k, int& result) {
    const unsigned char c = key[0];
    if (k == 1) {
      if (c == '\n' || c == '\r') {
        result = io_editor_return;
        return true;
      }
      if (c == key_escape) {
        result = io_editor_escape;
        return true;
      }
      if (c == 4) delete_under_cursor();
      else if (c == 20) transpose();
      else if ((c >= 32 && c <= 126) || c >= 160) insert(static_cast<char>(c));
      else if (c == 8 || c == 127) DeletePreviousCharacter(cursor, length, buffer);
      else if (c == '\t') {
        // Zero means that completion could not start; when no name matches, CompleteFileName rings
        // the bell itself and returns 1.
        if (CompleteFileName(prompt, max_line, cursor, length, buffer) == 0) bell();
      } else report_unknown(key, k);
      return false;
    }
    if (key_is(key, k, "\x1b[3~")) delete_under_cursor();
    else if (key_is(key, k, "\x1b[A")) put("Up-arrow\n");
    else if (key_is(key, k, "\x1b[B")) put("Down-arrow\n");
    else if (key_is(key, k, "\x1b[C")) right();
    else if (key_is(key, k, "\x1b[D")) left();
    else report_unknown(key, k);
    return false;
  }
};

}  // namespace

int io_read_stdin_linec(int size, int& length, char* buffer) {
  const int max_line = line_capacity(size);
  length = 0;
  int c = 0;
  // Tells an empty line from the end of the input: a last line without its newline still counts as
  // a line, and only an end with nothing before it gives io_editor_ended.
  bool any = false;
  while ((c = std::getchar()) != EOF) {
    any = true;
    if (c == '\n') break;
    if (length < max_line) buffer[length++] = static_cast<char>(c);
  }
  if (size > 0) buffer[length] = '\0';
  return any ? io_editor_return : io_editor_ended;
}

int io_readlinec(const char* prompt, int size, int& length, char* buffer) {
  flush();
  const int max_line = line_capacity(size);
  length = std::clamp(length, 0, max_line);
  if (!io_stdin_is_terminal()) {
    // Shown as at a terminal, so that a run fed from a file reads as typed.
    put(prompt);
    flush();
    const int result = io_read_stdin_linec(size, length, buffer);
    put(buffer, length);
    put('\n');
    flush();
    return result;
  }
  IoRawTerminal raw;
  Editor editor{prompt, max_line, length, buffer, length};
  show_again(prompt, buffer, length);
  // This result stands when a read brings no bytes; act replaces it only for a key that ends the
  // line.
  int result = io_editor_ended;
  bool done = false;
  unsigned char chunk[256];
  while (!done) {
    const int n = io_read_keysc(chunk, static_cast<int>(sizeof chunk));
    if (n <= 0) break;
    int i = 0;
    // One read may bring several keys, as when text is pasted, so each is cut off by its own
    // length and acted on in turn.
    while (i < n && !done) {
      const int k = io_key_length(chunk, i, n);
      done = editor.act(chunk + i, k, result);
      i += k;
    }
    // Keys typed ahead after the end of this line belong to the next one.
    if (i < n) io_unread_keysc(chunk + i, n - i);
    flush();
  }
  if (size > 0) buffer[length] = '\0';
  put('\n');
  flush();
  return result;
}

void DeletePreviousCharacter(int& cursor, int& length, char* buffer) {
  if (cursor <= 0) {
    bell();
    return;
  }
  // With "abcd" and the cursor at 2, b goes: the terminal steps back one, writes "cd" and a blank
  // over the old last d, then steps back three to stand before the c.
  std::memmove(buffer + cursor - 1, buffer + cursor, static_cast<std::size_t>(length - cursor));
  --length;
  --cursor;
  put('\b');
  put(buffer + cursor, length - cursor);
  put(' ');
  for (int i = cursor; i <= length; ++i) put('\b');
}

int CompleteFileName(const char* prompt, int max_line, int& cursor, int& length, char* buffer) {
  // Writing the rest of the line brings the terminal's cursor to the end, where append needs it.
  put(buffer + cursor, length - cursor);
  cursor = length;
  std::string directory, prefix;
  if (TreatPathAndFileName(max_line, length, cursor, buffer, directory, prefix) == 0) return 0;
  Directory dir(directory);
  if (!dir.open()) {
    std::printf("\nProblem openning directory: %s\n", directory.c_str());
    show_again(prompt, buffer, length);
    return 0;
  }
  int matches = 0;
  bool is_directory = false;
  std::string completion;
  while (const char* name = dir.next()) {
    struct stat info {};
    if (!dir.status(name, info)) {
      report_stat_error(errno, name);
      show_again(prompt, buffer, length);
      continue;
    }
    if (!begins_with(name, prefix)) continue;
    if (++matches == 1) {
      completion = name;
      is_directory = S_ISDIR(info.st_mode);
      continue;
    }
    // From the second match on, the completion shrinks to what the names share: "report1" and
    // "report22" leave "report". A shorter name stops the loop at its zero byte, which equals no
    // character of the completion.
    std::size_t common = 0;
    while (common < completion.size() && name[common] == completion[common]) ++common;
    completion.resize(common);
  }
  if (matches == 0) {
    bell();
  } else if (completion.size() > prefix.size()) {
    // Only the part not yet typed is added: for the prefix "sr" and the single directory "src"
    // that is "c/".
    const std::string rest = completion.substr(prefix.size()) + (matches == 1 && is_directory ? "/" : "");
    // A completion that would not fit leaves the line as it is.
    if (length + static_cast<int>(rest.size()) > max_line) {
      bell();
      return 1;
    }
    for (char c : rest) append(c, cursor, length, buffer);
  } else if (matches > 1) {
    ListFiles(prompt, buffer, length, matches, directory, prefix);
  }
  return 1;
}

int TreatPathAndFileName(int max_line, int& length, int& cursor, char* buffer,
                         std::string& directory, std::string& prefix) {
  const std::string_view line(buffer, static_cast<std::size_t>(length));
  std::string path(line);
  const std::size_t tilde = line.find('~');
  if (tilde != std::string_view::npos) {
    const std::size_t slash = line.find('/', tilde + 1);
    const std::string user(line.substr(tilde + 1, slash == std::string_view::npos
                                                      ? std::string_view::npos
                                                      : slash - tilde - 1));
    std::string home;
    // A lone "~" is the running user's home, as for file names elsewhere.
    if (!home_directory(user, home)) return 0;
    if (slash == std::string_view::npos) {
      if (length >= max_line) return 0;
      // The slash goes into the visible line as well as the path, so the two stay in step and the
      // prefix comes out empty.
      append('/', cursor, length, buffer);
      path = home + "/";
    } else {
      path = home + std::string(line.substr(slash));
    }
  }
  // With the home directory /home/user, "~user/doc/re" has become "/home/user/doc/re" here and
  // splits into "/home/user/doc/" and "re".
  const std::size_t last = path.rfind('/');
  if (last == std::string::npos) {
    directory = "./";
    prefix = path;
  } else {
    directory = path.substr(0, last + 1);
    prefix = path.substr(last + 1);
  }
  return 1;
}

void ListFiles(const char* prompt, const char* buffer, int length, int matches,
               const std::string& directory, const std::string& prefix) {
  if (matches > 60) {
    std::printf("\nThere are %i possible files. Do you wish to see them all ? (y or n) ", matches);
    flush();
    // This preset declines the listing when the read brings no key.
    unsigned char answer = 'n';
    unsigned char keys[256];
    const int n = io_read_keysc(keys, static_cast<int>(sizeof keys));
    if (n > 0) answer = keys[0];
    put(static_cast<char>(answer));
    put('\n');
    if (answer != 'y' && answer != 'Y') {
      show_again(prompt, buffer, length);
      return;
    }
  }
  // The directory is read a second time, since completion kept only the common beginning and the
  // count.
  std::vector<std::string> names;
  Directory dir(directory);
  if (dir.open()) {
    while (const char* name = dir.next()) {
      struct stat info {};
      if (dir.status(name, info) && begins_with(name, prefix)) names.emplace_back(name);
    }
  }
  std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return CompareStrings(a.c_str(), b.c_str()) < 0;
  });
  put('\n');
  // Columns left in the row, counting the blank after each name. Three short names take 27 each
  // and bring it to 53, 26 and -1, which ends the row at exactly 80 characters.
  int left = 80;
  for (const std::string& name : names) {
    const int n = static_cast<int>(name.size());
    if (n <= 26) {
      std::printf("%-26s", name.c_str());
      left -= 27;
    } else if (n <= 53) {
      if (left <= 52) put('\n');
      std::printf("%-53s", name.c_str());
      // A name of this width needs 53 columns, so with fewer left it starts a new row. From a full
      // row 27 remain, room for one short name and its blank.
      left = (left <= 52 ? 80 : left) - 53;
    } else {
      if (left <= 79) put('\n');
      std::printf("%-80s", name.c_str());
      left = 0;
    }
    if (left <= 25) {
      put('\n');
      left = 80;
    } else {
      put(' ');
    }
  }
  put('\n');
  show_again(prompt, buffer, length);
}

int CompareStrings(const char* a, const char* b) {
  // As signed values, bytes from 128 up are negative and sort before ASCII; strcmp alone compares
  // them as unsigned and would put them last.
  const signed char first_a = static_cast<signed char>(a[0]);
  const signed char first_b = static_cast<signed char>(b[0]);
  if (first_a != first_b) return first_a < first_b ? -1 : 1;
  return std::strcmp(a, b);
}
