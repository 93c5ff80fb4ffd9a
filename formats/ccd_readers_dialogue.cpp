// The questions of the CCD camera formats: the file name and, in a file of
// several frames, the frame to read (proposed after the last one read).
#include <string>

#include "formats/detector_headers.h"
#include "formats/format_readers.h"
#include "formats/formats_kept.h"
#include "formats/reader_common.h"
#include "formats/reader_dialogue.h"
#include "gui/value_input.h"
#include "services/prompts.h"
#include "services/status.h"

namespace {

// Opens the file on either road; the return status (0 open, -1 escaped).
int open_ccd(bool gui, std::string_view retry, std::string& file_name, int& status) {
  // The graphical road asks nothing here: it opens the name it was given, and every failure
  // becomes 1.
  if (gui) return fio_open_input(file_name, "READ", status) == 0 ? 0 : 1;
  const std::string help[] = {"Name of file containing data set"};
  const int opened = fio_ask_open_input("DATA FILE NAME", help, retry, "READ", file_name, status);
  // A negative answer is an escape and stays apart as -1; the other failures are flattened to 1.
  return opened < 0 ? -1 : opened == 0 ? 0 : 1;
}

// The frame to read: 1 of one, else the user's choice, proposed after the
// last one read. False after an escape.
bool choose_frame(bool gui, int frames, int& last_read, int& frame, int& status) {
  if (frames < 2) {
    frame = 1;
  } else {
    // The proposal wraps round: after frame 3 of 5 it is 4, after frame 5 of 5 it is 1. A last
    // frame of 7 kept from a longer file also gives 1 in a file of 3, so the default stays within
    // the range asked for.
    frame = last_read + 1 > frames ? 1 : last_read + 1;
    const std::string help[] = {"Enter number of the required image to input from the image "
                                "sequence"};
    const std::string errors[] = {"Enter integer within given range"};
    // Both roads ask with the same range and default, and both write the answer into frame.
    if (gui)
      gs_inpi(true, 1, frames, true, "IMAGE NUMBER", help, errors, frame, status);
    else
      io_inpi(true, 1, frames, true, "IMAGE NUMBER", help, errors, frame, status);
    // Leaving before the assignment below keeps last_read as it was, so the next call proposes the
    // same frame again.
    if (status != st_good_value) return false;
  }
  // The choice is stored before the pixels are read. A file of one frame stores 1 as well, so a
  // sequence opened next proposes frame 2.
  last_read = frame;
  return true;
}

// These return references into the shared record, so what choose_frame stores through the pointer
// is there for the next call. Each format has its own number, and reading one does not move the
// proposal of the other.
int& princeton_last() { return vso_formats_kept().princeton_last; }
int& photometrics_last() { return vso_formats_kept().photometrics_last; }

// After the open: the header read by `frames_of`, the frame chosen (when
// `last_read` keeps the last one of the format; else the first) and read.
// The return status of the readers.
using FramesOf = int (*)(int, int, FioCcdFrames&, int&);
int read_chosen_frame(bool gui, FramesOf frames_of, int* last_read, int xmaxdat, int ymaxdat,
                      bool variances, const std::string& file_name, int& xnumdat, int& ynumdat,
                      float* x_axis, float* y_axis, float* data, float* variance_values,
                      std::string& title, std::string& xlabel, std::string& ylabel,
                      std::string& zlabel, int& status) {
  FioCcdFrames f;
  // frames_of fills f, which carries the layout of the file on to fio_read_ccd_frame. A nonzero
  // result is handed back unchanged as the return status, before any question is asked.
  const int refused = frames_of(xmaxdat, ymaxdat, f, status);
  if (refused != 0) return refused;
  int frame = 1;
  // The null test must stay first, because the call dereferences last_read. Without a kept number
  // the question is skipped and frame stays 1.
  if (last_read != nullptr && !choose_frame(gui, f.frames, *last_read, frame, status)) {
    // After an escape no read follows, so the open file is closed here. The status set by the
    // question is left for the caller to see.
    fio_close_input();
    return 2;
  }
  return fio_read_ccd_frame(f, frame, xmaxdat, ymaxdat, variances, file_name, xnumdat, ynumdat,
                            x_axis, y_axis, data, variance_values, title, xlabel, ylabel, zlabel,
                            status);
}

}  // namespace

