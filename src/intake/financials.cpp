// Financial movements of a received file: those of each new sales document (with the head office's
// card rule and fee), the repair of the movements a document already imported lacks, and the expenses.
#include "intake/financials.h"

#include "data/transfer_layout.h"
#include "intake/record_checks.h"

#include "intake/card_fee.h"

#include "app/paths.h"
#include "db/inserter.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace intake {

namespace {

constexpr int kChequeA = -5, kChequeB = -6, kCartaoCredito = -8, kCartaoDebito = -9;

// The columns of a movement the kit sends, as they are written into the central database.
const std::vector<std::string> kColunas = data::layout::tabela("MOV_FINANCEIRO").nomes(data::layout::Volta);

// A document's movement: copied unchanged.
const std::vector<std::string> kCopiado = {"DT_EMISSAO",
                                           "NO_DOCUMENTO",
                                           "ID_TP_PAGTO",
                                           "DT_VENCTO",
                                           "VL_DOCUMENTO",
                                           "ID_MOTIVO_FINANC",
                                           "DS_HISTORICO",
                                           "VL_BAIXA",
                                           "ID_TP_COBRANCA",
                                           "VL_IRRF",
                                           "VL_DESCONTO",
                                           "VL_MULTA",
                                           "VL_JUROS",
                                           "VL_OUTROS",
                                           "VL_ABATIMENTO",
                                           "VL_OUTRAS_REDUCOES",
                                           "VL_MONETARIA",
                                           "VL_OUTROS_ACRESCIMOS",
                                           "NO_EDI_DIAS_INSTRUCAO_1",
                                           "NO_EDI_DIAS_INSTRUCAO_2",
                                           "ID_SITUACAO_COBRANCA",
                                           "VL_PIS_RETIDO",
                                           "VL_COFINS_RETIDO",
                                           "VL_CS_RETIDO"};

// A document's movement: the bank collection columns, copied only when filled.
const std::vector<std::string> kCobranca = {"ID_EDI_INSTRUCOES_COBRANCA_1",
                                            "ID_EDI_INSTRUCOES_COBRANCA_2",
                                            "DS_EDI_INSTRUCOES_COBRANCA",
                                            "CD_AGENCIA_CEDENTE",
                                            "CD_BARRAS",
                                            "DS_LINHA_DIGITAVEL",
                                            "CD_EDI_ESPECIE_TITULO",
                                            "CD_EDI_IDENTIFICACAO",
                                            "CD_EDI_BANCO"};

// An expense: copied unchanged.
const std::vector<std::string> kDespesaCopiado = {
    "DT_EMISSAO",    "NO_DOCUMENTO",       "ID_PESSOA",    "ID_TP_MOV_FINANC",
    "DT_VENCTO",     "VL_DOCUMENTO",       "VL_BAIXA",     "VL_IRRF",
    "VL_DESCONTO",   "VL_MULTA",           "VL_JUROS",     "VL_OUTROS",
    "VL_ABATIMENTO", "VL_OUTRAS_REDUCOES", "VL_MONETARIA", "VL_OUTROS_ACRESCIMOS",
    "VL_PIS_RETIDO", "VL_COFINS_RETIDO",   "VL_CS_RETIDO", "DH_LOG_INC",
    "DT_BAIXA"};

// An expense: copied only when filled.
const std::vector<std::string> kDespesaSeInformado = {"ID_MOTIVO_FINANC",
                                                      "DS_HISTORICO",
                                                      "ID_TP_COBRANCA",
                                                      "NO_DOC_COBRANCA",
                                                      "ID_EMPRESA",
                                                      "ID_TP_PAGTO",
                                                      "ID_NF_COMERCIO",
                                                      "ID_CONTA",
                                                      "ID_EDI_INSTRUCOES_COBRANCA_1",
                                                      "ID_EDI_INSTRUCOES_COBRANCA_2",
                                                      "NO_EDI_DIAS_INSTRUCAO_1",
                                                      "NO_EDI_DIAS_INSTRUCAO_2",
                                                      "DS_EDI_INSTRUCOES_COBRANCA",
                                                      "CD_AGENCIA_CEDENTE",
                                                      "CD_BARRAS",
                                                      "DS_LINHA_DIGITAVEL",
                                                      "CD_EDI_ESPECIE_TITULO",
                                                      "CD_EDI_IDENTIFICACAO",
                                                      "ID_SITUACAO_COBRANCA"};

// Null for a missing value or an empty text.
db::Value seInformado(const db::Value& v) {
    if (v.kind() == db::Value::Kind::Text && v.asText().empty()) return {};
    return v;
}

std::vector<KitRow> todas(db::Statement& q) {
    std::vector<KitRow> r;
    q.open();
    while (q.fetch())
        r.push_back(KitRow::of(q));
    q.close();
    return r;
}

} // namespace

