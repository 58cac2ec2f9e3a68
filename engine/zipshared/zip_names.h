#pragma once
// Entry names between the text the system works with (UTF-8) and the bytes stored in an archive, and
// the one rule that says which entries a list of names or patterns selects. Every reader of names
// (the engine's listing, both libraries, repair, the self-extractor) goes through DecodeEntryName, so
// a name shown by a listing is the name every other operation accepts.
//
// Stored names:
//  - written as OEM (code page 437) when every character fits, else as UTF-8 with flag bit 11;
//  - read, in this order: flag bit 11 set: UTF-8; a Unicode-path extra field (0x7075) made for exactly
//    the stored bytes: its UTF-8 name; otherwise the engine's code-page rule (code_page_rule.h) with
//    the host system and version of the header.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/zipshared/zip_engine_types.h"

namespace vpk::zip {

struct StoredName {
    std::string bytes;  // as written into the headers, "/" separators
    bool utf8 = false;  // flag bit 11 must be set
};

// name uses "/" or "\" separators; the stored form always uses "/".
StoredName EncodeEntryName(std::string_view name);

// The name of a central or local header: UTF-8, separators as stored. versionMadeBy is the header's
// field (host system in the high byte); a local header, which has none, passes the central one.
std::string DecodeEntryName(std::string_view bytes, std::string_view extra, std::uint16_t flags,
                            std::uint16_t versionMadeBy, CodePageOpts codePage = CodePageOpts::cpAuto);

// The Unicode path extra block (0x7075), when present, valid UTF-8 and made for exactly these header
// bytes (its CRC-32 matches them).
bool UnicodePathFromExtra(std::string_view extra, std::string_view headerName, std::string* name);

// True when the text holds a DOS wildcard ('*' or '?').
bool HasWildcard(std::string_view text);

// DOS wildcard match of an entry path (the platform's matcher: no case, '?' one character) where "/"
// and "\" are the same separator and '*' runs across separators.
bool EntryPatternMatches(std::string_view pattern, std::string_view name);

// Exact comparison of an entry name with a given name: byte for byte, case included, "/" and "\" the
// same separator.
bool SameEntryName(std::string_view given, std::string_view name);

// How the specifications of a command record select entries (its `selection` field).
enum SpecSelection : std::int32_t {
    kSelectPatterns = 0,          // every specification is a pattern (records of older engines)
    kSelectNamesAndPatterns = 1,  // one holding '*' or '?' is a pattern, any other an exact name
    kSelectExactNames = 2,        // every specification is an exact entry name, '*' and '?' included
};

// The entries a list of specifications selects, remembering which specifications matched nothing.
// An empty list selects every entry.
class EntrySelection {
  public:
    EntrySelection(std::vector<std::string> specs, std::int32_t selection);
    // Marks every specification the name satisfies; true when at least one does.
    bool Selects(std::string_view name);
    // The specifications no name satisfied so far, in the order given.
    std::vector<std::string> Unmatched() const;
    bool Empty() const { return specs_.empty(); }

  private:
    std::vector<std::string> specs_;
    std::vector<bool> pattern_;
    std::vector<bool> matched_;
};

// The code-page field of a command record; an unknown value is the automatic rule.
inline CodePageOpts CodePageFromRecord(std::int32_t value) {
    return value == static_cast<std::int32_t>(CodePageOpts::cpNone)  ? CodePageOpts::cpNone
           : value == static_cast<std::int32_t>(CodePageOpts::cpOEM) ? CodePageOpts::cpOEM
                                                                     : CodePageOpts::cpAuto;
}

// "/" and "\" both become "\" (the form names are reported in).
std::string BackslashName(std::string_view name);

// Control characters (below 0x20, and 0x7F) as "\xNN", backslashes kept: a name or comment that is
// safe to write to a terminal.
std::string PrintableName(std::string_view name);

}  // namespace vpk::zip
