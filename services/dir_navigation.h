// Directory moves of the file selection tool, which keeps a directory text
// of its own (never the process's current directory): the parent directory,
// and a typed name (relative, absolute, or beginning with "..", "." or "~")
// resolved against that directory.
#pragma once

#include <string>

// Changes the directory text to its parent: /data/run and /data/run/ give
// /data, /data gives /. Result 0, or 1 when there is no parent (the text is
// then unchanged).
void io_up_directory(std::string& directory, int& result, int& status);

// Resolves the typed name against the directory. A directory named moves the
// directory there and blanks the name; an existing file named sets
// chosen_file, with the directory moved to the file's own and the name cut to
// the file's. Result 0 done; 1 no such file or directory, or more ".." levels
// than the directory has; 2 ".." followed by a character other than the
// separator. On 1 and 2 the directory and chosen_file keep their values.
void io_changedir(std::string& directory, std::string& name, int& result, bool& chosen_file,
                  int& status);
