// The transfer layout the program describes against the databases the peers use: the empty template the
// kits receive and the central database, so that a column missing on either side fails here.
#include "data/transfer_layout.h"

#include "support/support.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace {

using data::layout::Forma;

// A table's columns in their order, from the database's own catalogue.
std::vector<std::string> colunasDoBanco(db::Connection& c, const std::string& tabela) {
    db::Transaction tx(c);
    db::Statement q(tx, "select trim(rdb$field_name) as NOME from rdb$relation_fields"
                        " where rdb$relation_name = :T order by rdb$field_position");
    q.set("T", tabela);
    std::vector<std::string> r;
    q.open();
    while (q.fetch())
        r.push_back(q.asText("NOME"));
    return r;
}

// The columns of `a` that `b` lacks, for a message that names them.
std::string semPar(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    std::string r;
    for (const std::string& x : a)
        if (std::find(b.begin(), b.end(), x) == b.end()) r += (r.empty() ? "" : ", ") + x;
    return r;
}

TEST(TransferLayout, MatchesTheTemplateColumnForColumnAndTheCentralWhereAColumnTravels) {
    testsupport::TempDir dir;
    const std::string modelo = dir.file("DATATRANSFERVAZIO.FDB");
    testsupport::createTemplate(modelo);
    db::Connection kit = db::Connection::attach(testsupport::localParams(modelo));
    db::Connection central = testsupport::createCentral(dir.file("CENTRAL.FDB"));

    ASSERT_FALSE(data::layout::tabelas().empty());
    for (const data::layout::Tabela& t : data::layout::tabelas()) {
        SCOPED_TRACE(t.nome);
        // Every column of the template, in its order, and nothing else.
        const std::vector<std::string> descritas = t.nomes(), noModelo = colunasDoBanco(kit, t.nome);
        EXPECT_EQ(descritas, noModelo) << "described, not in the template: " << semPar(descritas, noModelo)
                                       << "\nin the template, not described: " << semPar(noModelo, descritas);
        ASSERT_NE(t.coluna(t.chave), nullptr);

        const std::vector<std::string> naCentral = colunasDoBanco(central, t.nome);
        for (const data::layout::Coluna& c : t.colunas) {
            SCOPED_TRACE(c.nome);
            // What goes to the kit is read from the central's column of the same name (but the columns
            // the copy works out itself); what comes back is written into it.
            const bool lidaNaCentral = (c.papel & data::layout::Ida) && c.forma != Forma::Propria;
            if (lidaNaCentral || (c.papel & data::layout::Volta)) {
                EXPECT_NE(std::find(naCentral.begin(), naCentral.end(), c.nome), naCentral.end())
                    << "not in the central's " << t.nome;
            }
            // A column the central writes into the kit has a form; a long text names its inline copy.
            if (c.papel & data::layout::Ida) {
                EXPECT_NE(c.forma, Forma::Nenhuma);
            }
            if (c.forma == Forma::TextoLongo) {
                EXPECT_NE(c.emLinha, nullptr);
            }
        }
    }
    EXPECT_THROW(data::layout::tabela("TAB_QUE_NAO_VIAJA"), std::out_of_range);
    EXPECT_EQ(data::layout::tabela("mov_financeiro").nome, std::string("MOV_FINANCEIRO"));
}

} // namespace
