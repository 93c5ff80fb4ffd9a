#include "services/byte_order.h"

#include <cstdint>
#include <cstring>
#include <utility>

#include "services/status.h"

bool io_big_endian(int&) { return io_big_endianc() != 0; }

int io_big_endianc() {
  const unsigned char bytes[4] = {1, 0, 0, 0};
  std::int32_t value = 0;
  std::memcpy(&value, bytes, sizeof value);
  return value == 1 ? 0 : -1;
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
  std::string intermediate = first.substr(0, intermediate_length);
  first = std::move(second);
  second = std::move(intermediate);
}

void io_rset(float first, float& second, int& status) {
  if (st_bad("Subroutine IO_RSET V0.1", status)) return;
  second = first;
}
