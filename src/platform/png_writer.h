// PNG files of the screen: 8-bit indexed, the 16 EGA colours as palette.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace korvane {

// The 16 EGA colours as 0xRRGGBB: 00/55/AA/FF steps, brown AA5500.
extern const std::array<uint32_t, 16> kEgaPalette;

// Writes width x height colour numbers as an indexed PNG. Returns false with `error` set.
bool WriteIndexedPng(const std::filesystem::path& path, int width, int height, std::span<const uint8_t> colours,
                     std::string* error = nullptr);
// Writes width x height 0xRRGGBB pixels as an RGB PNG.
bool WriteRgbPng(const std::filesystem::path& path, int width, int height, std::span<const uint32_t> pixels,
                 std::string* error = nullptr);

}  // namespace korvane
