#include "platform/random.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>
#include <thread>

namespace velqa::platform {
namespace {

TEST(RandomAlphanumeric, TenCharactersFromTheAlphabet) {
    EXPECT_EQ(kAlphanumerics.size(), 62u);
    EXPECT_EQ(std::set<char>(kAlphanumerics.begin(), kAlphanumerics.end()).size(), 62u);
    const std::string name = random_alphanumeric(10);
    EXPECT_EQ(name.size(), 10u);
    EXPECT_EQ(name.find_first_not_of(kAlphanumerics), std::string::npos) << name;
    EXPECT_EQ(random_alphanumeric(0), "");
}

TEST(RandomAlphanumeric, SeededPerThreadFromTheSystem) {
    // Two equal draws of 60 bits each would mean a fixed or shared seed.
    std::string a, b, c;
    std::thread([&] { a = random_alphanumeric(10); }).join();
    std::thread([&] { b = random_alphanumeric(10); }).join();
    c = random_alphanumeric(10);
    EXPECT_NE(a, b);
    EXPECT_NE(a, c);
    EXPECT_NE(b, c);
}

TEST(RandomAlphanumeric, EveryCharacterIsEquallyLikely) {
    // A fixed seed keeps the figures the same on every run.
    std::mt19937_64 generator(20240601);
    constexpr std::size_t kPerCharacter = 2000;
    const std::string drawn = random_alphanumeric(generator, kPerCharacter * kAlphanumerics.size());
    std::array<std::size_t, 256> counts{};
    for (const char ch : drawn)
        ++counts[static_cast<unsigned char>(ch)];
    double chi_square = 0;
    for (const char ch : kAlphanumerics) {
        const double d =
            static_cast<double>(counts[static_cast<unsigned char>(ch)]) - kPerCharacter;
        chi_square += d * d / kPerCharacter;
    }
    // 61 degrees of freedom: 99.9 % of uniform draws stay below 100; a skew such as a modulo
    // bias toward the first letters or a missing digit goes far above it.
    EXPECT_LT(chi_square, 100.0);
    // Neighbouring characters are independent: the pair counts are spread as evenly.
    std::set<std::string> pairs;
    for (std::size_t i = 0; i + 1 < drawn.size(); i += 2)
        pairs.insert(drawn.substr(i, 2));
    EXPECT_GT(pairs.size(), 3000u);
}

}  // namespace
}  // namespace velqa::platform
