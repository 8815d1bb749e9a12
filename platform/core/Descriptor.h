#pragma once

#include <utility>

#include <unistd.h>

// Owns one open file descriptor (or none, -1) and closes it when it goes.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int descriptor) : m_descriptor(descriptor) {}
    ~Descriptor() { Close(); }
    Descriptor(Descriptor&& other) noexcept : m_descriptor(other.Release()) {}
    Descriptor& operator=(Descriptor&& other) noexcept
    {
        Reset(other.Release());
        return *this;
    }

    int Get() const { return m_descriptor; }
    // Gives the descriptor up without closing it: its new owner closes it.
    int Release() { return std::exchange(m_descriptor, -1); }
    // Returns what close() returned; closing twice does nothing.
    int Close() { return m_descriptor < 0 ? 0 : ::close(Release()); }
    // Closes the one owned, and owns this one instead.
    void Reset(int descriptor)
    {
        Close();
        m_descriptor = descriptor;
    }

private:
    int m_descriptor = -1;
};
