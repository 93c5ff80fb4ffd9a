// Command-language commands on texts: concatenation, deduction of a file
// sequence, and the notes of important changes.
#pragma once

// Concatenates two strings and saves the result in a variable.
void vso_concatenation(int& status);

// Deduces the components of a numbered file sequence and sets variables.
void vso_filesequence(int& status);

// Shows the notes of important changes; `gui` FALSE pages them on the
// terminal.
void vso_changes(bool gui, int& status);
