// The game as an animated GIF: one frame each time the shown page changes, held as long as it
// was on view in game time, in the 16 EGA colours exactly. Watches a machine; encoded with
// giflib, each frame only the rectangle that changed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "backends/present/shown_picture.h"
#include "platform/machine.h"

struct GifFileType;

namespace korvane {

class AnimationWriter : public Machine::Watcher {
 public:
  AnimationWriter(Machine& m, const std::filesystem::path& path);
  ~AnimationWriter() override;
  AnimationWriter(const AnimationWriter&) = delete;
  AnimationWriter& operator=(const AnimationWriter&) = delete;

  bool Ready() const { return gif_ != nullptr; }
  const std::string& Error() const { return error_; }
  // The last frame, held a while before the picture starts again, and the file closed.
  bool Finish(std::string* error);

  void BeforeStep(Machine& m) override { Capture(m); }
  void StoppedInStep(Machine& m) override { Capture(m); }

 private:
  void Capture(Machine& m);
  bool WriteFrame(const std::vector<uint8_t>& image, int delay_cs);

  Machine& m_;
  GifFileType* gif_ = nullptr;
  std::string error_;
  bool failed_ = false;
  // What was last looked at, so that an unchanged machine costs nothing. The frames are
  // display memory as it is, without the mouse pointer.
  ShownPicture looked_at_{false};
  std::vector<uint8_t> scratch_;
  std::vector<uint8_t> written_;  // the picture as the frames written so far leave it
  std::vector<uint8_t> pending_;  // on view since `pending_cs_`, not yet written
  int64_t pending_cs_ = -1;
};

}  // namespace korvane
