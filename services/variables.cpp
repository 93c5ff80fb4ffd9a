/*
 * Keeps the variables in parallel arrays and their texts in one character store, all of it state
 * shared by the whole program. A text variable holds a string number, which leads through the
 * index of starts and ends to its characters. Setting a variable looks up its name, then
 * overwrites the value in place, moves a text that has outgrown its room, or appends a new entry.
 * Removing one closes the gap in the tables at once, but its characters are reclaimed only by a
 * compaction, run when an append finds no room. Variable and string numbers therefore change on
 * removal and must not be kept across it.
 */
#include "services/variables.h"

#include <algorithm>
#include <array>

#include "services/status.h"
#include "services/terminal_output.h"
#include "services/tokens.h"

namespace {

using VarName = std::array<char, io_varname_length>;

// io_vvariables: the count and one value slot of each type per variable.
struct IoVvariables {
  // Slot n - 1 of the arrays here and in IoCvariables belongs to variable n, so a removal has to
  // shift them all together. Slots beyond count hold leftovers and are not read.
  int count = 0;
  std::array<int, io_max_variables> integers{};
  std::array<bool, io_max_variables> logicals{};
  std::array<float, io_max_variables> reals{};
  std::array<int, io_max_variables> strings{};  // string number of "s" and "u"
};

// io_cvariables: names (blank padded) and type letters.
struct IoCvariables {
  std::array<VarName, io_max_variables> names{};
  std::array<char, io_max_variables> types{};
};

// io_vstrings: index of the text store; positions are 1-based, an empty value
// has end = start - 1.
struct IoVstrings {
  int count = 0;
  // The last store position taken, counting the gaps left by removed or shortened strings; the
  // next append starts right after it.
  int used = 0;
  std::array<int, io_max_varstrings> starts{};
  std::array<int, io_max_varstrings> ends{};
};

IoVvariables io_vvariables;
IoCvariables io_cvariables;
IoVstrings io_vstrings;
std::array<char, io_varstore_length> io_cstrings{};

// Turns a 1-based number or position into an array index. The argument must be at least 1: 0 would
// wrap to a huge index.
std::size_t at(int number) { return static_cast<std::size_t>(number - 1); }

bool is_text(char type) { return type == 's' || type == 'u'; }

// The significant part of a name: without trailing blanks, cut to 32.
std::string_view name_key(std::string_view name) {
  name = name.substr(0, static_cast<std::size_t>(slen(name)));
  name = name.substr(0, std::min<std::size_t>(name.size(), io_varname_length));
  // Trimmed a second time because the cut may end on a blank: a longer name with a blank as its
  // 32nd character gives a key of at most 31. Stored names come back without their padding, so an
  // untrimmed key would never match.
  return name.substr(0, static_cast<std::size_t>(slen(name)));
}

std::string_view stored_name(int number) {
  const VarName& field = io_cvariables.names[at(number)];
  const std::string_view text(field.data(), field.size());
  return text.substr(0, static_cast<std::size_t>(slen(text)));
}

void store_name(int number, std::string_view key) {
  VarName& field = io_cvariables.names[at(number)];
  field.fill(' ');
  std::copy(key.begin(), key.end(), field.begin());
}

int string_start(int k) { return io_vstrings.starts[at(k)]; }
int string_end(int k) { return io_vstrings.ends[at(k)]; }

// Gives a view into the store itself, valid only until the store is next changed; a caller that
// keeps the text must copy it.
std::string_view string_value(int k) {
  const int length = std::max(string_end(k) - string_start(k) + 1, 0);
  return {io_cstrings.data() + at(string_start(k)), static_cast<std::size_t>(length)};
}

// Writes the value's characters from 1-based store position `start`: the
// given text, then blanks up to `length`.
void put_value(int start, int length, std::string_view text) {
  char* out = io_cstrings.data() + at(start);
  const std::size_t from_text = std::min(text.size(), static_cast<std::size_t>(length));
  std::copy_n(text.begin(), from_text, out);
  std::fill(out + from_text, out + length, ' ');
}

// Closes the gaps: the strings, in number order, end to end from position 1.
// They only move toward the start, so a forward copy is safe.
void io_set_varcompact() {
  int next = 1;
  for (int k = 1; k <= io_vstrings.count; ++k) {
    // String numbers rise with store position, since appends go to the end and removals keep the
    // order; that is why no string is overwritten before it has moved. With strings at 1 to 3 and
    // 8 to 9, the second moves to 4 to 5 and used becomes 5.
    const int length = std::max(string_end(k) - string_start(k) + 1, 0);
    if (string_start(k) != next)
      std::copy_n(io_cstrings.begin() + at(string_start(k)), length,
                  io_cstrings.begin() + at(next));
    io_vstrings.starts[at(k)] = next;
    io_vstrings.ends[at(k)] = next + length - 1;
    next += length;
  }
  io_vstrings.used = next - 1;
}

// Appends a text value as string number count + 1. Return code 3 when 50 are
// held, 2 when the store has no room even after compaction.
void io_set_varstr(int length, std::string_view text, int& retstat, int& status) {
  // retstat is set only on failure, so the caller must have set it to 0 before.
  if (status != st_good_value) return;
  if (io_vstrings.count == io_max_varstrings) {
    retstat = 3;
    return;
  }
  // used includes gaps, so a first refusal does not mean the store is full. With used at 4990 and
  // a length of 20 the strings are closed up, and only a second failure is final.
  if (io_vstrings.used + length > io_varstore_length) {
    io_set_varcompact();
    if (io_vstrings.used + length > io_varstore_length) {
      retstat = 2;
      return;
    }
  }
  const int k = ++io_vstrings.count;
  io_vstrings.starts[at(k)] = io_vstrings.used + 1;
  io_vstrings.ends[at(k)] = io_vstrings.used + length;
  put_value(io_vstrings.used + 1, length, text);
  io_vstrings.used += length;
}

// Removes string k from the index and renumbers the later ones; the
// characters stay until the next compaction.
void io_varkillstr(int k, int& status) {
  static constexpr const char* position = "Subroutine IO_SET_VARKILLSTR V0.1";
  if (st_bad(position, status)) return;
  if (k < 1 || k > io_vstrings.count) {
    st_set(io_bad_ydim, position, status);
    return;
  }
  // Moves the index entries after k down by one; for the last string the range is empty and only
  // the count drops.
  std::copy(io_vstrings.starts.begin() + k, io_vstrings.starts.begin() + io_vstrings.count,
            io_vstrings.starts.begin() + (k - 1));
  std::copy(io_vstrings.ends.begin() + k, io_vstrings.ends.begin() + io_vstrings.count,
            io_vstrings.ends.begin() + (k - 1));
  --io_vstrings.count;
  // Keeps the variables in step with the renumbered index: after string 2 is removed, a variable
  // that held 3 holds 2. The variable that owned k still holds k, and the caller must give it a
  // new number, change its type or remove it.
  for (int n = 1; n <= io_vvariables.count; ++n)
    if (is_text(io_cvariables.types[at(n)]) && io_vvariables.strings[at(n)] > k)
      --io_vvariables.strings[at(n)];
}

// A new text value for existing variable n with string k: in place when it
// fits the room before the next string, else moved to the end of the store.
void replace_text(int n, int length, std::string_view text, int& retstat, int& status) {
  const int k = io_vvariables.strings[at(n)];
  // Room is measured to the next start, not to the string's own end, so a shortened value can grow
  // back. With starts 11 and 21 there are 10 places, whatever the present length; a last string
  // starting at 4991 also has 10.
  const int room = k < io_vstrings.count ? string_start(k + 1) - string_start(k)
                                         : io_varstore_length - string_start(k) + 1;
  if (length <= room) {
    put_value(string_start(k), length, text);
    io_vstrings.ends[at(k)] = string_start(k) + length - 1;
    // Only a string reaching past the old mark raises it; a shorter value leaves it where it was.
    io_vstrings.used = std::max(io_vstrings.used, string_end(k));
    return;
  }
  // Removing the old string first frees its index entry and lets compaction reclaim its
  // characters, so the append cannot fail for the number of strings. The old value is gone by
  // then, which is why a failure marks the variable "*".
  io_varkillstr(k, status);
  io_set_varstr(length, text, retstat, status);
  if (retstat == 0)
    io_vvariables.strings[at(n)] = io_vstrings.count;
  else
    io_cvariables.types[at(n)] = '*';
}

void store_value(int n, char type, int ivalue, bool lvalue, float rvalue) {
  if (type == 'i')
    io_vvariables.integers[at(n)] = ivalue;
  else if (type == 'l')
    io_vvariables.logicals[at(n)] = lvalue;
  else if (type == 'r')
    io_vvariables.reals[at(n)] = rvalue;
}

}  // namespace

