// The pixel predictors of the Huffman-coded images, shared by the encoder
// and the decoder.
#pragma once

#include <cstdint>

namespace fio_huff {

// The prediction of the first column (y > 0), of an inner column and of the
// last column, from the row (already known up to x - 1) and the row before.
template <int P>
inline int predict_first(const std::uint16_t* up, int nx) {
  return (P == 4 && nx > 1) ? (int{up[0]} + up[1]) / 2 : up[0];
}
// The sums are never negative: unsigned division is a shift or a multiply.
template <int P>
inline int predict_from(unsigned a, unsigned b, unsigned c, unsigned d) {
  if constexpr (P == 1) return static_cast<int>(a);
  else if constexpr (P == 2) return static_cast<int>((a + b) / 2);
  else if constexpr (P == 3) return static_cast<int>((a + b + c) / 3);
  else return static_cast<int>((a + b + c + d) / 4);
}
template <int P>
inline int predict_inner(const std::uint16_t* row, const std::uint16_t* up, int x) {
  return predict_from<P>(row[x - 1], up[x], up[x - 1], up[x + 1]);
}
template <int P>
inline int predict_last(const std::uint16_t* row, const std::uint16_t* up, int x) {
  return predict_from<P == 4 ? 3 : P>(row[x - 1], up[x], up[x - 1], 0);
}

}  // namespace fio_huff
