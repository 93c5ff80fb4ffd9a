/*
 * Finds out at run time how the machine orders the bytes of an integer, looks up the record-length
 * unit by operating-system name, and exchanges or copies single values. The byte-order answer
 * comes from one probe and leaves the status untouched. The other routines ask st_bad first and
 * leave their arguments as they were when it answers true.
 */
#include "services/byte_order.h"

#include <cstdint>
#include <cstring>
#include <utility>

#include "services/directories.h"
#include "services/status.h"
#include "services/terminal_output.h"

bool io_big_endian(int&) { return io_big_endianc() != 0; }

int io_big_endianc() {
  // The bytes lie at ascending addresses, so a little-endian machine reads them back as 1 and a
  // big-endian one as 16777216 (0x01000000).
  const unsigned char bytes[4] = {1, 0, 0, 0};
  std::int32_t value = 0;
  std::memcpy(&value, bytes, sizeof value);
  return value == 1 ? 0 : -1;
}

namespace {

struct RecordUnit {
  const char* system;
  int bytes;
};

// Bytes per unit of record length, by operating-system name.
constexpr RecordUnit record_units[] = {
    {"LINUX", 1},   {"DEC-UNIX", 4}, {"DEC-VMS", 4},     {"HP-UX-9", 1},
    {"HP-UX-10", 1}, {"IBM-AIX", 1},  {"SUN-OS", 4},      {"SUN-SOLARIS", 4},
    {"SG-IRIX", 4}, {"SG-IRIX64", 4}, {"WINDOWS", 4},     {"MAC-OSX", 1},
};

}  // namespace

void io_recl(int& bytes_per_unit, int& status) {
  constexpr const char* position = "Subroutine IO_RECL V0.3";
  if (st_bad(position, status)) return;
  std::string system, machine;
  io_system_name(system, machine, status);
  if (status != st_good_value) return;
  for (const RecordUnit& unit : record_units) {
    // The name must match an entry exactly: HP-UX-10 is found, while HP-UX-11 would run on to the
    // error below.
    if (system == unit.system) {
      bytes_per_unit = unit.bytes;
      return;
    }
  }
  io_write("ERROR: The record length unit of this operating system is not known;", status);
  io_write("       it must be supplied before fixed-length record files can be used", status);
  st_set(io_unknown_os, position, status);
}

void io_iswap(int& first, int& second, int& status) {
  if (st_bad("Subroutine IO_ISWAP V0.1", status)) return;
  std::swap(first, second);
}

void io_iswap(float*& first, float*& second, int& status) {
  if (st_bad("Subroutine IO_ISWAP V0.1", status)) return;
  std::swap(first, second);
}

void io_lswap(bool& first, bool& second, int& status) {
  if (st_bad("Subroutine IO_LSWAP V0.1", status)) return;
  std::swap(first, second);
}

void io_rswap(float& first, float& second, int& status) {
  if (st_bad("Subroutine IO_RSWAP V0.1", status)) return;
  std::swap(first, second);
}

void io_dswap(double& first, double& second, int& status) {
  if (st_bad("Subroutine IO_DSWAP V0.1", status)) return;
  std::swap(first, second);
}

void io_cswap(std::string& first, std::string& second, int& status) {
  if (st_bad("Subroutine IO_CSWAP V0.1", status)) return;
  constexpr std::size_t intermediate_length = 256;
  // Taken before first is overwritten. With 300 characters in first and 10 in second, first ends
  // with the 10 and second with the leading 256 of the 300.
  std::string intermediate = first.substr(0, intermediate_length);
  first = std::move(second);
  second = std::move(intermediate);
}

void io_rset(float first, float& second, int& status) {
  if (st_bad("Subroutine IO_RSET V0.1", status)) return;
  second = first;
}
