// The WHATWG URL parser's road for the special schemes http and https, written as plain steps
// instead of its state machine: scheme, authority (user information, host, port), path with dot
// segments resolved, query and fragment; a relative reference takes what it lacks from the base.
#include <string>
#include <vector>

#include "url/ascii.h"
#include "url/host.h"
#include "url/percent_encoding.h"
#include "url/url.h"

namespace velqa::url {
namespace {

using Segments = std::vector<std::string>;

// Backslash counts as a slash throughout, as it does for the special schemes.
bool is_slash(char c) {
    return c == '/' || c == '\\';
}

bool is_ascii_alpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool is_scheme_byte(char c) {
    return is_ascii_alpha(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

// A dot may be written as %2e; the segment goes through to_lower_ascii before it is compared.
bool is_single_dot(std::string_view segment) {
    return segment == "." || to_lower_ascii(segment) == "%2e";
}

bool is_double_dot(std::string_view segment) {
    const std::string lower = to_lower_ascii(segment);
    return lower == ".." || lower == ".%2e" || lower == "%2e." || lower == "%2e%2e";
}

// Leading and trailing C0 controls and spaces go; tabs and line breaks anywhere go.
std::string clean_input(std::string_view input) {
    // Bytes are compared as unsigned, so only 0x00 to 0x20 are trimmed and bytes above 0x7F stay.
    while (!input.empty() && static_cast<unsigned char>(input.front()) <= 0x20)
        input.remove_prefix(1);
    while (!input.empty() && static_cast<unsigned char>(input.back()) <= 0x20)
        input.remove_suffix(1);
    std::string out;
    out.reserve(input.size());
    for (const char c : input) {
        if (c != '\t' && c != '\n' && c != '\r')
            out.push_back(c);
    }
    return out;
}

// Splits a serialised path at each "/" after the leading one: "/a/b" gives a and b, "/" gives one
// empty segment, and an empty path gives none.
Segments split_path(std::string_view path) {
    Segments segments;
    if (path.empty())
        return segments;
    path.remove_prefix(1);
    std::size_t begin = 0;
    for (;;) {
        const std::size_t slash = path.find('/', begin);
        segments.emplace_back(
            path.substr(begin, slash == std::string_view::npos ? slash : slash - begin));
        if (slash == std::string_view::npos)
            return segments;
        begin = slash + 1;
    }
}

// Writes what it parses straight into the Url it was given. parse_authority leads on to
// parse_path, which hands any query or fragment on, so one call fills in everything after the
// scheme.
class Parser {
  public:
    explicit Parser(Url& url) : m_url(url) {}

    void parse_query_and_fragment(std::string_view input) {
        const std::size_t hash = input.find('#');
        // A "?" with nothing after it still gives an empty query, which differs from having no
        // query at all.
        m_url.query = percent_encode(input.substr(0, hash), EncodeSet::Query);
        if (hash != std::string_view::npos)
            parse_fragment(input.substr(hash + 1));
    }

    void parse_fragment(std::string_view input) {
        m_url.fragment = percent_encode(input, EncodeSet::Fragment);
    }

    // Segments up to "?", "#" or the end, each ending at "/" or "\".
    void parse_path(std::string_view input, Segments segments) {
        std::string buffer;
        // The loop runs one step past the last byte so that the final segment is closed like the
        // others.
        for (std::size_t i = 0;; ++i) {
            const bool at_end = i == input.size();
            const char c = at_end ? '\0' : input[i];
            if (!at_end && !is_slash(c) && c != '?' && c != '#') {
                buffer.push_back(c);
                continue;
            }
            // A ".." drops the previous segment; at the end of the path it leaves an empty one so
            // the result keeps a trailing slash: "a/b/.." gives "/a/".
            if (is_double_dot(buffer)) {
                if (!segments.empty())
                    segments.pop_back();
                if (!is_slash(c))
                    segments.emplace_back();
            } else if (is_single_dot(buffer)) {
                // A "." adds nothing except at the end: "a/." gives "/a/".
                if (!is_slash(c))
                    segments.emplace_back();
            } else {
                segments.push_back(percent_encode(buffer, EncodeSet::Path));
            }
            buffer.clear();
            // Only "?" or "#" ends the path early; what follows goes to the query or fragment
            // parser.
            if (at_end || c == '?' || c == '#') {
                set_path(segments);
                if (!at_end && c == '?')
                    parse_query_and_fragment(input.substr(i + 1));
                if (!at_end && c == '#')
                    parse_fragment(input.substr(i + 1));
                return;
            }
        }
    }

    Expected<void, UrlError> parse_authority(std::string_view input) {
        // Only "/", "\\", "?" or "#" end the authority, so an "@" in the path is never taken for
        // user information.
        const std::size_t end = input.find_first_of("/\\?#");
        std::string_view authority = input.substr(0, end);
        const std::string_view rest = end == std::string_view::npos ? "" : input.substr(end);

        // The last "@" splits off the user information, and the first ":" inside it splits name
        // from password: "a@b:c@host" gives user "a@b" and password "c". Without a colon the
        // password stays empty.
        const std::size_t at = authority.rfind('@');
        if (at != std::string_view::npos) {
            const std::string_view userinfo = authority.substr(0, at);
            const std::size_t colon = userinfo.find(':');
            m_url.username = percent_encode(userinfo.substr(0, colon), EncodeSet::Userinfo);
            if (colon != std::string_view::npos) {
                m_url.password = percent_encode(userinfo.substr(colon + 1), EncodeSet::Userinfo);
            }
            authority.remove_prefix(at + 1);
        }

        // The port colon is the first one outside brackets, so "[::1]:8080" splits after the "]".
        std::size_t colon = std::string_view::npos;
        bool in_brackets = false;
        for (std::size_t i = 0; i < authority.size() && colon == std::string_view::npos; ++i) {
            if (authority[i] == '[')
                in_brackets = true;
            if (authority[i] == ']')
                in_brackets = false;
            if (authority[i] == ':' && !in_brackets)
                colon = i;
        }
        const std::string_view host_text = authority.substr(0, colon);
        // An empty host is refused before parse_host sees it, as in "user@" or ":80" with nothing
        // before the colon.
        if (host_text.empty())
            return unexpected(UrlError{"empty host"});
        auto host = parse_host(host_text);
        if (!host)
            return unexpected(UrlError{std::move(host).error()});
        m_url.host = std::move(*host);

        if (colon != std::string_view::npos) {
            auto port = parse_port(authority.substr(colon + 1));
            if (!port)
                return unexpected(std::move(port).error());
        }

        std::string_view path = rest;
        if (!path.empty() && is_slash(path.front()))
            path.remove_prefix(1);
        parse_path(path, {});
        return {};
    }

  private:
    // An empty port, as in "host:", is accepted and stores no port. The bound is checked after
    // every digit, so the value never grows past 655,359.
    Expected<void, UrlError> parse_port(std::string_view text) {
        if (text.empty())
            return {};
        std::uint32_t value = 0;
        for (const char c : text) {
            if (c < '0' || c > '9')
                return unexpected(UrlError{"invalid port number"});
            value = value * 10 + static_cast<std::uint32_t>(c - '0');
            if (value > 65535)
                return unexpected(UrlError{"invalid port number"});
        }
        if (value != default_port())
            m_url.port = static_cast<std::uint16_t>(value);
        return {};
    }

    std::uint16_t default_port() const { return m_url.scheme == Scheme::Https ? 443 : 80; }

    // An empty segment list yields "/", so every stored path begins with a slash.
    void set_path(const Segments& segments) {
        m_url.path.clear();
        for (const auto& segment : segments) {
            m_url.path.push_back('/');
            m_url.path.append(segment);
        }
        if (m_url.path.empty())
            m_url.path.push_back('/');
    }

    Url& m_url;
};

// A reference without a scheme of its own (or with the base's scheme and no "//").
Expected<Url, UrlError> parse_relative(std::string_view input, const Url& base) {
    Url url;
    url.scheme = base.scheme;
    Parser parser(url);
    // Two or more leading slashes start a new authority that replaces the base's. A single slash
    // keeps the base's user information, host and port, with a new path and no query.
    if (!input.empty() && is_slash(input.front())) {
        if (input.size() >= 2 && is_slash(input[1])) {
            std::size_t skip = 2;
            while (skip < input.size() && is_slash(input[skip]))
                ++skip;
            if (auto done = parser.parse_authority(input.substr(skip)); !done) {
                return unexpected(std::move(done).error());
            }
            return url;
        }
        url.username = base.username;
        url.password = base.password;
        url.host = base.host;
        url.port = base.port;
        parser.parse_path(input.substr(1), {});
        return url;
    }
    url.username = base.username;
    url.password = base.password;
    url.host = base.host;
    url.port = base.port;
    url.path = base.path;
    url.query = base.query;
    // An empty reference gives the base without its fragment.
    if (input.empty())
        return url;
    if (input.front() == '?') {
        parser.parse_query_and_fragment(input.substr(1));
    } else if (input.front() == '#') {
        parser.parse_fragment(input.substr(1));
    } else {
        // A plain path replaces the base's last segment: "c" against "/a/b" gives "/a/c", and
        // against "/" gives "/c".
        url.query.reset();
        Segments segments = split_path(base.path);
        if (!segments.empty())
            segments.pop_back();
        parser.parse_path(input, std::move(segments));
    }
    return url;
}

}  // namespace

Expected<Url, UrlError> parse_url(std::string_view raw_input, const Url* base) {
    // Cleaning comes first, so tabs and line breaks inside the scheme or authority never reach the
    // steps below.
    const std::string cleaned = clean_input(raw_input);
    std::string_view input = cleaned;

    std::size_t scheme_end = 0;
    if (!input.empty() && is_ascii_alpha(input.front())) {
        scheme_end = 1;
        while (scheme_end < input.size() && is_scheme_byte(input[scheme_end]))
            ++scheme_end;
        // A scheme needs a letter, then scheme bytes, then ":"; anything else, such as "a/b:c", is
        // read as having no scheme.
        if (scheme_end == input.size() || input[scheme_end] != ':')
            scheme_end = 0;
    }
    if (scheme_end == 0) {
        if (!base)
            return unexpected(UrlError{"relative URL without a base"});
        return parse_relative(input, *base);
    }

    const std::string scheme = to_lower_ascii(input.substr(0, scheme_end));
    if (scheme != "http" && scheme != "https")
        return unexpected(UrlError{kSchemeNotAllowed});
    const Scheme parsed_scheme = scheme == "https" ? Scheme::Https : Scheme::Http;
    input.remove_prefix(scheme_end + 1);

    // "http:path" against an http base is relative to it, as browsers read it.
    const bool has_double_slash = input.size() >= 2 && input[0] == '/' && input[1] == '/';
    // With the base's scheme, even "http:/path" is taken as relative; only "//" right after the
    // colon starts an absolute address.
    if (base && base->scheme == parsed_scheme && !has_double_slash) {
        return parse_relative(input, *base);
    }

    Url url;
    url.scheme = parsed_scheme;
    // Any number of slashes or backslashes, including none, is passed over, so "http:host" without
    // a base still names host.
    while (!input.empty() && is_slash(input.front()))
        input.remove_prefix(1);
    Parser parser(url);
    if (auto done = parser.parse_authority(input); !done)
        return unexpected(std::move(done).error());
    return url;
}

}  // namespace velqa::url
