/*
 * Builds one prompt line; the disk is searched for the full name, though only its first `width`
 * characters are shown.
 */
#include "formats/output_names.h"

#include <filesystem>
#include <system_error>

std::string fio_use_prompt(std::string_view lead, const std::string& name, std::size_t width) {
  std::string prompt = std::string(lead) + name.substr(0, width);
  // With an error_code a lookup that fails counts as "no such file" instead of throwing.
  std::error_code error;
  if (!name.empty() && std::filesystem::exists(name, error)) prompt += " (exists, will be replaced)";
  return prompt;
}