int io_var_number(std::string_view name, int& status) {
  if (st_bad("Function Io_var_number V0.1", status)) return 0;
  const std::string_view key = name_key(name);
  // Names are unique, because io_set_variable adds an entry only when this search finds none; the
  // first match is the only one.
  for (int n = 1; n <= io_vvariables.count; ++n)
    if (stored_name(n) == key) return n;
  return 0;
}

void io_inq_varnum(int number, int& count, int& retstat, std::string& name, char& type, int& ivalue,
                   bool& lvalue, float& rvalue, int& text_length, std::string& text, int& status) {
  if (st_bad("Subroutine IO_INQ_VARNUM V0.1", status)) return;
  count = io_vvariables.count;
  if (number < 1 || number > count) {
    retstat = 1;
    return;
  }
  retstat = 0;
  name.assign(stored_name(number));
  type = io_cvariables.types[at(number)];
  switch (type) {
    case 'i': ivalue = io_vvariables.integers[at(number)]; break;
    case 'l': lvalue = io_vvariables.logicals[at(number)]; break;
    case 'r': rvalue = io_vvariables.reals[at(number)]; break;
    case 's':
    case 'u': {
      const std::string_view value = string_value(io_vvariables.strings[at(number)]);
      text.assign(value);
      text_length = static_cast<int>(value.size());
      break;
    }
    default: break;
  }
}

