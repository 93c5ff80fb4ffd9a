// Single-key mode of the terminal on standard input.
//
// While an IoRawTerminal lives, canonical input and echo are off and a read
// returns after one byte, gathering the bytes of one key's escape sequence
// (they follow each other within a tenth of a second). The attributes are
// put back when it goes, and also when a signal ends or stops the process
// meanwhile, so the user's shell never inherits a terminal without echo.
#pragma once

// True when standard input is a terminal whose attributes can be read.
bool io_stdin_is_terminal();

class IoRawTerminal {
 public:
  IoRawTerminal();
  ~IoRawTerminal();
  IoRawTerminal(const IoRawTerminal&) = delete;
  IoRawTerminal& operator=(const IoRawTerminal&) = delete;

  // False when standard input is not a terminal (nothing was changed).
  bool active() const { return active_; }

 private:
  bool active_ = false;
};

// One read of up to `size` bytes from standard input, retried when a signal
// interrupts it. Bytes handed back by io_unread_keysc come first. Returns
// the count, 0 or less when the input has ended.
int io_read_keysc(unsigned char* buffer, int size);

// The number of bytes of the key that starts at chunk[i] of a read of n
// bytes: an escape sequence ("ESC [ parameters final", "ESC O x", or ESC
// and one byte) is one key; the escape key alone is ESC with nothing after
// it in the read; every other byte is a key of its own.
int io_key_length(const unsigned char* chunk, int i, int n);

// Hands back bytes read but not used (typed ahead after a Return), so the
// next read of the terminal gets them first.
void io_unread_keysc(const unsigned char* bytes, int count);
