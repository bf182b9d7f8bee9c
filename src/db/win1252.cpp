/*
 * Converts text between UTF-8 and single-byte WIN1252, using one table for the bytes 0x80..0x9F.
 * Encoding decodes each UTF-8 sequence to a code point and then finds its byte. Decoding maps each
 * byte to a code point and re-encodes it. Failures raise the engine's own Error kinds, so callers
 * see the same errors a server conversion would give.
 */
#include "db/win1252.h"

#include "db/db.h"

namespace db {

namespace {

// The characters of 0x80..0x9F; 0 where WIN1252 has none.
constexpr char32_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

[[noreturn]] void cannotTransliterate() {
    throw Error("arithmetic exception, numeric overflow, or string truncation\n"
                "-Cannot transliterate character between character sets",
                -802, 335544321L);
}

[[noreturn]] void malformed() {
    throw Error("Malformed string", -104, 335544849L);
}

// Encodes one code point in one to three UTF-8 bytes, e.g. U+00E9 as 0xC3 0xA9.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace

std::string utf8ToWin1252(const std::string& utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        if (b < 0x80) {
            out += static_cast<char>(b);
            ++i;
            continue;
        }
        // The lead byte gives the count of continuation bytes: 0xC0..0xDF one, 0xE0..0xEF two,
        // 0xF0 and up three. A continuation byte in lead position gives -1.
        const int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
        if (extra < 0 || b >= 0xF8 || i + static_cast<std::size_t>(extra) >= utf8.size()) malformed();
        // The lead byte keeps its low 0x3F >> extra bits: 0x1F, 0x0F or 0x07.
        char32_t c = b & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) {
            const auto n = static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]);
            if ((n & 0xC0) != 0x80) malformed();
            c = (c << 6) | (n & 0x3F);
        }
        i += static_cast<std::size_t>(extra) + 1;
        // U+00A0..U+00FF have the same number in WIN1252, so the code point is the byte.
        if (c >= 0xA0 && c <= 0xFF) {
            out += static_cast<char>(c);
            continue;
        }
        bool found = false;
        // Otherwise the byte is the index of the table slot holding the code point. An empty slot
        // takes back its own C1 control, so those bytes from win1252ToUtf8 convert back.
        for (int k = 0; k < 32 && !found; ++k)
            if (kHigh[k] == c || (kHigh[k] == 0 && c == static_cast<char32_t>(0x80 + k))) {
                out += static_cast<char>(0x80 + k);
                found = true;
            }
        if (!found) cannotTransliterate();
    }
    return out;
}

std::string win1252ToUtf8(const std::string& bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        // Bytes 0x80..0x9F go through the table, and an empty slot keeps the C1 control of its
        // number. From 0xA0 up, the byte is the code point.
        if (b < 0x80)
            out += ch;
        else if (b < 0xA0)
            appendUtf8(out, kHigh[b - 0x80] ? kHigh[b - 0x80] : char32_t{b});
        else
            appendUtf8(out, b);
    }
    return out;
}

} // namespace db
