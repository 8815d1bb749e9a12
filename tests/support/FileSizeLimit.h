#pragma once

#include <csignal>
#include <sys/resource.h>

// Files bigger than the limit cannot be written while this lives: a write fails half-way, as on a
// full disk. (The tests run as root, so a read-only folder would not stop anything.)
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        std::signal(SIGXFSZ, SIG_IGN); // report EFBIG instead of ending the process
        getrlimit(RLIMIT_FSIZE, &m_saved);
        const rlimit limit {bytes, m_saved.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &m_saved); }

private:
    rlimit m_saved;
};
