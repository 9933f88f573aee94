/*
 * Writes output through a scratch file beside the target, which commit renames over the target
 * once all bytes are written. A target that is not a regular file, or whose folder takes no new
 * file, is opened directly instead. An object destroyed without a commit, as when the write
 * callback throws, discards its output.
 */
#include "output/outputfile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>

namespace fs = std::filesystem;

namespace {

OutputFileError openError(const std::string& path)
{
    return OutputFileError("unable to open output file", path);
}

// Creates an empty file with a fresh name in the target's folder, with the
// permissions a new file gets; empty when the folder takes no new file.
std::string createScratch(const fs::path& target)
{
    std::random_device rd;
    for (int attempt = 0; attempt < 16; ++attempt) {
        fs::path scratch = target;
        scratch += ".part" + std::to_string(rd() % 1000000u);
        // O_EXCL makes the call fail with EEXIST when the name is taken, so no existing file is
        // opened.
        const int fd = ::open(scratch.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            return scratch.string();
        }
        // Another name only helps against a collision.
        if (errno != EEXIST)
            break;
    }
    return {};
}

} // namespace

OutputFile::OutputFile(const std::string& path) : path_(path)
{
    if (path.empty())
        throw openError(path);
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (fs::is_directory(status))
        throw openError(path);
    // Something like a device or pipe must be written itself, not replaced by a regular file.
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        out_.open(path, std::ios::out | std::ios::binary);
    } else {
        // Through a link, the file it names is the one replaced.
        fs::path target = path;
        if (fs::is_symlink(fs::symlink_status(path, ec))) {
            target = fs::canonical(path, ec);
            if (ec)
                throw openError(path);
        }
        scratch_ = createScratch(target);
        if (!scratch_.empty()) {
            // The rename puts the scratch file in the target's place, so it takes over the old
            // file's permissions first.
            if (fs::exists(status))
                fs::permissions(scratch_, status.permissions(), ec);
            target_ = target.string();
            out_.open(scratch_, std::ios::out | std::ios::trunc | std::ios::binary);
        } else if (fs::exists(status)) {
            removeOnFailure_ = true;
            out_.open(path, std::ios::out | std::ios::trunc | std::ios::binary);
        }
    }
    // Also reached with nothing opened, when no scratch file could be made and the target does not
    // exist. The destructor does not run for a throwing constructor, hence the explicit discard.
    if (!out_.is_open()) {
        discard();
        throw openError(path);
    }
}

OutputFile::~OutputFile()
{
    if (!done_)
        discard();
}

void OutputFile::discard()
{
    // Set first so that the destructor does not discard again.
    done_ = true;
    if (out_.is_open())
        out_.close();
    std::error_code ec;
    if (!scratch_.empty())
        fs::remove(scratch_, ec);
    else if (removeOnFailure_ && fs::is_regular_file(path_, ec))
        fs::remove(path_, ec);
}

void OutputFile::commit()
{
    // Closing flushes the last bytes, so it must come before the check; the stream's fail state
    // also still holds any earlier write error.
    out_.close();
    bool ok = !out_.fail();
    // Scratch and target share a folder, so the rename replaces the old file in one step.
    if (ok && !scratch_.empty())
        ok = std::rename(scratch_.c_str(), target_.c_str()) == 0;
    if (!ok) {
        discard();
        throw OutputFileError("unable to write output file", path_);
    }
    done_ = true;
}

void writeOutputFile(const std::string& path, const std::function<void(std::ostream&)>& write)
{
    OutputFile file(path);
    write(file.stream());
    file.commit();
}

void writeOutputFile(const std::string& path, const std::string& bytes)
{
    writeOutputFile(path, [&](std::ostream& out) { out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())); });
}
