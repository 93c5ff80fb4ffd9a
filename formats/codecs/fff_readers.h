// Item readers of Flexible File Format files: each finds one named item by
// searching from the first record, checks its type and decodes it.
//
// Return state: 0 read whole; -1 larger than the caller's variable, only the
// part that fits was read; 1 no item of that name; 2 the item's type does not
// fit the reader; 3 the item is damaged (its data records are missing or
// cut short, or its header fields are impossible). With 1, 2 and 3 from a
// single-value reader the caller's variable is untouched; an array reader
// that gives 3 may have filled part of the array, whose values are then not
// to be used.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// Strings: `max_length` is the caller's text length; a longer item is cut
// (state -1). The text is set without trailing blanks.
void fio_fread_string(int unit, std::string_view name, int max_length, int& retstat,
                      std::string& text, int& status);
void fio_fread_integer(int unit, std::string_view name, int& retstat, int& value, int& status);
void fio_fread_real(int unit, std::string_view name, int& retstat, float& value, int& status);

// Arrays fill the region from element (1, 1) of an array declared xdim x
// ydim; xnum, ynum give the size filled. Any array item is accepted by any
// array reader. `swap` reverses the bytes of every 4-byte word (the file's
// byte order differs from the machine's): values, integers and the packed
// words of logicals alike.
void fio_fread_rarray(int unit, bool swap, std::string_view name, int xdim, int ydim,
                      int& retstat, int& xnum, int& ynum, float* array, int& status);
void fio_fread_iarray(int unit, bool swap, std::string_view name, int xdim, int ydim,
                      int& retstat, int& xnum, int& ynum, int* array, int& status);
void fio_fread_l1array(int unit, bool swap, std::string_view name, int xdim, int ydim,
                       int& retstat, int& xnum, int& ynum, bool* array, int& status);

// What fio_fread_rarray would give for the item, without reading or storing
// a value and without the line on a larger item: the return state (a file
// cut short within the values included) and the size that would be filled.
void fio_fread_arraycheck(int unit, std::string_view name, int xdim, int ydim, int& retstat,
                          int& xnum, int& ynum, int& status);

// The sizes an array item's header gives (0, 1 or 3 as above; the sizes
// are set only with 0).
void fio_fread_arraysize(int unit, std::string_view name, int& retstat, std::int64_t& xsize,
                         std::int64_t& ysize, int& status);

// Strings of an "as" item into strings[0 ..]: the first min(item string
// length, element_length) characters of each are replaced, the rest of the
// caller's string is kept.
void fio_fread_carray(int unit, std::string_view name, int max_strings, int element_length,
                      int& retstat, int& num_strings, std::span<std::string> strings,
                      int& status);
