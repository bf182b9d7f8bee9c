/*
 * Turns an error text from the database engine or the FTP client into a Portuguese message and
 * user instruction. translateError runs a series of phrase checks in order, and each match
 * overwrites message and instruction through one lambda, so the last matching check wins. Later
 * checks search the message left by earlier matches, while the typed-value and FTP checks read the
 * original text. FTP texts are tried only when no engine phrase matched, and anything unmatched
 * gets a generic message. Index names in duplicate and unique-key errors are resolved to fields
 * through the IndexSegments callback that indexSegmentsFrom builds over a transaction.
 */
#include "forms/error_translation.h"

#include "app/paths.h"

namespace forms {

namespace {

// Used both for unmatched errors and for primary-key violations on tables other than TAB_ESTADO.
const char* kGenericInstruction =
    "Feche o aplicativo e tente novamente. Caso o problema persista, comunique ao administrador do sistema.";

bool contains(const std::string& s, const std::string& what) {
    return s.find(what) != std::string::npos;
}

// The engine's messages span lines; names are taken from the line that holds the phrase.
std::string lineWith(const std::string& s, const std::string& phrase) {
    // Returns the whole line holding the first occurrence of the phrase, without its CR or LF.
    // Returns empty when the phrase is absent.
    const auto hit = s.find(phrase);
    if (hit == std::string::npos) return {};
    const auto begin = s.rfind('\n', hit);
    const auto end = s.find_first_of("\r\n", hit);
    return s.substr(begin == std::string::npos ? 0 : begin + 1,
                    end == std::string::npos ? std::string::npos
                                             : end - (begin == std::string::npos ? 0 : begin + 1));
}

// The quoted name that follows `after` in the line, without its quotes.
std::string quotedAfter(const std::string& line, const std::string& after) {
    const auto p = line.find(after);
    // With no quote after `after`, the trimmed rest of the line is returned. An unclosed quote
    // yields everything after it.
    if (p == std::string::npos) return {};
    const auto open = line.find('"', p + after.size());
    if (open == std::string::npos) return app::trimmed(line.substr(p + after.size()));
    const auto close = line.find('"', open + 1);
    return line.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
}

// Text between the first and the last double quote.
std::string betweenQuotes(const std::string& line) {
    const auto a = line.find('"');
    const auto b = line.rfind('"');
    // A single quote, or none, yields empty.
    if (a == std::string::npos || b == a) return {};
    return line.substr(a + 1, b - a - 1);
}

// "host, porta N" from a "host" or "host:port" text (port 21 when it names none).
std::string hostEPorta(std::string host, std::string port) {
    // A port passed in wins over one in the host text. Example: ("srv:2121", "") gives "srv, porta
    // 2121", and ("srv", "") gives "srv, porta 21". An empty host gives "".
    if (const auto colon = host.rfind(':'); colon != std::string::npos) {
        if (port.empty()) port = host.substr(colon + 1);
        host = host.substr(0, colon);
    }
    if (host.empty()) return "";
    return host + ", porta " + (port.empty() ? "21" : port);
}

// The FTP failures the program knows, from the client's texts ("Falha no FTP ao <what>: <detail>").
bool translateFtp(const std::string& text, const std::string& ftpHost, const std::string& settingsFile,
                  ErrorTranslation& t) {
    const bool failure = contains(text, "Falha no FTP ao ");
    const bool notConnected = contains(text, "Sem conexão com o servidor FTP");
    // Returns false and leaves t untouched for non-FTP texts and for FTP texts of none of the four
    // kinds below.
    if (!failure && !notConnected) return false;
    // The server: the one the text names, else the one of the settings.
    std::string host, port;
    if (const auto p = text.find("Failed to connect to "); p != std::string::npos) {
        // 21 is the length of "Failed to connect to ", and the host runs to the next blank.
        // Likewise 14 below is the length of "ao conectar a ".
        const auto start = p + 21;
        const auto end = text.find(' ', start);
        host = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    } else if (const auto q = text.find("ao conectar a "); q != std::string::npos) {
        const auto start = q + 14;
        const auto end = text.find(": ", start);
        host = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    }
    if (const auto p = text.find(" port "); p != std::string::npos) {
        const auto start = p + 6;
        const auto end = text.find_first_not_of("0123456789", start);
        port = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    }
    // When the text names the settings' host without a port, the settings' "host:port" is used so
    // its port shows.
    if (host.empty())
        host = ftpHost;
    else if (port.empty() && host == ftpHost.substr(0, ftpHost.rfind(':')))
        host = ftpHost;
    const std::string servidor = hostEPorta(host, port);
    const std::string nome = servidor.empty() ? "O servidor FTP" : "O servidor FTP (" + servidor + ")";
    // The FTP server, user and password are keys of the settings file, not of a window.
    const std::string arquivo =
        " da seção [Database] do arquivo de configurações " +
        (settingsFile.empty() ? std::string("do programa") : "\"" + settingsFile + "\"");
    const std::string confira =
        "Confira o servidor (hostftp), o usuário (usuarioftp) e a senha (senhaftp) do FTP" + arquivo +
        " e tente novamente.";

    // Order matters: refusal, then timeout, then interruption, then connection failure. A text
    // with both "timed out" and "Failed to connect" is reported as a timeout.
    if (contains(text, "Access denied") || contains(text, "Login denied") || contains(text, "(530")) {
        t.message = nome + " recusou o usuário ou a senha.";
        t.instruction = "Confira o usuário (usuarioftp) e a senha (senhaftp) do FTP" + arquivo + ".";
    } else if (contains(text, "timed out") || contains(text, "timeout")) {
        t.message = nome + " não respondeu a tempo.";
        t.instruction = "Verifique a conexão com a internet e tente novamente. Caso o problema persista, "
                        "comunique ao administrador do servidor FTP.";
    } else if (notConnected || contains(text, "a conexão com o servidor foi perdida") ||
               contains(text, "Transferred a partial file") || contains(text, "transfer closed") ||
               contains(text, "Failure when receiving data") || contains(text, "Failed sending data")) {
        t.message = "A transferência com " +
                    std::string(servidor.empty() ? "o servidor FTP" : "o servidor FTP (" + servidor + ")") +
                    " foi interrompida.";
        t.instruction = "Verifique a conexão com a internet e repita a operação.";
    } else if (contains(text, "Failed to connect") || contains(text, "Couldn't connect") ||
               contains(text, "Connection refused") || contains(text, "Could not resolve") ||
               contains(text, "Couldn't resolve") || contains(text, "ao conectar a ")) {
        t.message = "Não foi possível conectar " +
                    std::string(servidor.empty() ? "ao servidor FTP" : "ao servidor FTP (" + servidor + ")") +
                    ".";
        t.instruction = confira;
    } else {
        return false;
    }
    return true;
}

} // namespace

bool isTypedValueError(const std::string& text) {
    // Example: "'25:99' não é um horário válido". The last "' não é " is found at 6, rest becomes
    // "não é um horário válido", which ends with " válido" and has no line break, so this is true.
    // close == 0 would mean the opening quote is the only one.
    if (text.size() < 3 || text.front() != '\'') return false;
    const auto close = text.rfind("' não é ");
    if (close == std::string::npos || close == 0) return false;
    const std::string rest = text.substr(close + 2);
    return rest.size() > 7 && (rest.ends_with(" válido") || rest.ends_with(" válida")) &&
           rest.find('\n') == std::string::npos;
}

ErrorTranslation translateError(const std::string& text, const IndexSegments& segments,
                                const std::string& ftpHost, const std::string& settingsFile) {
    ErrorTranslation t{text, "Entre em contato com o suporte técnico.", false};
    std::string& cur = t.message;
    bool matched = false;
    // Every translation goes through here so that matched is set.
    auto set = [&](std::string m, std::string i) {
        cur = std::move(m);
        t.instruction = std::move(i);
        matched = true;
    };

    if (contains(cur, "access violation"))
        set("Ocorreu um erro inesperado no sistema", "Feche o aplicativo e repita a operação");
    // Newer engines report the same no-wait collision as an update conflict.
    if (contains(cur, "lock conflict") || contains(cur, "update conflicts with concurrent update"))
        set("ATENÇÃO. O sistema não efetuou a atualização no banco de dados, pois a mesma informação está "
            "sendo "
            "utilizada por outro usuário",
            "Feche o formulário que gerou esta ocorrência e repita a operação");
    if (contains(cur, "violation of PRIMARY")) {
        const std::string table = quotedAfter(lineWith(cur, "on table"), "on table");
        if (table == "TAB_ESTADO")
            set("Sigla do Estado já Cadastrada",
                "Inclusão / Alteração não Permitida\r\nAltere o conteúdo deste campo ou cancele a operação.");
        else
            set("Houve violação de chave primária na tabela " + table, kGenericInstruction);
    }
    // Matches "-104" anywhere in the text still in cur at this point.
    if (contains(cur, "-104"))
        set("Informações insuficientes para pesquisa.", "Informe o conteúdo a pesquisar.");
    for (const char* phrase : {"deve ter um valor", "must have a value"}) {
        const auto p = cur.find(phrase);
        if (p == std::string::npos) continue;
        // The text before the phrase is kept as the name. When it contains "Field", its first five
        // characters are replaced by "Campo ".
        std::string r = cur.substr(0, p) + " é obrigatório.";
        if (contains(r, "Field")) r = "Campo " + r.substr(5);
        set(r, "Informe um valor para este campo ou cancele a operacão.");
        break;
    }
    if (contains(cur, "validation error for column")) {
        const std::string line = lineWith(cur, "validation error for column");
        const auto comma = line.find(',');
        // The field runs from offset 27, the phrase's length, up to the first comma, so this
        // relies on the line starting with the phrase.
        const std::string field =
            line.size() > 27 ? line.substr(27, comma == std::string::npos ? std::string::npos : comma - 27)
                             : "";
        set("O Campo " + field + " é Obrigatório.",
            "Informe um valor para este campo ou cancele a Operação.");
    }
    if (contains(cur, "violation of FOREIGN KEY constraint")) {
        const std::string table = quotedAfter(lineWith(cur, "table"), "table");
        set("Esta operação não pode ser realizada pois este registro está vinculado à tabela " + table,
            "Operação não permitida");
        // Tells the caller to reload the register list.
        t.showAll = true;
    }
    if (contains(cur, "attempt to store duplicate value")) {
        const std::string index = betweenQuotes(lineWith(cur, "attempt to store duplicate value"));
        // Translated only when the index is found. The message drops the last five characters of
        // its trimmed name and turns underscores into spaces.
        if (!index.empty() && segments && segments(index)) {
            std::string name = app::trimmed(index);
            name = name.size() > 5 ? name.substr(0, name.size() - 5) : std::string();
            for (auto& c : name)
                if (c == '_') c = ' ';
            set(name + " já cadastrado!",
                "Inclusão/Alteração não permitida.\r\nAltere o conteúdo deste campo ou cancele a operação.");
        }
    }
    if (contains(cur, "null segment of UNIQUE KEY")) {
        const std::string index = betweenQuotes(lineWith(cur, "null segment of UNIQUE KEY"));
        std::optional<std::vector<std::string>> fields;
        if (!index.empty() && segments) fields = segments(index);
        // One field gives the singular message and several are joined with ", ". An unknown index
        // leaves this check unmatched.
        if (fields && fields->size() == 1) {
            set("Campo " + app::trimmed((*fields)[0]) + " é obrigatório.",
                "Informe um valor para este campo ou cancele a operacão.");
        } else if (fields && fields->size() > 1) {
            std::string names;
            for (const auto& f : *fields)
                names += (names.empty() ? "" : ", ") + app::trimmed(f);
            set("Os campos " + names + " são obrigatório.", "Informe valores para estes campos.");
        }
    }
    // Overrides anything matched above and keeps the original text as the message.
    if (isTypedValueError(text)) set(text, "Corrija o valor digitado ou cancele a operação.");
    // translateFtp writes t directly when it recognises the text.
    if (!matched && translateFtp(text, ftpHost, settingsFile, t)) matched = true;
    if (!matched) {
        cur = "Ocorreu um problema que não pode ser tratado automaticamente pelo sistema";
        t.instruction = kGenericInstruction;
    }
    return t;
}

IndexSegments indexSegmentsFrom(db::Transaction& tx) {
    // The lambda holds a reference to tx, so the transaction must outlive the returned callback.
    // The fields come in segment position order, and nullopt is returned when no segment rows
    // exist.
    return [&tx](const std::string& name) -> std::optional<std::vector<std::string>> {
        db::Statement q(tx, " select rdb$field_name  from rdb$index_segments  where rdb$index_name = :nome"
                            " order by rdb$field_position");
        q.set("nome", name);
        q.open();
        std::vector<std::string> fields;
        while (q.fetch())
            fields.push_back(q.asText("rdb$field_name"));
        if (fields.empty()) return std::nullopt;
        return fields;
    };
}

} // namespace forms
