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

void fio_in_freeformat(std::string_view, int, int& xnumdat, float*, float*, std::string&,
                       int& status) {
  if (not_available("Subroutine FIO_IN_FREEFORMAT V0.1", "1-D ASCII FREE FORMAT", status))
    xnumdat = 0;
}

void fio_in_adsc(bool, int, int, bool, std::string&, int& retstat, int&, int&, float*, float*,
                 float*, float*, std::string&, std::string&, std::string&, std::string&, float&,
                 float&, float&, int& status) {
  if (not_available("Subroutine FIO_IN_ADSC V0.1", "ADSC DETECTOR FORMAT", status)) retstat = 1;
}

void fio_in_bruker(bool, int, int, bool, std::string&, int& retstat, int&, int&, float*, float*,
                   float*, float*, std::string&, std::string&, std::string&, std::string&,
                   float&, float&, float&, int& status) {
  if (not_available("Subroutine FIO_IN_BRUKER V0.1", "BRUKER FORMAT", status)) retstat = 1;
}

void fio_in_zelopin(bool, int, bool, std::string&, int& retstat, int&, float*, float*, float*,
                    std::string&, std::string&, std::string&, float&, int& status) {
  if (not_available("Subroutine FIO_IN_ZELOPIN V0.1", "ZELOPIN FORMAT", status)) retstat = 1;
}

void fio_in_dip2000(int, int, bool, int& xnumdat, int& ynumdat, float*, float*, float*, float*,
                    std::string&, std::string&, std::string&, std::string&, int& status) {
  if (not_available("Subroutine FIO_IN_DIP2000 V0.1", "DIP-2000 (MAC SCIENCE)", status))
    xnumdat = ynumdat = 0;
}

void fio_in_bas2000(bool, int, int, bool, std::string&, int& retstat, int&, int&, float*,
                    float*, float*, float*, std::string&, std::string&, std::string&,
                    std::string&, float&, float&, int& status) {
  if (not_available("Subroutine FIO_IN_BAS2000 V0.1", "FUJI BAS-2000", status)) retstat = 1;
}

void fio_in_gas2d(bool, int, int, bool, std::string&, int& retstat, int&, int&, float*, float*,
                  float*, float*, std::string&, std::string&, std::string&, std::string&,
                  int& status) {
  if (not_available("Subroutine FIO_IN_GAS2D V0.1", "GAS 2-D DETECTOR (KRIV)", status))
    retstat = 1;
}

void fio_in_hamamatsu(bool, int, int, bool, std::string&, int& retstat, int&, int&, float*,
                      float*, float*, float*, std::string&, std::string&, std::string&,
                      std::string&, int& status) {
  if (not_available("Subroutine FIO_IN_HAMAMATSU V0.1", "HAMAMATSU PHOTONICS", status))
    retstat = 1;
}

void fio_in_photometrics(bool, int, int, bool, std::string&, int& retstat, int&, int&, float*,
                         float*, float*, float*, std::string&, std::string&, std::string&,
                         std::string&, int& status) {
  if (not_available("Subroutine FIO_IN_PHOTOMETRICS V0.1", "PHOTOMETRICS CCD FORMAT", status))
    retstat = 1;
}

void fio_in_princeton(bool, int, int, bool, std::string&, int& retstat, int&, int&, float*,
                      float*, float*, float*, std::string&, std::string&, std::string&,
                      std::string&, int& status) {
  if (not_available("Subroutine FIO_IN_PRINCETON V0.1", "PRINCETON CCD FORMAT", status))
    retstat = 1;
}

void fio_in_raxis(bool, int, int, bool, std::string&, int& retstat, int&, int&, float*, float*,
                  float*, float*, std::string&, std::string&, std::string&, std::string&, float&,
                  float&, float&, int& status) {
  if (not_available("Subroutine FIO_IN_RAXIS V0.1", "RIGAKU R-AXIS", status)) retstat = 1;
}

