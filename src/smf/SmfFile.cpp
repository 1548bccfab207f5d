/*
 * Builds whole-file reading and saving on CSmfReader and CSmfWriter. Read opens a file or memory
 * source and passes it to ReadFrom, which sets up the optional log, progress and encoding, runs
 * the reader and copies its problems out. Save runs the writer into a sink attached to a
 * CReplaceFile's descriptor, closes the sink, and calls Commit only after both succeeded. Any
 * earlier failure therefore returns without Commit. The text functions turn the writer's counts
 * into messages.
 */
#include "smf/SmfFile.h"

#include "model/CSong.h"
#include "smf/CFileByteSink.h"
#include "smf/CFileByteSource.h"
#include "smf/CMemoryByteSource.h"
#include "util/CReplaceFile.h"
#include "util/Tr.h"

#include <cstdio>

namespace fs = std::filesystem;

namespace SmfFile {

namespace {

// A log sink wins over a log path. A log that cannot be opened is reported in logError but does
// not stop the read, and a close failure is recorded only when no earlier log error was.
ReadResult ReadFrom(CByteSource& source, CSong& song, const ReadOptions& options) {
    ReadResult result;
    CSmfReader reader(source, song);
    if (options.logSink) {
        reader.OpenLog(*options.logSink);
    } else if (!options.logPath.empty()) {
        std::string why;
        if (!reader.OpenLog(options.logPath, &why))
            result.logError = options.logPath.string() + ": " + why;
    }
    reader.SetProgress(options.progress);
    reader.SetTextEncoding(options.encoding);
    result.ok = reader.Read();
    if (reader.IsLogOpen() && !reader.CloseLog() && result.logError.empty())
        result.logError = reader.GetLogError();
    result.problems = reader.GetProblems();
    result.problemCount = reader.GetProblemCount();
    return result;
}

} // namespace

ReadResult Read(const fs::path& path, CSong& song, const ReadOptions& options) {
    // Creating the log empties its file: never the one about to be read.
    std::error_code ec;
    // With an error_code, equivalent returns false when either path does not exist, so a log file
    // yet to be created is never taken for the input.
    if (!options.logPath.empty() && fs::equivalent(path, options.logPath, ec)) {
        ReadOptions withoutLog = options;
        withoutLog.logPath.clear();
        // The file is read without a log, and the result says why none was written.
        ReadResult result = Read(path, song, withoutLog);
        result.logError = options.logPath.string() + Tr("SmfFile", ": 読み込むファイルと同じです");
        return result;
    }
    CFileByteSource source;
    // The song is cleared, and a single kCannotOpen problem carries the system's reason; ok stays
    // false.
    if (!source.Open(path)) {
        ReadResult result;
        song.Clear();
        SmfProblem p;
        p.code = SmfProblem::kCannotOpen;
        p.detail = source.GetError();
        result.problems.push_back(std::move(p));
        result.problemCount = 1;
        return result;
    }
    return ReadFrom(source, song, options);
}

ReadResult Read(std::span<const uint8_t> bytes, CSong& song, const ReadOptions& options) {
    CMemoryByteSource source(bytes);
    return ReadFrom(source, song, options);
}

SaveResult Save(CSong& song, const fs::path& path, CSmfWriter::Progress progress,
                bool waitForReader) {
    SaveResult result;
    CReplaceFile file;
    CReplaceFile::Options options;
    options.waitForReader = waitForReader;
    if (!file.Open(path, options)) {
        result.error = file.GetError();
        return result;
    }
    CFileByteSink sink;
    sink.Attach(file.GetFd(), false);
    {
        CSmfWriter writer(sink, song);
        writer.SetProgress(std::move(progress));
        if (!writer.Write()) {
            // The sink is closed and the function returns without Commit.
            sink.Close();
            result.error = writer.GetError();
            return result;
        }
        result.shortenedNotes = writer.GetShortenedNotes();
        result.silentNotes = writer.GetSilentNotes();
    }
    // A failure that shows only on close still stops Commit.
    if (!sink.Close()) {
        result.error = Tr("SmfFile", "ファイルに書き込めません: ") + file.GetTarget().string() +
                       ": " + sink.GetError();
        return result;
    }
    if (!file.Commit()) {
        result.error = file.GetError();
        return result;
    }
    result.ok = true;
    return result;
}

std::string SilentNotesText(uint64_t count) {
    char text[256];
    std::snprintf(text, sizeof text,
                  Tr("SmfFile", "ベロシティ 0 のノートは SMF に書けないため、%llu 個のノートは"
                                "ファイルを開き直すと消えます。"),
                  static_cast<unsigned long long>(count));
    return text;
}

// Joins the two texts with a space when both are present.
std::string SaveResult::Warnings() const {
    std::string text;
    if (shortenedNotes > 0)
        text = ShortenedNotesText(shortenedNotes);
    if (silentNotes > 0)
        text += (text.empty() ? "" : " ") + SilentNotesText(silentNotes);
    return text;
}

std::string ShortenedNotesText(uint64_t count) {
    char text[256];
    std::snprintf(
        text, sizeof text,
        Tr("SmfFile",
           "同じ音が鳴っている間に同じ音を発音しているため、%llu 個のノートを次の発音までの"
           "長さで保存しました。"),
        static_cast<unsigned long long>(count));
    return text;
}

} // namespace SmfFile
