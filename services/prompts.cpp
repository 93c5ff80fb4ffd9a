/*
 * Asks the user for a number, a YES or NO, a line or a word, and repeats the question until the
 * answer will do. The number and logical prompts hand a judge function to one shared loop,
 * `ask_token`, which prints the prompt, reads a token and acts on the verdict. The text prompts
 * run through a loop of their own, `ask_text`, since they take an empty answer even without a
 * default. One status passes through each printing and reading call, and a value other than good
 * after a read ends the question with the caller's value unchanged.
 */
#include "services/prompts.h"

#include <string>

#include "services/io_state.h"
#include "services/macros.h"
#include "services/number_to_text.h"
#include "services/pager.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "services/text_to_number.h"
#include "services/tokens.h"

namespace {

// The numeric prompts look at no more of a token than this.
constexpr std::size_t checked_token_length = 80;
constexpr int integer_token_length = 256;
// Also the longest answer `ask_text` keeps in its token form; the tail of a longer token is
// dropped.
constexpr int other_token_length = 132;

// `help` asks again without counting as a wrong answer, while `refused` goes through
// `io_refused_answer`, which can end the question.
enum class Verdict { accepted, help, refused };

// Drops blanks at both ends. `slen` counts from the start of the text, so the leading blanks come
// off again: with 3 leading blanks and a used length of 5, 2 characters remain. The early return
// for an all-blank text keeps npos out of that subtraction.
std::string trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, static_cast<std::size_t>(slen(text)) - first));
}

// Upper-casing first lets "help" and "Help" count too. The whole token must match, so "HELPME" is
// an ordinary answer.
bool is_help_word(std::string_view token) {
  const std::string upper = io_upper(token);
  return upper == "?" || upper == "HELP";
}

// Asks for one translated token until `judge` accepts it or the status
// changes. After each refusal the error lines (not after a help request, nor
// after an empty answer right after one) and then the help lines are shown.
template <typename Judge>
void ask_token(std::string_view prompt, bool range_given, const std::string& range,
               bool default_given, const std::string& default_text, int token_length,
               io_lines help, io_lines errors, Judge judge, const char* position, int& status) {
  bool first = true;
  bool after_help = false;
  // Lives outside the loop because `io_refused_answer` has to recognise a second refusal of the
  // same question.
  IoRefusedLine refused;
  for (;;) {
    if (!first) io_text(help, status);
    first = false;
    std::string lines[3];
    int n = 0;
    io_outprompt(false, range_given, default_given, prompt, range, default_text, 0, n, lines,
                 status);
    std::string token;
    int end = 0;
    io_input_token(true, 0, io_lines(lines, static_cast<std::size_t>(n)), end, token, status);
    // This one check also covers the help and prompt output above, which share the status. The
    // token is dropped unjudged, so a user escape never reaches the caller's value.
    if (status != st_good_value) return;
    if (token.size() > static_cast<std::size_t>(token_length))
      token.resize(static_cast<std::size_t>(token_length));
    if (token.size() > checked_token_length) token.resize(checked_token_length);
    const Verdict verdict = judge(token);
    if (verdict == Verdict::accepted) return;
    if (verdict == Verdict::refused && !(slen(token) == 0 && after_help)) io_text(errors, status);
    // A macro's or the command stream's refused answer is asked for once
    // more, from its next line; a second one stops it.
    if (verdict == Verdict::refused &&
        io_refused_answer(trimmed(prompt), refused, position, status) == IoRefusal::stopped)
      return;
    // Only the latest verdict counts. After "?" a first empty answer brings no error lines, but a
    // second empty answer does, because the first one was a refusal and cleared the flag.
    after_help = verdict == Verdict::help;
  }
}

// What differs between the integer, real and double prompts.
template <typename T>
struct NumberKind;

// Each specialization supplies the token limit, the text form, the conversion and the complaint
// that `ask_number` needs, so another number type needs just one more of these.
template <>
struct NumberKind<int> {
  static constexpr int token_length = integer_token_length;
  static std::string text(int v) { return io_itoc(v); }
  static void convert(std::string_view t, bool& found, int& v, int& status) {
    io_tokti(t, found, v, status);
  }
  static void complain(int& status) {
    const std::string line[] = {"Entered response cannot be converted to an integer"};
    io_text(line, status);
  }
};

template <>
struct NumberKind<float> {
  static constexpr int token_length = other_token_length;
  static std::string text(float v) { return io_rtoc(v); }
  static void convert(std::string_view t, bool& found, float& v, int& status) {
    io_toktr(t, found, v, status);
  }
  static void complain(int& status) {
    io_write("Error in input value: cannot convert to a real number", status);
  }
};

