/*
 * Tells a data file's format from its name, from neighbouring files on disk and from its first
 * bytes. The name-based path handles the extensions that need a look at the disk or the content
 * first and returns at the first one that decides; the rest are looked up in a table. The content
 * checks open the file through the stream layer and close it again, while the functions on an open
 * file only peek at its start. Both groups share the same tests for the brace and Bruker marks, so
 * a change to a mark reaches them together.
 */
#include "formats/codecs/file_type.h"

#include <array>
#include <filesystem>
#include <system_error>

#include "formats/codecs/bruker_header.h"
#include "formats/codecs/stream_io.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "services/text_to_number.h"
#include "services/tokens.h"

namespace {

// Formats known from the extension alone.
struct ExtensionRow {
  // Lower-case and without the dot, as extension_of returns it; the comparison is on the whole
  // text, so "tif" and "tiff" need a row each.
  std::string_view extension;
  std::string_view format;
};

// The array size has to equal the number of rows: a spare entry would hold an empty extension,
// which a name without an extension would match.
constexpr std::array<ExtensionRow, 26> extension_table{{
    {"_dk", "BRUKER"},
    {"_ff", "BRUKER"},
    {"gel", "IMAGEQUANT"},
    {"bin", "BINARY"},
    {"cor", "BINARY"},
    {"cor2", "BINARY"},
    {"corr", "BINARY"},
    {"final", "BINARY"},
    {"bsl", "BSL/OTOKO"},
    {"zel", "ZELOPIN"},
    {"image", "MAR FORMAT"},
    {"inf", "FUJI BAS-2000"},
    {"vso", "VENSO STANDARD FORMAT"},
    {"mar1200", "MAR FORMAT"},
    {"mar1600", "MAR FORMAT"},
    {"mar1800", "MAR FORMAT"},
    {"mar2000", "MAR FORMAT"},
    {"mar2300", "MAR FORMAT"},
    {"mar3450", "MAR FORMAT"},
    {"osc", "RIGAKU R-AXIS"},
    {"pck", "MAR-PCK"},
    {"pmi", "PHOTOMETRICS CCD FORMAT"},
    {"spe", "PRINCETON CCD FORMAT"},
    {"tif", "TIFF"},
    {"tiff", "TIFF"},
    {"mccd", "TIFF"},
}};

// The error_code overload makes a missing or unreachable path answer false instead of throwing.
bool is_regular_file(const std::string& name) {
  std::error_code error;
  return !name.empty() && std::filesystem::is_regular_file(name, error);
}

// The lower-case text after the last "." of the file's own name.
std::string extension_of(std::string_view path) {
  // The directory is cut off before the dot is sought, so "run.d/scan" has no extension rather
  // than "d/scan".
  const auto slash = path.rfind('/');
  const std::string_view base = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const auto dot = base.rfind('.');
  if (dot == std::string_view::npos || dot + 1 == base.size()) return {};
  return io_lower(base.substr(dot + 1));
}

// The marks of the content checks, on the bytes read.
bool starts_with_brace(std::string_view head) { return !head.empty() && head[0] == '{'; }

// Decodes the first 80 bytes as one header line. The keyword is compared with its trailing blank,
// seven characters in all, and the value is handed back so that the caller can check the version
// without decoding again.
bool bruker_first_line(std::string_view head, std::string& value, int& status) {
  if (head.size() < 80) return false;
  int code = 0;
  std::string keyword;
  fio_in_keybruker(head.substr(0, 80), code, keyword, value, status);
  return code != -1 && keyword == "FORMAT ";
}

// The shared check of the TARVO and ADSC files.
void first_byte_is_brace(std::string_view file_name, int& retstat, int& status) {
  int stream_id = 0;
  fio_fileopen(file_name, "READ", retstat, stream_id, status);
  if (status != st_good_value) return;
  if (retstat != 0) {
    io_write("WARNING: Error in opening file", status);
    return;
  }
  std::array<char, 1024> head{};
  std::int64_t got = 0;
  fio_filereadc(stream_id, head.size(), head.size(), fio_swap_none, retstat, got, head.data());
  // Every read failure becomes -3, which keeps it apart from the 1 that means a readable file with
  // another first byte.
  retstat = retstat == 0 ? 0 : -3;
  int closed = 0;
  // The close result goes to its own variable, so it cannot overwrite the outcome of the read.
  fio_fileclosec(stream_id, closed);
  if (retstat == 0) retstat = starts_with_brace(std::string_view(head.data(), head.size())) ? 0 : 1;
}

}  // namespace

