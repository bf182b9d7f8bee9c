#pragma once
// The reference tables a kit needs on the road, copied from the central database into a new transfer
// database. Each copy commits its rows on the transfer transaction at its end and shows its progress
// text followed by a pause of `pauseMs` (the settings' pause in the program, 0 in the command line and
// the tests); the caller moves the progress bar. Nothing is written centrally; database errors propagate.

#include "app/interaction.h"
#include "db/db.h"
#include "kitprep/parameters.h"

#include <string>

namespace kitprep {

// The small tables copied whole (or, for the financial reasons and the occurrence reasons, filtered)
// by one insert statement each.
enum class Tabela {
    TipoProduto,           // TAB_TIPO_PRODUTO
    OpcaoTabela,           // TAB_OPCAO_TABELA, list 64 (occurrence reasons)
    OrigemMerc,            // FIX_ORIGEM_MERC
    GrupoIcms,             // TAB_GRUPO_ICMS, descriptions cut to 50 characters
    StEstado,              // FIX_ST_ESTADO
    TributIcms,            // FIX_TRIBUT_ICMS, descriptions cut to 50 characters
    Estado,                // TAB_ESTADO
    Pais,                  // TAB_PAIS
    Impressora,            // FIX_IMPRESSORA
    TpDocumento,           // FIX_TP_DOCUMENTO
    ModeloDoc,             // FIX_MODELO_DOC
    TpPagto,               // FIX_TP_PAGTO
    MotivoFinanc,          // TAB_MOTIVO_FINANC: reasons for sellers and those of the five seller natures
    EdiInstrucoesCobranca, // FIX_EDI_INSTRUCOES_COBRANCA
    Conta,                 // CAD_CONTA with the account holders
    ModeloCobBanco,        // FIX_MODELO_COB_BANCO
    RegiaoVenda,           // TAB_REGIAO_VENDA, all regions
    PlanoPagto,            // TAB_PLANO_PAGTO
};

// The progress text shown after a table's copy.
const char* progressText(Tabela t);

// Copies one of the tables above. Returns the number of rows inserted.
int copyTable(db::Transaction& central, db::Transaction& transfer, Tabela t, const Parametros& par,
              app::Interaction& ui, int pauseMs = 0);

// Cities used by at least one address of the central database ("Cidades OK").
int copyCities(db::Transaction& central, db::Transaction& transfer, app::Interaction& ui, int pauseMs = 0);
// Natures of operation of at least one person of the central database ("Natureza de Operação OK").
int copyNatures(db::Transaction& central, db::Transaction& transfer, app::Interaction& ui, int pauseMs = 0);
// ICMS rules, an empty validity date written as 30/12/1899 ("Regras ICMS OK").
int copyIcmsRules(db::Transaction& central, db::Transaction& transfer, app::Interaction& ui, int pauseMs = 0);
// Products for sale and products of EFD item type 2, with the approximate tax rate ("Produtos OK").
int copyProducts(db::Transaction& central, db::Transaction& transfer, app::Interaction& ui, int pauseMs = 0);
// Group rules, then empty nature codes made null ("Regras Grupo OK").
int copyGroupRules(db::Transaction& central, db::Transaction& transfer, app::Interaction& ui,
                   int pauseMs = 0);
// The unread messages to the seller's user, tied to their central message and to the new trip
// ("Correio Interno OK").
int copySellerMail(db::Transaction& central, db::Transaction& transfer, int idUsuarioVendedor,
                   int idAtualizaKit, app::Interaction& ui, int pauseMs = 0);
// Every user group, then the seller's user ("Registro do usuário vinculado ao vendedor"). Answers
// false, without the progress text, when the seller has no user.
bool copyUserGroupsAndSellerUser(db::Transaction& central, db::Transaction& transfer, int idVendedor,
                                 app::Interaction& ui, int pauseMs = 0);
// `PcCopiaUsuarioCentral`: the head-office user, unless it has no group or is already there.
void PcCopiaUsuarioCentral(db::Transaction& central, db::Transaction& transfer, int idUsuarioCentral);

// `FAliqImposto`: the approximate tax rate (percent) of an NCM code for a goods origin; 0 without a
// row or a rate.
db::Decimal FAliqImposto(db::Transaction& central, int origem, const std::string& ncm);

} // namespace kitprep
