// Captures what the code under test writes to standard output (file descriptor 1).
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace velqa::testing {

class CapturedStdout {
  public:
    // stdout is flushed first, so output buffered before the capture still reaches the real
    // stream. A duplicate of descriptor 1 is kept for restoring, and descriptor 1 is pointed at a
    // temporary file.
    CapturedStdout() {
        std::fflush(stdout);
        std::FILE* file = std::tmpfile();
        m_file = file;
        m_saved = ::dup(STDOUT_FILENO);
        ::dup2(::fileno(file), STDOUT_FILENO);
    }
    ~CapturedStdout() { restore(); }
    CapturedStdout(const CapturedStdout&) = delete;
    CapturedStdout& operator=(const CapturedStdout&) = delete;

    // Stops capturing and returns everything written meanwhile.
    std::string text() {
        // restore() flushes stdout before putting descriptor 1 back, so buffered writes are in the
        // file before it is rewound and read.
        restore();
        std::string out;
        std::rewind(m_file);
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, m_file)) > 0;) {
            out.append(buffer, n);
        }
        return out;
    }

  private:
    void restore() {
        // m_saved of -1 marks capture as already ended, so calling text() and then the destructor
        // does not restore twice.
        if (m_saved < 0)
            return;
        std::fflush(stdout);
        ::dup2(m_saved, STDOUT_FILENO);
        ::close(m_saved);
        m_saved = -1;
    }

    std::FILE* m_file = nullptr;
    int m_saved = -1;
};

}  // namespace velqa::testing
