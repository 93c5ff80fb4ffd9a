// "HISTOGRAM": the frequency histogram of the region into the memory as one
// row; "ENTROPY": frequencies, entropy and a Huffman code of the region's
// values taken as integers.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "imageproc/command_support.h"
#include "imageproc/image_commands.h"
#include "maths/region_extremes.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "services/tokens.h"

namespace {

// Nearest integer, halves away from zero; beyond +-2^40 (and for NaN) a
// value that falls outside every table.
std::int64_t rounded(float v) {
  // Written as a negated comparison because every comparison with NaN is false, so NaN takes this
  // exit together with the huge values. Converting either to an integer would be undefined. The
  // value returned is positive even for a large negative input.
  if (!(std::fabs(v) < 1.0e12f)) return std::int64_t(1) << 40;
  return static_cast<std::int64_t>(std::round(static_cast<double>(v)));
}

}  // namespace

// Asks for a lower limit, an upper limit and a bin count in that order, since each answer bounds
// or proposes the next. The fields of the memory are filled in only after counting, so the early
// returns come before the first of these writes.
void vso_histogram(bool gui, VsoDataSet& current, VsoDataSet& memory, int& status) {
  static constexpr const char* position = "Subroutine VSO_HISTOGRAM V0.1";
  if (!vso_region_ok(position, current, status)) return;
  if (!vso_memory_arrays_ok(memory, status)) return;
  const VsoDataSet& c = current;
  float lowest = 0.0f, highest = 0.0f;
  ma_rminmax(c.xmaxdat, c.ymaxdat, c.data, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm, lowest,
             highest, status);
  if (status != st_good_value) return;
  io_write(" ", status);
  io_write("INFO: Active data region minimum value = " + vso_field_g(lowest, 14, 7), status);
  io_write("      Active data region maximum value = " + vso_field_g(highest, 14, 7), status);
  io_write(" ", status);

  const std::string error[] = {"Enter real number"};
  float m0 = lowest, m1 = highest;
  const std::string min_help[] = {"Enter minimum pixel value for calculating histogram"};
  vso_ask_real(gui, true, lowest, highest, "HISTOGRAM MINIMUM VALUE", min_help, error, m0, status);
  const std::string max_help[] = {"Enter maximum pixel value for calculating histogram"};
  // The lower limit just given is the floor for this question, but the two may still be equal. A
  // region where every pixel is 7 gives m0 = m1 = 7 and stops at the test below.
  vso_ask_real(gui, true, m0, highest, "HISTOGRAM MAXIMUM VALUE", max_help, error, m1, status);
  if (status != st_good_value) return;
  if (!(m1 > m0)) {
    // No bin width: nothing could be counted.
    io_write("WARNING: The histogram maximum must be above its minimum; no histogram made",
             status);
    return;
  }
  const int most = memory.xmaxdat;
  // Proposes about one bin per integer: limits 0.4 and 99.6 round to 0 and 100, so 100 bins. The
  // clamp works in double, before the conversion, so a huge span cannot overflow the int.
  const double span = std::round(static_cast<double>(m1)) - std::round(static_cast<double>(m0));
  // Data spanning less than one would propose no bin at all.
  int bins = static_cast<int>(std::clamp<double>(span, 1.0, most));
  const std::string bins_help[] = {"Enter required number of histogram bins"};
  const std::string bins_error[] = {"Enter integer within given range"};
  vso_ask_integer(gui, true, 1, most, "NUMBER OF HISTOGRAM BINS", bins_help, bins_error, bins,
                  status);
  if (status != st_good_value) return;

  // Bin i (1-based) holds m0 + (i - 1) w <= v < m0 + i w; the maximum itself
  // falls in the last bin.
  const float width = (m1 - m0) / static_cast<float>(bins);
  // Doubles keep adding 1 exactly, whereas a float count would stick at 16777216.
  std::vector<double> counts(static_cast<std::size_t>(bins), 0.0);
  for (int y = c.ystrelm; y <= c.yendelm; ++y) {
    const float* row = c.data + std::ptrdiff_t(y - 1) * c.xmaxdat;
    for (int x = c.xstrelm; x <= c.xendelm; ++x) {
      const float v = row[x - 1];
      // NaN pixels fail both comparisons and are skipped here, before the conversion to an index.
      if (!(v >= m0 && v <= m1)) continue;
      // With m0 = 0, m1 = 10 and 5 bins the width is 2: v = 5 gives place 2, and v = 10 gives
      // place 5, which the min below brings back to index 4.
      const double place = std::floor((static_cast<double>(v) - m0) / width);
      const int index = std::min(bins - 1, static_cast<int>(place));
      counts[static_cast<std::size_t>(index)] += 1.0;
    }
  }
  for (int i = 0; i < bins; ++i) {
    memory.data[i] = static_cast<float>(counts[static_cast<std::size_t>(i)]);
    // The axis gives bin centres, not edges: in the same example 1, 3, 5, 7 and 9.
    memory.x_axis[i] = m0 + width * (static_cast<float>(i) + 0.5f);
    // A count's variance is the count.
    if (memory.variances_exist && memory.variances != nullptr) memory.variances[i] = memory.data[i];
  }
  memory.y_axis[0] = 1.0f;
  memory.xnumdat = bins;
  memory.ynumdat = 1;
  memory.xstrelm = 1;
  memory.ystrelm = 1;
  memory.xendelm = bins;
  memory.yendelm = 1;
  memory.title = used_text(c.title) + ": Frequency Histogram";
  memory.xlabel = "Pixel Values";
  memory.ylabel = "";
  memory.zlabel = "Frequency";
  memory.defined = true;
}

