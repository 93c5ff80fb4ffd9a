/*
 * Checks the file-system services: system name, existence and size of files, current directory,
 * listings, name matching and the sorted selection of files. A listing packs its names end to end
 * into one text, and an array of starts, counted from 1, has one entry more than there are names,
 * so that name k ends where the next one starts. io_listfiles adds a match flag for each name and
 * an order array with the numbers of the matching names, sorted. Trouble with a directory is told
 * by the result, while an unusable argument such as a blank name sets the status to 10033.
 */
#include "services/directories.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "services/status.h"
#include "tests/support/capture.h"

namespace fs = std::filesystem;

namespace {

// The destructor removes the whole tree, so a copy going out of scope would delete the directory
// while the original is still in use.
struct TempDir {
  fs::path path;
  explicit TempDir(const std::string& tag)
      : path(fs::temp_directory_path() / ("venso_dir_" + tag + "_" + std::to_string(::getpid()))) {
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~TempDir() {
    std::error_code ignored;
    // A test may have taken permissions away, as the one with the unsearchable directory does, and
    // the entries could not be removed without them. Error codes are used since an exception must
    // not leave a destructor.
    fs::permissions(path, fs::perms::owner_all, ignored);
    fs::remove_all(path, ignored);
  }
  void file(const std::string& name, std::size_t size = 0) const {
    std::ofstream(path / name) << std::string(size, 'x');
  }
};

// A listing with room for `max_files` names.
struct Listing {
  int max_files;
  int result = -1;
  int count = -1;
  std::vector<int> starts;
  std::string names;
  // A plain array, because std::vector<bool> packs its values into bits and cannot be viewed as a
  // span of bool.
  std::unique_ptr<bool[]> match;
  int matched = -1;
  std::vector<int> order;

  // The starts begin as -7, the store as '?' and the counts as -1, values that a listing does not
  // give, so places the call left alone can be recognised. One start more than max is needed for
  // the end of the last name.
  explicit Listing(int max, std::size_t store = 4096)
      : max_files(max),
        starts(static_cast<std::size_t>(max) + 1, -7),
        names(store, '?'),
        match(new bool[static_cast<std::size_t>(max)]()),
        order(static_cast<std::size_t>(max), 0) {}

