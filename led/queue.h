// The ordered item queue that holds a link's pending transfers and commands.
// Not locked: the link guards its queues with its own mutex.
#pragma once

#include <cstddef>
#include <deque>
#include <utility>

namespace lumacast {

template <class T>
class Queue {
public:
    // Appends a copy; returns the new item's 0-based index.
    int append(T item) {
        items_.push_back(std::move(item));
        return static_cast<int>(items_.size()) - 1;
    }
    // Drops the first item; nothing on an empty queue.
    void removeHead() {
        if (!items_.empty()) items_.pop_front();
    }
    // Drops item i; false when there is no such item.
    bool removeAt(size_t i) {
        if (i >= items_.size()) return false;
        items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
        return true;
    }
    size_t count() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    T& front() { return items_.front(); }
    const T& front() const { return items_.front(); }
    const T& at(size_t i) const { return items_.at(i); }
    void clear() { items_.clear(); }

private:
    std::deque<T> items_;
};

}  // namespace lumacast
