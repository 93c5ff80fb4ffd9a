// The Flexible File Format: a self-describing file of 512-byte records in
// which every item (a string, integer, real, or 2-D array of reals,
// integers, strings or logicals) starts with one readable header record
//
//   "\" name ":" count type value...      blanks ... line feed (byte 512)
//
// naming it, giving its type and the number of data records after it.
// Numbers in headers are 8 lower-case hexadecimal digits in sign-magnitude
// form (8 added to the first digit of a negative number); reals are written
// as their 32-bit pattern taken as a signed integer. Array data records hold
// 128 four-byte values (writer's byte order), 31 logicals packed to a word,
// or 512 characters, X fastest, the last record filled with zeros.
//
// Item writers take the record number of the item's header and advance it
// past the item. A failed record write writes an error line and sets
// 181010: a full disk never passes for a complete file.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

inline constexpr int fff_record_length = 512;
inline constexpr int fff_values_per_record = 128;
inline constexpr int fff_logicals_per_word = 31;

// Sign-magnitude hexadecimal form of a 32-bit integer (8 characters);
// -2147483648 has no magnitude in 31 bits and gives "00000000".
std::string io_itohex(int value);
// The same form of a real's bit pattern; -0.0 gives "00000000".
std::string io_rtohex(float value);
// Reads the first min(used length, 8) characters; only a text of 8 or more
// characters whose first digit exceeds 7 is negative.
int io_hextoi(std::string_view text);
float io_hextor(std::string_view text);

// 31 logicals to a non-negative integer, logical k in bit k - 1, and back.
int io_pack_integer(std::span<const bool, fff_logicals_per_word> logicals);
void io_unpack_integer(int value, std::span<bool, fff_logicals_per_word> logicals);

// Mask words: n <= 32 values (non-zero = set), value i in bit i. Unpacking
// consumes the caller's word.
void io_pack32c(int n, const int* values, int& word);
void io_unpack32c(int& word, int n, int* values);

// Single-value header records of `length` bytes (the writers pass 512):
// header fields, blanks, a line feed last. A text longer than the record
// holds is cut to fit; a name that leaves no room gives 180009.
void io_encode_string(std::string_view name, std::string_view text, int length, char* record,
                      int& status);
void io_encode_integer(std::string_view name, int value, int length, char* record, int& status);
void io_encode_real(std::string_view name, float value, int length, char* record, int& status);

// Item writers on a file of 512-byte records open on `unit`.
void io_fwrite_string(int unit, std::string_view name, std::string_view text, int& record,
                      int& status);
void io_fwrite_integer(int unit, std::string_view name, int value, int& record, int& status);
void io_fwrite_real(int unit, std::string_view name, float value, int& record, int& status);

// The region xstrelm..xendelm x ystrelm..yendelm (1-based, inclusive) of an
// array declared xmaxdat x ymaxdat. An empty region writes a header with no
// data records; a region outside the array gives 180005 (X) or 180006 (Y).
void io_fwrite_rarray(int unit, std::string_view name, int xmaxdat, int ymaxdat, int xstrelm,
                      int ystrelm, int xendelm, int yendelm, const float* array, int& record,
                      int& status);
void io_fwrite_iarray(int unit, std::string_view name, int xmaxdat, int ymaxdat, int xstrelm,
                      int ystrelm, int xendelm, int yendelm, const int* array, int& record,
                      int& status);
void io_fwrite_l1array(int unit, std::string_view name, int xmaxdat, int ymaxdat, int xstrelm,
                       int ystrelm, int xendelm, int yendelm, const bool* array, int& record,
                       int& status);
// Strings first..last (1-based) as strings of the greatest used length m
// among them; max_strings, the declared size, is not used.
void io_fwrite_carray(int unit, std::string_view name, int max_strings, int first, int last,
                      std::span<const std::string> strings, int& record, int& status);

// Finds the header record of the item `name` from start_record on (the search
// moves forward only and ends at the end of the file). Found: type is the
// first character of the type code, item_record its header record and
// type_position the 1-based position of the type code (name length + 11).
// Not found: "INFO: File item not found: " and the name, type "!".
void fio_fread_searchitem(int unit, std::string_view name, int start_record, bool& found,
                          char& type, int& item_record, int& type_position, int& status);
