/*
 * Converts between UTF-8 and single-byte code pages through tables indexed by byte minus 0x80, and
 * maps, compares and hashes text without regard to case. DecodeAt is the one UTF-8 reader every
 * path shares. Malformed bytes come out of it as kInvalid, and each caller then copies them,
 * replaces them with '?', or orders them after all characters. Upper and Lower cover ASCII,
 * Latin-1 and four extra letters, and CompareText and CaseBlindHash both fold to upper case.
 */
#include "platform/text_codec.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/code_page_tables.h"

namespace vpk {

namespace {

// This value lies above U+10FFFF, so no decoded character can be mistaken for it.
constexpr char32_t kInvalid = 0xFFFFFFFF;

// Names are nearly always ASCII: the case rules settle those bytes without decoding.
bool IsAscii(std::string_view text) {
    // The result is also true for an empty text.
    return std::all_of(text.begin(), text.end(), [](char c) { return !(c & 0x80); });
}

unsigned char AsciiUpper(unsigned char c) {
    return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c;
}

// Decodes one UTF-8 sequence at text[pos]; advances pos. Returns kInvalid (and advances one byte) for a
// malformed, overlong or surrogate sequence.
char32_t DecodeAt(std::string_view text, std::size_t& pos) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    int extra;
    char32_t cp;
    char32_t minimum;
    // For "é", bytes C3 A9: lead C3 selects one extra byte with bits 0x03, and the loop gives
    // (0x03 << 6) | 0x29 = 0xE9.
    if ((lead & 0xE0) == 0xC0) {
        extra = 1, cp = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, cp = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, cp = lead & 0x07, minimum = 0x10000;
    } else {
        ++pos;
        return kInvalid;
    }
    // The last continuation byte would lie at pos + extra; when that is past the end, the sequence
    // is cut short.
    if (pos + extra >= text.size()) {
        ++pos;
        return kInvalid;
    }
    for (int i = 1; i <= extra; ++i) {
        const unsigned char c = byte(pos + i);
        if ((c & 0xC0) != 0x80) {
            ++pos;
            return kInvalid;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    // The minimum rejects overlong forms: C0 80 would decode to 0, which is below 0x80.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++pos;
        return kInvalid;
    }
    // Only a whole valid sequence moves pos past all its bytes. Each failure above moves pos by
    // one byte, so the caller starts again at the next byte.
    pos += extra + 1;
    return cp;
}

// This is the inverse of DecodeAt for a valid code point: 0xE9 becomes C3 A9, and 0x178 becomes C5
// B8.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string DecodeSingleByte(std::string_view bytes, const codepage::HighHalf& table) {
    // ASCII is the same in every code page and in UTF-8: most names need no conversion at all.
    if (IsAscii(bytes)) return std::string(bytes);
    std::string out;
    // Each high byte grows to two or three bytes; the reserve of a quarter more covers texts with
    // few high bytes, and more just makes the string grow.
    out.reserve(bytes.size() + bytes.size() / 4);
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        AppendUtf8(out, b < 0x80 ? char32_t{b} : char32_t{table[b - 0x80]});
    }
    return out;
}

std::string EncodeSingleByte(std::string_view text, const codepage::HighHalf& table, bool* lossless) {
    if (lossless) *lossless = true;
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const char32_t cp = DecodeAt(text, pos);
        // ASCII is the same in every table, so it is copied as is.
        if (cp < 0x80) {
            out += static_cast<char>(cp);
            continue;
        }
        // The search is linear, and a match at index i gives the byte 0x80 + i. found stays 0 when
        // nothing matches, and no match can give 0 because every result is at least 0x80.
        char found = 0;
        for (std::size_t i = 0; i < table.size(); ++i) {
            if (table[i] == cp) {
                found = static_cast<char>(0x80 + i);
                break;
            }
        }
        if (found) {
            out += found;
        } else {
            out += '?';
            if (lossless) *lossless = false;
        }
    }
    return out;
}

const codepage::HighHalf& OemTable(int codePage) {
    // Any code page other than 850, such as 1252 or 0, falls back to 437.
    return codePage == 850 ? codepage::kCp850 : codepage::kCp437;
}

// Upper case of one code point: ASCII, Latin-1 and the letters Windows-1252 adds (Š, Œ, Ž, Ÿ).
char32_t Upper(char32_t cp) {
    if (cp >= 'a' && cp <= 'z') return cp - 32;
    // 0xE0 to 0xFE are the Latin-1 small letters, 32 above their capitals. 0xF7, the division
    // sign, has no capital, and ß (0xDF) lies below the range and stays as it is.
    if (cp >= 0xE0 && cp <= 0xFE && cp != 0xF7) return cp - 32;
    switch (cp) {
        case 0xFF:
            return 0x178;
        case 0x161:
            return 0x160;
        case 0x153:
            return 0x152;
        case 0x17E:
            return 0x17D;
        default:
            return cp;
    }
}

char32_t Lower(char32_t cp) {
    if (cp >= 'A' && cp <= 'Z') return cp + 32;
    // 0xC0 to 0xDE map 32 up, so É (0xC9) becomes é (0xE9); 0xD7, the multiplication sign, is
    // skipped.
    if (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7) return cp + 32;
    switch (cp) {
        case 0x178:
            return 0xFF;
        case 0x160:
            return 0x161;
        case 0x152:
            return 0x153;
        case 0x17D:
            return 0x17E;
        default:
            return cp;
    }
}

