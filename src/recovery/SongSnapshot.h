#pragma once

#include <memory>
#include <string>

class CSong;

// A copy of a song that another thread may write while the user goes on
// editing the original: the song's fields, pool and time signatures are
// copied; a closed track's file is hard-linked into the copy's own work
// folder (a track saves into a new file, so the link keeps the old
// contents), copied where the file system refuses links; an open track's
// events are copied from memory (they may be newer than its file). The
// copy's tracks that were open stay open in it.
namespace SongSnapshot {

// UI thread (it reads the live song). Null, with `why` in Japanese, when the
// copy's work folder cannot be made or a track file cannot be linked or
// copied.
std::unique_ptr<CSong> Take(CSong& song, std::string& why);

} // namespace SongSnapshot
