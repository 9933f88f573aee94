#include "space/deepstack.h"

#include <pthread.h>

#include <cerrno>
#include <cstddef>
#include <new>
#include <stdexcept>

#include "util/parallelwork.h"

namespace SpaceStack {

namespace {

// Stack bytes per recursion level, with room to spare: the largest frames
// (a merge step with its cut) stay well below this.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::size_t BYTES_PER_LEVEL = 6144;
#else
constexpr std::size_t BYTES_PER_LEVEL = 1536;
#endif
constexpr std::size_t BASE_BYTES = std::size_t(8) << 20;

struct Job {
    const std::function<void()>* work;
    std::exception_ptr error;
};

void* runJob(void* arg)
{
    Job* job = static_cast<Job*>(arg);
    try {
        (*job->work)();
    } catch (...) {
        job->error = std::current_exception();
    }
    return nullptr;
}

} // namespace

long levelsFitting(std::size_t bytes)
{
    return bytes <= BASE_BYTES ? 0 : static_cast<long>((bytes - BASE_BYTES) / BYTES_PER_LEVEL);
}

long poolLevels()
{
    static const long levels = levelsFitting(poolStackBytes());
    return levels;
}

void run(long levels, const std::function<void()>& work)
{
    if (levels <= INLINE_LEVELS) {
        work();
        return;
    }
    runOnOwnStack(levels, work);
}

void runOnOwnStack(long levels, const std::function<void()>& work)
{
    const std::size_t bytes = BASE_BYTES + static_cast<std::size_t>(levels) * BYTES_PER_LEVEL;
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0)
        throw std::runtime_error("unable to prepare a thread for a deep tree operation");
    Job job{&work, nullptr};
    pthread_t thread;
    int rc = pthread_attr_setstacksize(&attr, bytes);
    if (rc == 0)
        rc = pthread_create(&thread, &attr, runJob, &job);
    pthread_attr_destroy(&attr);
    // No room for the stack (an address-space limit, or too little memory)
    // is running out of memory, and is said so.
    if (rc == EAGAIN || rc == ENOMEM)
        throw std::bad_alloc();
    if (rc != 0)
        throw std::runtime_error("unable to start a thread for a deep tree operation");
    pthread_join(thread, nullptr);
    if (job.error)
        std::rethrow_exception(job.error);
}

} // namespace SpaceStack