template <>
struct NumberKind<double> {
  static constexpr int token_length = other_token_length;
  static std::string text(double v) { return io_dtoc(v); }
  static void convert(std::string_view t, bool& found, double& v, int& status) {
    io_toktd(t, found, v, status);
  }
  static void complain(int& status) {
    io_write("Error in input value: cannot convert to a double precision", status);
  }
};

// Builds the range and default texts, then lets `ask_token` run the dialogue with a judge for type
// T. The limits are inclusive, and without `range_check` they are neither shown nor applied.
template <typename T>
void ask_number(bool range_check, T lower, T upper, bool show_default, std::string_view prompt,
                io_lines help, io_lines errors, T& value, const char* position, int& status) {
  using Kind = NumberKind<T>;
  // No default is offered outside the range: a value kept from elsewhere
  // (never set, or set under other limits) is no answer, and one must be
  // given.
  const T offered = value;
  // Written as a negated "inside" test so that a NaN, which fails every comparison, also loses its
  // default. With limits 1 to 10 and a kept value of 0, the prompt shows no default and an empty
  // answer is refused.
  if (range_check && !(value >= lower && value <= upper)) show_default = false;
  const std::string range = range_check ? " (Range: " + trimmed(Kind::text(lower)) + " to " +
                                              trimmed(Kind::text(upper)) + ")"
                                        : std::string();
  const std::string default_text =
      show_default ? " [" + trimmed(Kind::text(offered)) + "]" : std::string();
  // Works on a copy and assigns `value` only on acceptance, so refused answers leave the caller's
  // number as it was.
  const auto judge = [&](std::string_view token) {
    // Starts as the offered value, which makes an empty answer with a default pass through the
    // same range test and assignment as a typed one.
    T candidate = offered;
    if (slen(token) == 0) {
      if (!show_default) return Verdict::refused;
    } else {
      if (is_help_word(token)) return Verdict::help;
      bool found = false;
      Kind::convert(token, found, candidate, status);
      if (!found) {
        // Comes out before the caller's error lines, which `ask_token` prints after the verdict. A
        // number that converts but lies outside the range brings the error lines alone.
        Kind::complain(status);
        return Verdict::refused;
      }
    }
    if (range_check && (candidate < lower || candidate > upper)) return Verdict::refused;
    value = candidate;
    return Verdict::accepted;
  };
  ask_token(prompt, range_check, range, show_default, default_text, Kind::token_length, help,
            errors, judge, position, status);
}

// The digits of a text prompt's input mode.
struct TextMode {
  int case_digit;     // 0 lower case, 2 upper case, else as typed
  bool help_words;    // "?" and "HELP" ask for the help lines
  bool translate;     // the line goes through the line translation
};

// The sign is ignored. Mode 12 gives upper case, help words on and translation on; mode 112
// differs only in taking the line literally.
TextMode text_mode(int mode) {
  const int m = mode < 0 ? -mode : mode;
  return {m % 10, (m / 10) % 10 == 1, (m / 100) % 10 == 0};
}

std::string in_case(std::string_view text, int case_digit) {
  if (case_digit == 0) return io_lower(text);
  if (case_digit == 2) return io_upper(text);
  return std::string(text);
}

// The text prompts: the rest of the line (`whole_line`) or one token. Only
// a help request asks again, so their error lines are never shown.
void ask_text(bool whole_line, bool show_default, std::string_view prompt, io_lines help,
              io_lines errors, int mode, int* length, std::string& value, int& status,
              const char* position) {
  if (st_bad(position, status)) return;
  // Checked before anything is printed: both sets of lines must be present, even for a mode
  // without help words.
  if (help.empty() || errors.empty()) {
    st_set(io_bad_xdim, position, status);
    return;
  }
  const TextMode m = text_mode(mode);
  const int used = slen(value);
  // A blank default still shows as " [ ]", so the user can tell it from a prompt with no default
  // at all.
  const std::string default_text =
      show_default ? (used == 0 ? std::string(" [ ]") : " [" + value.substr(0, static_cast<std::size_t>(used)) + "]")
                   : std::string();
  bool first = true;
  IoRefusedLine refused;
  for (;;) {
    if (!first) io_text(help, status);
    first = false;
    std::string lines[3];
    int n = 0;
    io_outprompt(false, false, show_default, prompt, "", default_text, 0, n, lines, status);
    const io_lines shown(lines, static_cast<std::size_t>(n));
    std::string answer;
    int entered = 0;
    if (whole_line) {
      // Cleared before the read so that a cut left over from an earlier line cannot refuse this
      // answer.
      io_dbdb.input_cut = false;
      io_input_line(m.translate, 0, shown, entered, answer, status);
      if (status == st_good_value && io_dbdb.input_cut) {
        // A cut answer (a file name, say) would be another text than the one
        // given: refused, never taken in its place.
        io_dbdb.input_cut = false;
        io_write("WARNING: The answer is too long and has not been taken", status);
        // When the input is not stopped, the loop shows the help lines and asks again; when it is,
        // `value` stays as it was.
        if (io_refused_answer(trimmed(prompt), refused, position, status) == IoRefusal::stopped)
          return;
        continue;
      }
    } else {
      int end = 0;
      io_input_token(m.translate, 0, shown, end, answer, status);
      if (answer.size() > static_cast<std::size_t>(other_token_length))
        answer.resize(static_cast<std::size_t>(other_token_length));
      // Measured after the cut, so the count matches the text that is kept.
      entered = slen(answer);
    }
    if (status != st_good_value) return;
    if (slen(answer) == 0) {
      // The default is shown as stored but returned in the requested case: "abc" under mode 12
      // appears as [abc] and comes back as "ABC". Without a default an empty answer clears
      // `value`.
      value = show_default ? in_case(value, m.case_digit) : std::string();
      return;
    }
    // With the tens digit not 1, "?" and "HELP" are ordinary text and are returned as the answer.
    if (m.help_words && is_help_word(answer)) continue;
    value = in_case(answer, m.case_digit);
    // Null from `io_inpc` and `io_inptoken`, which report no length.
    if (length != nullptr) *length = entered;
    return;
  }
}

}  // namespace

