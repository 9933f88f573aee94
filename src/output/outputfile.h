#pragma once

// An output file that appears whole or not at all. The bytes go to a fresh
// file beside the target, which replaces the target only once everything is
// written and closed; on any failure the scratch file is removed and the
// target is left as it was. A target that exists and is not a regular file
// (a device, a pipe) is written in place and never removed or replaced.

#include <fstream>
#include <string>

class OutputFile {
public:
    // Raises "unable to open output file '<path>'" when no file can be
    // created there.
    explicit OutputFile(const std::string& path);
    // Without commit(), whatever was written is discarded.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    std::ostream& stream() { return out_; }

    // Closes the file and puts it in place. Raises "unable to write output
    // file '<path>'" when writing, closing or renaming failed.
    void commit();

    const std::string& path() const { return path_; }

private:
    void discard();

    std::string path_;
    std::string scratch_; // empty when writing in place
    std::string target_;  // what the scratch file replaces
    std::ofstream out_;
    bool done_ = false;
};

// Writes bytes as one output file, with the errors of OutputFile.
void writeOutputFile(const std::string& path, const std::string& bytes);
