#pragma once

// Skipping of white space and comments between tokens.

class ISpaceConsumer {
public:
    virtual ~ISpaceConsumer() = default;
    // Advances `position` past white space and comments; true when it moved.
    // Never moves past the NUL that ends the text.
    virtual bool consume(const char*& position) const = 0;
};

// White space is space, tab, LF, VT, FF and CR; comments are "//" through the
// next line feed and "/*" through the first "*/" (no nesting). A comment whose
// end is missing is not skipped.
//
// Every parser asks for white space to be skipped at the same spot many
// times, so an unterminated comment would make each of those calls scan to the
// end of the text again. The consumer therefore remembers the earliest point
// from which it found no terminator: that fact holds for every later point of
// the same text. Use one consumer per text.
class CSpaceConsumer : public ISpaceConsumer {
public:
    bool consume(const char*& position) const override;

private:
    mutable const char* noLineFeedFrom_ = nullptr;
    mutable const char* noBlockEndFrom_ = nullptr;
};