struct FinancialImport::Impl {
    explicit Impl(ImportLinks links);

    // What a document's movements take from their document.
    struct Documento {
        int idNf = 0;
        std::optional<int> idEmpresa;   // none: the movement's own company
        std::optional<int> cliente;     // replaces the movement's person
        std::optional<db::Date> vencto; // due date of card movements
        int conta = 0;                  // account of card movements (0: their own)
        int planoDebito = 0, planoCredito = 0;
        bool reparo = false; // the collection columns as they are, no message for a reason
    };
    int fc_IdMotivo(const db::Value& idMotivo);
    db::Decimal percentualPlano(int idPlano);
    // The columns of a movement but its key, as the document's rules give them; messages go to `ui`.
    ColumnValues valoresMovimento(const KitRow& mov, const Documento& d, app::Interaction& ui);
    void insereMovimento(const KitRow& mov, const Documento& d);
    // Writes a movement or an expense under a new key (or the next one a block that failed drew).
    void insere(ColumnValues v);
    ColumnValues valoresDespesa(const KitRow& mov) const;
    // The kit's expenses not yet in the central database, in the kit's order.
    std::vector<KitRow> despesasNovas(const std::vector<KitRow>& despesas);
    // Writes expenses in blocks (each a key and its insert per expense); a block that fails is written
    // again expense by expense under the keys it drew, so that the error is the one a single insert gives.
    void insereDespesasEmBlocos(const std::vector<KitRow>& despesas);
    // One expense as a record of its own: false when it was left out and noted.
    bool despesa(const KitRow& mov);

    // What the repair of a file's documents already imported needs from the central database, read once
    // per file: the trip's documents with the values their movements take, the numbers of their
    // movements, the kit documents' customers and the card plans.
    struct Reparo {
        std::map<int, KitRow> centrais;
        std::set<std::pair<int, std::string>> movimentos; // (central document, number as compared)
        std::map<std::int64_t, db::Value> clientesKit;
        int planoCredito = 0, planoDebito = 0;
    };
    std::optional<Reparo> reparo;
    void carregaReparo();
    // The credit and debit card plans of the parameter row (left as they are without one).
    void lePlanosCartao(int& credito, int& debito);
    // The kit's movements of a kit document, by its key.
    std::vector<KitRow> movimentosDoKit(std::int64_t idKitDocumento);
    // What the movements of the document being imported take from it (the import context).
    Documento documentoAtual() const;
    // The kit's movements of a document.
    std::vector<KitRow> movimentosDe(const KitRow& doc);
    std::optional<std::map<std::int64_t, std::vector<KitRow>>> porDocumento;

    ImportLinks l;
    ConferenciaTextos textos{l.central};
    // Reference values read once per file: the reasons' movement kinds and the plans' card fees.
    std::map<std::int64_t, int> tipos;
    std::map<int, db::Decimal> percentuais;
    // Transfer database.
    db::Statement kitMovimentos, kitMovimentosReparo, kitCliente;
    // Central database.
    db::Statement motivo, taxa, chave, insereMov, existeMovimento, documentoCentral, planosCartao,
        existeDespesa;
};