  std::span<bool> flags() { return {match.get(), static_cast<std::size_t>(max_files)}; }
  // k counts from 1. With a.dat and b.tif listed in this order the starts are 1, 6 and 11, so
  // name(2) takes 11 - 6 = 5 characters from offset 5.
  std::string name(int k) const {
    return names.substr(static_cast<std::size_t>(starts[k - 1] - 1),
                        static_cast<std::size_t>(starts[k] - starts[k - 1]));
  }
  // A set, because the order in which a directory yields its entries is not fixed.
  std::set<std::string> all() const {
    std::set<std::string> s;
    for (int k = 1; k <= count; ++k) s.insert(name(k));
    return s;
  }
  // Entries of order are name numbers from 1, which name takes as they are; only the first matched
  // entries count.
  std::vector<std::string> ordered() const {
    std::vector<std::string> v;
    for (int k = 0; k < matched; ++k) v.push_back(name(order[static_cast<std::size_t>(k)]));
    return v;
  }
};

TEST(Directories, SystemName) {
  int status = st_good_value;
  std::string os, machine;
  io_system_name(os, machine, status);
  EXPECT_EQ(os, "LINUX");
  EXPECT_EQ(machine, "PC");
  EXPECT_EQ(status, st_good_value);
}

TEST(Directories, ExistenceKindAndSize) {
  TempDir dir("exist");
  dir.file("five.dat", 5);
  int status = st_good_value;
  bool exists = false;
  int kind = 0, result = -1;
  // The blanks around the path must be dropped before the lookup, or the file would not be found.
  io_fileexist("  " + (dir.path / "five.dat").string() + "  ", exists, kind, result, status);
  EXPECT_TRUE(exists);
  // Kind 1 is a plain file, kind 2 below a directory.
  EXPECT_EQ(kind, 1);
  EXPECT_EQ(result, 0);
  io_fileexist(dir.path.string(), exists, kind, result, status);
  EXPECT_TRUE(exists);
  EXPECT_EQ(kind, 2);
  kind = 9;
  io_fileexist((dir.path / "absent").string(), exists, kind, result, status);
  EXPECT_FALSE(exists);
  EXPECT_EQ(kind, 9) << "the kind of an absent file is left as it was";

  std::int64_t size = 0;
  io_filesize((dir.path / "five.dat").string(), size, status);
  EXPECT_EQ(size, 5);
  io_filesize((dir.path / "absent").string(), size, status);
  // An absent file is told by the size -1 and is no error: the status stays good.
  EXPECT_EQ(size, -1);
  EXPECT_EQ(status, st_good_value);

  io_fileexist("   ", exists, kind, result, status);
  EXPECT_EQ(status, 10033);
  // The status has to be good again, so that the next 10033 comes from io_filesize and is not left
  // over from the call before.
  status = st_good_value;
  io_filesize("", size, status);
  EXPECT_EQ(status, 10033);
}

TEST(Directories, SizeBeyondFourGigabytesIsExact) {
  // A sparse file: no disk space is used.
  TempDir dir("big");
  const fs::path big = dir.path / "big.raw";
  // 4294967296 + 12345 = 4294979641, which needs more than 32 bits; a size cut to 32 bits would
  // come out as 12345.
  const std::int64_t length = (std::int64_t{1} << 32) + 12345;
  std::ofstream(big).close();
  ASSERT_EQ(::truncate(big.c_str(), length), 0);
  int status = st_good_value;
  std::int64_t size = 0;
  io_filesize(big.string(), size, status);
  EXPECT_EQ(size, length);
}

TEST(Directories, CurrentDirectory) {
  int status = st_good_value;
  int result = -1;
  std::string cwd;
  io_getcwd(result, cwd, status);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(fs::path(cwd), fs::current_path());
}

TEST(Directories, ListsFilesOrDirectoriesWithoutMovingTheProcess) {
  TempDir dir("list");
  dir.file("b.tif");
  dir.file("a.dat");
  fs::create_directory(dir.path / "sub");
  const fs::path before = fs::current_path();
  int status = st_good_value;

  Listing files(10);
  io_directory(true, dir.path.string(), files.max_files, files.result, files.count, files.starts,
               files.names, status);
  EXPECT_EQ(files.result, 0);
  EXPECT_EQ(files.all(), (std::set<std::string>{"a.dat", "b.tif"}));
  // Both names have five characters, so whichever comes first, the end is at 1 + 5 + 5 = 11.
  EXPECT_EQ(files.starts[2], 11) << "just past the last name";
  EXPECT_EQ(files.names.find('?'), std::string::npos) << "store blank-filled";

  Listing dirs(10);
  io_directory(false, dir.path.string(), dirs.max_files, dirs.result, dirs.count, dirs.starts,
               dirs.names, status);
  EXPECT_EQ(dirs.all(), (std::set<std::string>{"sub"}));
  EXPECT_EQ(fs::current_path(), before);
  EXPECT_EQ(status, st_good_value);
}

TEST(Directories, ListingLimits) {
  TempDir dir("limits");
  for (const char* n : {"one", "two", "three"}) dir.file(n);
  int status = st_good_value;

  Listing empty_dir(5);
  TempDir nothing("empty");
  io_directory(true, nothing.path.string(), 5, empty_dir.result, empty_dir.count, empty_dir.starts,
               empty_dir.names, status);
  EXPECT_EQ(empty_dir.result, 0);
  EXPECT_EQ(empty_dir.count, 0);
  // Even an empty listing sets the first start, so the entry at index count is valid as the end of
  // the names.
  EXPECT_EQ(empty_dir.starts[0], 1);

  Listing two(2);
  io_directory(true, dir.path.string(), 2, two.result, two.count, two.starts, two.names, status);
  // Three files with room for two: result 2 tells that names were left out, and the two that fit
  // are still usable.
  EXPECT_EQ(two.result, 2);
  EXPECT_EQ(two.count, 2);

  // A store of 4 characters holds "one" or "two" but never two names.
  Listing small(5, 4);
  io_directory(true, dir.path.string(), 5, small.result, small.count, small.starts, small.names,
               status);
  EXPECT_EQ(small.result, 3);
  // The directory decides which name comes first. After "one" or "two" the next name does not fit,
  // which gives a count of 1; "three" needs five characters and may leave the count at 0.
  EXPECT_LE(small.count, 1);
  // The end may be at most one past the 4 characters of the store, which is 5.
  EXPECT_LE(small.starts[static_cast<std::size_t>(small.count)], 5);

  Listing missing(5);
  io_directory(true, (dir.path / "nothere").string(), 5, missing.result, missing.count,
               missing.starts, missing.names, status);
  // A missing directory is result 1 and not a bad status.
  EXPECT_EQ(missing.result, 1);
  EXPECT_EQ(status, st_good_value);
}

// Runs the body in a child process, as the unprivileged user "nobody" when
// the test runs as root (permissions do not bind root), and returns what
// the body wrote into its text.
template <typename Body>
std::string in_unprivileged_child(Body body) {
  int fds[2];
  if (::pipe(fds) != 0) return "pipe failed";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    // The group has to change first, since a process that has given up root may no longer change
    // its group.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
    // A failed expectation inside the body would be recorded in the child's copy of the test state
    // only, so the body returns a text for the parent to check.
    const std::string text = body();
    // The child ends by _exit and never returns into the test, so the caller's TempDir is removed
    // by the parent alone and output buffered before the fork is not flushed twice.
    const ssize_t written = ::write(fds[1], text.data(), text.size());
    ::_exit(written == static_cast<ssize_t>(text.size()) ? 0 : 3);
  }
  ::close(fds[1]);
  std::string text;
  char buffer[4096];
  ssize_t n = 0;
  // read returns 0 only once no write end is open, which is why the parent has closed its own.
  // Reading to the end before waiting also keeps a child with a long text from blocking on a full
  // pipe.
  while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0)
    text.append(buffer, static_cast<std::size_t>(n));
  ::close(fds[0]);
  int wait_status = 0;
  ::waitpid(pid, &wait_status, 0);
  // Exit code 2 means that the change of user failed, 3 that the text was not written whole.
  EXPECT_TRUE(WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 0) << wait_status;
  return text;
}

