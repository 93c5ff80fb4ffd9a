#include "services/text_to_number.h"

#include <charconv>

#include "services/status.h"
#include "services/tokens.h"

namespace {

std::string_view used_part(std::string_view token) {
  return token.substr(0, static_cast<std::size_t>(slen(token)));
}

std::string_view without_leading_blanks(std::string_view field) {
  const std::size_t first = field.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string_view{} : field.substr(first);
}

}  // namespace

void io_tokti(std::string_view token, bool& found, int& value, int& status) {
  if (st_bad("Subroutine IO_TOKTI V0.1", status)) return;
  found = false;
  std::string_view field = without_leading_blanks(used_part(token));
  // from_chars takes a "-" but not a "+".
  if (!field.empty() && field.front() == '+') {
    field.remove_prefix(1);
    if (!field.empty() && field.front() == '-') return;
  }
  if (field.empty()) return;
  int result = 0;
  const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), result);
  if (error != std::errc{} || end != field.data() + field.size()) return;
  value = result;
  found = true;
}
