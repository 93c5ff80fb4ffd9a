// PENDING: the writers of these formats are not built yet. Each reports in
// one line that its format is not available yet and writes nothing (return
// status 1 where it has one).
#include "formats/format_readers.h"
#include "formats/format_writers.h"
#include "services/status.h"

namespace {
bool not_available(const char* position, std::string_view format, int& status) {
  if (st_bad(position, status)) return false;
  fio_format_not_available(format, true, status);
  return true;
}
}  // namespace

void fio_out_3cam(int, int, int, int, int, int, const float*, const float*, const float*,
                  const float*, const std::string&, const std::string&, const std::string&,
                  const std::string&, bool, int& status) {
  not_available("Subroutine FIO_OUT_3CAM V0.1", "3CAM", status);
}

void fio_out_binary(bool, const std::string&, int, int, int, int, int, int, const float*,
                    const std::string&, const std::string&, const std::string&,
                    const std::string&, float, float, bool, int data_type, int& retstat,
                    int& status) {
  if (not_available("Subroutine FIO_OUT_BINARY V0.1",
                    data_type == 4 ? "4-BYTE INTEGERS" : "BINARY (UNFORMATTED)", status))
    retstat = 1;
}

void fio_out_bsl(bool, const std::string&, int, int, int, int, int, int, const float*,
                 const std::string&, const std::string&, const std::string&, const std::string&,
                 int& retstat, int& status) {
  if (not_available("Subroutine FIO_OUT_BSL V0.1", "BSL FORMAT", status)) retstat = 1;
}

void fio_out_gsas(bool, const std::string&, bool, int, int, int, int, int, int, const float*,
                  const float*, const float*, const float*, const std::string&,
                  const std::string&, const std::string&, const std::string&, bool,
                  std::string&, int& retstat, int& status) {
  if (not_available("Subroutine FIO_OUT_GSAS V0.1", "GSAS", status)) retstat = 1;
}

void fio_out_powdercif(bool, const std::string&, bool, int, int, int, int, int, int,
                       const float*, const float*, const float*, const float*,
                       const std::string&, const std::string&, const std::string&,
                       const std::string&, bool, std::string&, int& retstat, int& status) {
  if (not_available("Subroutine FIO_OUT_POWDERCIF V0.1", "PowderCIF", status)) retstat = 1;
}

void fio_out_mar(bool, const std::string&, int, int, int, int, int, int, const float*,
                 int& retstat, int& status) {
  if (not_available("Subroutine FIO_OUT_MAR V0.1", "DENZO MAR FORMAT", status)) retstat = 1;
}

void fio_out_cdd(int, int, int, int, int, int, const float*, const std::string&, int& status) {
  not_available("Subroutine FIO_OUT_CDD V0.1", "COMPRESSED DIFFRACTION DATA", status);
}

void fio_out_mca(int, int, int, int, int, int, const float*, int& status) {
  not_available("Subroutine FIO_OUT_MCA V0.1", "MCA FORMAT", status);
}

void fio_out_huffman(bool, const std::string&, int, int, int, int, int, int, const float*,
                     const float*, const float*, const float*, const std::string&,
                     const std::string&, const std::string&, const std::string&, bool, float,
                     float, int& retstat, int& status) {
  if (not_available("Subroutine FIO_OUT_HUFFMAN V0.1", "HUFFMAN", status)) retstat = 1;
}

void fio_out_tarvo(bool, const std::string&, int, int, int, int, int, int, const float*,
                   const std::string&, const std::string&, const std::string&,
                   const std::string&, float, float, std::string&, int& retstat, int& status) {
  if (not_available("Subroutine FIO_OUT_TARVO V0.1", "\"TARVO\" FORMAT", status)) retstat = 1;
}

void fio_out_spread(bool, const std::string&, bool, int, int, int, int, int, int, const float*,
                    std::string&, int& retstat, int& status) {
  if (not_available("Subroutine FIO_OUT_SPREAD V0.1", "SPREAD SHEET", status)) retstat = 1;
}

void fio_out_tiff(bool, const std::string&, int, int, int, int, int, int, const float*,
                  const std::string&, const std::string&, const std::string&,
                  const std::string&, float, float, int&, int& status) {
  not_available("Subroutine FIO_OUT_TIFF V0.1", "TIFF INTEGERS", status);
}
