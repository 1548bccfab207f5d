/*
 * Builds a separate CSong from a live one. It copies the song-wide settings and the pool, clearing
 * the pool's remove hook, then appends one track per source track and copies its settings. An open
 * track's events are copied in memory. A closed track's work file is hard-linked to the new
 * track's file path, or copied byte for byte when linking fails. Any failure returns null with
 * `why` set.
 */
#include "recovery/SongSnapshot.h"

#include "model/CSong.h"
#include "model/CTrack.h"
#include "util/Tr.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool CopyFile(const char* from, const char* to) {
    const int in = ::open(from, O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    const int out = ::open(to, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (out < 0) {
        ::close(in);
        return false;
    }
    bool ok = true;
    for (;;) {
        // Each call copies at most 1 GiB, and the loop repeats until a return of 0 marks the end
        // of the input; calls interrupted by a signal are retried.
        const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ok = false;
            break;
        }
    }
    // errno is saved across both closes so that the caller's strerror reports the copy failure. A
    // failing close of the output also counts as a failure.
    const int keep = errno;
    ::close(in);
    if (::close(out) != 0)
        ok = false;
    errno = keep;
    return ok;
}

} // namespace

namespace SongSnapshot {

std::unique_ptr<CSong> Take(CSong& song, std::string& why) {
    std::unique_ptr<CSong> copy;
    try {
        // If constructing the copy throws, the exception is caught and its message becomes `why`.
        copy = std::make_unique<CSong>();
    } catch (const std::exception& e) {
        why = e.what();
        return nullptr;
    }
    copy->SetFormat(song.GetFormat());
    copy->GetTimeSigMap() = song.GetTimeSigMap();
    copy->SetCopyrightIndex(song.GetCopyrightIndex());
    copy->SetParameterFlag(song.GetParameterFlag());
    copy->GetPool() = song.GetPool();
    // The document's hook keeps what its edits free; the copy is nobody's edit.
    copy->GetPool().SetRemoveHook({});
    for (std::size_t i = 0; i < song.GetTrackCount(); ++i) {
        CTrack& from = *song.GetTrack(i);
        CTrack& to = *copy->GetTrack(static_cast<std::size_t>(copy->InsertTrack(-1)));
        to.SetPort(from.GetPort());
        to.SetChannel(from.GetChannel());
        to.SetPlayMode(from.GetPlayMode());
        to.SetKeyShift(from.GetKeyShift());
        to.SetNameIndex(from.GetNameIndex());
        to.SetEndTime(from.GetEndTime());
        if (from.IsOpen()) {
            to.Open();
            to.GetEvents() = from.GetEvents();
            continue;
        }
        const char* source = from.GetFilePath().c_str();
        const char* target = to.GetFilePath().c_str();
        if (from.GetFilePath().empty() || to.GetFilePath().empty()) {
            why = Tr("SongSnapshot", "トラックの作業ファイルがありません");
            return nullptr;
        }
        ::unlink(target);
        // CopyFile runs only when link fails. When both fail, errno holds CopyFile's error.
        if (::link(source, target) != 0 && !CopyFile(source, target)) {
            why = TrArgs(Tr("SongSnapshot", "トラック %1 の作業ファイルを写せません: %2"),
                         {std::to_string(i), std::strerror(errno)});
            return nullptr;
        }
    }
    return copy;
}

} // namespace SongSnapshot
