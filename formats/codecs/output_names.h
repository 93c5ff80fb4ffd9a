// The name an output proposes its file name from, and the question that
// offers a proposed name.
#pragma once

#include <string>
#include <string_view>

// The prompt line `lead` + `name` (cut to `width` characters), followed by
// " (exists, will be replaced)" when a file of that name exists, so that a
// YES never replaces a file (the image just read, for one) unawares.
std::string fio_use_prompt(std::string_view lead, const std::string& name, std::size_t width);

// Called by a command that made the current data, titled `title`, from the
// numbered series first_file .. last_file: while the data keep that title,
// the output commands propose their file names from the series' own name
// (prefix, first and last numbers, postfix and extension, as
// "scan_0010-0050.tif"; the first name for a series of one file) instead
// of from the last input file.
void fio_propose_series_output(const std::string& first_file, const std::string& last_file,
                               const std::string& title);

// The name the output commands propose from for data titled `title`: the
// series' name of fio_propose_series_output, else `input_file`.
const std::string& fio_output_proposal(const std::string& input_file, const std::string& title);

// Makes every output file name the writers offer next (the names of their
// last outputs) one that is no file the run has read, so that a Return at
// the name keeps every input (io_unread_output_name).
void fio_unread_offers();

// Before a question that offers `name` as an output: the line "NOTE: name
// exists and is replaced if it is kept" when a file of that name exists, so
// that a Return never replaces one unawares.
void fio_note_existing_output(const std::string& name, int& status);
