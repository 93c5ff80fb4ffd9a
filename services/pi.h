// Pi, defined once for every library.
#pragma once

#include <bit>
#include <cstdint>
#include <numbers>

// In double precision: the standard's.
inline constexpr double vso_pi_d = std::numbers::pi;
inline constexpr double vso_two_pi_d = 2.0 * vso_pi_d;

// In single precision, the float nearest pi (0x40490FDB).
inline constexpr float vso_pi_nearest = std::numbers::pi_v<float>;
inline constexpr float vso_two_pi_nearest = 2.0f * vso_pi_nearest;

// The pi of the single-precision angle and unit conversions: the float just
// below the nearest (3.1415925, 0x40490FDA). The angles, scans and files
// those conversions have always given depend on its last bit, so it stays.
inline constexpr float vso_pi =
    std::bit_cast<float>(std::bit_cast<std::uint32_t>(vso_pi_nearest) - 1u);
inline constexpr float vso_two_pi = 2.0f * vso_pi;

static_assert(std::bit_cast<std::uint32_t>(vso_pi) == 0x40490FDAu);
static_assert(std::bit_cast<std::uint32_t>(vso_two_pi) == 0x40C90FDAu);
