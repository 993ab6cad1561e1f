// mkpictures: paints the game's four picture files, KORVANE.OV0 to KORVANE.OV3, as PCX files
// in the directory given (and, with --png DIR, the same pictures as PNG files to look at).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "canvas.h"
#include "pictures.h"
#include "platform/png_writer.h"
#include "preview.h"

namespace {

// One row for each picture to make. The paint pointer lets one loop in main drive all four
// painters, so a new picture needs a row in kFiles and nothing else in this file.
struct PictureFile {
  const char* name;
  const char* png_name;
  void (*paint)(korvane::art::Canvas&);
};

constexpr PictureFile kFiles[] = {
    {"KORVANE.OV0", "korvane_ov0_board_choice.png", korvane::art::PaintChoicePicture},
    {"KORVANE.OV1", "korvane_ov1_introduction.png", korvane::art::PaintIntroPicture},
    {"KORVANE.OV2", "korvane_ov2_board_and_sheet.png", korvane::art::PaintBoardPicture},
    {"KORVANE.OV3", "korvane_ov3_title.png", korvane::art::PaintTitlePicture},
};

// Writes to a sibling file first, such as KORVANE.OV2.new, and then renames it over the target. A
// write that fails part way returns false before the rename and leaves an existing picture as it
// was.
bool WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  const auto temp = std::filesystem::path(path.string() + ".new");
  {
    // The block around the stream closes the file before the rename, which Windows may refuse
    // while the file is still open.
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) return false;
  }
  std::error_code ec;
  std::filesystem::rename(temp, path, ec);
  return !ec;
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path out_dir;
  std::filesystem::path png_dir;
  // A second plain argument, an unknown option or a --png with nothing after it all end in the
  // usage text and exit code 2. Failures while writing return 1.
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--png" && i + 1 < argc) {
      png_dir = argv[++i];
    } else if (!arg.empty() && arg[0] != '-' && out_dir.empty()) {
      out_dir = arg;
    } else {
      std::fprintf(stderr, "usage: mkpictures OUTPUT_DIR [--png PNG_DIR]\n");
      return 2;
    }
  }
  if (out_dir.empty()) {
    std::fprintf(stderr, "usage: mkpictures OUTPUT_DIR [--png PNG_DIR]\n");
    return 2;
  }
  std::error_code ec;
  // The error code is not looked at here. If the directory could not be made, WriteFile cannot
  // open its file and reports the picture by name.
  std::filesystem::create_directories(out_dir, ec);
  if (!png_dir.empty()) std::filesystem::create_directories(png_dir, ec);

  for (const auto& file : kFiles) {
    korvane::art::Canvas canvas(out_dir);
    file.paint(canvas);
    if (!WriteFile(out_dir / file.name, canvas.Pcx())) {
      std::fprintf(stderr, "mkpictures: cannot write %s\n", (out_dir / file.name).string().c_str());
      return 1;
    }
    if (!png_dir.empty()) {
      std::string error;
      const auto pixels = canvas.PagePixels();
      if (!korvane::WriteIndexedPng(png_dir / file.png_name, korvane::kScreenWidth, korvane::kScreenHeight, pixels,
                                    &error)) {
        std::fprintf(stderr, "mkpictures: %s\n", error.c_str());
        return 1;
      }
    }
  }
  // This has to follow the loop, because WritePreviews loads KORVANE.OV2 back from out_dir.
  if (!png_dir.empty() && !korvane::art::WritePreviews(out_dir, png_dir)) {
    std::fprintf(stderr, "mkpictures: cannot write the previews\n");
    return 1;
  }
  return 0;
}
