/*
 * Writes pictures to PNG files through libpng. The two public functions turn their input into
 * bytes and a list of row pointers, and a shared helper does the file and library work. The rows
 * point into a buffer owned by the public function, which outlives the helper's call.
 */
#include "platform/png_writer.h"

#include <png.h>

#include "platform/os.h"
#include "platform/path_text.h"

#include <cstdio>
#include <vector>

namespace korvane {

namespace {

// Each row must hold width bytes when indexed, else 3 * width. The error text is optional.
bool WritePng(const std::filesystem::path& path, int width, int height, bool indexed,
              const std::vector<png_bytep>& rows, std::string* error) {
  std::error_code ec;
  FILE* file = os::OpenStreamForWriting(path, ec);
  if (!file) {
    if (error) *error = "cannot create " + PathText(path);
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // libpng reports an error by jumping back to this setjmp, so the block below also cleans up
  // after any failing png_ call further down. It copes with a null png or info too.
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    if (error) *error = "cannot write " + PathText(path);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, width, height, 8, indexed ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // A plain array with no destructor, since a jump out of libpng would skip one.
  png_color palette[16];
  if (indexed) {
    for (int i = 0; i < 16; ++i) {
      palette[i].red = static_cast<png_byte>(kEgaPalette[i] >> 16);
      palette[i].green = static_cast<png_byte>(kEgaPalette[i] >> 8);
      palette[i].blue = static_cast<png_byte>(kEgaPalette[i]);
    }
    png_set_PLTE(png, info, palette, 16);
  }
  png_write_info(png, info);
  png_write_image(png, const_cast<png_bytepp>(rows.data()));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Closing flushes what is still buffered, so a full disk may show only now.
  const bool ok = std::fclose(file) == 0;
  if (!ok && error) *error = "cannot write " + PathText(path);
  return ok;
}

}  // namespace

bool WriteIndexedPng(const std::filesystem::path& path, int width, int height, std::span<const uint8_t> colours,
                     std::string* error) {
  std::vector<uint8_t> data(colours.begin(), colours.end());
  // The palette has 16 entries, so higher bits are dropped: 17 is written as colour 1.
  for (auto& c : data) c &= 15;
  std::vector<png_bytep> rows(height);
  for (int y = 0; y < height; ++y) rows[y] = &data[static_cast<size_t>(y) * width];
  return WritePng(path, width, height, true, rows, error);
}

bool WriteRgbPng(const std::filesystem::path& path, int width, int height, std::span<const uint32_t> pixels,
                 std::string* error) {
  // Three bytes a pixel in the order red, green, blue: 0xAA5500 becomes AA, 55, 00.
  std::vector<uint8_t> data(static_cast<size_t>(width) * height * 3);
  for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
    data[3 * i] = static_cast<uint8_t>(pixels[i] >> 16);
    data[3 * i + 1] = static_cast<uint8_t>(pixels[i] >> 8);
    data[3 * i + 2] = static_cast<uint8_t>(pixels[i]);
  }
  std::vector<png_bytep> rows(height);
  for (int y = 0; y < height; ++y) rows[y] = &data[static_cast<size_t>(y) * width * 3];
  return WritePng(path, width, height, false, rows, error);
}

}  // namespace korvane
