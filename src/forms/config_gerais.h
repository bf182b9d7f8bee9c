#pragma once
// The general settings of the parameter row that the exchange with the kits reads: the completeness
// check before a kit is prepared, the choice lists of the settings window and the text rule of the
// blocking message.

#include "db/db.h"

#include <optional>
#include <string>

namespace forms {

// The parameter dataset of the settings window.
inline constexpr const char* kSqlParametro = "select * from TAB_PARAMETRO";

// Choice lists of the settings window (key column first, then the shown column).
inline constexpr const char* kSqlUsuarios = "select\nid_usuario,\nnm_usuario\n from sis_usuario";
inline constexpr const char* kSqlNaturezasNf =
    "select distinct(nt.id_nat_operacao),nt.CD_INTERNO,\nnt.CD_INTERNO || ' - ' || nt.NM_NATUREZA_INTERNO as "
    "descricao\n"
    "from tab_nat_operacao nt\nwhere nt.id_modelo_doc = 83";
inline constexpr const char* kSqlNaturezasPedido =
    "select distinct(nt.id_nat_operacao),nt.CD_INTERNO,\nnt.CD_INTERNO || ' - ' || nt.NM_NATUREZA_INTERNO as "
    "descricao\n"
    "from tab_nat_operacao nt\nwhere nt.id_modelo_doc = 87";
inline constexpr const char* kSqlPlanosCartao =
    "select tpp.id_plano_pagto, tpp.nm_plano_pagto\nfrom tab_plano_pagto tpp\n"
    "where tpp.QT_PARCELAS = 1 \nand tpp.ST_USO_VENDEDOR = 'S'\n"
    "order by tpp.nm_plano_pagto";
inline constexpr const char* kSqlTabelasPreco =
    "select * from tab_tabela_preco a where a.st_tabela_ativa  ='S'";
inline constexpr const char* kSqlProdutos =
    "select id_produto, nm_produto\nfrom cad_produto\norder by nm_produto";

// The column of the first general setting that is missing, in the order the check runs; nullopt when all
// are filled. Without a parameter row the first one is missing.
std::optional<std::string> missingGeneralSetting(db::Transaction& tx);

// A text as it survives the central database's 8-bit code page: characters that code page lacks become
// "?", and the text ends at its first NUL character.
std::string win1252RoundTrip(const std::string& utf8);

} // namespace forms