// Counts the rounded pixels into the caller's block, takes the entropy and moments from that
// table, then builds a Huffman code for -127 to 127 plus one escape symbol. The second data set is
// not used. A null work block ends the call without setting the status.
void vso_entropy(void* work, VsoDataSet& current, VsoDataSet&, int& status) {
  static constexpr const char* position = "Subroutine VSO_ENTROPY V0.1";
  if (!vso_region_ok(position, current, status)) return;
  if (work == nullptr) return;
  const VsoDataSet& c = current;
  constexpr int range = 65535;
  constexpr std::size_t table_size = 2 * range + 1;
  // 131071 counters of 4 bytes need 524284 bytes, so a wider range must come with a larger work
  // block.
  static_assert(table_size * sizeof(std::uint32_t) <= vso_entropy_work_bytes);
  auto* table = static_cast<std::uint32_t*>(work);
  std::fill(table, table + table_size, 0u);
  // Shifts a value to its slot: -65535 goes to 0, 0 to 65535 and 65535 to 131070. There is no
  // bounds check, so callers must keep k within the range.
  auto count = [table](std::int64_t k) -> std::uint32_t& {
    return table[static_cast<std::size_t>(k + range)];
  };

  std::int64_t outside = 0;
  for (int y = c.ystrelm; y <= c.yendelm; ++y) {
    const float* row = c.data + std::ptrdiff_t(y - 1) * c.xmaxdat;
    for (int x = c.xstrelm; x <= c.xendelm; ++x) {
      const std::int64_t k = rounded(row[x - 1]);
      if (k >= -range && k <= range)
        ++count(k);
      else
        ++outside;
    }
  }
  // Widening the first factor makes the product 64-bit. It covers the whole region, values outside
  // the table included.
  const std::int64_t n = std::int64_t(c.xendelm - c.xstrelm + 1) * (c.yendelm - c.ystrelm + 1);
  const double nd = static_cast<double>(n);

  for (int k = -64; k <= 64; ++k)
    vso_put_line("Value " + vso_field_i(k, 4) + " frequency = " + vso_field_i(count(k), 6));
  io_write("INFO: Number of pixel differences which are too large to enter", status);
  io_write("      histogram = " + vso_field_i(outside, 4) + " probability = " +
               vso_field_e(static_cast<double>(outside) / nd, 12, 5, true),
           status);

  double entropy = 0.0, sum = 0.0, sum_squares = 0.0;
  for (std::int64_t k = -range; k <= range; ++k) {
    const double f = count(k);
    // An empty slot must be skipped, as 0 times log2(0) would turn the sum into NaN. Two values
    // with half the pixels each add 0.5 twice, an entropy of 1 bit.
    if (f == 0.0) continue;
    const double p = f / nd;
    entropy -= p * std::log2(p);
    sum += static_cast<double>(k) * f;
    sum_squares += static_cast<double>(k * k) * f;
  }
  io_write("INFO: Entropy of image (bits per pixel) = " + vso_field_f(entropy, 12, 5), status);
  io_write("      Theoretical maximum compression ratio = " + vso_field_f(16.0 / entropy, 12, 5),
           status);
  io_write("NOTE: This assumes 16 bit integer data values", status);
  const double mean = sum / nd;
  // Rounding can take the sum of squared deviations just below zero.
  const double spread = std::sqrt(std::max(0.0, (sum_squares - nd * mean * mean) / (nd - 1.0)));
  io_write("INFO: Weighted mean value of frequency histogram = " + vso_field_f(mean, 14, 7),
           status);
  io_write("      Standard deviation of frequency histogram = " + vso_field_f(spread, 14, 7),
           status);

  // Symbols -128 (escape) .. 127 at index s + 128.
  constexpr int symbols = 256;
  std::int64_t weight[symbols];
  std::int64_t inside = 0;
  for (int k = -127; k <= 127; ++k) {
    weight[k + 128] = count(k);
    inside += count(k);
  }
  // Gathers table values beyond 127 either way and those outside the table. The value -128 is
  // escaped too, because its slot holds the escape symbol.
  const std::int64_t escaped = n - inside;
  weight[0] = escaped;
  vso_put_line("Number of escaped pixels = " + vso_field_i(escaped, 10));

  // Merge the two lightest nodes 255 times; the lower symbol wins a tie, and
  // the merged node keeps the slot of the second.
  const std::int64_t removed = n + 1;
  int first[symbols - 1], second[symbols - 1];
  for (int merge = 0; merge < symbols - 1; ++merge) {
    // No live weight can exceed n, so n + 1 marks a used slot that the strict comparisons never
    // pick. Even the last round still has two live slots.
    std::int64_t smallest = removed, next = removed;
    int s1 = 0, s2 = 0;
    for (int s = 0; s < symbols; ++s) {
      // The previous smallest moves down to second place. Weights 5, 3, 4 leave 3 as smallest and
      // 4 as next.
      if (weight[s] < smallest) {
        next = smallest;
        s2 = s1;
        smallest = weight[s];
        s1 = s;
      } else if (weight[s] < next) {
        next = weight[s];
        s2 = s;
      }
    }
    first[merge] = s1;
    second[merge] = s2;
    weight[s1] = removed;
    weight[s2] = smallest + next;
  }
  // Codes from the root down, most significant bit first, 16 bits at most.
  constexpr std::size_t code_bits = 16;
  std::string code[symbols];
  code[second[symbols - 2]] = "0";
  code[first[symbols - 2]] = "1";
  // Undoes the merges in reverse, so a merged node has its code before its parts need theirs. With
  // three weights 5, 3, 2, slots 2 and 1 merge first, then 0 and 1; the codes become 1, 00 and 01.
  for (int merge = symbols - 3; merge >= 0; --merge) {
    // Must be a copy, because the next line overwrites the slot it came from.
    const std::string prefix = code[second[merge]];
    code[second[merge]] = (prefix + "0").substr(0, code_bits);
    code[first[merge]] = (prefix + "1").substr(0, code_bits);
  }
  // The subtraction is unsigned and relies on codes having been cut to 16 characters.
  auto padded = [](const std::string& s) { return s + std::string(code_bits - s.size(), ' '); };
  double rate = 0.0;
  for (int k = -127; k <= 127; ++k) {
    const std::string& text = code[k + 128];
    io_write("Value " + vso_field_i(k, 4) + " code length = " +
                 vso_field_i(static_cast<long long>(text.size()), 3) + " Code = " + padded(text),
             status);
    rate += static_cast<double>(text.size()) * count(k) / nd;
  }
  io_write("INFO: Escape symbol: Code = " + padded(code[0]), status);
  // An escaped value costs the escape code and 16 raw bits.
  rate += static_cast<double>(code[0].size() + 16) * static_cast<double>(escaped) / nd;
  // The rate is now the mean bits per pixel. A 3-bit escape code used by 10 of 1000 pixels adds 19
  // * 10 / 1000 = 0.19.
  io_write("INFO: Huffman code bit rate (bits per pixel) = " + vso_field_f(rate, 12, 5), status);
  io_write("      Huffman code compression ratio = " + vso_field_f(16.0 / rate, 12, 5), status);
  io_write("      Huffman code efficiency = " + vso_field_f(100.0 * entropy / rate, 6, 2) + "%",
           status);
  io_write("NOTE: This assumes 16 bit integer data values", status);
}