void fio_is_tarvo(std::string_view file_name, int& retstat, int& status) {
  if (st_bad("Subroutine FIO_IS_TARVO V0.1", status)) return;
  first_byte_is_brace(file_name, retstat, status);
}

void fio_is_adsc(std::string_view file_name, int& retstat, int& status) {
  if (st_bad("Subroutine FIO_IS_ADSC V0.1", status)) return;
  first_byte_is_brace(file_name, retstat, status);
}

// An open failure leaves the stream layer's code in retstat; after that the read uses a separate
// result, and retstat is set only to 0, 1 or 2.
void fio_is_bruker(std::string_view file_name, int& retstat, int& status) {
  if (st_bad("Subroutine FIO_IS_BRUKER V0.2", status)) return;
  int stream_id = 0;
  fio_fileopen(file_name, "READ", retstat, stream_id, status);
  if (status != st_good_value || retstat != 0) return;
  std::array<char, 80> line{};
  std::int64_t got = 0;
  int result = 0, closed = 0;
  fio_filereadc(stream_id, line.size(), line.size(), fio_swap_none, result, got, line.data());
  if (result != 0) {
    io_write("WARNING: Error in inputting header line", status);
    retstat = 2;
    fio_fileclosec(stream_id, closed);
    return;
  }
  retstat = 1;
  std::string value;
  if (bruker_first_line(std::string_view(line.data(), line.size()), value, status)) {
    int version = 0;
    bool found = false;
    const auto start = value.find_first_not_of(' ');
    // Takes the first blank-delimited word: for "  86  " start is 2, the next blank is at 4 and
    // "86" is parsed. With no blank after the word the count becomes huge, and substr cuts it at
    // the end of the value.
    if (start != std::string::npos)
      io_tokti(std::string_view(value).substr(start, value.find(' ', start) - start), found,
               version, status);
    // A value that gives no number leaves version at 0 and so warns too; the file still counts as
    // Bruker.
    if (version != 86) {
      io_write("WARNING: The file appears to be a Bruker format file, but the format", status);
      io_write("         version number appears to have changed !?!?", status);
    }
    retstat = 0;
  }
  fio_fileclosec(stream_id, closed);
}

int fio_recognise_file(std::string& file_name, int& retstat, std::string& format, int& status) {
  if (st_bad("Subroutine FIO_RECOGNISE_FILE V0.1", status)) return 0;
  const std::string name = file_name.substr(0, static_cast<std::size_t>(slen(file_name)));
  const std::string extension = extension_of(name);

  if (extension.empty()) {
    const auto slash = name.rfind('/');
    const std::string_view base =
        std::string_view(name).substr(slash == std::string::npos ? 0 : slash + 1);
    // These files come in pairs, "run1" and "run1hm". Given the "hm" file, the name is switched to
    // its partner; given the partner, the name stays. The size test keeps a file called just "hm"
    // from being cut to nothing.
    if (base.size() > 2 && base.ends_with("hm") &&
        is_regular_file(name.substr(0, name.size() - 2))) {
      file_name = name.substr(0, name.size() - 2);
      format = "GAS 2-D DETECTOR (KRIV)";
      return 0;
    }
    if (!base.empty() && is_regular_file(name + "hm")) {
      format = "GAS 2-D DETECTOR (KRIV)";
      return 0;
    }
  }
  if (extension.size() >= 3 && io_isdigit(extension[0]) && io_isdigit(extension[1]) &&
      io_isdigit(extension[2])) {
    // The check works on a copy, so a bad status leaves the caller's retstat untouched. When the
    // file is not Bruker the search goes on, but no table row starts with a digit, so the result
    // is 2.
    int code = retstat;
    fio_is_bruker(name, code, status);
    if (status != st_good_value) return 0;
    retstat = code;
    if (code == 0) {
      format = "BRUKER";
      return 0;
    }
  }
  if (extension == "kdf") {
    fio_is_tarvo(name, retstat, status);
    if (status != st_good_value) return 0;
    format = retstat == 0 ? "TARVO" : "BINARY";
    return retstat == 0 ? 0 : 1;
  }
  if (extension == "info") {
    // Five characters are ".info", so "scan.bin.info" leads to "scan.bin".
    const std::string data_file = name.substr(0, name.size() - 5);
    if (!is_regular_file(data_file)) return 0;
    file_name = data_file;
    format = "BINARY";
    return 0;
  }
  if (extension == "img") {
    // Only "img" is removed and the dot stays, so "plate.img" gives "plate.inf", then "plate.INF".
    // A companion file decides before the content is read.
    const std::string stem = name.substr(0, name.size() - 3);
    for (const char* companion : {"inf", "INF"})
      if (is_regular_file(stem + companion)) {
        file_name = stem + companion;
        format = "FUJI BAS-2000";
        return 0;
      }
    fio_is_adsc(name, retstat, status);
    if (status != st_good_value) return 0;
    format = retstat == 0 ? "ADSC" : "HAMAMATSU PHOTONICS";
    return 0;
  }
  for (const ExtensionRow& row : extension_table)
    if (extension == row.extension) {
      format = row.format;
      return 0;
    }
  return 2;
}

