/*
 * Checks that raw database error texts are turned into a user message and instruction, and that
 * support reports are composed and saved. Real engine errors come from failing statements against
 * a small schema through engineError. Index segments read from the same database let index errors
 * be phrased with their column names. The support report tests build the mail body from a
 * SupportReport, then save the text beside a copy of the picture.
 */
#include "forms/error_translation.h"
#include "forms/support_report.h"
#include "support/support.h"

#include <gtest/gtest.h>

using namespace testsupport;

namespace {

// The named unique index and the two-column index let translations name their columns. The foreign
// key gives the error for deleting a referenced row.
const char* kSchema = R"(
create table TAB_ESTADO (SG_ESTADO varchar(2) not null primary key, NM_ESTADO varchar(30));
create table CAD_PESSOA (ID_PESSOA integer not null primary key, NM_PESSOA varchar(50) not null,
  NO_CNPJ_CPF varchar(14), SG_ESTADO varchar(2) references TAB_ESTADO (SG_ESTADO));
create unique index CNPJ_PESSOA_UNICO on CAD_PESSOA (NO_CNPJ_CPF);
create index IDX_DUAS_CHAVE on CAD_PESSOA (NM_PESSOA, SG_ESTADO);
)";

// Fallback instruction, expected for the primary key case and for unrecognised messages.
const char* kGeneric =
    "Feche o aplicativo e tente novamente. Caso o problema persista, comunique ao administrador do sistema.";

struct Translation : ::testing::Test {
    TempDir dir;
    db::Connection conn = createDatabase(dir.file("e.fdb"), kSchema);
    db::Transaction tx{conn};

    // The engine's own message for a statement that fails.
    std::string engineError(const std::string& sql) {
        // Runs sql expecting it to fail. It rolls back retaining so the transaction stays usable
        // for later cases, and returns the engine's message text. A statement that succeeds
        // records a test failure and yields an empty string.
        try {
            db::Statement(tx, sql).execute();
        } catch (const db::Error& e) {
            tx.rollbackRetaining();
            return e.what();
        }
        ADD_FAILURE() << "no error from " << sql;
        return {};
    }
};

} // namespace

TEST_F(Translation, EngineMessagesAndKnownTexts) {
    // Committed so the duplicate-key and referenced-row cases below have rows to collide with.
    db::Statement(tx, "insert into TAB_ESTADO values ('SP', 'São Paulo')").execute();
    db::Statement(tx, "insert into CAD_PESSOA values (1, 'Ana', '123', 'SP')").execute();
    tx.commitRetaining();

    struct Case {
        std::string text, message, instruction;
    } cases[] = {
        {"lock conflict on no wait transaction",
         "ATENÇÃO. O sistema não efetuou a atualização no banco de dados, pois a mesma informação está sendo utilizada "
         "por outro usuário",
         "Feche o formulário que gerou esta ocorrência e repita a operação"},
        {engineError("insert into CAD_PESSOA values (1, 'Bia', '9', 'SP')"),
         "Houve violação de chave primária na tabela CAD_PESSOA", kGeneric},
        {engineError("insert into TAB_ESTADO values ('SP', 'Outro')"), "Sigla do Estado já Cadastrada",
         "Inclusão / Alteração não Permitida\r\nAltere o conteúdo deste campo ou cancele a operação."},
        {engineError("select * from CAD_PESSOA where"), "Informações insuficientes para pesquisa.",
         "Informe o conteúdo a pesquisar."},
        {"Field NM_PESSOA must have a value", "Campo  NM_PESSOA  é obrigatório.",
         "Informe um valor para este campo ou cancele a operacão."},
        {engineError("insert into CAD_PESSOA (ID_PESSOA) values (2)"),
         "O Campo  \"CAD_PESSOA\".\"NM_PESSOA\" é Obrigatório.",
         "Informe um valor para este campo ou cancele a Operação."},
        {engineError("delete from TAB_ESTADO"),
         "Esta operação não pode ser realizada pois este registro está vinculado à tabela CAD_PESSOA",
         "Operação não permitida"},
        {engineError("insert into CAD_PESSOA values (3, 'Caio', '123', 'SP')"), "CNPJ PESSOA  já cadastrado!",
         "Inclusão/Alteração não permitida.\r\nAltere o conteúdo deste campo ou cancele a operação."},
        {"attempt to store duplicate value (visible to active transactions) in unique index \"NAO_EXISTE_UNICO\"",
         "Ocorreu um problema que não pode ser tratado automaticamente pelo sistema", kGeneric},
        {"null segment of UNIQUE KEY \"CNPJ_PESSOA_UNICO\"", "Campo NO_CNPJ_CPF é obrigatório.",
         "Informe um valor para este campo ou cancele a operacão."},
        {"null segment of UNIQUE KEY \"IDX_DUAS_CHAVE\"", "Os campos NM_PESSOA, SG_ESTADO são obrigatório.",
         "Informe valores para estes campos."},
        {"access violation at address 0041", "Ocorreu um erro inesperado no sistema",
         "Feche o aplicativo e repita a operação"},
        {"Something nobody knows", "Ocorreu um problema que não pode ser tratado automaticamente pelo sistema", kGeneric},
    };
    // Segments are read once from the schema and shared by every case.
    const auto segments = forms::indexSegmentsFrom(tx);
    for (const auto& c : cases) {
        const forms::ErrorTranslation t = forms::translateError(c.text, segments);
        EXPECT_EQ(t.message, c.message) << c.text;
        EXPECT_EQ(t.instruction, c.instruction) << c.text;
        // showAll is expected to be true only in the referenced-row delete case, identified by its
        // instruction.
        EXPECT_EQ(t.showAll, c.instruction == "Operação não permitida") << c.text;
    }
}

