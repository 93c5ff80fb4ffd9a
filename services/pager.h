// Text pager: long texts are shown a page at a time.
#pragma once

#include <string>
#include <string_view>

#include "services/line_input.h"

void io_text(io_lines lines, int& status);
