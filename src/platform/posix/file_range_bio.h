// An OpenSSL source BIO that streams one range of an open file, so that a check can read a large
// file piece by piece. A read error ends the stream early and is kept for the caller.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/file.h"
#include "platform/os_error.h"
#include "platform/posix/openssl_support.h"

namespace velqa::platform::openssl {

class FileRangeSource {
  public:
    // Bytes [0, end) of `file`, which must outlive this source.
    FileRangeSource(const File& file, std::uint64_t end);
    ~FileRangeSource();
    FileRangeSource(const FileRangeSource&) = delete;
    FileRangeSource& operator=(const FileRangeSource&) = delete;

    BIO* bio() const { return m_bio.get(); }
    // The error that ended the stream early, if any.
    const std::optional<OsError>& read_error() const { return m_state->error; }

    struct State {
        const File& file;
        std::uint64_t position;
        std::uint64_t end;
        std::optional<OsError> error;
    };

  private:
    std::unique_ptr<State> m_state;
    std::unique_ptr<BIO_METHOD, Deleter<BIO_meth_free>> m_method;
    Bio m_bio;
};

}  // namespace velqa::platform::openssl
