/*
 * Builds an OpenSSL source BIO whose reads come from a State holding the file, the next offset and
 * the end, so a digest can pull a file range in pieces. The constructor makes a custom BIO method,
 * wires read_range, control and create into it, and attaches the State as the BIO's data. Each
 * read advances the position. The first failure is kept in State::error, after which reads return
 * nothing and the EOF control reports the end.
 */
#include "platform/posix/file_range_bio.h"

#include <algorithm>
#include <span>

namespace velqa::platform::openssl {

namespace {

using State = FileRangeSource::State;

// Reads at most min(end - position, wanted) bytes at the current position; with 10 bytes left and
// 4096 wanted it asks for 10. Returning 0 with *got at 0 tells OpenSSL no data came, both at the
// end and after an error.
int read_range(BIO* bio, char* out, std::size_t wanted, std::size_t* got) {
    auto* state = static_cast<State*>(BIO_get_data(bio));
    *got = 0;
    const std::uint64_t left = state->end - state->position;
    if (left == 0 || state->error)
        return 0;
    const std::size_t length = static_cast<std::size_t>(std::min<std::uint64_t>(left, wanted));
    auto read =
        state->file.read_at(state->position, std::as_writable_bytes(std::span(out, length)));
    if (!read || *read == 0) {
        // A file that shrank under the check ends early too: its digest will not match.
        state->error = read ? OsError::from_description("the file ended early") : read.error();
        return 0;
    }
    // Advances by what the read returned, which may be fewer bytes than asked; the next call
    // continues from there.
    state->position += *read;
    *got = *read;
    return 1;
}

long control(BIO* bio, int command, long, void*) {
    const auto* state = static_cast<const State*>(BIO_get_data(bio));
    switch (command) {
        case BIO_CTRL_EOF:
            // End of stream is reported both at the range end and once an error stopped reading,
            // so callers stop asking.
            return state->position == state->end || state->error ? 1 : 0;
        case BIO_CTRL_FLUSH:
            // Nothing is buffered here, so a flush has nothing to do and succeeds.
            return 1;
        default:
            return 0;
    }
}

// Marks the BIO ready at once; its data is attached by the constructor, not here.
int create(BIO* bio) {
    BIO_set_init(bio, 1);
    return 1;
}

}  // namespace

FileRangeSource::FileRangeSource(const File& file, std::uint64_t end)
    : m_state(std::make_unique<State>(State{file, 0, end, std::nullopt})),
      m_method(BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "file range")) {
    // When the method cannot be made, the source stays without a BIO and bio() returns null.
    if (!m_method)
        return;
    BIO_meth_set_read_ex(m_method.get(), read_range);
    BIO_meth_set_ctrl(m_method.get(), control);
    BIO_meth_set_create(m_method.get(), create);
    // The BIO only borrows the State through its data pointer; m_state owns it.
    m_bio.reset(BIO_new(m_method.get()));
    if (m_bio)
        BIO_set_data(m_bio.get(), m_state.get());
}

// The BIO goes before the method it was made from.
FileRangeSource::~FileRangeSource() {
    m_bio.reset();
}

}  // namespace velqa::platform::openssl
