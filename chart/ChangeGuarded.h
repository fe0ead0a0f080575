#pragma once

#include <functional>
#include <utility>

// A value that one thread changes and other threads read between its changes. The only way to a
// mutable reference is change(), which first calls the owner's hook; an owner that lets another
// thread read the value waits there for that reader to finish. So every change, whichever function
// makes it, is made with no reader inside, and nothing depends on a mutator remembering a call.
// read() is free: the changing thread reads as it likes, and a reader elsewhere reads only while
// its owner keeps the hook waiting for it.
template<typename T>
class ChangeGuarded {
public:
    explicit ChangeGuarded(std::function<void()> beforeChange)
        : m_beforeChange(std::move(beforeChange))
    {
    }
    ChangeGuarded(const ChangeGuarded&) = delete;
    ChangeGuarded& operator=(const ChangeGuarded&) = delete;

    const T& read() const { return m_value; }

    // Calls the hook, then hands the value out to be changed. The reference is for the one change
    // at hand: a function that changes the value takes it once, before it writes anything.
    T& change()
    {
        if (m_beforeChange)
            m_beforeChange();
        return m_value;
    }

private:
    std::function<void()> m_beforeChange;
    T m_value;
};
