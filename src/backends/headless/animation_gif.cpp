/*
 * Records a running machine as a looping GIF, with delays taken from game time. The machine calls
 * the writer as its watcher, and Capture compares the screen with the picture now pending. A
 * picture is written only when a later one replaces it, since its delay is not known before that,
 * so one picture is always held back once capturing has begun. Finish writes that last picture and
 * closes the file; a writer destroyed without it closes the file but loses the picture.
 */
#include "backends/headless/animation_gif.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstdio>

#include "backends/headless/automation_driver.h"
#include "platform/os.h"
#include "platform/png_writer.h"

namespace korvane {

namespace {

// A frame shorter than this is shown for 1/10 s by many viewers: it is joined to the next.
constexpr int64_t kShortestFrameCs = 2;
// The shortest time the last frame is held, in hundredths of a second: three seconds.
constexpr int kLastFrameCs = 300;
constexpr size_t kPixels = static_cast<size_t>(kScreenWidth) * kScreenHeight;

int64_t Centiseconds(int64_t cycles) { return cycles * 100 / kPitHz; }

// giflib writes through this into the file's stream.
int WriteToFile(GifFileType* gif, const GifByteType* bytes, int length) {
  return static_cast<int>(std::fwrite(bytes, 1, static_cast<size_t>(length), static_cast<std::FILE*>(gif->UserData)));
}

// The file closed after giflib's own close; true when both kept everything.
bool CloseGif(GifFileType* gif, int* code) {
  // Fetched first, because giflib's close frees the structure that holds the pointer. The stream
  // is not giflib's to close, and fclose can be the first to report a failed write, as it flushes
  // what is still buffered.
  std::FILE* file = static_cast<std::FILE*>(gif->UserData);
  const bool closed = EGifCloseFile(gif, code) == GIF_OK;
  if (std::fclose(file) == 0) return closed;
  if (closed) *code = E_GIF_ERR_CLOSE_FAILED;
  return false;
}

}  // namespace

AnimationWriter::AnimationWriter(Machine& m, const std::filesystem::path& path) : m_(m) {
  int code = 0;
  std::error_code ec;
  std::FILE* const file = os::OpenStreamForWriting(path, ec);
  if (file == nullptr) {
    error_ = "cannot write " + path.string() + ": " + ec.message();
    return;
  }
  gif_ = EGifOpen(file, WriteToFile, &code);
  if (gif_ == nullptr) {
    std::fclose(file);
    error_ = "cannot write " + path.string() + ": " + GifErrorString(code);
    return;
  }
  // Asks for GIF89a, the version that has the extension blocks used for looping and for frame
  // delays.
  EGifSetGifVersion(gif_, true);
  GifColorType colours[16];
  for (int i = 0; i < 16; ++i) {
    colours[i].Red = static_cast<GifByteType>(kEgaPalette[i] >> 16);
    colours[i].Green = static_cast<GifByteType>(kEgaPalette[i] >> 8);
    colours[i].Blue = static_cast<GifByteType>(kEgaPalette[i]);
  }
  ColorMapObject* map = GifMakeMapObject(16, colours);
  const bool ok = map != nullptr && EGifPutScreenDesc(gif_, kScreenWidth, kScreenHeight, 4, 0, map) == GIF_OK;
  GifFreeMapObject(map);
  // Played over and over, as pictures of games are.
  static const GifByteType kLoop[] = {1, 0, 0};
  if (!ok || EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) != GIF_OK ||
      EGifPutExtensionBlock(gif_, 11, "NETSCAPE2.0") != GIF_OK || EGifPutExtensionBlock(gif_, 3, kLoop) != GIF_OK ||
      EGifPutExtensionTrailer(gif_) != GIF_OK) {
    // The message is built before CloseGif, which frees the structure with the error code in it.
    // The unfinished file is then removed, and `gif_` set to null makes Ready false.
    error_ = "cannot write " + path.string() + ": " + GifErrorString(gif_->Error);
    CloseGif(gif_, &code);
    gif_ = nullptr;
    std::filesystem::remove(path, ec);
    return;
  }
  // Colour 0 everywhere is the picture that the first frame is compared with.
  written_.assign(kPixels, 0);
  // Done last, so a constructor that returned early leaves the machine without this watcher.
  m.SetWatcher(this);
}

AnimationWriter::~AnimationWriter() {
  m_.SetWatcher(nullptr);
  if (gif_ != nullptr) {
    int code = 0;
    CloseGif(gif_, &code);
  }
}

