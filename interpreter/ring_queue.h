#pragma once

#include <cassert>
#include <cstddef>
#include <type_traits>
#include <utility>
#include <vector>

namespace zuro {

// A queue of plain records in one block that grows by doubling: pushes and pops at the back,
// pops at the front, each a few instructions and, once the block is large enough, without
// the allocation a deque makes every few hundred records. The run's history pushes several
// records every tick and drops as many from the front.
template <typename T> class RingQueue {
    static_assert(std::is_trivially_copyable_v<T>, "a dropped record is never destroyed");

public:
    std::size_t size() const { return size_; }

    T& back() {
        assert(size_ != 0);
        return slots_[(front_ + size_ - 1) & mask_];
    }
    // The record `i` places before the last one.
    const T& fromBack(std::size_t i) const {
        assert(i < size_);
        return slots_[(front_ + size_ - 1 - i) & mask_];
    }
    const T& front() const {
        assert(size_ != 0);
        return slots_[front_];
    }

    void push_back(const T& record) { pushed() = record; }
    // A new last record, to be filled in place: cheaper than a record built and copied.
    T& pushed() {
        if (size_ == capacity_) [[unlikely]]
            grow();
        return slots_[(front_ + size_++) & mask_];
    }
    void pop_back() { drop_back(1); }
    // Drops the `count` newest records.
    void drop_back(std::size_t count) {
        assert(count <= size_);
        size_ -= count;
    }
    // Drops the `count` oldest records.
    void drop_front(std::size_t count) {
        assert(count <= size_);
        front_ = (front_ + count) & mask_;
        size_ -= count;
    }
    void clear() {
        front_ = 0;
        size_ = 0;
    }

private:
    void grow() {
        std::vector<T> larger(slots_.empty() ? 64 : 2 * slots_.size());
        for (std::size_t i = 0; i < size_; ++i)
            larger[i] = slots_[(front_ + i) & mask_];
        slots_ = std::move(larger);
        capacity_ = slots_.size();
        mask_ = capacity_ - 1;
        front_ = 0;
    }

    std::vector<T> slots_;
    std::size_t capacity_ = 0;
    std::size_t mask_ = 0;
    std::size_t front_ = 0;
    std::size_t size_ = 0;
};

} // namespace zuro
