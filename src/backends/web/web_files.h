// The player's files in and out of the page's store: the page's files menu brings in a score
// board or a saved game through korvane_bring_in (web_files.cpp).
#pragma once

namespace korvane {

class RecordedSession;
class WebMachine;

// The game directory in the browser's store (web/page.js mounts it).
inline constexpr const char* kPageGameDir = "/korvane";

// The machine and the session the page records while the game runs (nothing before and
// after). A file is brought in by the game's own flow, at its next wait, and ends the
// session's recording there: a recording replays from the files it began with.
void SetPageGame(WebMachine* machine, RecordedSession* session);

}  // namespace korvane
