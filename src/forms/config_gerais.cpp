/*
 * Provides two helpers for the settings window: a completeness check of the parameter row, and a
 * preview of how a text survives an 8-bit code page. The check reads the first row of
 * kSqlParametro and walks a fixed list of columns in order, returning the first empty one. The
 * round trip decodes UTF-8 leniently, re-encodes only characters WIN1252 can hold, and turns the
 * rest into '?'.
 */
#include "forms/config_gerais.h"

#include "app/paths.h"

namespace forms {

std::optional<std::string> missingGeneralSetting(db::Transaction& tx) {
    struct Check {
        const char* column;
        bool text;
    };
    // The order of this list is the order of the report: the first failing entry wins. Text
    // settings count as missing when blank after trimming, the others only when null.
    static const Check checks[] = {
        {"NM_ESPECIFICACAO_TECNICA", true},
        {"ID_USUARIO_CENTRAL", false},
        {"NM_PASTA_FTP_VENDEDOR", true},
        {"ID_NAT_OPERACAO_NF_VENDEDOR", false},
        {"ID_NAT_OPERACAO_FORA", false},
        {"ID_NAT_OPERACAO_PEDIDO_VENDEDOR", false},
        {"ID_TABELA_PRECO", false},
        {"ID_NAT_OPERACAO_PEDIDO_NFE", false},
        {"ID_NAT_OPERACAO_BONIFICACAO", false},
        {"ID_TABELA_PRECO_CLIENTE_NOVO", false},
    };
    db::Statement q(tx, kSqlParametro);
    q.open();
    const bool row = q.fetch();
    for (const auto& c : checks) {
        // With no parameter row, the first check already fails, so the first column is returned.
        if (!row) return std::string(c.column);
        const db::Value v = q.field(c.column);
        if (c.text ? app::trimmed(v.asText()).empty() : v.isNull()) return std::string(c.column);
    }
    return std::nullopt;
}

namespace {

// Code points of bytes 0x80..0x9F in Windows-1252 (0 where the byte is unassigned).
const char32_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                            0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// ASCII and U+00A0..U+00FF map to bytes of the same number; other code points count only when the
// table lists them. Zero slots never match, so C1 controls count as unrepresentable.
bool representable(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return true;
    for (char32_t h : kHigh)
        if (h && h == c) return true;
    return false;
}

void putUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace

std::string win1252RoundTrip(const std::string& utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        char32_t c = 0;
        std::size_t len = 1;
        if (b < 0x80)
            c = b;
        else if ((b & 0xE0) == 0xC0)
            c = b & 0x1F, len = 2;
        else if ((b & 0xF0) == 0xE0)
            c = b & 0x0F, len = 3;
        else if ((b & 0xF8) == 0xF0)
            c = b & 0x07, len = 4;
        else
            c = 0xFFFD; // a stray byte
        bool ok = i + len <= utf8.size();
        for (std::size_t k = 1; ok && k < len; ++k) {
            const auto n = static_cast<unsigned char>(utf8[i + k]);
            ok = (n & 0xC0) == 0x80;
            c = (c << 6) | (n & 0x3F);
        }
        // A truncated sequence or a bad continuation byte also gives U+FFFD and advances one byte,
        // so the following bytes are decoded afresh.
        if (!ok) c = 0xFFFD, len = 1;
        i += len;
        // Decoding stops at the first NUL, which drops the rest of the text.
        if (c == 0) break;
        // U+FFFD is not representable, so each malformed byte shows as '?'.
        putUtf8(out, representable(c) ? c : U'?');
    }
    return out;
}

} // namespace forms