void fio_in_princeton(bool gui, int xmaxdat, int ymaxdat, bool variances,
                      std::string& file_name, int& retstat, int& xnumdat, int& ynumdat,
                      float* x_axis, float* y_axis, float* data, float* variance_values,
                      std::string& title, std::string& xlabel, std::string& ylabel,
                      std::string& zlabel, int& status) {
  static constexpr const char* position = "Subroutine FIO_IN_PRINCETON V0.9";
  if (st_bad(position, status)) return;
  if (xmaxdat < 1) return st_set(fio_bad_xdim, position, status);
  if (ymaxdat < 1) return st_set(fio_bad_ydim, position, status);
  // retstat becomes -1 after an escape and 1 after a failed open. In both cases the header is not
  // looked at and the output arrays stay untouched.
  retstat = open_ccd(gui, "WARNING: Error in opening file, Please retype name", file_name,
                     status);
  if (retstat != 0) return;
  // Passing the kept number makes read_chosen_frame ask for a frame when the file has several.
  retstat = read_chosen_frame(gui, fio_princeton_frames, &princeton_last(), xmaxdat, ymaxdat,
                              variances, file_name, xnumdat, ynumdat, x_axis, y_axis, data,
                              variance_values, title, xlabel, ylabel, zlabel, status);
}

void fio_in_photometrics(bool gui, int xmaxdat, int ymaxdat, bool variances,
                         std::string& file_name, int& retstat, int& xnumdat, int& ynumdat,
                         float* x_axis, float* y_axis, float* data, float* variance_values,
                         std::string& title, std::string& xlabel, std::string& ylabel,
                         std::string& zlabel, int& status) {
  static constexpr const char* position = "Subroutine FIO_IN_PHOTOMETRICS V0.11";
  if (st_bad(position, status)) return;
  if (xmaxdat < 1) return st_set(fio_bad_xdim, position, status);
  if (ymaxdat < 1) return st_set(fio_bad_ydim, position, status);
  // This format does not use open_ccd, because its return codes differ: an escape gives 1 here,
  // not -1, and a failed open keeps its own code, shifted by 10.
  int opened = 0;
  if (gui) {
    opened = fio_open_input(file_name, "READ", status);
  } else {
    const std::string help[] = {"Name of file containing data set"};
    opened = fio_ask_open_input("DATA FILE NAME", help,
                                "Error in opening file, Please retype name", "READ", file_name,
                                status);
    // The escape must be caught before the general test below, which would turn an opened of -1
    // into a return status of 9.
    if (opened < 0) {
      retstat = 1;
      return;
    }
  }
  if (opened != 0) {
    // The stream may be held by a reader that failed to close it.
    fio_close_input();
    // The shift keeps open failures apart from the small codes of the later steps: an open result
    // of 2 is returned as 12, while 2 itself means that the frame question was escaped.
    retstat = opened + 10;
    return;
  }
  retstat = read_chosen_frame(gui, fio_photometrics_frames, &photometrics_last(), xmaxdat,
                              ymaxdat, variances, file_name, xnumdat, ynumdat, x_axis, y_axis,
                              data, variance_values, title, xlabel, ylabel, zlabel, status);
}

void fio_in_hamamatsu(bool gui, int xmaxdat, int ymaxdat, bool variances,
                      std::string& file_name, int& retstat, int& xnumdat, int& ynumdat,
                      float* x_axis, float* y_axis, float* data, float* variance_values,
                      std::string& title, std::string& xlabel, std::string& ylabel,
                      std::string& zlabel, int& status) {
  static constexpr const char* position = "Subroutine FIO_IN_HAMAMATSU V0.10";
  if (st_bad(position, status)) return;
  if (xmaxdat < 1) return st_set(fio_bad_xdim, position, status);
  if (ymaxdat < 1) return st_set(fio_bad_ydim, position, status);
  retstat = open_ccd(gui, "WARNING: Error in opening file, Please retype name", file_name,
                     status);
  if (retstat != 0) return;
  // The null pointer means that no frame is asked for and none is remembered: the first frame is
  // read, however many the header reports.
  retstat = read_chosen_frame(gui, fio_hamamatsu_frames, nullptr, xmaxdat, ymaxdat, variances,
                              file_name, xnumdat, ynumdat, x_axis, y_axis, data, variance_values,
                              title, xlabel, ylabel, zlabel, status);
}
