/*
 * Turns an input line into one statement and then acts on it. io_translate first has io_statement
 * remove comments and join continuation lines, which it reads through io_input_line; io_tr_parse
 * then carries out an assignment, unquotes a quoted text or puts a variable's value in place of
 * its name. Text and length pass through both steps and return in the caller's line, cut to its
 * capacity. Wherever characters are lost, a warning is written and io_dbdb.input_cut is set.
 */
#include "services/line_translation.h"

#include <algorithm>
#include <string_view>

#include "services/expression_eval.h"
#include "services/io_state.h"
#include "services/line_input.h"
#include "services/number_to_text.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "services/tokens.h"
#include "services/variables.h"

namespace {

// One statement line without its comment: the first "!" outside a quoted
// text cuts it; then the trailing blanks go.
std::string without_comment(std::string_view line) {
  bool doubled = false;
  bool inside = false;
  const int n = static_cast<int>(line.size());
  // Positions count from 1 here, as io_eval_string takes them, hence the p - 1 for the index.
  for (int p = 1; p <= n; ++p) {
    const char c = line[static_cast<std::size_t>(p - 1)];
    if (c == '\'')
      io_eval_string(n, line, p, doubled, inside);
    else if (c == '!' && !inside)
      return std::string(used_part(line.substr(0, static_cast<std::size_t>(p - 1))));
  }
  return std::string(used_part(line));
}

// A statement line cut to its most characters, with a warning when that
// loses any.
std::string statement_line(std::string_view line, int& status) {
  const std::string_view used = used_part(line);
  if (used.size() <= static_cast<std::size_t>(io_statement_line_length)) return std::string(used);
  io_dbdb.input_cut = true;
  io_write("WARNING: Statement line longer than 132 characters: the rest is lost", status);
  return std::string(used.substr(0, io_statement_line_length));
}

// Gathers the statement: comments removed, continuation lines read and
// joined with one blank, cut to 2000 characters.
void io_statement(std::string_view line, int& length, std::string& statement, int& status) {
  if (st_bad("Subroutine IO_STATEMENT V0.3", status)) return;
  statement.clear();
  length = 0;
  std::string current = statement_line(line, status);
  int lines_read = 1;
  bool first = true;
  for (;;) {
    std::string text = without_comment(current);
    // An empty or comment-only first line gives an empty statement and asks for no continuation.
    if (text.empty() && first) break;
    bool more = false;
    if (!text.empty()) {
      // The "&" is looked for after the comment is gone, so it may stand before one: "x=1+& !
      // note" followed by "2" gives "x=1+ 2".
      more = text.back() == '&';
      if (more) text.pop_back();
      if (!first) statement += ' ';
      statement += text;
      first = false;
    } else {
      more = true;  // a continuation line of only a comment: read another
    }
    if (!more) break;
    // Continuation lines of only a comment count towards this limit too.
    if (lines_read == io_statement_lines) {
      io_write("WARNING: A statement has at most 20 lines; the last \"&\" is ignored", status);
      break;
    }
    const std::string prompt[1] = {"Continuation: "};
    int continuation_length = 0;
    // Read without translation, since io_input_line would otherwise pass this fragment to
    // io_translate as a statement of its own.
    io_input_line(false, 0, prompt, continuation_length, current, status);
    // The length is still 0 here although the statement may hold text; io_translate returns on the
    // status and leaves the caller's line alone.
    if (status != st_good_value) return;
    current = statement_line(current, status);
    ++lines_read;
  }
  if (statement.size() > static_cast<std::size_t>(io_statement_length)) {
    io_dbdb.input_cut = true;
    io_write("WARNING: Statement longer than 2000 characters: the rest is lost", status);
    statement.resize(static_cast<std::size_t>(io_statement_length));
  }
  length = static_cast<int>(statement.size());
}

// The position (0-based) of the assignment sign, npos when there is none, or
// 0 with `misplaced` when an "=" stands first or last.
std::size_t assignment_sign(std::string_view s, std::size_t start, bool& misplaced) {
  misplaced = false;
  bool doubled = false;
  bool inside = false;
  const int n = static_cast<int>(s.size());
  for (std::size_t i = start; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '\'') {
      io_eval_string(n, s, static_cast<int>(i) + 1, doubled, inside);
      continue;
    }
    if (inside || c != '=') continue;
    // Leaving here at either end also keeps the reads of s[i - 1] and s[i + 1] below within the
    // text.
    if (i == 0 || i + 1 == s.size()) {
      misplaced = true;
      return 0;
    }
    const char before = s[i - 1];
    // Signs that belong to ==, <=, >= or /= are passed over: "a=b==c" gives position 1, "a<=b"
    // gives npos.
    if (s[i + 1] == '=' || before == '=' || before == '<' || before == '>' || before == '/')
      continue;
    return i;
  }
  return std::string_view::npos;
}

