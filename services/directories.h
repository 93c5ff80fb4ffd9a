// Directories, file listing and file status: the name of the operating
// system, existence, kind and size of a file, the current directory, and the
// listing of a directory filtered by file type and wildcard pattern and
// sorted by name.
//
// A directory listing is a set of parallel tables: the names one after
// another in one store (no separators, blank beyond the last), and for name k
// (1-based) its start position start_positions[k - 1] in the store (1-based);
// name k runs up to the position before start_positions[k]. The match flags
// and the order refer to names by their number.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "services/line_input.h"

// Operating-system and machine names of this build ("LINUX", "PC").
void io_system_name(std::string& os_name, std::string& machine_name, int& status);

// Operating-system layer of io_system_name: the codes of the two names in
// the tables of io_system_name.
void io_system_namec(int& os_code, int& machine_code);

// Whether the named file (from its first non-blank character) exists, and
// its kind: 1 anything but a directory, 2 a directory (left as it was when
// absent). Result is always 0. A blank name gives 10033.
void io_fileexist(std::string_view file_name, bool& exists, int& kind, int& result, int& status);

// Operating-system layer of io_fileexist.
void io_fileexistc(const char* file_name, bool& exists, int& kind, int& result);

// Size of the named file in bytes (the name without trailing blanks), -1
// when its status cannot be read. A blank name gives 10033.
void io_filesize(std::string_view file_name, std::int64_t& size, int& status);

// Operating-system layer of io_filesize.
void io_filesizec(const char* file_name, std::int64_t& size);

// The current directory: result 0, or 1 (directory empty) when it cannot be
// obtained.
void io_getcwd(int& result, std::string& directory, int& status);

// Operating-system layer of io_getcwd.
void io_getcwdc(int& result, std::string& directory);

// Lists the entries of a directory that are not directories (`files` true)
// or that are (`files` false), "." and ".." left out, in the order the file
// system gives them. `names` is the store: its size is the store length, and
// it is blank-filled first. Result 0 done; 1 the directory cannot be opened;
// 2 more entries than max_files (max_files listed); 3 the store is full (the
// names that fitted listed). start_positions needs max_files + 1 entries
// (else 10001); start_positions[num_files] lies just past the last name.
void io_directory(bool files, std::string_view directory, int max_files, int& result,
                  int& num_files, std::span<int> start_positions, std::string& names, int& status);

// Operating-system layer of io_directory. Entry status is read relative to
// the listed directory, so the process's current directory never changes.
// Entries whose status cannot be read are passed over with a line on the
// standard output.
void io_directoryc(bool files, int max_files, const char* directory, int store_length, int& result,
                   int& num_files, int* start_positions, char* names);

// Sets the match flag of every listed name whose flag is false and whose
// extension equals `file_type`; num_matched counts the true flags after.
// max_files below 2 or a blank type gives 10033.
void io_filestype(int max_files, int num_files, std::span<const int> start_positions,
                  std::string_view names, std::string_view file_type, std::span<bool> match,
                  int& num_matched, int& status);

// True when the name's extension (after its last ".", that "." being neither
// its first nor last character) equals the type exactly. A blank name or
// type gives 10033.
bool io_filetype(std::string_view name, std::string_view file_type, int& status);

// Keeps the match flag true only for the names that match the pattern;
// num_matched counts the flags still true. max_files below 2 gives 10033.
void io_filesmatch(int max_files, int num_files, std::span<const int> start_positions,
                   std::string_view names, std::string_view pattern, std::span<bool> match,
                   int& num_matched, int& status);

// True when the text matches the pattern, in which "*" stands for one or
// more characters and every other character for itself (case counts). A
// blank text or pattern gives 10033.
bool io_stringmatch(std::string_view text, std::string_view pattern, int& status);

// The numbers (1-based) of the matched names in ascending order of their
// first 132 characters, blank-padded, by character code; names equal there
// keep their listing order. max_files below 2 gives 10033.
void io_filesorder(int max_files, int num_files, std::span<const int> start_positions,
                   std::string_view names, int num_matched, std::span<const bool> match,
                   std::span<int> order, int& status);

// Lists the files (not directories) of a directory, keeps those with one of
// the file types (all when there are none) that match the pattern (all when
// it is blank), and sorts them. Returns at once when the listing's result
// is not 0.
void io_listfiles(std::string_view directory, int max_files, io_lines file_types,
                  std::string_view pattern, int& result, int& num_files, std::span<bool> match,
                  int& num_matched, std::span<int> order, std::span<int> start_positions,
                  std::string& names, int& status);
