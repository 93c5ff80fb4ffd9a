// The mask file (".msk"): one bit per element of the defined size, packed
// into little-endian 32-bit words row by row behind a 1024-byte header whose
// first four words are the character codes of "MASK", then the X and Y sizes.
// The mask in memory holds one byte per element of the program arrays, true
// for an element masked off.
#pragma once

#include <string>

// Both take: the GUI flag (file selection tool, else the keyboard prompt),
// the array dimensions, the defined size (the mask written, or the size a
// file must have), the file name (default offered, name used), the return
// state, the mask and the status. Return state 0 done; 1 escaped or (GUI)
// not opened; the code of the "~" translation when it fails; -1 not a mask
// file (read) or the header not written (write); -2 the file is not of the
// defined size; -3 the rows could not be read whole (the mask is then left
// as it was) or not all rows were written.
// xmaxdat or ymaxdat below 1 give 180001 / 180002, xnumdat or ynumdat outside
// the arrays 180013 / 180014.
void fio_in_mask(bool gui, int xmaxdat, int ymaxdat, int xnumdat, int ynumdat,
                 std::string& file_name, int& retstat, bool* mask, int& status);
void fio_out_mask(bool gui, int xmaxdat, int ymaxdat, int xnumdat, int ynumdat,
                  std::string& file_name, int& retstat, const bool* mask, int& status);

// True, with the status set, when the array dimensions or the defined size
// are refused (the faults above); `position` names the caller.
bool fio_bad_mask_size(const char* position, int xmaxdat, int ymaxdat, int xnumdat,
                       int ynumdat, int& status);

// The reading of fio_in_mask from the file open on the input stream, which
// it closes. A file of another size gives -2 without a word: the caller
// tells it.
void fio_read_mask(int xmaxdat, int ymaxdat, int xnumdat, int ynumdat, int& retstat,
                   bool* mask, int& status);

// The writing of fio_out_mask to the file open on the output stream, which
// it closes; file_name is the name its messages give.
void fio_write_mask(int xmaxdat, int ymaxdat, int xnumdat, int ynumdat,
                    const std::string& file_name, int& retstat, const bool* mask, int& status);
