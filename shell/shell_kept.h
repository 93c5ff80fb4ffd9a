// What the shell keeps for the run: the commands' last answers, the
// calculator's stack, the two macro sequences, the file names offered next
// and the main program's state. One record, so a test (or a fresh start)
// can put every default back with one reset.
#pragma once

#include <array>
#include <complex>
#include <string>
#include <vector>

#include "shell/sequence_steps.h"
#include "shell/shell_state.h"

struct VsoShellKept {
  // The calculator: leaving and entering again finds the same values.
  struct Calculator {
    static constexpr int stack_capacity = 50;
    std::array<std::complex<float>, stack_capacity> stack{};
    int depth = 0;
    std::complex<float> memory{};
    std::array<std::complex<float>, 4> registers{};
    int variable_counter = 0;
  } calculator;
  // BLOCK COPY.
  struct BlockCopy {
    bool to_memory = true;
    int memory = 1;
    int out_x = 1;
    int out_y = 1;
  } block_copy;
  // The macro and log file choices.
  bool outmacro_last_answer = false;
  bool log_last_answer = false;
  std::string log_name = "venso.log";
  // The keyboard loop: the display command and the kind of graphics shown.
  std::string display_command = "IMAGE";
  std::string graphics_type;
  // The "MACROS / LOG FILE" menu: the file names offered next.
  struct Macros {
    std::string record_name = "venso.mac";
    std::string replay_name = "venso.mac";
  } macros;
  // SLEEP.
  float sleep_seconds = 1.0f;
  // QUESTION.
  struct Question {
    std::string type = "INTEGER VALUE";
    std::string prompt;
    bool use_gui = true;
    bool give_default = false;
    int ivalue = 0;
    float rvalue = 0.0f;
    bool lvalue = false;
    std::string svalue;
    int slength = 0;
    bool restrict_range = false;
    int ilower = 0, iupper = 0;
    float rlower = 0.0f, rupper = 0.0f;
    std::vector<std::string> help;
    std::string name = "#VALUE";
    std::string yname = "#Y1";
    float ycoordinate = 0.0f;
  } question;
  // SEQUENCE: the counted loop and its variables.
  struct LoopVariable {
    std::string name;
    char type = 's';
    std::string base;
    bool fixed_length = true;
    int characters = 3;
    bool arithmetic = false;
    float multiplier = 1.0f;
    float constant = 0.0f;
    std::string extension;
  };
  struct Sequence {
    static constexpr int max_variables = 20;
    int start = 1;
    int end = 10;
    int step = 1;
    int num_variables = 2;
    int counter = 1;
    std::string macro_name;  // the macro of the running loop
    std::array<LoopVariable, max_variables> variables;
    Sequence();
  } sequence;
  // The data type menu's last choice.
  std::string datatype_item = "CHARACTER STRING VALUE";
  // Which of the two sequences set the sequence flag, and the file series.
  VsoSequenceKind sequence_running = VsoSequenceKind::counted_loop;
  VsoFileSeries file_series;
  // DEDUCE FILE SEQUENCE.
  struct FileSequence {
    std::string first_file = "venso_999.vso";
    std::string last_file = "venso_001.vso";
    int start = 0, end = 0, step = 0, num_digits = 0;
    bool variable_width = false;
    std::string prefix, postfix, extension;
  } file_sequence;
  // INTEGER TO CHARACTER.
  struct I2c {
    int value = 1;
    bool variable_length = false;
    int characters = 3;
    std::string name = "#CVALUE";
  } i2c;
  // UNDEFINE.
  struct Undefine {
    int number = 1;
    std::string name;
  } undefine;
  // CONCATENATION.
  struct Concatenation {
    std::string first = "venso.";
    std::string second = "vso";
    int first_length = 6;
    int second_length = 3;
    std::string variable = "#FILE_OUT";
  } concatenation;
  // The dispatcher's file names.
  struct Keysub {
    std::string input_macro = "venso.mac";   // offered by "MACRO" and "SEQUENCE"
    std::string output_macro = "venso.mac";  // offered by "START MACRO"
    std::string log_file;                    // offered by "OPEN LOG"
  } keysub;
  // The top menu: whether an interface was chosen from it yet, and the last
  // answers to its two questions.
  struct TopMenu {
    bool first_interface = true;
    bool exit_answer = false;
    bool reset_answer = false;
  };
  TopMenu top_menu;
  // The main program's state for the run.
  VsoShellState main_state;
  // The run ended with a bad status nobody reset, so it does not end as a
  // clean one (the question's own endings are in io_dbdb).
  bool unanswered_error = false;
};

// The record of the run.
VsoShellKept& vso_shell_kept();

// Every kept value back to its value at the start of the run.
void vso_shell_kept_reset();
