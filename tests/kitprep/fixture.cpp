/*
 * Builds real Firebird databases for each kitprep test and the helpers tests use to write and read
 * them. SetUpTestSuite makes a pristine central and template database once per suite, reusing a
 * copy cached on disk under a name taken from the schema script. SetUp copies both into the test's
 * own directory and opens one transaction on each, and TearDown ends the transactions before
 * closing the connections. insertRow, exec, scalar and rows work on any transaction, while
 * committed and centralCommitted read through a fresh attachment. seedBase fills central with the
 * rows whose keys addCustomer's defaults name.
 */
#include "fixture.h"

#include <cctype>
#include <filesystem>
#include <functional>

#include <unistd.h>

namespace fs = std::filesystem;

namespace kitprep_test {

// Owns the suite's pristine databases from SetUpTestSuite to TearDownTestSuite; every SetUp copies
// from it, so one test's writes never reach the next.
std::unique_ptr<testsupport::TempDir> KitprepTest::shared_;

// Keeps ASCII letters and digits and turns each run of anything else into one underscore between
// kept characters, e.g. "Sem tabela, ativo!" gives "Sem_tabela_ativo"; all punctuation or empty
// input gives an empty name.
std::string caseName(const std::string& description) {
    std::string r;
    bool gap = false;
    for (unsigned char c : description) {
        // The c < 0x80 test makes every byte of a UTF-8 sequence a gap whatever the locale, so
        // "Preço" gives "Pre_o".
        if (std::isalnum(c) && c < 0x80) {
            // Skipping the underscore while r is empty drops leading gaps; trailing gaps never add
            // one because nothing follows.
            if (gap && !r.empty()) r += '_';
            r += static_cast<char>(c);
            gap = false;
        } else {
            gap = true;
        }
    }
    return r;
}

// Builds the column list and ":name" placeholders in row order, then binds each value by name in a
// second pass, e.g. {{"A",1},{"B","x"}} gives "insert into T (A, B) values (:A, :B)". Table and
// column names go into the SQL text as given; only values are bound.
void insertRow(db::Transaction& tx, const std::string& table, const Row& row) {
    std::string names, params;
    for (const auto& [name, value] : row) {
        names += (names.empty() ? "" : ", ") + name;
        params += (params.empty() ? ":" : ", :") + name;
    }
    db::Statement st(tx, "insert into " + table + " (" + names + ") values (" + params + ")");
    for (const auto& [name, value] : row)
        st.set(name, value);
    st.execute();
}

void exec(db::Transaction& tx, const std::string& sql) {
    db::Statement(tx, sql).execute();
}

db::Value scalar(db::Transaction& tx, const std::string& sql) {
    return db::scalar(tx, sql);
}

// Each fetched row becomes one string, e.g. a row (3, null, 'x') becomes "3|<null>|x".
std::vector<std::string> rows(db::Transaction& tx, const std::string& sql) {
    db::Statement q(tx, sql);
    q.open();
    std::vector<std::string> r;
    while (q.fetch()) {
        std::string line;
        for (int i = 0; i < q.fieldCount(); ++i) {
            const db::Value v = q.field(i);
            // The separator goes before every field except the first.
            line += (i ? "|" : "") + (v.isNull() ? std::string("<null>") : v.asText());
        }
        r.push_back(line);
    }
    return r;
}

namespace {

// A database made from a schema script. Creating one takes seconds, and ctest runs every case in a
// process of its own, so the pristine file is kept beside the tests, named after the script's
// content, and copied.
void pristine(const std::string& script, const std::string& name, const std::string& target) {
    // The name carries std::hash of the whole script text, so an edited schema gets a new cache
    // file instead of reusing the old one.
    const fs::path cache = fs::path(KITPREP_FIXTURE_CACHE) /
                           (name + "-" + std::to_string(std::hash<std::string>{}(script)) + ".fdb");
    std::error_code ec;
    // The error_code overloads keep a cache that cannot be written from failing the test: target
    // is already built from the script at this point.
    if (!fs::exists(cache, ec)) {
        testsupport::createDatabase(target, script);
        fs::create_directories(cache.parent_path(), ec);
        // Copies under a name ending in this process id and then renames it, so parallel test
        // processes never open a half-written cache file; the remove clears the partial file when
        // copy or rename failed.
        const fs::path partial = cache.string() + "." + std::to_string(::getpid());
        if (fs::copy_file(target, partial, ec)) fs::rename(partial, cache, ec);
        fs::remove(partial, ec);
        return;
    }
    // The throwing overload is used here, so an unreadable cache file fails the suite setup.
    fs::copy_file(cache, target);
}

} // namespace

// Both pristine files live in shared_ for the whole suite; SetUp only copies them.
void KitprepTest::SetUpTestSuite() {
    shared_ = std::make_unique<testsupport::TempDir>();
    const std::string src = CORVANA_SOURCE_DIR;
    pristine(testsupport::readFile(src + "/erp/sql/central_schema.sql"), "central",
             shared_->file("central.fdb"));
    pristine(testsupport::readFile(src + "/erp/sql/template_schema.sql"), "template",
             shared_->file("template.fdb"));
}

void KitprepTest::TearDownTestSuite() {
    shared_.reset();
}

// The template copy is named DATATRANSFER.FDB, the file committed() attaches to. Nothing is
// committed unless the test commits.
void KitprepTest::SetUp() {
    fs::copy_file(shared_->file("central.fdb"), dir.file("central.fdb"));
    fs::copy_file(shared_->file("template.fdb"), dir.file("DATATRANSFER.FDB"));
    centralDb = db::Connection::attach(testsupport::localParams(dir.file("central.fdb")));
    transferDb = db::Connection::attach(testsupport::localParams(dir.file("DATATRANSFER.FDB")));
    central = std::make_unique<db::Transaction>(centralDb);
    transfer = std::make_unique<db::Transaction>(transferDb);
}

// The transactions end first, while the connections they were opened on are still open.
void KitprepTest::TearDown() {
    central.reset();
    transfer.reset();
    centralDb.close();
    transferDb.close();
}

// A separate attachment and transaction, so rows written through `transfer` and not yet committed
// stay invisible.
std::vector<std::string> KitprepTest::committed(const std::string& sql) {
    db::Connection c = db::Connection::attach(testsupport::localParams(dir.file("DATATRANSFER.FDB")));
    db::Transaction tx(c);
    return rows(tx, sql);
}

std::vector<std::string> KitprepTest::centralCommitted(const std::string& sql) {
    db::Connection c = db::Connection::attach(testsupport::localParams(dir.file("central.fdb")));
    db::Transaction tx(c);
    return rows(tx, sql);
}

// An empty flag string is stored as NULL, not as an empty string; the default city 1 is the one
// seedBase inserts.
void KitprepTest::addAddress(int id, int idPessoa, const std::string& fatura, const std::string& cobranca,
                             int cidade) {
    insertRow(*central, "CAD_END_PESSOA",
              {{"ID_END_PESSOA", id},
               {"ID_PESSOA", idPessoa},
               {"ID_CIDADE", cidade},
               {"NM_LOGRADOURO", "Rua do Comércio"},
               {"ST_FATURA", fatura.empty() ? db::Value() : db::Value(fatura)},
               {"ST_COBRANCA", cobranca.empty() ? db::Value() : db::Value(cobranca)},
               {"ST_ENTREGA", "S"}});
}

// Starts from the defaults, then each column of `extra` replaces a same-named one in place or is
// appended, e.g. {{"NM_PESSOA","X"},{"ID_GRUPO",2}} renames the customer and adds ID_GRUPO.
void KitprepTest::addCustomer(int id, const Row& extra, bool withAddress) {
    Row row{{"ID_PESSOA", id},
            {"NM_PESSOA", "Cliente " + std::to_string(id)},
            {"CD_PESSOA", "C" + std::to_string(id)},
            {"CT_CLIENTE", "S"},
            {"ST_ATIVO_INATIVO", "S"},
            {"ID_REGIAO_VENDA", base::regiao},
            {"ID_EMPRESA", base::empresa},
            {"ID_NAT_OPERACAO", base::natNf},
            {"ID_TP_PAGTO", -8},
            {"ID_TABELA_PRECO", 1}};
    for (const auto& [name, value] : extra) {
        bool replaced = false;
        for (auto& [n, v] : row)
            if (n == name) v = value, replaced = true;
        if (!replaced) row.emplace_back(name, value);
    }
    insertRow(*central, "CAD_PESSOA", row);
    // The address key is id * 10, e.g. customer 1000 gets address 10000, so another address for
    // the same customer needs a different key.
    if (withAddress) addAddress(id * 10, id, "S", "S");
}

// Writes only to central inside the open transaction, without committing. The customer comes last,
// after the region, company, nature, payment type -8 and price table 1 its defaults name.
void KitprepTest::seedBase() {
    auto& c = *central;
    insertRow(c, "TAB_PARAMETRO",
              {{"ID_PARAMETRO", 1},
               {"NM_ESPECIFICACAO_TECNICA", "Especificação"},
               {"FM_MASCARA_VALOR", "#,##0.00"},
               {"NM_PASTA_FTP_VENDEDOR", "Vendedores"},
               {"ID_NAT_OPERACAO_NF_VENDEDOR", base::natNf},
               {"ID_NAT_OPERACAO_PEDIDO_VENDEDOR", base::natPedido},
               {"ID_NAT_OPERACAO_FORA", base::natFora},
               {"ID_NAT_OPERACAO_PEDIDO_NFE", base::natPedidoNfe},
               {"ID_NAT_OPERACAO_BONIFICACAO", base::natBonificacao},
               {"ID_TABELA_PRECO", 1},
               {"ID_EMPRESA", base::empresa},
               {"ID_USUARIO_CENTRAL", base::usuarioCentral},
               {"ID_TABELA_PRECO_CLIENTE_NOVO", 3},
               {"ST_TAG_VTOTTRIB", "S"},
               {"HR_INICIAL_TRABALHO", db::Time{8, 0, 0, 0}},
               {"HR_FINAL_TRABALHO", db::Time{18, 30, 0, 0}},
               {"PO_MULTA", db::Decimal{200, 2}},
               {"QT_DIAS_ATRASO_BLOQ_CRED", 0}});
    // A null cfop becomes a NULL column: the model 83 rows carry a CFOP, the model 87 rows none.
    const struct {
        int id, modelo;
        const char* cfop;
        const char* nome;
    } naturezas[] = {{base::natNf, 83, "5102", "Venda NF"},
                     {base::natPedido, 87, nullptr, "Pedido"},
                     {base::natFora, 83, "6102", "Venda fora do estado"},
                     {base::natPedidoNfe, 87, nullptr, "Pedido para NF-e"},
                     {base::natBonificacao, 87, nullptr, "Bonificação"},
                     {base::natSemUso, 83, "5949", "Outras saídas"}};
    for (const auto& n : naturezas)
        insertRow(c, "TAB_NAT_OPERACAO",
                  {{"ID_NAT_OPERACAO", n.id},
                   {"NM_NATUREZA_INTERNO", n.nome},
                   {"CD_INTERNO", "N" + std::to_string(n.id)},
                   {"CD_CFOP", n.cfop ? db::Value(n.cfop) : db::Value()},
                   {"ID_MODELO_DOC", n.modelo},
                   {"TX_MSG_FISCO", "Mensagem da natureza " + std::to_string(n.id)}});
    // Four payment types, all flagged "S" for seller use; -8 is addCustomer's default.
    for (const auto& [id, uso] :
         std::vector<std::pair<int, const char*>>{{0, "S"}, {-2, "S"}, {-7, "S"}, {-8, "S"}})
        insertRow(
            c, "FIX_TP_PAGTO",
            {{"ID_TP_PAGTO", id}, {"DS_TP_PAGTO", "Tipo " + std::to_string(id)}, {"ST_USO_VENDEDOR", uso}});
    insertRow(c, "TAB_REGIAO_VENDA", {{"ID_REGIAO_VENDA", base::regiao}, {"NM_REGIAO_VENDA", "Rota Norte"}});
    insertRow(c, "TAB_REGIAO_VENDA",
              {{"ID_REGIAO_VENDA", base::outraRegiao}, {"NM_REGIAO_VENDA", "Rota Sul"}});
    insertRow(c, "TAB_CIDADE", {{"ID_CIDADE", 1}, {"NM_CIDADE", "São João d'Aliança"}, {"SG_ESTADO", "GO"}});
    insertRow(c, "CAD_PESSOA",
              {{"ID_PESSOA", base::empresa},
               {"NM_PESSOA", "Distribuidora Corvana"},
               {"CD_PESSOA", "E100"},
               {"NO_CNPJ_CPF", base::cnpjEmpresa},
               {"CT_EMPRESA", "S"},
               {"ID_REGIME_TRIBUTARIO", 1}});
    insertRow(c, "CAD_PESSOA",
              {{"ID_PESSOA", base::empresaPedido},
               {"NM_PESSOA", "Distribuidora Corvana Pedidos"},
               {"CD_PESSOA", "E101"},
               {"NO_CNPJ_CPF", base::cnpjEmpresa},
               {"CT_EMPRESA", "S"}});
    insertRow(c, "CAD_PESSOA",
              {{"ID_PESSOA", base::outraEmpresa},
               {"NM_PESSOA", "Outra Empresa"},
               {"CD_PESSOA", "E102"},
               {"NO_CNPJ_CPF", base::cnpjOutra},
               {"CT_EMPRESA", "S"},
               {"ID_REGIME_TRIBUTARIO", 1}});
    insertRow(c, "CAD_PESSOA",
              {{"ID_PESSOA", base::vendedor},
               {"NM_PESSOA", "João Vendedor"},
               {"CD_PESSOA", "V500"},
               {"CT_REPRESENT", "S"},
               {"ST_ATIVO_INATIVO", "S"}});
    insertRow(c, "SIS_GR_USUARIO", {{"ID_GR_USUARIO", 1}, {"NM_GR_USUARIO", "Vendedores"}});
    insertRow(c, "SIS_GR_USUARIO", {{"ID_GR_USUARIO", 2}, {"NM_GR_USUARIO", "Escritório"}});
    insertRow(c, "SIS_USUARIO",
              {{"ID_USUARIO", base::usuarioVendedor},
               {"NM_USUARIO", "João Vendedor"},
               {"ID_PESSOA", base::vendedor},
               {"ID_GR_USUARIO", 1},
               {"NM_ACESSO", "JOAO"}});
    insertRow(c, "SIS_USUARIO",
              {{"ID_USUARIO", base::usuarioCentral},
               {"NM_USUARIO", "Central"},
               {"ID_GR_USUARIO", 2},
               {"NM_ACESSO", "CENTRAL"}});
    insertRow(c, "TAB_TIPO_PRODUTO",
              {{"ID_TP_PRODUTO", 1}, {"NM_TP_PRODUTO", "Mercadoria"}, {"ID_TIPO_ITEM_EFD", 0}});
    insertRow(c, "TAB_NCM_NBS",
              {{"CD_NCM_NBS", "12345678"},
               {"PO_ALIQ_NAC", db::Decimal{1200, 2}},
               {"PO_ALIQ_IMP", db::Decimal{0, 2}}});
    insertRow(c, "CAD_PRODUTO",
              {{"ID_PRODUTO", 1},
               {"NM_PRODUTO", "Pneu aro 13"},
               {"CD_PRODUTO", "P1"},
               {"ST_VENDA", "S"},
               {"ID_TP_PRODUTO", 1},
               {"ID_ORIGEM_MERC", 0},
               {"ID_GRUPO_ICMS", 1},
               {"DS_CODIGO_IPI", "12345678"}});
    // All three tables are active; only tables 1 and 3 get a price row below, and 3 is the table
    // TAB_PARAMETRO gives new customers.
    for (const auto& [id, ds] : std::vector<std::pair<int, const char*>>{
             {1, "Tabela Padrão"}, {2, "Tabela Vazia"}, {3, "Clientes Novos"}})
        insertRow(c, "TAB_TABELA_PRECO",
                  {{"ID_TABELA_PRECO", id}, {"DS_TABELA_PRECO", ds}, {"ST_TABELA_ATIVA", "S"}});
    insertRow(c, "TAB_PRECO_TABELA",
              {{"ID_PRECO_TABELA", 1},
               {"ID_TABELA_PRECO", 1},
               {"ID_PRODUTO", 1},
               {"VL_PRECO", db::Decimal{109900, 4}},
               {"ST_ATIVO", "S"}});
    insertRow(c, "TAB_PRECO_TABELA",
              {{"ID_PRECO_TABELA", 3},
               {"ID_TABELA_PRECO", 3},
               {"ID_PRODUTO", 1},
               {"VL_PRECO", db::Decimal{119900, 4}},
               {"ST_ATIVO", "S"}});
    // Only name and code differ from addCustomer's defaults, so the base customer keeps region 10,
    // company 100 and its one full address.
    addCustomer(base::cliente, {{"NM_PESSOA", "Mercearia D'Ávila"}, {"CD_PESSOA", "001000"}});
}

} // namespace kitprep_test
