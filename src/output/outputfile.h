#pragma once

// Writing one output file so that a failure never leaves a partial file
// behind looking like a result.

#include <functional>
#include <iosfwd>
#include <string>

// Creates or replaces the file at path, opened in binary mode, and hands the
// stream to write. Raises "unable to open output file" when the file cannot be
// created, and "unable to write output file" when writing or closing fails;
// the incomplete file is then removed (only when it is a plain file). An
// exception thrown by write also removes the file and passes through.
void writeOutputFile(const std::string& path, const std::function<void(std::ostream&)>& write);
