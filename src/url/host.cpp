/*
 * Turns the host part of an address into its serialised form. A bracketed input goes to the IPv6
 * parser and serialiser. Any other input is percent-decoded, then lower-cased or mapped to ASCII
 * by libidn2, then checked for forbidden bytes. When its last label is numeric, it is read again
 * as an IPv4 address. Each failure comes back as a short reason string.
 */
#include "url/host.h"

#include <idn2.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "url/ascii.h"
#include "url/percent_encoding.h"

namespace velqa::url {
namespace {

constexpr char kInvalidIpv4[] = "invalid IPv4 address";
constexpr char kInvalidIpv6[] = "invalid IPv6 address";

// Tested on the domain after decoding and ASCII mapping, so a percent-encoded space or slash is
// caught here too.
bool is_forbidden_domain_byte(unsigned char c) {
    if (c <= 0x20 || c == 0x7F)
        return true;
    switch (c) {
        case '#':
        case '%':
        case '/':
        case ':':
        case '<':
        case '>':
        case '?':
        case '@':
        case '[':
        case '\\':
        case ']':
        case '^':
        case '|':
            return true;
        default:
            return false;
    }
}

int digit_value(char c, int radix) {
    int value = -1;
    if (c >= '0' && c <= '9')
        value = c - '0';
    else if (c >= 'a' && c <= 'f')
        value = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        value = c - 'A' + 10;
    // A digit not allowed in the radix also gives -1: '8' in radix 8, or 'a' in radix 10.
    return value < radix ? value : -1;
}

// One part of an IPv4 address: "0x" starts hexadecimal, a leading zero octal.
std::optional<std::uint64_t> parse_ipv4_number(std::string_view part) {
    if (part.empty())
        return std::nullopt;
    // Examples: "0x1F" reads as 31, "017" as 15 and "0" as decimal 0; "0x" alone leaves no digits
    // and reads as 0.
    int radix = 10;
    if (part.size() >= 2 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
        radix = 16;
        part.remove_prefix(2);
    } else if (part.size() >= 2 && part[0] == '0') {
        radix = 8;
        part.remove_prefix(1);
    }
    std::uint64_t value = 0;
    for (const char c : part) {
        const int digit = digit_value(c, radix);
        if (digit < 0)
            return std::nullopt;
        value = value * static_cast<std::uint64_t>(radix) + static_cast<std::uint64_t>(digit);
        // Clamping at 2^32 keeps later digits from overflowing 64 bits while still failing every
        // range check in parse_ipv4.
        if (value > 0xFFFFFFFFull)
            value = 0x100000000ull;  // too large either way; no overflow
    }
    return value;
}

std::vector<std::string_view> split_labels(std::string_view text) {
    std::vector<std::string_view> parts;
    std::size_t begin = 0;
    for (;;) {
        const std::size_t dot = text.find('.', begin);
        parts.push_back(text.substr(begin, dot == std::string_view::npos ? dot : dot - begin));
        if (dot == std::string_view::npos)
            return parts;
        begin = dot + 1;
    }
}

// A domain whose last label is a number is read as an IPv4 address.
bool ends_in_number(std::string_view domain) {
    auto labels = split_labels(domain);
    // One trailing dot is ignored, so "1.2.3." ends in "3". "foo.09" also counts as numeric, so it
    // then fails in parse_ipv4 instead of being kept as a domain.
    if (labels.back().empty()) {
        if (labels.size() == 1)
            return false;
        labels.pop_back();
    }
    const std::string_view last = labels.back();
    if (!last.empty() && last.find_first_not_of("0123456789") == std::string_view::npos) {
        return true;
    }
    // A non-decimal label counts only when it parses as a number, such as "0x7f"; "0xg" does not,
    // so that host stays a domain.
    return parse_ipv4_number(last).has_value();
}

Expected<std::string, std::string> parse_ipv4(std::string_view input) {
    auto parts = split_labels(input);
    if (parts.back().empty() && parts.size() > 1)
        parts.pop_back();
    if (parts.size() > 4)
        return unexpected(std::string(kInvalidIpv4));
    std::vector<std::uint64_t> numbers;
    for (const auto part : parts) {
        const auto number = parse_ipv4_number(part);
        if (!number)
            return unexpected(std::string(kInvalidIpv4));
        numbers.push_back(*number);
    }
    for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
        if (numbers[i] > 255)
            return unexpected(std::string(kInvalidIpv4));
    }
    const std::uint64_t limit = 1ull << (8 * (5 - numbers.size()));
    if (numbers.back() >= limit)
        return unexpected(std::string(kInvalidIpv4));
    std::uint64_t address = numbers.back();
    for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
        address += numbers[i] << (8 * (3 - i));
    }
    char out[16];
    std::snprintf(out, sizeof out, "%u.%u.%u.%u", unsigned(address >> 24),
                  unsigned(address >> 16 & 255), unsigned(address >> 8 & 255),
                  unsigned(address & 255));
    return std::string(out);
}