FinancialImport::Impl::Impl(ImportLinks links)
    : l(links),
      kitMovimentos(l.transfer,
                    " select mf.*, mc.dt_vencto1, mc.id_conta as CONTA_COMERCIO from mov_financeiro mf"
                    " inner join mov_nf_comercio mc on (mc.id_nf_comercio = mf.id_nf_comercio)"
                    " where mf.id_nf_comercio is not null and mf.ID_NF_COMERCIO =:ID_NF_COMERCIO"),
      kitMovimentosReparo(l.transfer,
                          " select mf.*, mc.dt_vencto1, mc.id_conta as CONTA_COMERCIO from mov_financeiro mf"
                          " inner join mov_nf_comercio mc on (mc.id_nf_comercio = mf.id_nf_comercio)"
                          " where mf.id_nf_comercio = :id"),
      kitCliente(l.transfer,
                 "select ID_DESTINATARIO_REMETENTE from mov_nf_comercio where id_nf_comercio = :id"),
      motivo(l.central, " SELECT tmf.id_tp_mov_financ, tmf.ds_historico  FROM TAB_MOTIVO_FINANC tmf "
                        " WHERE  tmf.id_motivo_financ = :id"),
      taxa(l.central, " select PO_DESPESA_COBRANCA from tab_plano_pagto where id_plano_pagto = :id"),
      chave(l.central, "execute procedure SP_GEN_MOV_FINANCEIRO_ID_PRY"),
      insereMov(l.central, db::insertSql("mov_financeiro", kColunas)),
      // A movement is identified by its document and its number; an empty number matches an empty one,
      // so that the repair never adds it twice.
      existeMovimento(l.central,
                      " select count(*) as qtde from mov_financeiro mf where mf.id_nf_comercio = :nf"
                      " and mf.no_documento is not distinct from :documento"),
      documentoCentral(l.central, "select ID_DESTINATARIO_REMETENTE, DT_VENCTO1, ID_CONTA, ID_TP_PAGTO,"
                                  " ID_PLANO_PAGTO from mov_nf_comercio where id_nf_comercio = :id"),
      planosCartao(l.central,
                   "select ID_PLANO_PAGTO_CAR_CREDITO, ID_PLANO_PAGTO_CAR_DEBITO from tab_parametro"),
      existeDespesa(l.central, "select id_pessoa from mov_financeiro"
                               " where id_pessoa is not distinct from :pessoa"
                               " and vl_documento is not distinct from :valor"
                               " and NO_DOCUMENTO is not distinct from :documento"
                               " and DT_EMISSAO is not distinct from :data"
                               " and id_atualiza_kit = :kit") {}

FinancialImport::FinancialImport(ImportLinks links) : impl_(std::make_unique<Impl>(links)) {}
FinancialImport::~FinancialImport() = default;

int FinancialImport::Impl::fc_IdMotivo(const db::Value& idMotivo) {
    if (idMotivo.isNull()) return 0;
    const std::int64_t id = idMotivo.asInt();
    if (const auto t = tipos.find(id); t != tipos.end()) return t->second;
    motivo.set("id", id).open();
    const int tipo = motivo.fetch() ? static_cast<int>(motivo.asInt("id_tp_mov_financ")) : 0;
    motivo.close();
    tipos.emplace(id, tipo);
    return tipo;
}

db::Decimal FinancialImport::Impl::percentualPlano(int idPlano) {
    if (const auto p = percentuais.find(idPlano); p != percentuais.end()) return p->second;
    taxa.set("id", idPlano).open();
    const db::Decimal p = taxa.fetch() ? taxa.field("PO_DESPESA_COBRANCA").asDecimal() : db::Decimal{};
    taxa.close();
    percentuais.emplace(idPlano, p);
    return p;
}

