#pragma once

#include <utility>

#include "util/refcount.h"

// The handle shared by faces and face lists: one pointer to an object that
// carries an intrusive RefCount `refcount_` (the number of holders beyond the
// first).
// Copying a handle adds a holder, releasing one removes it, and the release
// that finds the count at 0 destroys the object. Access is read-only; the
// derived handle decides how its holders get to change the object.
template <class Impl>
class SharedHandleT {
public:
    SharedHandleT() noexcept = default;
    // Adopts a freshly created object: the count is not changed.
    explicit SharedHandleT(Impl* adopt) noexcept : p_(adopt) {}
    SharedHandleT(const SharedHandleT& other) noexcept : p_(other.p_)
    {
        if (p_)
            p_->refcount_.add();
    }
    SharedHandleT(SharedHandleT&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    SharedHandleT& operator=(const SharedHandleT& other) noexcept
    {
        if (p_ != other.p_) {
            if (other.p_)
                other.p_->refcount_.add();
            release();
            p_ = other.p_;
        }
        return *this;
    }
    SharedHandleT& operator=(SharedHandleT&& other) noexcept
    {
        if (this != &other) {
            release();
            p_ = std::exchange(other.p_, nullptr);
        }
        return *this;
    }
    ~SharedHandleT() { release(); }

    const Impl* get() const noexcept { return p_; }
    const Impl* operator->() const noexcept { return p_; }
    const Impl& operator*() const noexcept { return *p_; }
    explicit operator bool() const noexcept { return p_ != nullptr; }
    bool isNull() const noexcept { return p_ == nullptr; }
    void reset() noexcept
    {
        release();
        p_ = nullptr;
    }

    friend bool operator==(const SharedHandleT& a, const SharedHandleT& b) noexcept { return a.p_ == b.p_; }

protected:
    void release() noexcept
    {
        if (p_ && p_->refcount_.drop())
            destroy(p_);
    }
    // Out of line, which also keeps the compiler from mistaking later reads
    // of a still-shared object for reads after the delete.
    static void destroy(Impl* p) noexcept;

    Impl* p_ = nullptr;
};
