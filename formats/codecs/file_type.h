// Recognition of an input file's format from its name, its companion files
// and its first bytes, else from the menu "SELECT FILE FORMAT:".
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

// Sets `format` to the input format name of the file (the names the GUI
// input dispatches on) and, for some formats, `file_name` to the file the
// reader is to open (a companion header, or the data file of a header). The
// extension is taken from the file's own name, never from a directory, and
// companion files count only when they are regular files. retstat: what the
// content checks leave (0 recognised by content), 1 "CANCEL" in the menu;
// otherwise left as the caller set it. Leaving the menu without a choice
// leaves `format` as it was.
void fio_file_type(std::string& file_name, int& retstat, std::string& format, int& status);

// The recognition of fio_file_type without its questions: `format` and
// `file_name` as there when the name or the first bytes tell the format
// (0), or when they cannot be checked (0, the format left as it was). 1: a
// ".kdf" file that is no TARVO file, taken as "BINARY" (the caller warns);
// 2: nothing tells the format (the caller asks).
int fio_recognise_file(std::string& file_name, int& retstat, std::string& format, int& status);

// The recognition with its warning on a ".kdf" file that is no TARVO file,
// but no menu: false, with `format` as it was, where fio_file_type would ask.
bool fio_file_type_known(std::string& file_name, int& retstat, std::string& format, int& status);

// Content checks; each opens the file on the input stream and closes it.
// retstat 0 when the file is of that kind.
// Bruker: the first header line's keyword is "FORMAT " (1 another keyword or
// the end mark, 2 unreadable, else the stream layer's open code).
void fio_is_bruker(std::string_view file_name, int& retstat, int& status);
// TARVO and ADSC: at least 1024 bytes and the first is "{" (1 another first
// byte, -3 fewer bytes, else the stream layer's open code).
void fio_is_tarvo(std::string_view file_name, int& retstat, int& status);
void fio_is_adsc(std::string_view file_name, int& retstat, int& status);

// What the first bytes of a file show it to be, in the words of a warning
// ("a TIFF file", "a keyword-header file ..."), by the same marks as the
// content checks above; empty when no mark is found. For the readers of
// formats without a mark of their own, which would read any bytes as data.
std::string fio_file_looks_like(std::string_view head);

// True, with a warning, when the open file is empty or is no text (a NUL
// byte among its first bytes, or the marks of another format): the text
// readers refuse such a file before their questions, which would otherwise
// take binary bytes for rows of numbers. `what` names the text expected
// ("a text file of numbers").
bool fio_refuse_not_text(std::FILE* file, std::string_view what, int& status);

// The first bytes (at most 4096) of the file open on the input stream or of
// an open file, its position left as it was.
std::string fio_input_head();
std::string fio_file_head(std::FILE* file);
