/*
 * Checks what FF_ASSERT prints, throws and evaluates, how it names the source location, and how it
 * behaves with and without a debugger. The plain cases capture stdout and compare text. The
 * debugger cases fork a child through runInChild, where the test process can play the debugger,
 * and the child's exit code carries the outcome: 10 for going on, 20 for the exception, 30 for the
 * wrong debugger state, 90 and 91 for a failed setup.
 */
#include "util/assertion.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include "util/platform.h"

namespace {

TEST(Assertion, ReportHasTheFixedLayoutAndPrintsPercentSignsAsIs)
{
    testing::internal::CaptureStdout();
    // The percent signs are in an argument, not in the format, so they must come out unchanged.
    reportAssertion("csg/csggroup", 42, ASSERTION_FORMAT, "objects.size() <= 1", "100% %s %d sure");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out,
              "\r\nASSERTION FAILURE\r\n"
              "expression: 'objects.size() <= 1'\r\n"
              "message: '100% %s %d sure'\r\n"
              "[file 'csg/csggroup' line 42]\r\n");
}

TEST(Assertion, PassingCheckIsSilentAndEvaluatesNoMessage)
{
    int messages = 0;
    // Counts its own calls, which shows whether the macro touches the message when the condition
    // holds.
    const auto message = [&messages] {
        ++messages;
        return std::string("unused");
    };
    testing::internal::CaptureStdout();
    EXPECT_NO_THROW(FF_ASSERT(1 + 1 == 2, message()));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(messages, 0);
}

TEST(Assertion, FailingCheckReportsOwnLocationAndThrowsTheMessage)
{
    const int value = 3;
    testing::internal::CaptureStdout();
    int line = 0;
    try {
        // Both statements must share one line, or the recorded number would differ from the one
        // the macro reports.
        line = __LINE__; FF_ASSERT(value == 2, std::string("value must be ") + "two");
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "value must be two");
    }
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("\r\nASSERTION FAILURE\r\nexpression: 'value == 2'\r\nmessage: 'value must be two'\r\n"),
              std::string::npos) << out;
    // This file is outside src/, so its whole path (without extension) is the location.
    const std::string tail = "tests/util/assertion_test' line " + std::to_string(line) + "]\r\n";
    // Stops the test here if the output is too short, as the subtraction below would wrap around.
    ASSERT_GE(out.size(), tail.size());
    EXPECT_EQ(out.substr(out.size() - tail.size()), tail) << out;
}

TEST(Assertion, SourceLocationIsThePathBelowSrcWithoutExtension)
{
    struct Case {
        const char* file;
        const char* location;
    };
    // The third path has two src folders, and the last one counts. The fourth has no extension to
    // remove.
    const Case cases[] = {
        {"/home/dev/facetforge/src/csg/csggroup.cpp", "csg/csggroup"},
        {"src/math/plane.h", "math/plane"},
        {"/home/src/project/src/face/faceimpl.cpp", "face/faceimpl"},
        {"/build/src/space/spacetree", "space/spacetree"},
        {"/opt/v1.2/tests/x", "/opt/v1.2/tests/x"}, // a dot in a folder is no extension
    };
    for (const Case& c : cases)
        EXPECT_EQ(assertion_detail::sourceLocation(c.file), c.location) << c.file;
    // Compiles only if the location can be worked out at compile time.
    static_assert(assertion_detail::sourceLocation("/a/src/io/iomanager.cpp") == "io/iomanager");
}

// Runs body in a child process, traced by this process when traced is set, and
// returns the child's exit code (or -1 when it did not exit normally).
template <class Body>
int runInChild(bool traced, Body body)
{
    // Text still buffered at the fork would exist in both processes and could be printed twice.
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        // Keeps the child's assertion report out of the test output.
        if (!freopen("/dev/null", "w", stdout))
            _exit(90);
        if (traced && ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0)
            _exit(91);
        // _exit skips exit handlers and stdio flushing, which belong to the parent's test run.
        _exit(body());
    }
    int status = 0;
    for (;;) {
        if (waitpid(pid, &status, 0) != pid)
            return -1;
        // A traced child stops at each signal and waits to be resumed, so waitpid can return
        // several times before the exit.
        if (WIFSTOPPED(status)) {
            // The break: resume the child without delivering the trap.
            const int sig = WSTOPSIG(status) == SIGTRAP ? 0 : WSTOPSIG(status);
            ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void*>(static_cast<long>(sig)));
            continue;
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
}

int failAndSeeWhatHappens()
{
    try {
        FF_ASSERT(false, "broken");
        return 10; // went on after the check
    } catch (const std::runtime_error&) {
        return 20;
    }
}

TEST(Assertion, UnderADebuggerBreaksAndGoesOn)
{
    const int code = runInChild(true, [] { return platform::debuggerAttached() ? failAndSeeWhatHappens() : 30; });
    // Some sandboxes forbid ptrace, which says nothing about the assertion.
    if (code == 91)
        GTEST_SKIP() << "ptrace is not permitted here";
    EXPECT_EQ(code, 10);
}

TEST(Assertion, WithoutADebuggerThrows)
{
    const int code = runInChild(false, [] { return platform::debuggerAttached() ? 30 : failAndSeeWhatHappens(); });
    EXPECT_EQ(code, 20);
}

} // namespace
