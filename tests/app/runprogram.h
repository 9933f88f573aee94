#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "io/tempdir.h"

struct RunResult {
    int exitCode = -1000;
    std::string out, err;
};

// Runs the built program in folder `cwd` with the given argv[0] and
// arguments, capturing both streams. FACETFORGE_DEBUG is set to
// `debugVariable`, or removed from the environment when it is null, so the
// caller's environment never leaks into a run. A non-zero addressLimit caps
// the run's address space (as ulimit -v does), in bytes.
inline RunResult runProgram(const std::string& cwd, const std::string& argv0,
                            const std::vector<std::string>& args, const char* debugVariable = nullptr,
                            std::size_t addressLimit = 0)
{
    TempDir capture;
    const std::string outPath = capture.file("out"), errPath = capture.file("err");
    const pid_t pid = fork();
    if (pid == 0) {
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 || chdir(cwd.c_str()) != 0)
            _exit(200);
        if (debugVariable != nullptr ? setenv("FACETFORGE_DEBUG", debugVariable, 1) != 0
                                     : unsetenv("FACETFORGE_DEBUG") != 0)
            _exit(202);
        if (addressLimit != 0) {
            const rlimit limit{addressLimit, addressLimit};
            if (setrlimit(RLIMIT_AS, &limit) != 0)
                _exit(203);
        }
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(argv0.c_str()));
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(FACETFORGE_BINARY, argv.data());
        _exit(201);
    }
    RunResult r;
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        r.exitCode = WEXITSTATUS(status);
    r.out = readAll(outPath);
    r.err = readAll(errPath);
    return r;
}