TEST(Directories, UnsearchableDirectoryReportsEachEntry) {
  TempDir dir("locked");
  dir.file("hidden.dat");
  // Readable, not searchable, for its owner and for everyone else.
  fs::permissions(dir.path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // Read permission is enough to get the names, but stat on an entry needs search permission on
  // its directory. So hidden.dat is seen, fails with EACCES, is reported and is not counted.
  const std::string text = in_unprivileged_child([&] {
    int status = st_good_value;
    Listing l(5);
    const std::string out = capture_stdout([&] {
      io_directory(true, dir.path.string(), 5, l.result, l.count, l.starts, l.names, status);
    });
    // The count goes first, so the check below can look for it at the very start of the text.
    return "count " + std::to_string(l.count) + "\n" + out;
  });
  EXPECT_EQ(text.rfind("count 0\n", 0), 0u) << text;
  EXPECT_NE(text.find("WARNING: in io_directoryc from stat: EACCES\n"
                      "         Problem file/directory = hidden.dat \n"),
            std::string::npos)
      << text;
}

// Shared by the matching and the file type tests; in the latter, pattern holds the type without
// its dot.
struct MatchCase {
  const char* name;
  const char* text;
  const char* pattern;
  bool match;
};

TEST(Directories, StringMatch) {
  // A star in front takes at least one character, so *.tif refuses ".tif", while a star at the end
  // may take none, so run* accepts "run". In "xabab" the first "ab" is followed by more text, so a
  // match of *ab has to look for its last piece at the end and not at its first occurrence.
  const MatchCase cases[] = {
      {"star alone matches anything", "anything.at.all", "*", true},
      {"star suffix", "a.tif", "*.tif", true},
      {"star takes at least one character", ".tif", "*.tif", false},
      {"prefix star matches the prefix itself", "run", "run*", true},
      {"prefix star", "run1.tif", "run*", true},
      {"prefix star refuses another start", "xrun1", "run*", false},
      {"plain pattern equals", "a", "a", true},
      {"plain pattern is not a prefix", "ab", "a", false},
      {"plain pattern whole", "abc", "abc", true},
      {"trailing piece found at the end", "xabab", "*ab", true},
      {"case counts", "A.TIF", "*.tif", false},
      {"inner piece", "run_007_b.tif", "run*7*tif", true},
      {"inner piece missing", "run_007_b.tif", "run*8*tif", false},
  };
  for (const MatchCase& c : cases) {
    SCOPED_TRACE(c.name);
    int status = st_good_value;
    EXPECT_EQ(io_stringmatch(c.text, c.pattern, status), c.match);
    EXPECT_EQ(status, st_good_value);
  }
  int status = st_good_value;
  // A blank pattern is refused here, whereas io_listfiles takes an empty one as no restriction.
  io_stringmatch("a", " ", status);
  EXPECT_EQ(status, 10033);
}

TEST(Directories, FileType) {
  // The type is what follows the last dot, compared with regard to case, and a dot at the very
  // start does not count.
  const MatchCase cases[] = {
      {"extension", "a.tif", "tif", true},
      {"last extension", "x.y.tif", "tif", true},
      {"case counts", "a.TIF", "tif", false},
      {"a leading dot is no extension", ".tif", "tif", false},
      {"no dot", "tif", "tif", false},
      {"a final dot", "a.", "tif", false},
  };
  for (const MatchCase& c : cases) {
    SCOPED_TRACE(c.name);
    int status = st_good_value;
    EXPECT_EQ(io_filetype(c.text, c.pattern, status), c.match);
  }
}

TEST(Directories, SortIsByCharacterCodeAndStable) {
  // A store made by hand: B, a, A, then two names equal over 132 characters.
  const std::string long_a = std::string(132, 'z') + "2";
  // The long names differ only at character 133, where the one listed first has the greater digit.
  // They keep their listing order, so the comparison ends after 132 characters and equal names are
  // not exchanged.
  const std::string long_b = std::string(132, 'z') + "1";
  const std::vector<std::string> listed = {"B", "a", "A", long_a, long_b, "A!"};
  std::string names;
  std::vector<int> starts;
  for (const std::string& n : listed) {
    starts.push_back(static_cast<int>(names.size()) + 1);
    names += n;
  }
  // The closing entry past the last name; the starts are now 1, 2, 3, 4, 137, 270 and 272.
  starts.push_back(static_cast<int>(names.size()) + 1);
  const int count = static_cast<int>(listed.size());
  std::array<bool, 8> match{};
  match.fill(true);
  std::vector<int> order(8, 0);
  int status = st_good_value;
  io_filesorder(8, count, starts, names, count, match, order, status);
  // Capitals come before small letters by code: A is 65, B 66, a 97 and z 122. The entries are
  // places in the listing counted from 1, so 3 is "A" and 6 is "A!".
  const std::vector<int> expected = {3, 6, 1, 2, 4, 5};  // A, A!, B, a, then listing order
  EXPECT_EQ(std::vector<int>(order.begin(), order.begin() + count), expected);

  // Room for one entry cannot hold the order of six names, so the call is refused with a bad
  // status.
  io_filesorder(1, count, starts, names, count, match, order, status);
  EXPECT_EQ(status, 10033);
}

TEST(Directories, ListFilesFiltersAndSorts) {
  TempDir dir("filter");
  for (const char* n : {"run_2.tif", "run_1.tif", "run_3.dat", "other.tif", "run_0.TIF"})
    dir.file(n);
  // A directory whose name would pass both the type and the pattern, yet it must not appear in any
  // result.
  fs::create_directory(dir.path / "run_dir.tif");
  struct Case {
    const char* name;
    std::vector<std::string> types;
    const char* pattern;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"everything, sorted",
       {},
       "",
       {"other.tif", "run_0.TIF", "run_1.tif", "run_2.tif", "run_3.dat"}},
      {"one type", {"tif"}, "", {"other.tif", "run_1.tif", "run_2.tif"}},
      {"two types", {"tif", "dat"}, "", {"other.tif", "run_1.tif", "run_2.tif", "run_3.dat"}},
      {"type and pattern", {"tif"}, "run*", {"run_1.tif", "run_2.tif"}},
      {"pattern alone", {}, "*.dat", {"run_3.dat"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Listing l(20);
    int status = st_good_value;
    io_listfiles(dir.path.string(), l.max_files, c.types, c.pattern, l.result, l.count, l.flags(),
                 l.matched, l.order, l.starts, l.names, status);
    EXPECT_EQ(status, st_good_value);
    EXPECT_EQ(l.result, 0);
    // The count covers the five plain files whatever the filter; how many of them passed is told
    // by matched.
    EXPECT_EQ(l.count, 5);
    EXPECT_EQ(l.ordered(), c.expected);
  }
}

}  // namespace