// The expression after the sign: blanks and TABs outside quoted texts go.
std::string expression_text(std::string_view s) {
  std::string expression;
  bool doubled = false;
  bool inside = false;
  const int n = static_cast<int>(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '\'') io_eval_string(n, s, static_cast<int>(i) + 1, doubled, inside);
    // Outside quotes "1 + 'a b'" loses its blanks and becomes "1+'a b'"; the blank within the text
    // stays.
    if (!inside && c != '\'' && (c == ' ' || c == '\t')) continue;
    expression += c;
  }
  return expression;
}

// The statement as a variable's value, when it is exactly a variable's name.
void substitute(int& length, std::string& statement, std::size_t start, int& return_code,
                int& status) {
  IoValue v;
  io_inq_variable(std::string_view(statement).substr(start), return_code, v, status);
  // No such variable: the statement stays as typed, and the code goes back to the caller.
  if (return_code != 0) return;
  switch (v.type) {
    case 'i': statement = used_part(io_itoc(v.ivalue).substr(0, 20)); break;
    case 'l': statement = used_part(io_ltoc(v.lvalue).substr(0, 20)); break;
    case 'r': statement = used_part(io_rtoc(v.rvalue).substr(0, 20)); break;
    case 's':
    case 'u': statement = v.text; break;
    default: return;
  }
  length = static_cast<int>(statement.size());
}

// Carries out an assignment, substitutes a variable's value or unquotes a
// quoted text; anything else stays as it is.
void io_tr_parse(int& length, std::string& statement, int& return_code, int& status) {
  const int first = io_start(statement);
  // io_start counts from 1 and gives -1 for a blank text; both a first character and none at all
  // become index 0.
  const std::size_t start = first < 1 ? 0 : static_cast<std::size_t>(first - 1);
  bool misplaced = false;
  const std::size_t e = assignment_sign(statement, start, misplaced);
  if (misplaced) {
    return_code = 2;
    return;
  }
  if (e == std::string_view::npos) {
    return_code = 1;
    // Reading the first and last character needs a statement that is not empty, which io_translate
    // checks before the call.
    if (statement[start] == '\'' && statement.back() == '\'') {
      io_quotedstring(length, statement, status);
      return;
    }
    substitute(length, statement, start, return_code, status);
    return;
  }
  // For "x = 2 + 3" the sign is at index 2, the expression becomes "2+3" and the name below "x".
  std::string expression = expression_text(std::string_view(statement).substr(e + 1));
  int expression_length = static_cast<int>(expression.size());
  IoValue v;
  io_evaluate(expression_length, expression, return_code, v, status);
  if (return_code != 0) return;
  const std::string_view name = used_part(std::string_view(statement).substr(start, e - start));
  // A blank before a leading "=" gets it past the check for a misplaced sign, so the missing name
  // is caught here, before any variable is set.
  if (name.empty()) {
    return_code = 2;
    return;
  }
  io_set_variable(name, v.type, v.ivalue, v.lvalue, v.rvalue, v.text_length, v.text, return_code,
                  status);
  if (return_code != 0) return;
  // The assignment has used up the line, so the question asked gets no answer from it.
  status = st_noanswer_value;
}

}  // namespace

void io_translate(int& length, std::string& line, int& return_code, int capacity, int& status) {
  if (st_bad("Subroutine IO_TRANSLATE V0.2", status)) return;
  // This code stands when the statement is empty, since nothing is parsed then.
  return_code = 1;
  std::string statement;
  int statement_length = 0;
  io_statement(line, statement_length, statement, status);
  if (status != st_good_value) return;
  if (statement_length > 0) io_tr_parse(statement_length, statement, return_code, status);
  const std::size_t kept =
      std::min(statement.size(), static_cast<std::size_t>(std::max(capacity, 0)));
  if (kept < statement.size()) {
    io_dbdb.input_cut = true;
    io_write("WARNING: The translated line is too long: the rest is lost", status);
  }
  // Runs whatever status io_tr_parse left, so after an assignment the line holds the joined
  // statement without comments.
  line = statement.substr(0, kept);
  length = static_cast<int>(kept);
}
