#pragma once

// A byte buffer in front of a stream: writers append records to `bytes` and
// call `step()` after each; the stream receives large pieces.

#include <ostream>
#include <string>

class ChunkBuffer {
public:
    explicit ChunkBuffer(std::ostream& out) : out_(out) { bytes.reserve(LIMIT + 4096); }
    ~ChunkBuffer() { flush(); }
    ChunkBuffer(const ChunkBuffer&) = delete;
    ChunkBuffer& operator=(const ChunkBuffer&) = delete;

    void step()
    {
        if (bytes.size() >= LIMIT)
            flush();
    }

    void flush()
    {
        out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        bytes.clear();
    }

    std::string bytes;

private:
    static constexpr std::size_t LIMIT = 1 << 16;
    std::ostream& out_;
};