// A status already bad on entry returns before any prompt, leaving `value` alone; the other
// prompts do the same.
void io_inpi(bool range_check, int lower, int upper, bool show_default, std::string_view prompt,
             io_lines help, io_lines errors, int& value, int& status) {
  constexpr const char* position = "Subroutine IO_INPI V0.6";
  if (st_bad(position, status)) return;
  ask_number(range_check, lower, upper, show_default, prompt, help, errors, value, position,
             status);
}

void io_inpr(bool range_check, float lower, float upper, bool show_default,
             std::string_view prompt, io_lines help, io_lines errors, float& value, int& status) {
  constexpr const char* position = "Subroutine IO_INPR V0.6";
  if (st_bad(position, status)) return;
  ask_number(range_check, lower, upper, show_default, prompt, help, errors, value, position,
             status);
}

void io_inpd(bool range_check, double lower, double upper, bool show_default,
             std::string_view prompt, io_lines help, io_lines errors, double& value, int& status) {
  constexpr const char* position = "Subroutine IO_INPD V0.6";
  if (st_bad(position, status)) return;
  ask_number(range_check, lower, upper, show_default, prompt, help, errors, value, position,
             status);
}

// The unnamed parameters are the range check and its limits, kept in the signature but without
// effect. The judge accepts an empty answer without touching `value`, which already holds the
// default.
void io_inpl(bool, bool, bool, bool show_default, std::string_view prompt, io_lines help,
             io_lines errors, bool& value, int& status) {
  constexpr const char* position = "Subroutine IO_INPL V0.6";
  if (st_bad(position, status)) return;
  const std::string default_text = show_default ? (value ? " [YES]" : " [NO]") : "";
  const auto judge = [&](std::string_view token) {
    if (slen(token) == 0) return show_default ? Verdict::accepted : Verdict::refused;
    // The help words count only as typed, in upper case.
    const std::string_view word = token.substr(0, static_cast<std::size_t>(slen(token)));
    if (word == "?" || word == "HELP") return Verdict::help;
    bool found = false;
    // A copy, so a word that is neither yes nor no cannot disturb `value`, which is still the
    // default when the question is repeated.
    bool answer = value;
    io_toktl(token, found, answer, status);
    if (!found) return Verdict::refused;
    value = answer;
    return Verdict::accepted;
  };
  ask_token(prompt, false, "", show_default, default_text, other_token_length, help, errors,
            judge, position, status);
}

void io_inps(bool show_default, std::string_view prompt, io_lines help, io_lines errors, int mode,
             int& length, std::string& value, int& status) {
  ask_text(true, show_default, prompt, help, errors, mode, &length, value, status,
           "Subroutine IO_INPS V0.6");
}

void io_inpc(bool show_default, std::string_view prompt, io_lines help, io_lines errors, int mode,
             std::string& value, int& status) {
  ask_text(true, show_default, prompt, help, errors, mode, nullptr, value, status,
           "Subroutine IO_INPC V0.6");
}

// Reads one token instead of the whole line. An overlong token is shortened and accepted, whereas
// `io_inps` and `io_inpc` refuse a line that was cut.
void io_inptoken(bool show_default, std::string_view prompt, io_lines help, io_lines errors,
                 int mode, std::string& value, int& status) {
  ask_text(false, show_default, prompt, help, errors, mode, nullptr, value, status,
           "Subroutine IO_INPTOKEN V0.3");
}
