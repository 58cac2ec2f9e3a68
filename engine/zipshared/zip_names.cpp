/*
 * Converts entry names between UTF-8 text and stored archive bytes, and decides which entries a
 * list of specifications selects. Encoding writes "/" separators and picks plain ASCII, code page
 * 437 or UTF-8 with flag bit 11. Decoding tries a Unicode-path extra block first, then the
 * code-page rule. EntrySelection combines the exact and wildcard comparisons below and records
 * which specifications have matched so far. BackslashName and PrintableName prepare names for
 * reporting.
 */
#include "engine/zipshared/zip_names.h"

#include <libdeflate.h>

#include <cstdio>

#include "engine/zipshared/code_page_rule.h"
#include "engine/zipshared/zip_format.h"
#include "platform/file_system.h"
#include "platform/text_codec.h"

namespace vpk::zip {
namespace {

constexpr int kOemCodePage = 437;

std::string Slashed(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = c == '\\' ? '/' : c;
    return out;
}

}  // namespace

// ASCII names are stored unchanged. A non-ASCII name is stored as code page 437 when every
// character converts; any character outside that page makes the whole name UTF-8, with the flag
// set by the caller.
StoredName EncodeEntryName(std::string_view name) {
    std::string slashed = Slashed(name);
    bool ascii = true;
    for (char c : slashed) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii) return {slashed, false};
    bool fits = true;
    std::string oem = Utf8ToOem(slashed, kOemCodePage, &fits);
    if (fits) return {oem, false};
    return {slashed, true};
}

std::string DecodeEntryName(std::string_view bytes, std::string_view extra, std::uint16_t flags,
                            std::uint16_t versionMadeBy, CodePageOpts codePage) {
    std::string name;
    // The extra block is consulted only when the UTF-8 flag is clear, because a flagged name is
    // already UTF-8.
    if (!(flags & kFlagUtf8) && !extra.empty() && UnicodePathFromExtra(extra, bytes, &name)) return name;
    // The host system and version come from the high and low bytes of versionMadeBy, so the
    // code-page rule can tell the host that wrote the name.
    const CodePageContext context{codePage, static_cast<std::uint8_t>(versionMadeBy >> 8),
                                  static_cast<std::uint8_t>(versionMadeBy)};
    return ArchiveText(bytes, (flags & kFlagUtf8) != 0, context);
}

bool UnicodePathFromExtra(std::string_view extra, std::string_view headerName, std::string* name) {
    const std::uint8_t* data = nullptr;
    std::uint16_t length = 0;
    // The block's data holds a version byte that must be 1, then the CRC-32 of the stored name,
    // then the UTF-8 name. Fewer than 5 bytes leave no room for the version and CRC.
    if (!FindExtraField(reinterpret_cast<const std::uint8_t*>(extra.data()), extra.size(), kExtraUnicodePath,
                        &data, &length) ||
        length < 5 || data[0] != 1)
        return false;
    // A block whose CRC does not match the stored bytes is ignored, for example one left behind
    // after the stored name was changed. Decoding then falls back to the code-page rule.
    const std::uint32_t crc =
        static_cast<std::uint32_t>(libdeflate_crc32(0, headerName.data(), headerName.size()));
    if (Get32(data + 1) != crc) return false;
    std::string_view utf8(reinterpret_cast<const char*>(data + 5), length - 5u);
    // An empty or malformed UTF-8 name also falls back, and *name is left untouched.
    if (utf8.empty() || !IsValidUtf8(utf8)) return false;
    *name = std::string(utf8);
    return true;
}

bool HasWildcard(std::string_view text) {
    return text.find_first_of("*?") != std::string_view::npos;
}

bool EntryPatternMatches(std::string_view pattern, std::string_view name) {
    return WildcardMatch(Slashed(pattern), Slashed(name));
}

// Comparison is case-sensitive; only the two separators count as equal, so "a\b" equals "a/b" but
// not "A/b".
bool SameEntryName(std::string_view given, std::string_view name) {
    if (given.size() != name.size()) return false;
    for (std::size_t i = 0; i < given.size(); ++i) {
        const char a = given[i] == '\\' ? '/' : given[i];
        const char b = name[i] == '\\' ? '/' : name[i];
        if (a != b) return false;
    }
    return true;
}

EntrySelection::EntrySelection(std::vector<std::string> specs, std::int32_t selection)
    : specs_(std::move(specs)), pattern_(specs_.size()), matched_(specs_.size()) {
    // Each specification is classified once. Selection 0 makes all of them patterns and 2 makes
    // all of them exact. Any other value, such as 1, makes a specification a pattern only when it
    // holds '*' or '?', so "*.txt" is a pattern and "readme" is an exact name.
    for (std::size_t i = 0; i < specs_.size(); ++i)
        pattern_[i] =
            selection == kSelectPatterns || (selection != kSelectExactNames && HasWildcard(specs_[i]));
}

bool EntrySelection::Selects(std::string_view name) {
    if (specs_.empty()) return true;
    bool hit = false;
    // The loop does not stop at the first hit, so every specification that matches this name is
    // marked and Unmatched stays accurate.
    for (std::size_t i = 0; i < specs_.size(); ++i) {
        if (pattern_[i] ? EntryPatternMatches(specs_[i], name) : SameEntryName(specs_[i], name)) {
            matched_[i] = true;
            hit = true;
        }
    }
    return hit;
}

std::vector<std::string> EntrySelection::Unmatched() const {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < specs_.size(); ++i)
        if (!matched_[i]) out.push_back(specs_[i]);
    return out;
}

std::string BackslashName(std::string_view name) {
    std::string out(name);
    for (char& c : out) c = c == '/' ? '\\' : c;
    return out;
}

std::string PrintableName(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            // Five bytes hold exactly the four characters of "\x7F" plus the terminating NUL.
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace vpk::zip