// Parses the text between the brackets into eight 16-bit pieces. compress records the piece index
// where "::" stands; pieces read after it are swapped to the end of the array at the close.
std::optional<std::array<std::uint16_t, 8>> parse_ipv6_pieces(std::string_view input) {
    std::array<std::uint16_t, 8> address{};
    std::size_t piece = 0;
    std::optional<std::size_t> compress;
    std::size_t i = 0;
    const auto at = [&](std::size_t k) { return k < input.size() ? input[k] : '\0'; };
    if (at(0) == ':') {
        if (at(1) != ':')
            return std::nullopt;
        i = 2;
        // A leading "::" moves to piece 1 with compress at 1. For "::1" the 1 lands in piece 1,
        // and the swap below moves it to piece 7.
        compress = ++piece;
    }
    while (i < input.size()) {
        if (piece == 8)
            return std::nullopt;
        if (input[i] == ':') {
            if (compress)
                return std::nullopt;
            ++i;
            compress = ++piece;
            continue;
        }
        unsigned value = 0;
        std::size_t length = 0;
        while (length < 4 && digit_value(at(i), 16) >= 0) {
            value = value * 16 + static_cast<unsigned>(digit_value(at(i), 16));
            ++i;
            ++length;
        }
        if (at(i) == '.') {
            // An embedded IPv4 address needs two free pieces, and its parsing starts over from the
            // digits just read as hex.
            if (length == 0 || piece > 6)
                return std::nullopt;
            i -= length;
            std::size_t numbers_seen = 0;
            while (i < input.size()) {
                std::optional<unsigned> ipv4_piece;
                if (numbers_seen > 0) {
                    if (input[i] != '.' || numbers_seen >= 4)
                        return std::nullopt;
                    ++i;
                }
                if (digit_value(at(i), 10) < 0)
                    return std::nullopt;
                while (digit_value(at(i), 10) >= 0) {
                    const auto number = static_cast<unsigned>(at(i) - '0');
                    // A number with a leading zero, such as "01", fails, as does one above 255.
                    if (!ipv4_piece)
                        ipv4_piece = number;
                    else if (*ipv4_piece == 0)
                        return std::nullopt;
                    else
                        ipv4_piece = *ipv4_piece * 10 + number;
                    if (*ipv4_piece > 255)
                        return std::nullopt;
                    ++i;
                }
                address[piece] = static_cast<std::uint16_t>(address[piece] * 0x100 + *ipv4_piece);
                ++numbers_seen;
                if (numbers_seen == 2 || numbers_seen == 4)
                    ++piece;
            }
            if (numbers_seen != 4)
                return std::nullopt;
            break;
        }
        // A colon after a piece must be followed by more text, so a single trailing colon fails;
        // any other character after a piece fails too.
        if (at(i) == ':') {
            ++i;
            if (i >= input.size())
                return std::nullopt;
        } else if (i < input.size()) {
            return std::nullopt;
        }
        address[piece++] = static_cast<std::uint16_t>(value);
    }
    if (compress) {
        std::size_t swaps = piece - *compress;
        piece = 7;
        while (piece != 0 && swaps > 0) {
            std::swap(address[piece], address[*compress + swaps - 1]);
            --piece;
            --swaps;
        }
    } else if (piece != 8) {
        return std::nullopt;
    }
    return address;
}

std::string serialise_ipv6(const std::array<std::uint16_t, 8>& address) {
    // The first longest run of two or more zero pieces is written as "::".
    std::size_t best_start = 8, best_length = 1;
    for (std::size_t i = 0; i < 8;) {
        if (address[i] != 0) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < 8 && address[j] == 0)
            ++j;
        if (j - i > best_length) {
            best_start = i;
            best_length = j - i;
        }
        i = j;
    }
    std::string out = "[";
    for (std::size_t i = 0; i < 8; ++i) {
        // Example: for 1:0:0:0:0:0:0:1 the run starts at 1 with length 6. "1:" is followed by ":",
        // the index jumps to 6, and the last piece follows, giving "[1::1]". All zeros give
        // "[::]".
        if (i == best_start) {
            out += i == 0 ? "::" : ":";
            i += best_length - 1;
            continue;
        }
        char piece[8];
        std::snprintf(piece, sizeof piece, "%x", unsigned(address[i]));
        out += piece;
        if (i != 7)
            out += ':';
    }
    out += ']';
    return out;
}

Expected<std::string, std::string> domain_to_ascii(const std::string& domain) {
    bool ascii = true;
    for (const char c : domain)
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    // ASCII input bypasses libidn2 and is only lower-cased.
    if (ascii)
        return to_lower_ascii(domain);
    char* mapped = nullptr;
    // Non-ASCII input is mapped with libidn2's nontransitional processing; owner frees the
    // returned buffer on both the failure and the success path.
    const int status = idn2_to_ascii_8z(domain.c_str(), &mapped, IDN2_NONTRANSITIONAL);
    const std::unique_ptr<char, decltype(&idn2_free)> owner(mapped, &idn2_free);
    if (status != IDN2_OK) {
        return unexpected("invalid international domain name (" +
                          std::string(idn2_strerror(status)) + ")");
    }
    return std::string(mapped);
}

}  // namespace

Expected<std::string, std::string> parse_host(std::string_view input) {
    // "[]" reaches the IPv6 parser with empty text and fails because no pieces are read.
    if (!input.empty() && input.front() == '[') {
        if (input.back() != ']')
            return unexpected(std::string(kInvalidIpv6));
        const auto pieces = parse_ipv6_pieces(input.substr(1, input.size() - 2));
        if (!pieces)
            return unexpected(std::string(kInvalidIpv6));
        return serialise_ipv6(*pieces);
    }
    // Percent-decoding comes before mapping, so "%41" becomes "a", and non-ASCII bytes given as
    // escapes are mapped too.
    auto ascii = domain_to_ascii(percent_decode(input));
    if (!ascii)
        return ascii;
    if (ascii->empty())
        return unexpected(std::string("empty host"));
    for (const char c : *ascii) {
        if (is_forbidden_domain_byte(static_cast<unsigned char>(c))) {
            return unexpected(std::string("invalid domain character"));
        }
    }
    if (ends_in_number(*ascii))
        return parse_ipv4(*ascii);
    return ascii;
}

}  // namespace velqa::url