void io_inq_variable(std::string_view name, int& retstat, char& type, int& ivalue, bool& lvalue,
                     float& rvalue, int& text_length, std::string& text, int& status) {
  if (st_bad("Subroutine IO_INQ_VARIABLE V0.3", status)) return;
  const int number = io_var_number(name, status);
  if (number == 0) {
    retstat = 1;
    return;
  }
  int count = 0;
  std::string stored;
  io_inq_varnum(number, count, retstat, stored, type, ivalue, lvalue, rvalue, text_length, text,
                status);
}

void io_inq_varnum(int number, int& count, int& retstat, std::string& name, IoValue& value,
                   int& status) {
  io_inq_varnum(number, count, retstat, name, value.type, value.ivalue, value.lvalue, value.rvalue,
                value.text_length, value.text, status);
}

void io_inq_variable(std::string_view name, int& retstat, IoValue& value, int& status) {
  io_inq_variable(name, retstat, value.type, value.ivalue, value.lvalue, value.rvalue,
                  value.text_length, value.text, status);
}

void io_set_variable(std::string_view name, char type, int ivalue, bool lvalue, float rvalue,
                     int text_length, std::string_view text, int& retstat, int& status) {
  if (st_bad("Subroutine IO_SET_VARIABLE V0.5", status)) return;
  retstat = 0;
  // Anything above the store size becomes 5001, which can never fit and so ends in return code 2,
  // while the sums with used stay small. A negative length counts as 0.
  const int length = std::clamp(text_length, 0, io_varstore_length + 1);
  const int n = io_var_number(name, status);
  if (n != 0) {
    // A variable marked "*" also fails this test when given a text, so it has to be removed before
    // its name can be used again.
    if (io_cvariables.types[at(n)] != type) {
      io_write("WARNING: Attempt to change data type or variable", status);
      retstat = 3;
      return;
    }
    if (is_text(type))
      replace_text(n, length, text, retstat, status);
    else
      store_value(n, type, ivalue, lvalue, rvalue);
    return;
  }
  if (io_vvariables.count == io_max_variables) {
    retstat = 1;
    return;
  }
  const int created = ++io_vvariables.count;
  store_name(created, name_key(name));
  io_cvariables.types[at(created)] = type;
  if (!is_text(type)) {
    store_value(created, type, ivalue, lvalue, rvalue);
    return;
  }
  // The entry was counted before its text was stored; if that fails, the count is taken back and
  // the half-made variable disappears.
  io_set_varstr(length, text, retstat, status);
  if (retstat == 0)
    io_vvariables.strings[at(created)] = io_vstrings.count;
  else
    --io_vvariables.count;
}

void io_unset_variable(std::string_view name, int& retstat, int& status) {
  if (st_bad("Subroutine IO_UNSET_VARIABLE V0.2", status)) return;
  const int n = io_var_number(name, status);
  if (n == 0) {
    retstat = 1;
    return;
  }
  retstat = 0;
  // Must come before the shift, while slot n still holds this variable's string number and the
  // renumbering can reach the later ones. A "*" variable has no string left to remove.
  if (is_text(io_cvariables.types[at(n)])) io_varkillstr(io_vvariables.strings[at(n)], status);
  const auto shift = [n](auto& slots) {
    std::copy(slots.begin() + n, slots.begin() + io_vvariables.count, slots.begin() + (n - 1));
  };
  shift(io_cvariables.names);
  shift(io_cvariables.types);
  shift(io_vvariables.integers);
  shift(io_vvariables.logicals);
  shift(io_vvariables.reals);
  shift(io_vvariables.strings);
  --io_vvariables.count;
}