ColumnValues FinancialImport::Impl::valoresMovimento(const KitRow& mov, const Documento& d,
                                                     app::Interaction& ui) {
    static const ColumnSet colunas(kColunas);
    ColumnValues v(colunas); // every column not filled below stays empty
    for (const std::string& c : kCopiado)
        v.set(c, mov[c]);

    const int tipo = fc_IdMotivo(mov["ID_MOTIVO_FINANC"]);
    if (tipo == 0 && !d.reparo)
        ui.message(app::MessageKind::Plain, "", "Campo ID_TP_MOV_FINANC, erro chave estrangeira");
    v.set("ID_TP_MOV_FINANC", tipo);
    v.set("ID_PESSOA", d.cliente ? db::Value(*d.cliente) : mov["ID_PESSOA"]);
    v.set("ID_EMPRESA", d.idEmpresa ? db::Value(*d.idEmpresa) : mov["ID_EMPRESA"]);
    v.set("ID_NF_COMERCIO", d.idNf);
    v.set("ID_ATUALIZA_KIT", l.ctx.itIdAtualizaKit);
    v.set("vl_variacao_cambial", 0);
    v.set("DT_BAIXA", mov["DT_BAIXA"]);
    v.set("ID_CONTA", mov.asInt("ID_CONTA") != 0 ? mov["ID_CONTA"] : db::Value());
    const std::int64_t tipoPagto = mov.asInt("ID_TP_PAGTO");
    if (tipoPagto == kChequeA || tipoPagto == kChequeB)
        v.set("no_cheque", mov["NO_DOC_COBRANCA"]);
    else
        v.set("NO_DOC_COBRANCA", mov["NO_DOC_COBRANCA"]);
    for (const std::string& c : kCobranca)
        v.set(c, d.reparo ? mov[c] : seInformado(mov[c]));

    if (tipoPagto == kCartaoCredito || tipoPagto == kCartaoDebito) {
        // A card payment arrives open, due when the card company pays, into the company's account,
        // less the card company's fee.
        v.set("no_cheque", mov["NO_CHEQUE"]);
        if (d.vencto) v.set("DT_VENCTO", *d.vencto);
        v.set("DT_BAIXA", db::Value());
        if (d.conta != 0) v.set("ID_CONTA", d.conta);
        const int plano = tipoPagto == kCartaoDebito ? d.planoDebito : d.planoCredito;
        const db::Decimal percentual = percentualPlano(plano);
        if (db::Decimal{} < percentual) {
            const db::Decimal tarifa = taxaCartao(mov["VL_DOCUMENTO"].asDecimal(), percentual);
            v.set("VL_OUTRAS_REDUCOES", tarifa);
            v.set("VL_BAIXA", mov["VL_BAIXA"].asDecimal() - tarifa);
        }
    }
    return v;
}

void FinancialImport::Impl::insereMovimento(const KitRow& mov, const Documento& d) {
    insere(valoresMovimento(mov, d, l.ui));
}

void FinancialImport::Impl::insere(ColumnValues v) {
    if (const auto k = l.ctx.chaveSorteada("SP_GEN_MOV_FINANCEIRO_ID_PRY")) {
        v.set("ID_FINANCEIRO", *k);
    } else {
        chave.execute();
        v.set("ID_FINANCEIRO", chave.field("ID"));
    }
    v.bind(insereMov);
    insereMov.run();
}

FinancialImport::Impl::Documento FinancialImport::Impl::documentoAtual() const {
    const ImportContext& ctx = l.ctx;
    Documento d;
    d.idNf = ctx.itidNf;
    d.idEmpresa = ctx.idEmpresaPedido;
    if (ctx.itClienteNovo) d.cliente = ctx.idNovoCodigoCliente;
    d.vencto = ctx.it_DT_VENCTO1;
    d.conta = ctx.it_ID_CONTA_COMERCIO;
    d.planoDebito = ctx.it_ID_PLANO_PAGTO_CAR_DEBITO;
    d.planoCredito = ctx.it_ID_PLANO_PAGTO_CAR_CREDITO;
    return d;
}

std::vector<KitRow> FinancialImport::Impl::movimentosDe(const KitRow& doc) {
    if (!documentsInBlocks()) {
        kitMovimentos.set("ID_NF_COMERCIO", doc["ID_NF_COMERCIO"]);
        return todas(kitMovimentos);
    }
    // The movements of every document of the file, read once.
    return movimentosDoKit(doc.asInt("ID_NF_COMERCIO"));
}

std::vector<KitRow> FinancialImport::Impl::movimentosDoKit(std::int64_t idKitDocumento) {
    if (!documentsInBlocks()) {
        kitMovimentosReparo.set("id", idKitDocumento);
        return todas(kitMovimentosReparo);
    }
    if (!porDocumento)
        porDocumento = KitRow::grouped(
            l.transfer,
            " select mf.*, mc.dt_vencto1, mc.id_conta as CONTA_COMERCIO from mov_financeiro mf"
            " inner join mov_nf_comercio mc on (mc.id_nf_comercio = mf.id_nf_comercio)"
            " where mf.id_nf_comercio is not null",
            "ID_NF_COMERCIO");
    const auto g = porDocumento->find(idKitDocumento);
    return g == porDocumento->end() ? std::vector<KitRow>{} : g->second;
}

