#include "smf/SmfFile.h"

#include "model/CSong.h"
#include "smf/CFileByteSink.h"
#include "smf/CFileByteSource.h"
#include "smf/CMemoryByteSource.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace SmfFile {

namespace {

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
    result.ok = reader.Read();
    if (reader.IsLogOpen() && !reader.CloseLog() && result.logError.empty())
        result.logError = reader.GetLogError();
    result.problems = reader.GetProblems();
    result.problemCount = reader.GetProblemCount();
    return result;
}

std::string Reason(int err) {
    return std::strerror(err);
}

} // namespace

ReadResult Read(const fs::path& path, CSong& song, const ReadOptions& options) {
    // Creating the log empties its file: never the one about to be read.
    std::error_code ec;
    if (!options.logPath.empty() && fs::equivalent(path, options.logPath, ec)) {
        ReadOptions withoutLog = options;
        withoutLog.logPath.clear();
        ReadResult result = Read(path, song, withoutLog);
        result.logError = options.logPath.string() + ": 読み込むファイルと同じです";
        return result;
    }
    CFileByteSource source;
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

SaveResult Save(CSong& song, const fs::path& path, CSmfWriter::Progress progress) {
    SaveResult result;
    fs::path target = path;
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(target, ec))) {
        const fs::path resolved = fs::weakly_canonical(target, ec);
        if (!ec)
            target = resolved;
    }
    fs::path dir = target.parent_path();
    if (dir.empty())
        dir = ".";

    // The new file's permissions: those of the file it replaces, or the usual
    // ones for a new file (mkstemp makes it private).
    mode_t mode = 0;
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            result.error = "保存先がフォルダです: " + target.string();
            return result;
        }
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }

    std::string pattern = (dir / ("." + target.filename().string() + ".XXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd < 0) {
        result.error = "一時ファイルを作れません: " + dir.string() + ": " + Reason(errno);
        return result;
    }
    const fs::path temp(name.data());
    auto fail = [&](std::string what) {
        std::error_code rmErr;
        fs::remove(temp, rmErr);
        result.error = std::move(what);
        return result;
    };

    CFileByteSink sink;
    sink.Attach(fd, true);
    {
        CSmfWriter writer(sink, song);
        writer.SetProgress(std::move(progress));
        if (!writer.Write()) {
            sink.Close();
            return fail(writer.GetError());
        }
    }
    if (!sink.Flush()) {
        const std::string why = sink.GetError();
        sink.Close();
        return fail("ファイルに書き込めません: " + why);
    }
    if (::fchmod(fd, mode) != 0 || ::fsync(fd) != 0) {
        const int err = errno;
        sink.Close();
        return fail("ファイルに書き込めません: " + temp.string() + ": " + Reason(err));
    }
    if (!sink.Close())
        return fail("ファイルに書き込めません: " + sink.GetError());
    if (::rename(temp.c_str(), target.c_str()) != 0)
        return fail("ファイルを置き換えられません: " + target.string() + ": " + Reason(errno));
    // Make the rename itself durable; a failure here loses nothing.
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    result.ok = true;
    return result;
}

} // namespace SmfFile
