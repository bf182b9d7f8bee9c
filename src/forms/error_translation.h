#pragma once
// The Portuguese explanation of an error that reached the error window.

#include "db/db.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace forms {

struct ErrorTranslation {
    std::string message;     // "Motivo do Aviso:"
    std::string instruction; // "Instruções ao Usuário:" (may hold two lines, CR LF)
    bool showAll = false;    // a foreign key refusal reloads the current register list
};

// The fields of an index in index order; nullopt when no index of that name exists.
using IndexSegments = std::function<std::optional<std::vector<std::string>>(const std::string& indexName)>;

// `ftpHost` is the FTP server of the settings ("host" or "host:port"), named when an FTP failure's text
// does not name it; `settingsFile` is the settings file that holds the FTP server, user and password,
// named in the instruction of an FTP failure.
ErrorTranslation translateError(const std::string& text, const IndexSegments& segments,
                                const std::string& ftpHost = "", const std::string& settingsFile = "");

// A value typed into a field that the field cannot take ("'25:99' não é um horário válido"): the text
// is said as it is, as a warning, without the error window.
bool isTypedValueError(const std::string& text);

// The lookup against the central database's system tables.
IndexSegments indexSegmentsFrom(db::Transaction& tx);

} // namespace forms
