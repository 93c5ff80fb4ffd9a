// "PEAK SEARCH" of the on-line crystallography interface: the control
// form of the search settings (kept for the run, and as settings keys
// between runs), the search itself, the drawing and editing of the list,
// the peaks file and the I/sigma(I) and resolution statistics.
#pragma once

#include <string>
#include <string_view>

#include "series/peak_search.h"
#include "services/data_set.h"

// The peaks file of an input file: its name without directory and
// extension, then ".peaks"; "data.peaks" when nothing is left.
std::string vso_peaks_file_name(std::string_view input_name);

// Runs the search over the region of interest of `current` with its form
// (show_form) and editor (edit), the smoothed image written into
// `smoothed` (the memory values) over that region. "CANCEL" in the form
// leaves the list and the settings as they were. draw_bad is the calling
// interface's flag for drawing bad, non-saturated peaks.
void vso_gui_peaksearch(bool edit, std::string_view input_name, bool show_form,
                        VsoDataSet& current, VsoDataSet& memory, VsoPeakList& list,
                        bool& draw_bad, int& status);

// The statistics lines of a list: the average I/sigma(I) and the counts by
// I/sigma(I) and by resolution shell, of the good peaks with sigma above 0.
void vso_peak_statistics(const VsoPeakList& list, int& status);

// Writes the header and the good peaks of intensity >= 0 to `file_name`,
// replacing the file only when the new one is whole; false when it cannot
// be written (a name that is no regular file is said so).
bool vso_write_peaks_file(const std::string& file_name, const VsoPeakList& list, int& status);
