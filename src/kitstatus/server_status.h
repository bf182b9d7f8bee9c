#pragma once
// The packages the kits have left on the FTP server: daily packages in each kit's "AtualizacaoVendedor"
// and a final remittance in its "RemessaVendedor". One connection for all kits, read only.

#include "kitstatus/kit_status.h"

#include <map>
#include <vector>

namespace kitstatus {

// One entry per kit asked. When the server cannot be reached (or the connection is lost), the kits not yet
// read carry `disponivel` false and the error; nothing waits longer than the client's connect time-out and
// `timeoutMs` for an answer.
std::map<int, Servidor> pacotesNoServidor(const transport::FtpSettings& ftp, const std::vector<int>& kits,
                                          int timeoutMs);

} // namespace kitstatus
