// File names and paths: taking names apart, proposing output names, and
// translating a leading "~" into a home directory.
//
// Names are used without their trailing blanks; an empty result stands for a
// blank one. Only the home-directory routines (the environment and the user
// database) and the files-read record of the output proposal look outside
// the text; none of them sets a bad status.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The longest translated path accepted (the system's path limit).
inline constexpr int io_max_path_length = 4095;

// The path separator: a backslash when the system name is "WINDOWS", else "/".
char io_path_separator();

// The text after the last path separator; all of it when there is none,
// empty when the separator ends the path.
void io_nodirpath(std::string_view path, std::string& file_name, int& status);

// The text up to and including the last path separator; empty when none.
void io_dirpath(std::string_view path, std::string& directory, int& status);

// The text after the last "." of the whole name, a "." in a directory
// included; empty when there is none or the "." ends the name.
void io_extension(std::string_view name, std::string& extension, int& status);

// The text before the last "." (directory kept); empty when the name has no
// "." or starts with its last one. Callers rely on the empty result to fall
// back to a default.
void io_noextension(std::string_view name, std::string& stem, int& status);

// io_noextension of io_nodirpath of the path.
void io_basename(std::string_view path, std::string& base, int& status);

// Replaces the extension: the name before its last "." (all of it when none),
// ".", then the new extension without a leading ".". Result is always 0.
void io_fileextension(std::string_view input_name, std::string_view extension, int& result,
                      std::string& output_name, int& status);

// Proposes an output name: the input without its extension (keeping its
// directory only with keep_path) followed directly by `extension`; the
// default name when that stem is empty. A name that is the input file
// itself, or a file the run has read, is never proposed, so that a Return
// cannot replace it: io_unread_output_name derives another.
void io_outfile(bool keep_path, std::string_view input_name, std::string_view extension,
                std::string_view default_name, std::string& output_name, int& status);

// Replaces an output name that is the file `input_name` names, or a file the
// run has read (io_note_file_read), compared as files, by one derived from
// it: "_out" (then "_out2", ...) before its last extension. Any other name
// is left as it is.
void io_unread_output_name(std::string_view input_name, std::string& output_name);

// Notes that the run has read the named file (as device and inode, so that
// any spelling or link of it is known again); a name that is no file is not
// noted.
void io_note_file_read(std::string_view name);

// Notes a raw file of a series the run works on, by its device and inode:
// an output opened on it afterwards (by any name, link or hard link) is
// refused (io_series_member_file).
void io_note_series_member(std::uint64_t device, std::uint64_t inode);

// True when the file `path` stands for exists and is one noted by
// io_note_series_member.
bool io_series_member_file(const std::string& path);

// 1-based position of the last `character` in the whole text (trailing
// blanks included); -1 when absent or the text is empty.
int io_lastoccurence(char character, std::string_view text);

// Translates a path beginning with "~" (the running user's home) or "~user"
// (that user's home); other paths lose only their leading blanks. Result 0
// done or nothing to do, otherwise the code of io_userpath, or 2 when the
// translation is longer than io_max_path_length; the output then keeps the
// untranslated path.
void io_trans_path(std::string_view input_path, int& result, std::string& output_path,
                   int& status);

// Home directory of a tilde part: "~" alone is the running user (HOME when it
// is set, else the user database), "~name" the user `name`. Result 0 found,
// 1 no such user, 2 too long, 3 the part holds "/", 4 blank or one character
// other than "~".
void io_userpath(std::string_view tilde_part, int& result, std::string& home_directory,
                 int& status);

// Login name of the real user id; "*** UNKNOWN ***" and -1 when the user
// database has no name for it.
void io_loginname(std::string& login_name, int& user_id, int& status);

// Home directory of a user from the user database: result 0 found, 1 no such
// user, 2 too long.
void io_homedir(std::string_view user_name, int& result, std::string& home_directory,
                int& status);

// Operating-system layer of io_homedir: the home directory cut at `room`
// characters; result 0, 1 no such user, 2 as long as `room` or longer.
void io_homedirc(const char* user_name, int& result, std::string& home_directory, int room);

// Operating-system layer of io_loginname: found 0 with the name cut at
// `room` characters, -1 when the user has no entry or an empty name.
void io_loginnamec(int& found, int& user_id, std::string& login_name, int room);
