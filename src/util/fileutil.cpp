#include "util/fileutil.h"

#include <cctype>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>

bool hasExtension(const char* name, const char* extension)
{
    if (!name || !extension)
        return false;
    const size_t n = std::strlen(name);
    const size_t e = std::strlen(extension);
    if (n < e)
        return false;
    const char* tail = name + (n - e);
    for (size_t i = 0; i < e; ++i)
        if (std::tolower(static_cast<unsigned char>(tail[i])) != std::tolower(static_cast<unsigned char>(extension[i])))
            return false;
    return true;
}

std::string readTextFile(const std::string& name)
{
    // A folder opens as a stream on some systems and reports a bogus length.
    std::error_code ec;
    if (name.empty() || !std::filesystem::is_regular_file(name, ec))
        return std::string();
    std::ifstream in(name, std::ios::binary);
    if (!in)
        return std::string();
    in.seekg(0, std::ios::end);
    const std::streamoff length = in.tellg();
    if (length < 1)
        return std::string(); // empty, or not a regular file
    in.seekg(0, std::ios::beg);
    std::string text;
    try {
        text.resize(static_cast<size_t>(length));
    } catch (const std::exception&) {
        return std::string(); // too large to hold: treated as unreadable
    }
    in.read(text.data(), length);
    if (in.bad() || in.gcount() != length)
        return std::string();
    return text;
}