void FinancialImport::Impl::lePlanosCartao(int& credito, int& debito) {
    planosCartao.open();
    if (planosCartao.fetch()) {
        credito = static_cast<int>(planosCartao.asInt("ID_PLANO_PAGTO_CAR_CREDITO"));
        debito = static_cast<int>(planosCartao.asInt("ID_PLANO_PAGTO_CAR_DEBITO"));
    }
    planosCartao.close();
}

void FinancialImport::Impl::carregaReparo() {
    Reparo r;
    const std::vector<std::pair<std::string, db::Value>> viagem = {{"kit", l.ctx.itIdAtualizaKit}};
    for (KitRow& doc :
         KitRow::all(l.central,
                     "select ID_NF_COMERCIO, ID_DESTINATARIO_REMETENTE, DT_VENCTO1, ID_CONTA, ID_TP_PAGTO,"
                     " ID_PLANO_PAGTO from mov_nf_comercio where id_atualiza_kit = :kit",
                     viagem)) {
        const int id = static_cast<int>(doc.asInt("ID_NF_COMERCIO"));
        r.centrais.emplace(id, std::move(doc));
    }
    db::Statement q(l.central, "select mf.id_nf_comercio, mf.no_documento from mov_nf_comercio mc"
                               " inner join mov_financeiro mf on (mf.id_nf_comercio = mc.id_nf_comercio)"
                               " where mc.id_atualiza_kit = :kit");
    q.set("kit", l.ctx.itIdAtualizaKit).open();
    while (q.fetch())
        r.movimentos.emplace(static_cast<int>(q.asInt("id_nf_comercio")),
                             comparavel(q.field("no_documento")));
    q.close();
    db::Statement c(l.transfer, "select id_nf_comercio, ID_DESTINATARIO_REMETENTE from mov_nf_comercio");
    c.open();
    while (c.fetch())
        r.clientesKit.emplace(c.asInt("id_nf_comercio"), c.field("ID_DESTINATARIO_REMETENTE"));
    c.close();
    lePlanosCartao(r.planoCredito, r.planoDebito);
    reparo = std::move(r);
}

void FinancialImport::blocoMovimentos(const KitRow& doc, db::WorkBlock& bloco, db::WorkBlock::Key nf,
                                      app::Interaction& ui) {
    Impl& f = *impl_;
    const Impl::Documento d = f.documentoAtual();
    for (const KitRow& mov : f.movimentosDe(doc)) {
        const ColumnValues v = f.valoresMovimento(mov, d, ui);
        const db::WorkBlock::Key chave = bloco.generate("SP_GEN_MOV_FINANCEIRO_ID_PRY");
        bloco.insert("mov_financeiro", kColunas,
                     v.operands({{"ID_FINANCEIRO", chave}, {"ID_NF_COMERCIO", nf}}));
    }
}

std::vector<KitRow> FinancialImport::movimentos(const KitRow& doc) {
    return impl_->movimentosDe(doc);
}

void FinancialImport::Pc_InsertMovFinanceiro(const KitRow& doc) {
    Impl& f = *impl_;
    ImportContext& ctx = f.l.ctx;
    try {
        const std::vector<KitRow> movimentos = f.movimentosDe(doc);
        const Impl::Documento d = f.documentoAtual();
        for (const KitRow& mov : movimentos)
            f.insereMovimento(mov, d);
    } catch (const std::exception& e) {
        ctx.anotaFalha(falhaDe("MOV_FINANCEIRO", e));
        f.l.ui.message(app::MessageKind::Plain, "", "Erro na transferência de Financeiros");
        ctx.itKitFinalizado = false;
    }
}

