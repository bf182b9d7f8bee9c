// Errors whose cause the program knows reach the user with that cause: FTP failures with the server,
// values typed that a field cannot take, and a central database another program holds.
#include "app/ini_file.h"
#include "forms_fixture.h"
#include "support/ftp_server.h"
#include "transport/ftp_client.h"
#include "ui/TfConfigGerais.h"

#include <QProcess>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace formstest;

namespace {

// A server that accepts connections and never says a word.
class ServidorMudo {
public:
    ServidorMudo() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), len) == 0 && ::listen(fd_, 4) == 0 &&
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) == 0)
            port_ = ntohs(a.sin_port);
    }
    ~ServidorMudo() { ::close(fd_); }
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

struct Causas : FormsFixture {
    // What the FTP client says when it connects to `host` with that user and password.
    static std::string falhaFtp(const std::string& host, const std::string& user, const std::string& password,
                                int timeoutMs = 0) {
        transport::FtpClient c;
        c.setHost(host);
        c.setUser(user);
        c.setPassword(password);
        c.setPassive(true);
        if (timeoutMs) c.setReadTimeout(timeoutMs);
        try {
            c.connect();
        } catch (const std::exception& e) {
            return e.what();
        }
        return "";
    }
    // The FTP failure as a command of the program raises it.
    void executaFalha(const std::string& texto) {
        main->executa([&] { throw transport::FtpError(texto); });
    }
};

} // namespace

TEST_F(Causas, FtpFailuresNameTheirCauseAndTheServer) {
    testsupport::FtpServer servidor;
    // A port where nothing listens: the one of a server that went down.
    testsupport::FtpServer parado;
    const std::string hostParado = parado.host();
    const std::string portaParado = std::to_string(parado.port());
    parado.stop();
    // A server that accepts the connection and never answers.
    ServidorMudo mudo;
    ASSERT_NE(mudo.port(), 0);
    const std::string hostMudo = "127.0.0.1:" + std::to_string(mudo.port());

    // Each case with the server of the settings the program talked to.
    // Where the server, user and password are set: the keys of the settings file, which is named.
    const std::string arquivo =
        " da seção [Database] do arquivo de configurações \"" + central.settingsFile() + "\"";
    struct {
        std::string host, texto, motivo, instrucao;
    } cases[] = {
        {hostParado, falhaFtp(hostParado, "vendas", "x"),
         "Não foi possível conectar ao servidor FTP (127.0.0.1, porta " + portaParado + ").",
         "Confira o servidor (hostftp), o usuário (usuarioftp) e a senha (senhaftp) do FTP" + arquivo +
             " e tente novamente."},
        {servidor.host(), falhaFtp(servidor.host(), servidor.user(), "senha errada"),
         "O servidor FTP (127.0.0.1, porta " + std::to_string(servidor.port()) +
             ") recusou o usuário ou a senha.",
         "Confira o usuário (usuarioftp) e a senha (senhaftp) do FTP" + arquivo + "."},
        {hostMudo, falhaFtp(hostMudo, "vendas", "x", 1000),
         "O servidor FTP (127.0.0.1, porta " + std::to_string(mudo.port()) + ") não respondeu a tempo.",
         "Verifique a conexão com a internet e tente novamente. Caso o problema persista, comunique ao "
         "administrador do servidor FTP."},
        // Cut in the middle of a transfer: the server of the settings.
        {servidor.host(), "Falha no FTP ao enviar \"DATATRANSFER.Zip\": a conexão com o servidor foi perdida",
         "A transferência com o servidor FTP (127.0.0.1, porta " + std::to_string(servidor.port()) +
             ") foi interrompida.",
         "Verifique a conexão com a internet e repita a operação."},
    };
    for (const auto& c : cases) {
        ASSERT_FALSE(c.texto.empty());
        central.session().sHostFtp = c.host;
        erros.clear();
        motivos.clear();
        instrucoes.clear();
        executaFalha(c.texto);
        ASSERT_EQ(motivos.size(), 1u) << c.texto;
        EXPECT_EQ(motivos[0], c.motivo) << c.texto;
        EXPECT_EQ(instrucoes[0], c.instrucao) << c.texto;
        // The technical text stays under "Detalhes Técnicos".
        EXPECT_EQ(erros[0], c.texto);
    }
    // An error the program does not know keeps the general text.
    motivos.clear();
    main->executa([] { throw std::runtime_error("something else went wrong"); });
    ASSERT_EQ(motivos.size(), 1u);
    EXPECT_EQ(motivos[0], "Ocorreu um problema que não pode ser tratado automaticamente pelo sistema");
}

TEST_F(Causas, ATypedValueThatIsNotValidIsAPlainWarning) {
    auto* w = abre();
    main->bttMostrarTodosClick();
    w->edCadastro->selectAll();
    digita(w->edCadastro, "31/02/2024");
    tecla(w->edNome, Qt::Key_F3);
    processa();
    EXPECT_TRUE(erros.empty()) << erros[0];
    ASSERT_FALSE(rec.messages.empty());
    EXPECT_EQ(rec.messages.back().kind, app::MessageKind::Warning);
    EXPECT_EQ(rec.messages.back().text, "'31/02/2024' não é uma data válida");
    EXPECT_TRUE(ds(w).editing());
    main->bttCancelarClick();
}

TEST_F(Causas, ACentralDatabaseHeldByAnotherProgramIsSaidSo) {
    main.reset();
    central.central().close();
    // Another program on this computer holds the central database (the embedded engine).
    QProcess outro;
    outro.start("isql-fb", {"-q", "-u", "SYSDBA", "-p", QString::fromStdString(central.settings().senhadb),
                            QString::fromStdString(demo.centralDatabase())});
    if (!outro.waitForStarted()) GTEST_SKIP() << "no isql-fb";
    outro.write("select 'aberto' from rdb$database;\n");
    bool aberto = false;
    for (int i = 0; i < 100 && !aberto; ++i) {
        outro.waitForReadyRead(100);
        aberto = outro.readAllStandardOutput().contains("aberto");
    }
    ASSERT_TRUE(aberto) << outro.readAllStandardError().toStdString();
    testsupport::RecordingInteraction r;
    app::Central c(r, demo.settingsFile(), '/');
    EXPECT_FALSE(c.ConectaBanco());
    outro.write("quit;\n");
    outro.waitForFinished(5000);
    ASSERT_EQ(r.messages.size(), 1u) << r.texts();
    EXPECT_EQ(r.messages[0].text,
              "O banco de dados " + demo.centralDatabase() +
                  " está em uso por outro programa.\nFeche o outro programa que usa o banco "
                  "de dados e tente novamente.");
}
