/*
 * Renders the status rows in three forms: a fixed-width text table followed by a detail block for
 * each row that is not "OK", one JSON object with the overall state and exit code, and a CSV
 * separated by semicolons with CRLF line ends. In each form, comServidor adds the FTP server's
 * columns. Shared helpers format times (ISO for JSON and CSV, day/month/year for the table),
 * escape JSON strings, quote CSV fields and pad table cells by characters rather than bytes.
 */
#include "kitstatus/output.h"

#include <cstdio>
#include <sstream>

namespace kitstatus {

namespace {

// An absent time gives an empty string, which the CSV writes as an empty field; the JSON checks
// for it first and writes null.
std::string iso(const std::optional<db::Timestamp>& t) {
    if (!t) return "";
    char b[32];
    std::snprintf(b, sizeof b, "%04d-%02d-%02dT%02d:%02d:%02d", t->date.year, t->date.month, t->date.day,
                  t->time.hour, t->time.minute, t->time.second);
    return b;
}

// Writes each numbering as name, remaining/lent, e.g. "NF 40/500 Pedido 0/200"; "-" stands for a
// trip without numberings.
std::string numeros(const LinhaKit& l) {
    std::string s;
    for (const Numeracao& n : l.numeracoes)
        s += (s.empty() ? "" : " ") + n.nome + " " + std::to_string(n.restantes) + "/" +
             std::to_string(n.emprestados);
    return s.empty() ? "-" : s;
}

// Empty when the server was not asked; otherwise the count of daily packages, with "+final"
// appended when the final remittance waits, e.g. "2+final".
std::string servidorTexto(const LinhaKit& l) {
    if (!l.servidor.consultado) return "";
    if (!l.servidor.disponivel) return "FTP indisponível";
    return std::to_string(l.servidor.diarios) + (l.servidor.remessaFinal ? "+final" : "");
}

// Quotes only fields holding the separator, a quote or a line break, and doubles inner quotes, so
// a"b;c becomes "a""b;c".
std::string campoCsv(const std::string& s) {
    if (s.find_first_of(";\"\r\n") == std::string::npos) return s;
    std::string q = "\"";
    for (char c : s) {
        if (c == '"') q += '"';
        q += c;
    }
    return q + "\"";
}

// Pads to a width counted in characters (UTF-8 continuation bytes do not count).
std::string ajusta(const std::string& s, std::size_t largura) {
    std::size_t n = 0;
    // Continuation bytes have the form 10xxxxxx, so "Região" counts 6 characters in 7 bytes and,
    // at width 24, gets 18 spaces.
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    // A text as wide as the column or wider is not cut; it gets one space, so the next cell stays
    // separated even though the columns lose alignment.
    return n >= largura ? s + " " : s + std::string(largura - n, ' ');
}

} // namespace

// Day/month/year and hours:minutes without seconds, 16 characters that fit the table's 17-wide
// time columns.
std::string momentoCurto(const std::optional<db::Timestamp>& t) {
    if (!t) return "";
    char b[32];
    std::snprintf(b, sizeof b, "%02d/%02d/%04d %02d:%02d", t->date.day, t->date.month, t->date.year,
                  t->time.hour, t->time.minute);
    return b;
}

// Escapes quotes, backslashes and control characters; bytes from 0x80 up are copied unchanged, so
// UTF-8 text such as "Atenção" passes through as is.
std::string jsonTexto(const std::string& s) {
    std::string o = "\"";
    for (unsigned char c : s) {
        switch (c) {
        case '"':
            o += "\\\"";
            break;
        case '\\':
            o += "\\\\";
            break;
        case '\n':
            o += "\\n";
            break;
        case '\r':
            o += "\\r";
            break;
        case '\t':
            o += "\\t";
            break;
        case '\b':
            o += "\\b";
            break;
        case '\f':
            o += "\\f";
            break;
        default:
            if (c < 0x20 || c == 0x7F) {
                char b[8];
                std::snprintf(b, sizeof b, "\\u%04x", c);
                o += b;
            } else {
                o += static_cast<char>(c);
            }
        }
    }
    return o + "\"";
}

// A header row, one row per line in the given order, then a second pass that lists the reasons,
// findings and FTP error of each row that is not OK, kept out of the table so its columns stay
// aligned.
std::string comoTexto(const std::vector<LinhaKit>& linhas, bool comServidor) {
    std::ostringstream o;
    o << ajusta("Kit", 5) << ajusta("Viagem", 7) << ajusta("Estado", 9) << ajusta("Vendedor", 24)
      << ajusta("Região", 24) << ajusta("Situação", 14) << ajusta("Início", 17) << ajusta("Dias", 5)
      << ajusta("Última diária", 17) << ajusta("Horas", 6) << ajusta("Docs", 6) << ajusta("Valor", 12)
      << ajusta("Números restantes", 24) << ajusta("Aguard.", 8) << ajusta("Erros", 6);
    if (comServidor) o << ajusta("Servidor", 17);
    o << '\n';
    for (const LinhaKit& l : linhas) {
        o << ajusta(std::to_string(l.noKit), 5) << ajusta(std::to_string(l.idAtualizaKit), 7)
          << ajusta(nomeEstado(l.estado), 9) << ajusta(l.vendedor, 24) << ajusta(l.regiao, 24)
          << ajusta(l.situacaoNome, 14) << ajusta(momentoCurto(l.inicio), 17)
          << ajusta(std::to_string(l.diasNaEstrada), 5)
          << ajusta(l.ultimaDiaria ? momentoCurto(l.ultimaDiaria) : "-", 17)
          << ajusta(l.horasDesdeDiaria ? std::to_string(*l.horasDesdeDiaria) : "-", 6)
          << ajusta(std::to_string(l.documentos), 6) << ajusta(l.valorTotal.rescaled(2).toString(), 12)
          << ajusta(numeros(l), 24) << ajusta(std::to_string(l.aguardando), 8)
          << ajusta(std::to_string(l.erros), 6);
        if (comServidor) o << ajusta(servidorTexto(l), 17);
        o << '\n';
    }
    for (const LinhaKit& l : linhas) {
        if (l.estado == Estado::OK) continue;
        o << "\nKit " << l.noKit << " (viagem " << l.idAtualizaKit << "): " << nomeEstado(l.estado) << '\n';
        for (const Motivo& m : l.motivos)
            o << "  " << nomeEstado(m.estado) << ": " << m.texto << '\n';
        for (const std::string& a : l.achados)
            o << "  " << a << '\n';
        if (!l.servidor.erro.empty()) o << "  FTP: " << l.servidor.erro << '\n';
    }
    return o.str();
}

std::string comoJson(const std::vector<LinhaKit>& linhas, bool comServidor) {
    std::ostringstream o;
    // The overall state follows the exit code: 4 is "Problema", 3 is "Atenção", and anything else
    // is "OK".
    const int codigo = codigoSaida(linhas);
    o << "{\"estado\": "
      << jsonTexto(codigo == 4   ? "Problema"
                   : codigo == 3 ? "Atenção"
                                 : "OK")
      << ", \"codigo\": " << codigo << ", \"linhas\": [";
    bool primeira = true;
    for (const LinhaKit& l : linhas) {
        // Every object except the first is preceded by a comma, and each starts on its own line.
        o << (primeira ? "\n" : ",\n") << "  {";
        primeira = false;
        o << "\"kit\": " << l.noKit << ", \"viagem\": " << l.idAtualizaKit
          << ", \"estado\": " << jsonTexto(nomeEstado(l.estado)) << ", \"motivo\": " << jsonTexto(l.motivo())
          << ", \"motivos\": [";
        for (std::size_t i = 0; i < l.motivos.size(); ++i)
            o << (i ? ", " : "") << "{\"estado\": " << jsonTexto(nomeEstado(l.motivos[i].estado))
              << ", \"texto\": " << jsonTexto(l.motivos[i].texto) << "}";
        o << "], \"id_vendedor\": " << l.idVendedor << ", \"vendedor\": " << jsonTexto(l.vendedor)
          << ", \"id_regiao\": " << l.idRegiao << ", \"regiao\": " << jsonTexto(l.regiao)
          << ", \"situacao\": " << l.situacao << ", \"situacao_nome\": " << jsonTexto(l.situacaoNome)
          << ", \"aberta\": " << (l.aberta ? "true" : "false")
          << ", \"inicio\": " << (l.inicio ? jsonTexto(iso(l.inicio)) : "null")
          << ", \"fim\": " << (l.fim ? jsonTexto(iso(l.fim)) : "null")
          << ", \"dias_na_estrada\": " << l.diasNaEstrada
          << ", \"ultima_diaria\": " << (l.ultimaDiaria ? jsonTexto(iso(l.ultimaDiaria)) : "null")
          << ", \"horas_desde_diaria\": "
          << (l.horasDesdeDiaria ? std::to_string(*l.horasDesdeDiaria) : "null")
          << ", \"documentos\": " << l.documentos
          << ", \"valor_total\": " << jsonTexto(l.valorTotal.rescaled(2).toString()) << ", \"numeracoes\": [";
        for (std::size_t i = 0; i < l.numeracoes.size(); ++i) {
            const Numeracao& n = l.numeracoes[i];
            o << (i ? ", " : "") << "{\"modelo\": " << n.modelo << ", \"nome\": " << jsonTexto(n.nome)
              << ", \"serie\": " << jsonTexto(n.serie) << ", \"emprestados\": " << n.emprestados
              << ", \"restantes\": " << n.restantes
              << ", \"maior_importado\": " << (n.maiorImportado ? std::to_string(*n.maiorImportado) : "null")
              << "}";
        }
        o << "], \"aguardando\": " << l.aguardando << ", \"erros\": " << l.erros
          << ", \"pasta_ilegivel\": " << (l.erroPasta.empty() ? "null" : jsonTexto(l.erroPasta))
          << ", \"remessa_final_local\": " << (l.remessaFinalLocal ? "true" : "false") << ", \"achados\": [";
        for (std::size_t i = 0; i < l.achados.size(); ++i)
            o << (i ? ", " : "") << jsonTexto(l.achados[i]);
        o << "]";
        if (comServidor) {
            o << ", \"servidor\": {\"disponivel\": " << (l.servidor.disponivel ? "true" : "false")
              << ", \"erro\": " << (l.servidor.erro.empty() ? "null" : jsonTexto(l.servidor.erro))
              << ", \"diarios\": " << l.servidor.diarios
              << ", \"remessa_final\": " << (l.servidor.remessaFinal ? "true" : "false") << "}";
        }
        o << "}";
    }
    // With no rows, the array closes directly as "[]}".
    o << (linhas.empty() ? "]}\n" : "\n]}\n");
    return o.str();
}

std::string comoCsv(const std::vector<LinhaKit>& linhas, bool comServidor) {
    std::ostringstream o;
    o << "kit;viagem;estado;motivo;vendedor;regiao;situacao;inicio;dias_na_estrada;ultima_diaria;"
         "horas_desde_diaria;documentos;valor_total;nf_restantes;nf_emprestados;pedido_restantes;"
         "pedido_emprestados;aguardando;erros;achados";
    if (comServidor) o << ";ftp_disponivel;ftp_diarios;ftp_remessa_final";
    o << "\r\n";
    for (const LinhaKit& l : linhas) {
        // Index 0 holds remaining and index 1 holds lent; columns with no matching numbering stay
        // empty.
        std::string nf[2], ped[2];
        for (const Numeracao& n : l.numeracoes) {
            // Any numbering not named "NF" fills the order columns, and a later numbering with the
            // same name overwrites an earlier one.
            std::string* alvo = n.nome == "NF" ? nf : ped;
            alvo[0] = std::to_string(n.restantes);
            alvo[1] = std::to_string(n.emprestados);
        }
        // Times go out in ISO form unquoted, and findings appear only as their count.
        o << l.noKit << ';' << l.idAtualizaKit << ';' << campoCsv(nomeEstado(l.estado)) << ';'
          << campoCsv(l.motivo()) << ';' << campoCsv(l.vendedor) << ';' << campoCsv(l.regiao) << ';'
          << campoCsv(l.situacaoNome) << ';' << iso(l.inicio) << ';' << l.diasNaEstrada << ';'
          << iso(l.ultimaDiaria) << ';' << (l.horasDesdeDiaria ? std::to_string(*l.horasDesdeDiaria) : "")
          << ';' << l.documentos << ';' << l.valorTotal.rescaled(2).toString() << ';' << nf[0] << ';' << nf[1]
          << ';' << ped[0] << ';' << ped[1] << ';' << l.aguardando << ';' << l.erros << ';'
          << l.achados.size();
        // A server that was not asked, or could not be reached, reads "nao" with 0 packages.
        if (comServidor)
            o << ';' << (l.servidor.disponivel ? "sim" : "nao") << ';' << l.servidor.diarios << ';'
              << (l.servidor.remessaFinal ? "sim" : "nao");
        o << "\r\n";
    }
    return o.str();
}

} // namespace kitstatus