TEST(SupportReport, BodyLinesInOrder) {
    forms::SupportReport r;
    r.empresa = "Distribuidora D'Ávila";
    r.login = "admin";
    // Fields left unset print empty, as "CNPJ/CPF: " shows.
    r.moment = db::Timestamp{{2026, 12, 12}, {9, 5, 3, 0}};
    r.message = "m";
    r.pictureFile = "CorvanaEmpresa12122026090503.jpg";
    r.comment3 = "salvei";
    const std::string body = forms::supportBody(r);
    // Lines are CRLF-separated. The time is zero-padded, so 9:05:03 prints as 09:05:03.
    EXPECT_TRUE(body.starts_with("Dados do Cliente\r\nCliente:  Distribuidora D'Ávila\r\nCNPJ/CPF: \r\n"));
    EXPECT_NE(body.find("\r\n\r\nDados do Aplicativo\r\n\r\nAplicativo: Corvana Empresa \r\n"), std::string::npos);
    EXPECT_NE(body.find("Data: 12/12/2026\r\nHora: 09:05:03\r\nUsuário: admin\r\n"), std::string::npos);
    EXPECT_NE(body.find("Arquivo de Imagem Gerado:\r\n                CorvanaEmpresa12122026090503.jpg"), std::string::npos);
    EXPECT_TRUE(body.ends_with("Última ação realizada antes de ocorrer o problema: \r\n                salvei"));
}

// Kept on disk when the mail program cannot be started: the text beside a copy of the picture.
TEST(SupportReport, SavedIntoAFolderWithThePicture) {
    TempDir origem, destino;
    const std::string foto = origem.file("CorvanaEmpresa12122026090503.jpg");
    writeFile(foto, "JPEG");
    const std::string body = "Dados do Cliente\r\nCliente:  D'Ávila";

    // Returns the text file first, named after the picture with .txt, then the copied picture. The
    // text gets a trailing CRLF.
    auto arquivos = forms::saveSupportReport(destino.path(), body, foto);
    ASSERT_EQ(arquivos.size(), 2u);
    EXPECT_EQ(arquivos[0], destino.file("CorvanaEmpresa12122026090503.txt"));
    EXPECT_EQ(readFile(arquivos[0]), body + "\r\n");
    EXPECT_EQ(readFile(destino.file("CorvanaEmpresa12122026090503.jpg")), "JPEG");
    EXPECT_EQ(readFile(foto), "JPEG"); // the original stays for the mail program

    // Saved again (a second attempt) the files are replaced; into the picture's own folder it stays one.
    writeFile(arquivos[0], "velho");
    arquivos = forms::saveSupportReport(destino.path(), body, foto);
    EXPECT_EQ(readFile(arquivos[0]), body + "\r\n");
    // Saving into the picture's own folder still returns two entries and leaves the picture
    // intact.
    EXPECT_EQ(forms::saveSupportReport(origem.path(), body, foto).size(), 2u);
    EXPECT_EQ(readFile(foto), "JPEG");

    // Without a picture (the capture failed, or was removed) the text alone.
    arquivos = forms::saveSupportReport(destino.path(), body, origem.file("sumiu.jpg"));
    EXPECT_EQ(arquivos, std::vector<std::string>{destino.file("CorvanaEmpresa.txt")});

    // A destination folder that does not exist is an error; it is not created.
    EXPECT_THROW(forms::saveSupportReport(destino.file("nao/existe"), body, foto), std::runtime_error);
}
