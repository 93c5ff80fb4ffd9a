// The question that offers a proposed output file name.
#pragma once

#include <string>
#include <string_view>

// The prompt line `lead` + `name` (cut to `width` characters), followed by
// " (exists, will be replaced)" when a file of that name exists, so that a
// YES never replaces a file (the image just read, for one) unawares.
std::string fio_use_prompt(std::string_view lead, const std::string& name, std::size_t width);