void AnimationWriter::Capture(Machine& m) {
  if (gif_ == nullptr || failed_) return;
  const bool graphics = m.Mode() == ScreenMode::Graphics;
  if (!looked_at_.Changed(m)) return;
  looked_at_.Shown(m);
  if (graphics) {
    m.Display().CopyPage(m.ShownPage(), scratch_);
  } else {
    RenderTextScreen(m.Text(), scratch_);
  }
  const int64_t now_cs = Centiseconds(m.NowCycles());
  // The first picture only starts the clock; there is nothing to write yet.
  if (pending_cs_ < 0) {
    pending_ = scratch_;
    pending_cs_ = now_cs;
    return;
  }
  if (scratch_ == pending_) return;
  // The newer picture takes over the older one's start time, so no time is lost. With A pending
  // since 100 and B seen at 101, B becomes pending since 100; if C comes at 110, B is written with
  // a delay of 10.
  if (now_cs - pending_cs_ < kShortestFrameCs) {
    pending_.swap(scratch_);  // the one before was on view too briefly to be seen
    return;
  }
  // A GIF delay is a 16-bit number of hundredths, so a longer wait is cut to 65535, about 11
  // minutes.
  if (!WriteFrame(pending_, static_cast<int>(std::min<int64_t>(now_cs - pending_cs_, 65535)))) return;
  pending_.swap(scratch_);
  pending_cs_ = now_cs;
}

bool AnimationWriter::WriteFrame(const std::vector<uint8_t>& image, int delay_cs) {
  // Only the rectangle that differs from what the frames so far show.
  int top = kScreenHeight, bottom = -1, left = kScreenWidth, right = -1;
  for (int y = 0; y < kScreenHeight; ++y) {
    const uint8_t* a = &image[static_cast<size_t>(y) * kScreenWidth];
    const uint8_t* b = &written_[static_cast<size_t>(y) * kScreenWidth];
    if (std::equal(a, a + kScreenWidth, b)) continue;
    top = std::min(top, y);
    bottom = y;
    // The row is known to differ somewhere, so both scans stop inside it.
    int x0 = 0, x1 = kScreenWidth - 1;
    while (a[x0] == b[x0]) ++x0;
    while (a[x1] == b[x1]) --x1;
    left = std::min(left, x0);
    right = std::max(right, x1);
  }
  // This happens when a brief picture is joined away: A is written, B shows for one hundredth, A
  // returns. A is then pending again and equals `written_`, yet its time still has to be in the
  // file.
  if (bottom < 0) top = bottom = left = right = 0;  // nothing changed: one pixel, for the time
  GraphicsControlBlock control{};
  // Each frame stays on view under the next, which is what allows a frame to hold only the changed
  // rectangle.
  control.DisposalMode = DISPOSE_DO_NOT;
  control.UserInputFlag = false;
  control.DelayTime = delay_cs;
  control.TransparentColor = NO_TRANSPARENT_COLOR;
  GifByteType extension[4];
  EGifGCBToExtension(&control, extension);
  const int w = right - left + 1, h = bottom - top + 1;
  bool ok = EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_OK &&
            EGifPutImageDesc(gif_, left, top, w, h, false, nullptr) == GIF_OK;
  std::vector<GifPixelType> line(static_cast<size_t>(w));
  for (int y = top; ok && y <= bottom; ++y) {
    const uint8_t* row = &image[static_cast<size_t>(y) * kScreenWidth + left];
    std::copy(row, row + w, line.begin());
    ok = EGifPutLine(gif_, line.data(), w) == GIF_OK;
  }
  if (!ok) {
    failed_ = true;
    error_ = std::string("cannot write the animation: ") + GifErrorString(gif_->Error);
    return false;
  }
  written_ = image;
  return true;
}

bool AnimationWriter::Finish(std::string* error) {
  if (gif_ == nullptr) {
    if (error) *error = error_;
    return false;
  }
  // Takes in a change made since the last step before the final frame is written.
  Capture(m_);
  if (!failed_ && pending_cs_ >= 0) {
    const int64_t held = Centiseconds(m_.NowCycles()) - pending_cs_;
    WriteFrame(pending_, static_cast<int>(std::clamp<int64_t>(held, kLastFrameCs, 65535)));
  }
  int code = 0;
  const bool closed = CloseGif(gif_, &code);
  gif_ = nullptr;
  m_.SetWatcher(nullptr);
  // An earlier write error is kept, as it is nearer to the cause than a failed close.
  if (!closed && !failed_) {
    failed_ = true;
    error_ = std::string("cannot write the animation: ") + GifErrorString(code);
  }
  if (failed_ && error) *error = error_;
  return !failed_;
}

}  // namespace korvane
