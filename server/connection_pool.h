// A bounded set of database connections shared by the server's threads: each call borrows one and gives it back.
#pragma once
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

template <typename Connection> class ConnectionPool {
public:
    // make opens a new connection (and may throw); at most size are open at once.
    ConnectionPool(size_t size, std::function<std::unique_ptr<Connection>()> make) : size_(size), make_(std::move(make))
    {
    }

    // A borrowed connection; dropped instead of given back when it broke.
    class Lease {
    public:
        Lease(ConnectionPool& pool, std::unique_ptr<Connection> c) : pool_(pool), c_(std::move(c)) { }
        ~Lease()
        {
            pool_.give_back(std::move(c_), broken_);
        }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        Connection& operator*()
        {
            return *c_;
        }
        Connection* operator->()
        {
            return c_.get();
        }
        void broke()
        {
            broken_ = true;
        }

    private:
        ConnectionPool& pool_;
        std::unique_ptr<Connection> c_;
        bool broken_ = false;
    };

    Lease borrow()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        available_.wait(lock, [&] { return !idle_.empty() || open_ < size_; });
        if (!idle_.empty()) {
            std::unique_ptr<Connection> c = std::move(idle_.back());
            idle_.pop_back();
            return Lease(*this, std::move(c));
        }
        open_++;
        lock.unlock();
        try {
            return Lease(*this, make_());
        } catch (...) {
            lock.lock();
            open_--;
            available_.notify_one();
            throw;
        }
    }

private:
    void give_back(std::unique_ptr<Connection> c, bool broken)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (broken || c == nullptr) {
            open_--;
        } else {
            idle_.push_back(std::move(c));
        }
        available_.notify_one();
    }

    size_t size_;
    std::function<std::unique_ptr<Connection>()> make_;
    std::mutex mutex_;
    std::condition_variable available_;
    std::vector<std::unique_ptr<Connection>> idle_;
    size_t open_ = 0;
};
