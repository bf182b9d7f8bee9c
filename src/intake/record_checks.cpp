/*
 * Checks a kit row against the central database's column catalogue before it is written, and turns
 * a record that was not taken in into one closing-notes line. ConferenciaTextos reads each table's
 * text-column widths once and keeps them, then confere walks the row's text values. falhaDe and
 * the linha functions build the failure text. gravaRegistro wraps a record's writes in a
 * savepoint, so a throw rolls back only that record and files its line through recusaRegistro.
 */
#include "intake/record_checks.h"

#include "app/paths.h"

#include <algorithm>
#include <cstdio>

namespace intake {

namespace {

// A code point WIN1252 leaves undefined (or a NUL), as the kit's text reads in UTF-8; 0 when there is none.
int byteIndefinido(const std::string& s) {
    // Scans the bytes in order and reports the first hit, so a NUL before a flagged pair wins.
    // 0x100 stands for the NUL because 0 already means none. A final 0xC2 with no byte after it is
    // not flagged.
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b == 0) return 0x100; // NUL
        if (b == 0xC2 && i + 1 < s.size()) {
            const auto n = static_cast<unsigned char>(s[i + 1]);
            if (n == 0x81 || n == 0x8D || n == 0x8F || n == 0x90 || n == 0x9D) return n;
        }
    }
    return 0;
}

// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx). For example, "ação" is 6
// bytes but 4 characters, and 4 is what the column limit is compared against.
std::size_t caracteres(const std::string& s) {
    std::size_t n = 0;
    for (const char c : s)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

// Folds a multi-line engine message into one line. CR is dropped, and LF becomes "; " unless the
// text so far is empty or ends in a space. Trailing spaces and semicolons are trimmed, so
// "a\r\nb\n" gives "a; b".
std::string umaLinha(std::string s) {
    std::string out;
    for (char& c : s) {
        if (c == '\r') continue;
        if (c == '\n') {
            if (!out.empty() && out.back() != ' ') out += "; ";
            continue;
        }
        out += c;
    }
    while (!out.empty() && (out.back() == ' ' || out.back() == ';'))
        out.pop_back();
    return out;
}

std::string texto(const db::Value& v) {
    return v.isNull() ? std::string() : app::trimmed(v.asText());
}

} // namespace

// Cached by upper-cased table name for the object's life. A table the catalogue does not know
// gives an empty map, so confere checks nothing for it. The returned reference stays valid as more
// tables are added, because std::map does not move its elements.
const std::map<std::string, int>& ConferenciaTextos::larguras(const std::string& tabela) {
    const std::string t = app::toUpper(tabela);
    if (const auto i = larguras_.find(t); i != larguras_.end()) return i->second;
    std::map<std::string, int> m;
    db::Statement q(central_, "select trim(rf.rdb$field_name) as nome, f.rdb$field_type as tipo,"
                              " f.rdb$field_sub_type as subtipo, f.rdb$character_length as largura"
                              " from rdb$relation_fields rf"
                              " inner join rdb$fields f on f.rdb$field_name = rf.rdb$field_source"
                              " where rf.rdb$relation_name = :t");
    q.set("t", t).open();
    while (q.fetch()) {
        const auto tipo = q.asInt("tipo");
        // Type codes 14 and 37 take the catalogue's character length, or 0 when it is null. Type
        // 261 with subtype 1 is entered as 0, which is no limit. Columns of any other type are
        // left out, so their values are never checked.
        if (tipo == 14 || tipo == 37)
            m[q.asText("nome")] = q.isNull("largura") ? 0 : static_cast<int>(q.asInt("largura"));
        else if (tipo == 261 && q.asInt("subtipo") == 1)
            m[q.asText("nome")] = 0;
    }
    q.close();
    return larguras_.emplace(t, std::move(m)).first->second;
}

std::optional<FalhaGravacao> ConferenciaTextos::confere(const std::string& tabela, const KitRow& row,
                                                        const std::set<std::string>& exceto) {
    const std::map<std::string, int>& colunas = larguras(tabela);
    for (std::size_t i = 0; i < row.names().size(); ++i) {
        const db::Value& v = row.values()[i];
        if (v.kind() != db::Value::Kind::Text) continue;
        const std::string& nome = row.names()[i];
        const auto c = colunas.find(nome);
        // Column names are compared exactly against the catalogue's trimmed names, both here and
        // in exceto.
        if (c == colunas.end() || exceto.count(nome)) continue;
        const std::string s = v.asText();
        // The byte check runs before the length check, so a text with both problems reports the
        // byte.
        if (const int b = byteIndefinido(s)) {
            // The engine hands such a byte over as a NUL: which one it was is not known any more.
            char hex[8];
            std::snprintf(hex, sizeof hex, "0x%02X", b);
            return FalhaGravacao{app::toUpper(tabela), nome,
                                 b == 0x100
                                     ? std::string("texto com um byte que não é um caractere do conjunto "
                                                   "WIN1252 (0x81, 0x8D, 0x8F, 0x90 ou 0x9D)")
                                     : std::string("texto com o byte ") + hex +
                                           ", que não é um caractere do conjunto WIN1252"};
        }
        const std::size_t n = caracteres(s);
        // A width of 0 skips this check. A 10-character column refuses an 11-character text with
        // "texto de 11 caracteres, a coluna aceita 10".
        if (c->second > 0 && n > static_cast<std::size_t>(c->second))
            return FalhaGravacao{app::toUpper(tabela), nome,
                                 "texto de " + std::to_string(n) + " caracteres, a coluna aceita " +
                                     std::to_string(c->second)};
    }
    return std::nullopt;
}

FalhaGravacao falhaDe(const std::string& tabela, const std::exception& e) {
    return FalhaGravacao{app::toUpper(tabela), "", umaLinha(e.what())};
}

namespace {

std::string onde(const FalhaGravacao& f) {
    std::string s = "tabela " + f.tabela;
    if (!f.coluna.empty()) s += ", coluna " + f.coluna;
    return s + ": " + f.motivo;
}

} // namespace

std::string linhaDocumentoRecusado(const KitRow& doc, const FalhaGravacao& f) {
    return "Erro: Documento não importado (modelo " + texto(doc["DS_MODELO_NF"]) + ", série " +
           texto(doc["DS_SERIE_NF"]) + ", número " + texto(doc["NR_NOTA_FISCAL"]) + ") - " + onde(f);
}

std::string linhaRegistroRecusado(const std::string& registro, const FalhaGravacao& f) {
    return "Erro: " + registro + " não importado - " + onde(f);
}

void recusaRegistro(ImportLinks l, const std::string& registro, const FalhaGravacao& f) {
    const std::string linha = linhaRegistroRecusado(registro, f);
    // Lines are compared whole, so the same record failing for a different reason adds a second
    // line.
    if (std::find(l.ctx.recusas.begin(), l.ctx.recusas.end(), linha) == l.ctx.recusas.end())
        l.ctx.recusas.push_back(linha);
    if (l.ctx.modo == kModoFinal) l.ctx.itKitFinalizado = false;
}

bool gravaRegistro(ImportLinks l, const std::string& registro, const std::string& tabela,
                   const std::function<void()>& escreve) {
    // The savepoint scopes one record inside the caller's central transaction. undo drops only
    // this record's writes, while release keeps them for the caller's own commit. Only
    // std::exception is caught here.
    db::Savepoint unidade(l.central, "CORVANA_REGISTRO");
    try {
        escreve();
    } catch (const std::exception& e) {
        unidade.undo();
        recusaRegistro(l, registro, falhaDe(tabela, e));
        return false;
    }
    unidade.release();
    return true;
}

} // namespace intake
