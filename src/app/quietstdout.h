#pragma once

// While alive, standard output goes nowhere: the file descriptor itself is
// pointed at /dev/null, so C++ streams and C stdio, and anything a library
// prints, are all silenced. Restored when it goes.

class QuietStdout {
public:
    explicit QuietStdout(bool active);
    ~QuietStdout();
    QuietStdout(const QuietStdout&) = delete;
    QuietStdout& operator=(const QuietStdout&) = delete;

private:
    int saved_ = -1;
};
