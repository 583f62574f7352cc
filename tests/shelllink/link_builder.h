// Writes shell links field by field, in the order the caller gives, and records where each
// structure begins and ends so that tests can cut a link inside any of them. Each structure sets
// the LinkFlags bit that announces it; `with_flags` sets further bits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shelllink/shell_link.h"
#include "text/utf16.h"

namespace velqa::shelllink::testing {

struct Span {
    std::string name;
    std::size_t begin;
    std::size_t end;
};

class LinkBuilder {
  public:
    explicit LinkBuilder(std::uint32_t flags = kIsUnicode) : m_flags(flags) {
        m_bytes.resize(kHeaderSize);
        put_at(0, std::uint32_t{0x4C});
        // LinkCLSID 00021401-0000-0000-C000-000000000046.
        const unsigned char clsid[16] = {0x01, 0x14, 0x02, 0, 0, 0, 0, 0,
                                         0xC0, 0,    0,    0, 0, 0, 0, 0x46};
        for (std::size_t i = 0; i < 16; ++i)
            m_bytes[4 + i] = std::byte{clsid[i]};
        put_at(52, std::uint32_t{0x1234});  // FileSize
        put_at(56, std::int32_t{-3});       // IconIndex
        put_at(60, std::uint32_t{1});       // ShowCommand
        m_spans.push_back({"header", 0, kHeaderSize});
    }

    // Items are written with their size fields, then the terminal ID.
    LinkBuilder& id_list(const std::vector<std::vector<std::byte>>& items) {
        m_flags |= kHasLinkTargetIdList;
        std::vector<std::byte> list;
        for (const auto& item : items) {
            append_le(list, static_cast<std::uint16_t>(item.size() + 2));
            list.insert(list.end(), item.begin(), item.end());
        }
        append_le(list, std::uint16_t{0});
        const std::size_t begin = m_bytes.size();
        append_le(m_bytes, static_cast<std::uint16_t>(list.size()));
        m_bytes.insert(m_bytes.end(), list.begin(), list.end());
        m_spans.push_back({"LinkTargetIDList", begin, m_bytes.size()});
        return *this;
    }

    // A LinkInfo with a local base path, as Windows writes one for a file on a fixed drive.
    LinkBuilder& link_info(std::string_view local_base_path) {
        m_flags |= kHasLinkInfo;
        std::vector<std::byte> info;
        const std::uint32_t header_size = 0x1C;
        const std::uint32_t volume_id_size = 0x11;
        const std::uint32_t base_path_offset = header_size + volume_id_size;
        const std::uint32_t suffix_offset =
            base_path_offset + static_cast<std::uint32_t>(local_base_path.size()) + 1;
        const std::uint32_t size = suffix_offset + 1;
        for (std::uint32_t value : {size, header_size, std::uint32_t{1}, header_size,
                                    base_path_offset, std::uint32_t{0}, suffix_offset}) {
            append_le(info, value);
        }
        // VolumeID: size, drive type 3 (fixed), serial number, label offset, empty label.
        for (std::uint32_t value :
             {volume_id_size, std::uint32_t{3}, std::uint32_t{0xC0FFEE}, std::uint32_t{0x10}}) {
            append_le(info, value);
        }
        info.push_back(std::byte{0});
        for (char c : local_base_path)
            info.push_back(static_cast<std::byte>(c));
        info.push_back(std::byte{0});
        info.push_back(std::byte{0});  // empty common path suffix
        return raw("LinkInfo", info);
    }

    // A string field holding `text`, in UTF-16LE under IsUnicode and as its bytes otherwise.
    LinkBuilder& text(std::uint32_t flag, std::string_view text) {
        if (m_flags & kIsUnicode) {
            const auto units = text::utf8_to_utf16le(text);
            return raw_text(flag, units, static_cast<std::uint16_t>(units.size() / 2));
        }
        return raw_text(flag, as_bytes(text), static_cast<std::uint16_t>(text.size()));
    }

    // A string field of `count` characters with the bytes given, which need not decode.
    LinkBuilder& raw_text(std::uint32_t flag, const std::vector<std::byte>& bytes,
                          std::uint16_t count) {
        m_flags |= flag;
        std::vector<std::byte> field;
        append_le(field, count);
        field.insert(field.end(), bytes.begin(), bytes.end());
        return raw(field_name(flag), field);
    }

    // An extra-data block of the given size: size, signature, then zero bytes.
    LinkBuilder& block(std::uint32_t signature, std::uint32_t size) {
        std::vector<std::byte> block;
        append_le(block, size);
        append_le(block, signature);
        block.resize(std::max<std::size_t>(size, block.size()));
        for (std::size_t i = 8; i < block.size(); ++i)
            block[i] = std::byte(i & 0xFF);
        return raw("extra-data block", block);
    }

    LinkBuilder& terminal(std::uint32_t size = 0) {
        std::vector<std::byte> block;
        append_le(block, size);
        return raw("terminal block", block);
    }

    LinkBuilder& raw(std::string name, const std::vector<std::byte>& bytes) {
        const std::size_t begin = m_bytes.size();
        m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
        m_spans.push_back({std::move(name), begin, m_bytes.size()});
        return *this;
    }

    LinkBuilder& with_flags(std::uint32_t mask) {
        m_flags |= mask;
        return *this;
    }

    std::vector<std::byte> bytes() const {
        auto out = m_bytes;
        const std::uint32_t flags = m_flags;
        for (std::size_t i = 0; i < 4; ++i)
            out[20 + i] = std::byte((flags >> (8 * i)) & 0xFF);
        return out;
    }

    const std::vector<Span>& spans() const { return m_spans; }

    static std::vector<std::byte> as_bytes(std::string_view text) {
        std::vector<std::byte> out;
        for (char c : text)
            out.push_back(static_cast<std::byte>(c));
        return out;
    }

    static const char* field_name(std::uint32_t flag) {
        switch (flag) {
            case kHasName:
                return "NAME_STRING";
            case kHasRelativePath:
                return "RELATIVE_PATH";
            case kHasWorkingDir:
                return "WORKING_DIR";
            case kHasArguments:
                return "COMMAND_LINE_ARGUMENTS";
            case kHasIconLocation:
                return "ICON_LOCATION";
        }
        return "string field";
    }

  private:
    template <typename Int>
    static void append_le(std::vector<std::byte>& out, Int value) {
        for (std::size_t i = 0; i < sizeof(Int); ++i) {
            out.push_back(
                static_cast<std::byte>((static_cast<std::uint64_t>(value) >> (8 * i)) & 0xFF));
        }
    }

    template <typename Int>
    void put_at(std::size_t offset, Int value) {
        for (std::size_t i = 0; i < sizeof(Int); ++i) {
            m_bytes[offset + i] =
                static_cast<std::byte>((static_cast<std::uint64_t>(value) >> (8 * i)) & 0xFF);
        }
    }

    std::uint32_t m_flags;
    std::vector<std::byte> m_bytes;
    std::vector<Span> m_spans;
};

}  // namespace velqa::shelllink::testing
