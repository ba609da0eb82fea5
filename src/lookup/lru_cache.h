#pragma once
// A map of at most `capacity` entries that forgets the least recently used one first.

#include <QHash>

#include <cstddef>
#include <iterator>
#include <list>
#include <utility>

namespace velmora::lookup {

template <typename Key, typename Value>
class LruCache {
public:
    explicit LruCache(std::size_t capacity) : capacity_(capacity) {}

    // The entry, now the most recently used; null when absent.
    Value *find(const Key &key)
    {
        const auto it = index_.find(key);
        if (it == index_.end())
            return nullptr;
        order_.splice(order_.begin(), order_, it.value());
        return &it.value()->second;
    }

    // Inserts or replaces; the entry becomes the most recently used.
    void put(const Key &key, Value value)
    {
        if (Value *existing = find(key)) {
            *existing = std::move(value);
            return;
        }
        order_.emplace_front(key, std::move(value));
        index_.insert(key, order_.begin());
        while (order_.size() > capacity_) {
            index_.remove(order_.back().first);
            order_.pop_back();
        }
    }

    void remove(const Key &key)
    {
        const auto it = index_.find(key);
        if (it == index_.end())
            return;
        order_.erase(it.value());
        index_.erase(it);
    }

    std::size_t size() const { return order_.size(); }
    std::size_t capacity() const { return capacity_; }

private:
    using Order = std::list<std::pair<Key, Value>>;
    std::size_t capacity_;
    Order order_;  // most recently used first
    QHash<Key, typename Order::iterator> index_;
};

}  // namespace velmora::lookup
