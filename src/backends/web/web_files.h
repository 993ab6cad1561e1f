// The player's files in and out of the page's store: the page's files menu brings in a score
// board or a saved game through korvane_bring_in (web_files.cpp).
#pragma once

namespace korvane {

class RecordedSession;

// The game directory in the browser's store (web/page.js mounts it).
inline constexpr const char* kPageGameDir = "/korvane";

// The session the page records, while the game runs (nothing before and after): a file
// brought in ends its recording, which replays from the files it began with.
void SetRecordedSession(RecordedSession* session);

}  // namespace korvane
