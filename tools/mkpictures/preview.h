// Previews of the pictures as the game shows them, written as PNG files to look at.
#pragma once

#include <filesystem>

#include "canvas.h"

namespace korvane::art {

// Reads the board picture from `picture_dir` and writes preview_*.png into `png_dir`.
bool WritePreviews(const std::filesystem::path& picture_dir, const std::filesystem::path& png_dir);

}  // namespace korvane::art
