// A certificate in the current user's "ROOT" store for as long as its owner lives, removed again
// afterwards. On Windows adding a root there asks the user, so only Wine's tests use it.
#pragma once

#include <vector>

namespace velqa::testing {

class TrustedRoot {
  public:
    // Throws when the store refuses the certificate.
    explicit TrustedRoot(std::vector<unsigned char> encoded);
    TrustedRoot(const TrustedRoot&) = delete;
    TrustedRoot& operator=(const TrustedRoot&) = delete;
    ~TrustedRoot();

  private:
    std::vector<unsigned char> m_encoded;
};

}  // namespace velqa::testing
