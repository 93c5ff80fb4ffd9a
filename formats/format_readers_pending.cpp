// PENDING: the readers of these formats are not built yet. Each reports in
// one line that its format is not available yet and reads nothing: the
// return status is 1, or, for the readers without one, the defined size 0.
#include <string>

#include "formats/format_readers.h"
#include "services/status.h"
#include "services/terminal_output.h"

void fio_format_not_available(std::string_view format, bool output, int& status) {
  io_write(std::string("WARNING: ") + (output ? "Output" : "Input") + " of \"" +
               std::string(format) + "\" files is not available yet",
           status);
}

namespace {
bool not_available(const char* position, std::string_view format, int& status) {
  if (st_bad(position, status)) return false;
  fio_format_not_available(format, false, status);
  return true;
}
}  // namespace

void fio_in_2dascii(bool, int, int, bool, std::string&, int& retstat, int&, int&, float*, float*,
                    float*, float*, std::string&, std::string&, std::string&, std::string&,
                    int& status) {
  if (not_available("Subroutine FIO_IN_2DASCII V0.1", "2-D ASCII FREE FORMAT", status))
    retstat = 1;
}

void fio_in_binary(bool, bool, int, int, bool, std::string&, int& retstat, int&, int&, float*,
                   float*, float*, float*, std::string&, std::string&, std::string&,
                   std::string&, float&, float&, float&, int& status) {
  if (not_available("Subroutine FIO_IN_BINARY V0.1", "BINARY (UNFORMATTED)", status))
    retstat = 1;
}

void fio_in_bsl(bool, int, int, bool, std::string&, int& retstat, int&, int&, float*, float*,
                float*, float*, std::string&, std::string&, std::string&, std::string&, float&,
                int& status) {
  if (not_available("Subroutine FIO_IN_BSL V0.1", "BSL FORMAT", status)) retstat = 1;
}

void fio_in_cdd(int, int, bool, int& xnumdat, int& ynumdat, float*, float*, float*, float*,
                std::string&, std::string&, std::string&, std::string&, int& status) {
  if (not_available("Subroutine FIO_IN_CDD V0.1", "COMPRESSED DIFFRACTION DATA", status))
    xnumdat = ynumdat = 0;
}

void fio_in_tarvo(bool, int, int, bool, std::string&, int& retstat, int&, int&, float*, float*,
                  float*, float*, std::string&, std::string&, std::string&, std::string&, float&,
                  float&, float&, int& status) {
  if (not_available("Subroutine FIO_IN_TARVO V0.1", "TARVO", status)) retstat = 1;
}

void fio_in_huffman(int, int, bool, int& xnumdat, int& ynumdat, float*, float*, float*, float*,
                    std::string&, std::string&, std::string&, std::string&, int& status) {
  if (not_available("Subroutine FIO_IN_HUFFMAN V0.1", "HUFFMAN", status))
    xnumdat = ynumdat = 0;
}

void fio_in_iq(bool, bool, bool mirror, bool, int, int, bool, std::string&, int& retstat, int&,
               int&, float*, float*, float*, float*, std::string&, std::string&, std::string&,
               std::string&, int& status) {
  if (not_available("Subroutine FIO_IN_IQ V0.1", mirror ? "IMAGEQUANT" : "TIFF", status))
    retstat = 1;
}

void fio_in_mar(bool, bool packed, int, int, bool, std::string&, int& retstat, int&, int&,
                float*, float*, float*, float*, std::string&, std::string&, std::string&,
                std::string&, float&, float&, int& status) {
  if (not_available("Subroutine FIO_IN_MAR V0.1",
                    packed ? "MAR-PCK FORMAT" : "MAR RESEARCH FORMAT", status))
    retstat = 1;
}

void fio_in_pds(bool, int, bool, std::string&, int& retstat, int&, float*, float*, float*,
                std::string&, std::string&, std::string&, float&, int& status) {
  if (not_available("Subroutine FIO_IN_PDS V0.1", "PDS FORMAT", status)) retstat = 1;
}

void fio_in_unknown(int, int, bool, int& xnumdat, int& ynumdat, float*, float*, float*, float*,
                    std::string&, std::string&, std::string&, std::string&, int& status) {
  if (not_available("Subroutine FIO_IN_UNKNOWN V0.1", "UNKNOWN", status))
    xnumdat = ynumdat = 0;
}

void fio_in_dolv(int, int, bool, int& xnumdat, int& ynumdat, float*, float*, float*, float*,
                 std::string&, std::string&, std::string&, std::string&, int& status) {
  if (not_available("Subroutine FIO_IN_DOLV V0.1", "DOLV FORMAT", status))
    xnumdat = ynumdat = 0;
}