void FinancialImport::pc_VerificaMovimentosFinanceiros(int idKitDocumento, int idCentralDocumento) {
    Impl& f = *impl_;
    const std::vector<KitRow> movimentos = f.movimentosDoKit(idKitDocumento);
    if (movimentos.empty()) return;

    // A document of the trip known when the file's import started is repaired from what was read then;
    // one written by this import (a document the file holds twice) is read as it stands.
    if (documentsInBlocks() && !f.reparo) f.carregaReparo();
    Impl::Reparo* lido = f.reparo && f.reparo->centrais.count(idCentralDocumento) ? &*f.reparo : nullptr;

    // The import context holds the values of the last document imported as new; this document's own
    // customer, card due date and card account are those its central header was written with.
    Impl::Documento d;
    d.idNf = idCentralDocumento;
    d.reparo = true;
    std::optional<KitRow> central;
    db::Value clienteKit;
    if (lido) {
        central = lido->centrais.at(idCentralDocumento);
        if (const auto c = lido->clientesKit.find(idKitDocumento); c != lido->clientesKit.end())
            clienteKit = c->second;
        d.planoCredito = lido->planoCredito;
        d.planoDebito = lido->planoDebito;
    } else {
        f.documentoCentral.set("id", idCentralDocumento).open();
        if (f.documentoCentral.fetch()) central = KitRow::of(f.documentoCentral);
        f.documentoCentral.close();
        f.kitCliente.set("id", idKitDocumento).open();
        if (f.kitCliente.fetch()) clienteKit = f.kitCliente.field(0);
        f.kitCliente.close();
        f.lePlanosCartao(d.planoCredito, d.planoDebito);
    }
    if (central) {
        // A customer registered on the road: the document names the new central customer.
        if (!central->isNull("ID_DESTINATARIO_REMETENTE") &&
            (*central)["ID_DESTINATARIO_REMETENTE"] != clienteKit)
            d.cliente = static_cast<int>(central->asInt("ID_DESTINATARIO_REMETENTE"));
        // The card rule's due date and account, only where the first import applied them: the card plan
        // written into the document, an account other than the kit's.
        const std::int64_t tipoPagto = central->asInt("ID_TP_PAGTO");
        if (tipoPagto == kCartaoCredito || tipoPagto == kCartaoDebito) {
            int& plano = tipoPagto == kCartaoDebito ? d.planoDebito : d.planoCredito;
            if (plano != 0 && central->asInt("ID_PLANO_PAGTO") == plano) {
                if (!central->isNull("DT_VENCTO1")) d.vencto = (*central)["DT_VENCTO1"].asDate();
            } else {
                plano = 0; // no plan then: no card fee now either
            }
            const std::int64_t contaKit = movimentos.front().asInt("CONTA_COMERCIO");
            if (!central->isNull("ID_CONTA") && central->asInt("ID_CONTA") != contaKit)
                d.conta = static_cast<int>(central->asInt("ID_CONTA"));
        }
    }

    for (const KitRow& mov : movimentos) {
        bool existe = false;
        if (lido) {
            existe = lido->movimentos.count({idCentralDocumento, comparavel(mov["NO_DOCUMENTO"])}) > 0;
        } else {
            f.existeMovimento.set("nf", idCentralDocumento).set("documento", mov["NO_DOCUMENTO"]).open();
            existe = f.existeMovimento.fetch() && f.existeMovimento.asInt("qtde") > 0;
            f.existeMovimento.close();
        }
        if (existe) continue;
        f.insereMovimento(mov, d);
        f.l.central.commitRetaining();
        if (lido) lido->movimentos.emplace(idCentralDocumento, comparavel(mov["NO_DOCUMENTO"]));
    }
}

ColumnValues FinancialImport::Impl::valoresDespesa(const KitRow& mov) const {
    static const ColumnSet colunas(kColunas);
    ColumnValues v(colunas); // every column not filled below stays empty
    for (const std::string& c : kDespesaCopiado)
        v.set(c, mov[c]);
    for (const std::string& c : kDespesaSeInformado)
        v.set(c, seInformado(mov[c]));
    v.set("ID_ATUALIZA_KIT", l.ctx.itIdAtualizaKit);
    return v;
}

