// Byte order of the machine, the record-length unit of fixed-length record
// files, and the exchange of two values.
#pragma once

#include <string>

// True when the machine stores the most significant byte first. Answered
// whatever the status.
bool io_big_endian(int& status);

// The same question without a status: -1 on a big-endian machine, 0 on a
// little-endian one.
int io_big_endianc();

// Bytes that one unit of record length stands for on this operating system;
// a record of n bytes is opened with n / bytes_per_unit units. An unknown
// system gives 11009 and leaves bytes_per_unit unchanged.
void io_recl(int& bytes_per_unit, int& status);

// Exchange of two values: afterwards each holds what the other held.
void io_iswap(int& first, int& second, int& status);
// Two array addresses: only the pointers move, no value is copied.
void io_iswap(float*& first, float*& second, int& status);
void io_lswap(bool& first, bool& second, int& status);
void io_rswap(float& first, float& second, int& status);
void io_dswap(double& first, double& second, int& status);

// Two texts: the first receives the second whole; the second receives the
// first's earlier value through a 256-character intermediate, so at most 256
// characters of it survive.
void io_cswap(std::string& first, std::string& second, int& status);

// Copies the first real into the second (no exchange).
void io_rset(float first, float& second, int& status);
