#pragma once
// What the program remembers during a run: settings, derived folders and the logged-in user.

#include <string>

namespace app {

struct Session {
    // Settings file values read by the template connect.
    std::string sServidor, sPath, sPastaFtp, sHostFtp, sUsuarioFtp, sSenhaFtp;
    std::string sFtpTls, sFtpCa; // FTP over TLS: "ftptls" and "ftpca"
    // Derived folder values.
    std::string itCaminhoBd;         // ERP installation folder
    std::string itPastaTransfer;     // transfer area as a folder of this workstation
    std::string itCaminhoBDTransfer; // transfer area as a connection-string prefix
    std::string CaminhoKit;          // set when the main window is shown
    std::string itPastaBancotxt;     // folder of bancos.txt
    std::string centralDatabase;     // connection string of the central database
    std::string templateDatabase;    // connection string of the empty transfer template

    // Remembered by the start connect for the program update check.
    std::string updateDatabaseName, updateNomeArquivo;

    // The logged-in user.
    int codusuario = 0;
    int grupousuario = 0;
    std::string loginusuario, Nm_usuario, Nm_GrupoUsusario, DepartamentoRH;
    std::string RestricaoOperacaoComercial, RestricaoOperacaoComercial2, RestricaoCadPessoa, RestricaoFinanceiro;

    int erroconexao = 0; // 10 after an abandoned connection
};

} // namespace app
