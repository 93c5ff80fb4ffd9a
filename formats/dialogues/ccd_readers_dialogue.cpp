// The questions of the CCD camera formats: the file name and, in a file of
// several frames, the frame to read (proposed after the last one read).
#include <string>

#include "formats/codecs/detector_headers.h"
#include "formats/codecs/formats_kept.h"
#include "formats/codecs/reader_common.h"
#include "formats/dialogues/format_readers.h"
#include "formats/dialogues/reader_dialogue.h"
#include "gui/value_input.h"
#include "services/prompts.h"
#include "services/status.h"

namespace {

// Opens the file on either road; the return status (0 open, -1 escaped).
int open_ccd(bool gui, std::string_view retry, std::string& file_name, int& status) {
  if (gui) return fio_open_input(file_name, "READ", status) == 0 ? 0 : 1;
  const std::string help[] = {"Name of file containing data set"};
  const int opened = fio_ask_open_input("DATA FILE NAME", help, retry, "READ", file_name, status);
  return opened < 0 ? -1 : opened == 0 ? 0 : 1;
}

// The frame to read: 1 of one, else the user's choice, proposed after the
// last one read. False after an escape.
bool choose_frame(bool gui, int frames, int& last_read, int& frame, int& status) {
  if (frames < 2) {
    frame = 1;
  } else {
    frame = last_read + 1 > frames ? 1 : last_read + 1;
    const std::string help[] = {"Enter number of the required image to input from the image "
                                "sequence"};
    const std::string errors[] = {"Enter integer within given range"};
    if (gui)
      gs_inpi(true, 1, frames, true, "IMAGE NUMBER", help, errors, frame, status);
    else
      io_inpi(true, 1, frames, true, "IMAGE NUMBER", help, errors, frame, status);
    if (status != st_good_value) return false;
  }
  last_read = frame;
  return true;
}

int& princeton_last() { return vso_formats_kept().princeton_last; }
int& photometrics_last() { return vso_formats_kept().photometrics_last; }

// After the open: the header read by `frames_of`, the frame chosen (when
// `last_read` keeps the last one of the format; else the first) and read.
// The return status of the readers.
using FramesOf = int (*)(int, int, FioCcdFrames&, int&);
int read_chosen_frame(bool gui, FramesOf frames_of, int* last_read, const std::string& file_name,
                      VsoDataSet& set, int& status) {
  FioCcdFrames f;
  const int refused = frames_of(set.xmaxdat, set.ymaxdat, f, status);
  if (refused != 0) return refused;
  int frame = 1;
  if (last_read != nullptr && !choose_frame(gui, f.frames, *last_read, frame, status)) {
    fio_close_input();
    return 2;
  }
  FioImageView view = fio_image_view(set);
  const int read = fio_read_ccd_frame(f, frame, file_name, view, status);
  fio_take_view(view, set);
  return read;
}

}  // namespace

void fio_in_princeton(FioInputRead& read, VsoDataSet& set, int& status) {
  static constexpr const char* position = "Subroutine FIO_IN_PRINCETON V0.9";
  if (st_bad(position, status)) return;
  if (set.xmaxdat < 1) return st_set(fio_bad_xdim, position, status);
  if (set.ymaxdat < 1) return st_set(fio_bad_ydim, position, status);
  read.retstat = open_ccd(read.gui, "WARNING: Error in opening file, Please retype name",
                          read.file_name, status);
  if (read.retstat != 0) return;
  read.retstat = read_chosen_frame(read.gui, fio_princeton_frames, &princeton_last(),
                                   read.file_name, set, status);
}

void fio_in_photometrics(FioInputRead& read, VsoDataSet& set, int& status) {
  static constexpr const char* position = "Subroutine FIO_IN_PHOTOMETRICS V0.11";
  if (st_bad(position, status)) return;
  if (set.xmaxdat < 1) return st_set(fio_bad_xdim, position, status);
  if (set.ymaxdat < 1) return st_set(fio_bad_ydim, position, status);
  int opened = 0;
  if (read.gui) {
    opened = fio_open_input(read.file_name, "READ", status);
  } else {
    const std::string help[] = {"Name of file containing data set"};
    opened = fio_ask_open_input("DATA FILE NAME", help, "Error in opening file, Please retype name",
                                "READ", read.file_name, status);
    if (opened < 0) {
      read.retstat = 1;
      return;
    }
  }
  if (opened != 0) {
    // The stream may be held by a reader that failed to close it.
    fio_close_input();
    read.retstat = opened + 10;
    return;
  }
  read.retstat = read_chosen_frame(read.gui, fio_photometrics_frames, &photometrics_last(),
                                   read.file_name, set, status);
}

void fio_in_hamamatsu(FioInputRead& read, VsoDataSet& set, int& status) {
  static constexpr const char* position = "Subroutine FIO_IN_HAMAMATSU V0.10";
  if (st_bad(position, status)) return;
  if (set.xmaxdat < 1) return st_set(fio_bad_xdim, position, status);
  if (set.ymaxdat < 1) return st_set(fio_bad_ydim, position, status);
  read.retstat = open_ccd(read.gui, "WARNING: Error in opening file, Please retype name",
                          read.file_name, status);
  if (read.retstat != 0) return;
  read.retstat =
      read_chosen_frame(read.gui, fio_hamamatsu_frames, nullptr, read.file_name, set, status);
}