std::string fio_file_looks_like(std::string_view head) {
  // The Bruker decoder needs a status; a local one keeps this probe from changing the caller's.
  int status = st_good_value;
  std::string value;
  // The explicit length of 4 is needed because the marks contain a NUL, at which a plain literal
  // would end.
  if (head.starts_with(std::string_view("II*\0", 4)) ||
      head.starts_with(std::string_view("MM\0*", 4)))
    return "a TIFF file";
  if (starts_with_brace(head))
    return "a keyword-header file (\"{ key = value; ... }\", such as TARVO or ADSC)";
  if (bruker_first_line(head, value, status)) return "a Bruker frame";
  if (head.size() >= 4) {
    // Plain char may be signed, and 0xD2 would then compare as a negative number.
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(head[i]); };
    // The same 32-bit number, 1234, in little-endian and then big-endian order.
    if ((b(0) == 0xD2 && b(1) == 0x04 && b(2) == 0 && b(3) == 0) ||
        (b(0) == 0 && b(1) == 0 && b(2) == 0x04 && b(3) == 0xD2))
      return "a MAR345 image plate file";
  }
  return {};
}

bool fio_refuse_not_text(std::FILE* file, std::string_view what, int& status) {
  const std::string head = fio_file_head(file);
  if (head.empty()) {
    io_write("WARNING: The file is empty", status);
    return true;
  }
  std::string kind = fio_file_looks_like(head);
  // Text holds no control characters but its blanks and line ends; binary
  // values hold many (a NUL alone is enough).
  std::size_t controls = 0;
  for (unsigned char c : head)
    if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != '\v') || c == 0x7F)
      ++controls;
  // More than one control character in a hundred refuses the file: of 4096 bytes, 40 pass and 41
  // do not. Bytes above 0x7F are not counted, so accented text passes.
  if (kind.empty() && (head.find('\0') != std::string::npos || controls * 100 > head.size()))
    kind = "a binary file";
  if (kind.empty()) return false;
  io_write("WARNING: The file is not " + std::string(what) + " (it looks like " + kind +
               "): no data input",
           status);
  return true;
}

std::string fio_file_head(std::FILE* file) {
  if (file == nullptr) return {};
  std::string head(4096, '\0');
  const long at = std::ftell(file);
  // A stream that cannot be repositioned, such as a pipe, is left unread.
  if (at < 0 || std::fseek(file, 0, SEEK_SET) != 0) return {};
  head.resize(std::fread(head.data(), 1, head.size(), file));
  // A file shorter than the buffer sets the end-of-file flag here; it is cleared so that the next
  // reader does not see it.
  std::clearerr(file);
  std::fseek(file, at, SEEK_SET);
  return head;
}

std::string fio_input_head() {
  if (!io_file_in.open) return {};
  return fio_file_head(io_file_in.file);
}