template <typename Map>
std::string MapCase(std::string_view text, Map map) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    // ASCII bytes are mapped without decoding. The others go through DecodeAt, which moves pos by
    // at least one byte, so the loop always advances.
    while (pos < text.size()) {
        const auto byte = static_cast<unsigned char>(text[pos]);
        if (byte < 0x80) {
            out += static_cast<char>(map(byte));
            ++pos;
            continue;
        }
        const std::size_t start = pos;
        const char32_t cp = DecodeAt(text, pos);
        if (cp == kInvalid) {
            out += text[start];  // stray bytes pass through untouched
        } else {
            AppendUtf8(out, map(cp));
        }
    }
    return out;
}

}  // namespace

bool IsValidUtf8(std::string_view bytes) {
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        // Settings files are mostly ASCII: step over eight such bytes at a time.
        if (pos + 8 <= bytes.size()) {
            std::uint64_t word;
            std::memcpy(&word, bytes.data() + pos, sizeof word);
            // memcpy reads the eight bytes whatever their alignment, and a zero result means none
            // of them has its high bit set.
            if ((word & 0x8080808080808080ULL) == 0) {
                pos += 8;
                continue;
            }
        }
        if (static_cast<unsigned char>(bytes[pos]) < 0x80) {
            ++pos;
            continue;
        }
        // DecodeAt checks the lead byte, the continuation bytes, overlong forms, surrogates and
        // the U+10FFFF limit; a single failure rejects the whole text.
        if (DecodeAt(bytes, pos) == kInvalid) return false;
    }
    return true;
}

std::string Cp1252ToUtf8(std::string_view bytes) {
    return DecodeSingleByte(bytes, codepage::kCp1252);
}

std::string Utf8ToCp1252(std::string_view text, bool* lossless) {
    return EncodeSingleByte(text, codepage::kCp1252, lossless);
}

std::string OemToUtf8(std::string_view bytes, int codePage) {
    return DecodeSingleByte(bytes, OemTable(codePage));
}

std::string Utf8ToOem(std::string_view text, int codePage, bool* fits) {
    return EncodeSingleByte(text, OemTable(codePage), fits);
}

std::string DecodeFileText(std::string bytes) {
    // Text that is not valid UTF-8 is taken as 1252 in full, and every byte decodes.
    if (!IsValidUtf8(bytes)) return Cp1252ToUtf8(bytes);
    // The byte-order mark is removed only from text that passed the check.
    if (std::string_view(bytes).substr(0, 3) == "\xEF\xBB\xBF") bytes.erase(0, 3);
    return bytes;
}

std::string UpperCase(std::string_view text) {
    return MapCase(text, Upper);
}
std::string LowerCase(std::string_view text) {
    return MapCase(text, Lower);
}

int CompareText(std::string_view a, std::string_view b) {
    // The common ASCII prefix first, byte by byte; the full rule takes over at the first other byte.
    std::size_t i = 0;
    // For "abc" against "ABD", the loop stops at index 2 with 'C' < 'D' and returns -1. For "abc"
    // against "ABCD", the loop runs out of a, and the checks below return -1.
    for (; i < a.size() && i < b.size(); ++i) {
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        if ((x | y) & 0x80) break;
        if (AsciiUpper(x) != AsciiUpper(y)) return AsciiUpper(x) < AsciiUpper(y) ? -1 : 1;
    }
    // The ASCII loop leaves both texts at the same index. From here the two indexes advance
    // separately, because characters can differ in byte length.
    std::size_t j = i;
    while (i < a.size() && j < b.size()) {
        const std::size_t si = i, sj = j;
        char32_t ca = DecodeAt(a, i);
        char32_t cb = DecodeAt(b, j);
        // A stray byte compares as itself, above every character.
        ca = ca == kInvalid ? 0x110000 + static_cast<unsigned char>(a[si]) : Upper(ca);
        cb = cb == kInvalid ? 0x110000 + static_cast<unsigned char>(b[sj]) : Upper(cb);
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    // When one text is a prefix of the other, the shorter text sorts first.
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

std::size_t CaseBlindHash(std::string_view text) {
    // FNV-1a over the upper-cased bytes; only a text with other than ASCII pays for the copy.
    const auto hash = [](std::string_view bytes, auto fold) {
        // These are the standard 64-bit FNV-1a offset basis and prime.
        std::uint64_t h = 14695981039346656037ULL;
        for (const char c : bytes) h = (h ^ fold(static_cast<unsigned char>(c))) * 1099511628211ULL;
        return static_cast<std::size_t>(h);
    };
    // UpperCase folds the letters above ASCII, and its bytes are then hashed unchanged.
    if (!IsAscii(text)) return hash(UpperCase(text), [](unsigned char c) { return c; });
    // Pure ASCII is folded byte by byte, with no copy.
    return hash(text, AsciiUpper);
}

bool SameText(std::string_view a, std::string_view b) {
    return CompareText(a, b) == 0;  // settles ASCII names byte by byte, without upper-cased copies
}

}  // namespace vpk
