// Why a shell link could not be read: the kind, for callers that tell them apart, and a text that
// names the structure and offset where the bytes stopped making sense.
#pragma once

#include <string>

namespace velqa::shelllink {

enum class ShellLinkErrorKind {
    Read,               // the file could not be read to its end
    TooLarge,           // larger than any shortcut (kMaxShellLinkSize)
    TooShort,           // shorter than the header
    Truncated,          // ends inside a structure the header announces
    UndecodableText,    // a string field that is neither valid UTF-16LE nor valid UTF-8
    UnknownExtraBlock,  // an extra-data block of no known signature and size
};

class ShellLinkError {
  public:
    ShellLinkError(ShellLinkErrorKind kind, std::string text)
        : m_kind(kind), m_text(std::move(text)) {}

    ShellLinkErrorKind kind() const { return m_kind; }
    const std::string& text() const { return m_text; }

  private:
    ShellLinkErrorKind m_kind;
    std::string m_text;
};

}  // namespace velqa::shelllink
