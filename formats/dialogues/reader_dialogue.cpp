/*
 * Asks for an input file name and tries to open the file, repeating until it opens, the user gives
 * up or a retry would be pointless. One loop serves the readers' input stream and another serves
 * any stream; fio_open_reader_file chooses between a single GUI attempt and the first loop. The
 * name typed last stays in file_name as the next default.
 */
#include "formats/dialogues/reader_dialogue.h"

#include "formats/codecs/reader_common.h"
#include "formats/codecs/stream_io.h"
#include "services/macros.h"
#include "services/file_names.h"
#include "services/prompts.h"
#include "services/status.h"
#include "services/terminal_output.h"

int fio_ask_open_input(std::string_view prompt, io_lines help, std::string_view retry,
                       std::string_view mode, std::string& file_name, int& status) {
  const std::string errors[] = {"Unacceptable input"};
  IoRefusedLine refused;
  while (true) {
    io_inpc(true, prompt, help, errors, 11, file_name, status);
    if (status != st_good_value) return -1;
    int translated = 0;
    std::string path;
    io_trans_path(file_name, translated, path, status);
    if (status != st_good_value) return -1;
    // An empty path counts as a failed name and leads to the retype question without an open.
    if (translated == 0 && !path.empty()) {
      const int result = fio_open_input(path, mode, status);
      if (status != st_good_value) return -1;
      // The translated path is used for the open alone; file_name keeps the user's own text.
      if (result == 0) return 0;
      // Asking again cannot help when the stream is held by another file.
      if (result != 3) return result;
    }
    // A refusal to retype ends the loop with -1, the same answer as a bad status.
    if (!io_retype_name(retry, prompt, refused, status)) return -1;
  }
}

int fio_open_reader_file(bool gui, std::string_view prompt, const std::string& help,
                         std::string_view retry, std::string_view mode, std::string& file_name,
                         int& status) {
  // The GUI name goes to the open as it is, with no translation and no second attempt.
  if (gui) return fio_open_input(file_name, mode, status);
  const std::string lines[] = {help};
  return fio_ask_open_input(prompt, lines, retry, mode, file_name, status);
}

void fio_openfile(bool ask, std::string_view mode, std::string& file_name, int& result,
                  int& stream_id, int& status) {
  if (st_bad("Subroutine FIO_OPENFILE V0.3", status)) return;
  const std::string help[] = {"Enter Name of file"};
  const std::string errors[] = {"Unacceptable input"};
  IoRefusedLine refused;
  while (true) {
    if (ask) io_inpc(true, "FILE NAME", help, errors, 11, file_name, status);
    // The escape is tested first because it sets result 1; other bad statuses leave result alone.
    if (status == st_escape_value) {
      result = 1;
      return;
    }
    if (status != st_good_value) return;
    // A name that does not translate is not asked again.
    if (!fio_open_named_file(mode, file_name, result, stream_id, status)) return;
    if (status != st_good_value || result == 0) return;
    // Without a question the name would stay the same, so the failed result is returned at once.
    if (!ask) return;
    if (!io_retype_name("Error in opening file, Please retype name", "FILE NAME", refused, status)) {
      result = 1;
      return;
    }
  }
}
