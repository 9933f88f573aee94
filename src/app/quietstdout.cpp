/*
 * Parks the real standard output in saved_ and puts it back at destruction; -1 there means nothing
 * to restore.
 */
#include "app/quietstdout.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>

QuietStdout::QuietStdout(bool active)
{
    if (!active)
        return;
    // Text buffered earlier must still reach the real output.
    std::cout.flush();
    std::fflush(stdout);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null < 0)
        return;
    saved_ = ::dup(STDOUT_FILENO);
    if (saved_ >= 0 && ::dup2(null, STDOUT_FILENO) < 0) {
        ::close(saved_);
        saved_ = -1;
    }
    ::close(null);
}

QuietStdout::~QuietStdout()
{
    if (saved_ < 0)
        return;
    // Drains silenced text into /dev/null, or it would surface after the restore.
    std::cout.flush();
    std::fflush(stdout);
    ::dup2(saved_, STDOUT_FILENO);
    ::close(saved_);
}
