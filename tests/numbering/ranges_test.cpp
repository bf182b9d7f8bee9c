// The register's rules that other parts use without the window: the free-block list of kit
// preparation, the next number of a numbering and the reading of typed numbers.
#include "numbering/ranges.h"
#include "numbering/repairs.h"
#include "support/demo_env.h"

#include <gtest/gtest.h>

namespace {

struct Ranges : ::testing::Test {
    testsupport::DemoEnv demo;
    db::Connection conn = demo.connectCentral();
    db::Transaction tx{conn};

    std::vector<int> livres(int empresa, int modelo) {
        std::vector<int> ids;
        for (const auto& b : numbering::Pc_verificaMov_numeraKit(tx, empresa, modelo))
            ids.push_back(b.idNumeraKit);
        return ids;
    }
};

} // namespace

TEST_F(Ranges, FreeBlocksOfAModelByFirstNumber) {
    EXPECT_EQ(livres(1, 83), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(livres(1, 87), (std::vector<int>{5, 6, 7, 8}));
    EXPECT_TRUE(livres(3, 83).empty());
    // A lent block (and one with kit 0) leaves the list; the order is by first number, not by key.
    db::Statement(tx, "update mov_numera_kit set no_kit = 2, dh_atualiza_inicial = current_timestamp"
                      " where id_numera_kit = 2")
        .execute();
    db::Statement(tx, "update mov_numera_kit set no_kit = 0 where id_numera_kit = 3").execute();
    db::Statement(tx, "update mov_numera_kit set no_primeiro_num = 3001, no_ultimo_num = 3500"
                      " where id_numera_kit = 1")
        .execute();
    EXPECT_EQ(livres(1, 83), (std::vector<int>{4, 1}));
    const auto primeira = numbering::Pc_verificaMov_numeraKit(tx, 1, 87).front();
    EXPECT_EQ(primeira.dsSerieNf, "PV");
    EXPECT_EQ(primeira.noPrimeiroNum, 1);
    EXPECT_EQ(primeira.noUltimoNum, 500);
}

TEST_F(Ranges, NextNumberOfANumbering) {
    EXPECT_EQ(numbering::proximoNumero(tx, 1, 83, "1"), 2001);
    EXPECT_EQ(numbering::proximoNumero(tx, 1, 83, "PV"), 1); // no block of that numbering
    EXPECT_EQ(numbering::proximoNumero(tx, 3, 83, "1"), 1);
    EXPECT_EQ(numbering::proximaChave(tx), 9);
}

TEST(TypedNumbers, ReadAsIntegersOrZero) {
    const std::pair<const char*, int> casos[] = {{"1040", 1040},    {" 0012 ", 12}, {"", 0},
                                                 {"  ", 0},         {"12a", 0},     {"abc", 0},
                                                 {"+7", 7},         {"-3", -3},     {"999999999", 999999999},
                                                 {"99999999999", 0}};
    for (const auto& [texto, valor] : casos)
        EXPECT_EQ(numbering::inteiroOuZero(texto), valor) << texto;
}
