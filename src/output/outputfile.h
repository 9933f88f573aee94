#pragma once

// An output file that appears whole or not at all. The bytes go to a fresh
// file beside the target, which replaces the target (keeping its permission
// bits) only once everything is written and closed; on any failure the
// scratch file is removed and the target is left as it was. When no scratch
// file can be made there (a folder that takes no new files), a target that
// exists is written in place, and removed again should writing fail. A target
// that exists and is not a regular file (a device, a pipe) is written in
// place and never removed or replaced.

#include <fstream>
#include <functional>
#include <iosfwd>
#include <stdexcept>
#include <string>

// "unable to open output file" or "unable to write output file"; the path
// is kept apart so that callers decide whether to show it.
class OutputFileError : public std::runtime_error {
public:
    OutputFileError(const std::string& message, std::string path)
        : std::runtime_error(message), path_(std::move(path))
    {
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

class OutputFile {
public:
    // Raises OutputFileError "unable to open output file" when no file can be
    // created there.
    explicit OutputFile(const std::string& path);
    // Without commit(), whatever was written is discarded.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    std::ostream& stream() { return out_; }

    // Closes the file and puts it in place. Raises OutputFileError "unable to
    // write output file" when writing, closing or renaming failed.
    void commit();

private:
    void discard();

    std::string path_;
    std::string scratch_;     // empty when writing in place
    std::string target_;      // what the scratch file replaces
    bool removeOnFailure_ = false; // written in place over a regular file
    std::ofstream out_;
    bool done_ = false;
};

// Hands the file's stream to write, then commits. An exception from write
// discards the file and passes through.
void writeOutputFile(const std::string& path, const std::function<void(std::ostream&)>& write);

// Writes bytes as one output file.
void writeOutputFile(const std::string& path, const std::string& bytes);