std::vector<KitRow> FinancialImport::Impl::despesasNovas(const std::vector<KitRow>& despesas) {
    std::vector<KitRow> novas;
    // The trip's central movements, read once (compared as the engine compares them); an expense the
    // file holds twice is written once.
    auto chave = [](const db::Value& pessoa, const db::Value& valor, const db::Value& documento,
                    const db::Value& data) {
        return comparavel(pessoa) + '|' + comparavel(valor) + '|' + comparavel(documento) + '|' +
               comparavel(data);
    };
    std::set<std::string> existentes;
    db::Statement q(l.central, "select id_pessoa, vl_documento, NO_DOCUMENTO, DT_EMISSAO from mov_financeiro"
                               " where id_atualiza_kit = :kit");
    q.set("kit", l.ctx.itIdAtualizaKit).open();
    while (q.fetch())
        existentes.insert(chave(q.field("id_pessoa"), q.field("vl_documento"), q.field("NO_DOCUMENTO"),
                                q.field("DT_EMISSAO")));
    q.close();
    for (const KitRow& mov : despesas)
        if (existentes
                .insert(chave(mov["ID_PESSOA"], mov["VL_DOCUMENTO"], mov["NO_DOCUMENTO"], mov["DT_EMISSAO"]))
                .second)
            novas.push_back(mov);
    return novas;
}

bool FinancialImport::Impl::despesa(const KitRow& mov) {
    const std::string nome = "Despesa do kit (documento " + app::trimmed(mov.asText("NO_DOCUMENTO")) +
                             ", valor " + mov.asText("VL_DOCUMENTO") + ")";
    if (const auto f = textos.confere("MOV_FINANCEIRO", mov)) {
        recusaRegistro(l, nome, *f);
        return false;
    }
    return gravaRegistro(l, nome, "MOV_FINANCEIRO", [&] { insere(valoresDespesa(mov)); });
}

void FinancialImport::Impl::insereDespesasEmBlocos(const std::vector<KitRow>& despesas) {
    // 2 statements per expense; blocks of this size are already past the point where the round trips
    // stop counting.
    constexpr std::size_t kPorBloco = 32;
    std::optional<db::WorkBlockSender> proprio;
    for (std::size_t de = 0; de < despesas.size(); de += kPorBloco) {
        const std::size_t ate = std::min(despesas.size(), de + kPorBloco);
        if (ate - de > 1) {
            db::WorkBlockSender& blocos = remetente(l, proprio);
            db::WorkBlock b;
            for (std::size_t i = de; i < ate; ++i) {
                const db::WorkBlock::Key k = b.generate("SP_GEN_MOV_FINANCEIRO_ID_PRY");
                b.insert("mov_financeiro", kColunas,
                         valoresDespesa(despesas[i]).operands({{"ID_FINANCEIRO", k}}));
            }
            try {
                if (blocos.fits(b)) {
                    const db::WorkBlockSender::Outcome r = blocos.attempt(b);
                    if (!r.failed) continue;
                    for (std::size_t k = 0; k < r.keys.size() && r.keys[k]; ++k)
                        l.ctx.chavesSorteadas.emplace_back(b.procedure(db::WorkBlock::Key{k}), *r.keys[k]);
                }
            } catch (const std::exception&) {
                // Nothing of the block was written: the expenses go one by one and tell what failed.
            }
        }
        // One by one, each expense a record of its own: one the central database refuses is left out and
        // noted, and the others go in.
        for (std::size_t i = de; i < ate; ++i)
            despesa(despesas[i]);
        l.ctx.chavesSorteadas.clear();
    }
}

void FinancialImport::Pc_InsertDepesas() {
    Impl& f = *impl_;
    const std::vector<KitRow> despesas = KitRow::all(
        f.l.transfer,
        "select * from mov_financeiro where id_nf_comercio is null and  ID_TP_MOV_FINANC in (1,3,5)");
    if (documentsInBlocks()) {
        const std::vector<KitRow> novas = f.despesasNovas(despesas);
        f.insereDespesasEmBlocos(novas);
        if (!novas.empty()) f.l.central.commitRetaining();
        return;
    }
    int inseridas = 0;
    for (const KitRow& mov : despesas) {
        db::Statement& q = f.existeDespesa;
        q.set("pessoa", mov["ID_PESSOA"])
            .set("valor", mov["VL_DOCUMENTO"])
            .set("documento", mov["NO_DOCUMENTO"])
            .set("data", mov["DT_EMISSAO"])
            .set("kit", f.l.ctx.itIdAtualizaKit);
        q.open();
        const bool existe = q.fetch();
        q.close();
        if (existe) continue;
        if (f.despesa(mov)) ++inseridas;
    }
    if (inseridas > 0) f.l.central.commitRetaining();
}

} // namespace intake
