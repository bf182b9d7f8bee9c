// Financial movements of a received file: those of each new sales document (with the head office's
// card rule and fee), the repair of the movements a document already imported lacks, and the expenses.
#include "intake/financials.h"

#include "intake/card_fee.h"

#include "db/inserter.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace intake {

namespace {

constexpr int kChequeA = -5, kChequeB = -6, kCartaoCredito = -8, kCartaoDebito = -9;

const std::vector<std::string> kColunas = {"ID_FINANCEIRO",
                                           "DT_EMISSAO",
                                           "NO_DOCUMENTO",
                                           "ID_PESSOA",
                                           "ID_TP_MOV_FINANC",
                                           "DT_VENCTO",
                                           "VL_DOCUMENTO",
                                           "ID_MOTIVO_FINANC",
                                           "DS_HISTORICO",
                                           "DT_BAIXA",
                                           "VL_BAIXA",
                                           "ID_TP_COBRANCA",
                                           "NO_DOC_COBRANCA",
                                           "ID_EMPRESA",
                                           "ID_TP_PAGTO",
                                           "ID_NF_COMERCIO",
                                           "VL_IRRF",
                                           "VL_DESCONTO",
                                           "VL_MULTA",
                                           "VL_JUROS",
                                           "ID_CONTA",
                                           "VL_OUTROS",
                                           "VL_ABATIMENTO",
                                           "VL_OUTRAS_REDUCOES",
                                           "VL_MONETARIA",
                                           "VL_OUTROS_ACRESCIMOS",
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
                                           "ID_SITUACAO_COBRANCA",
                                           "VL_PIS_RETIDO",
                                           "VL_COFINS_RETIDO",
                                           "VL_CS_RETIDO",
                                           "cd_edi_banco",
                                           "ID_ATUALIZA_KIT",
                                           "DH_LOG_INC",
                                           "vl_variacao_cambial",
                                           "no_cheque"};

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
    // What the movements of the document being imported take from it (the import context).
    Documento documentoAtual() const;
    // The kit's movements of a document.
    std::vector<KitRow> movimentosDe(const KitRow& doc);
    std::optional<std::map<std::int64_t, std::vector<KitRow>>> porDocumento;

    ImportLinks l;
    // Reference values read once per file: the reasons' movement kinds and the plans' card fees.
    std::map<std::int64_t, int> tipos;
    std::map<int, db::Decimal> percentuais;
    // Transfer database.
    db::Statement kitMovimentos, kitMovimentosReparo, kitCliente;
    // Central database.
    db::Statement motivo, taxa, chave, insere, existeMovimento, documentoCentral, planosCartao, existeDespesa;
};

FinancialImport::Impl::Impl(ImportLinks links)
    : l(links),
      kitMovimentos(l.transfer,
                    " select mf.*, mc.dt_vencto1, mc.id_conta as CONTA_COMERCIO from mov_financeiro mf"
                    " inner join mov_nf_comercio mc on (mc.id_nf_comercio = mf.id_nf_comercio)"
                    " where mf.id_nf_comercio is not null and mf.ID_NF_COMERCIO =:ID_NF_COMERCIO"),
      kitMovimentosReparo(l.transfer, " select mf.* from mov_financeiro mf where mf.id_nf_comercio = :id"),
      kitCliente(l.transfer,
                 "select ID_DESTINATARIO_REMETENTE from mov_nf_comercio where id_nf_comercio = :id"),
      motivo(l.central, " SELECT tmf.id_tp_mov_financ, tmf.ds_historico  FROM TAB_MOTIVO_FINANC tmf "
                        " WHERE  tmf.id_motivo_financ = :id"),
      taxa(l.central, " select PO_DESPESA_COBRANCA from tab_plano_pagto where id_plano_pagto = :id"),
      chave(l.central, "execute procedure SP_GEN_MOV_FINANCEIRO_ID_PRY"),
      insere(l.central, db::insertSql("mov_financeiro", kColunas)),
      // A movement is identified by its document and its number; an empty number matches an empty one,
      // so that the repair never adds it twice.
      existeMovimento(l.central,
                      " select count(*) as qtde from mov_financeiro mf where mf.id_nf_comercio = :nf"
                      " and mf.no_documento is not distinct from :documento"),
      documentoCentral(l.central, "select ID_DESTINATARIO_REMETENTE, DT_VENCTO1, ID_CONTA, ID_TP_PAGTO"
                                  " from mov_nf_comercio where id_nf_comercio = :id"),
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

ColumnValues FinancialImport::Impl::valoresMovimento(const KitRow& mov, const Documento& d, app::Interaction& ui) {
    static const ColumnSet colunas(kColunas);
    ColumnValues v(colunas); // every column not filled below stays empty
    for (const std::string& c : kCopiado)
        v.set(c, mov[c]);

    const int tipo = fc_IdMotivo(mov["ID_MOTIVO_FINANC"]);
    if (tipo == 0 && !d.reparo) ui.message(app::MessageKind::Plain, "", "Campo ID_TP_MOV_FINANC, erro chave estrangeira");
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
    ColumnValues v = valoresMovimento(mov, d, l.ui);
    if (const auto k = l.ctx.chaveSorteada("SP_GEN_MOV_FINANCEIRO_ID_PRY")) {
        v.set("ID_FINANCEIRO", *k);
    } else {
        chave.execute();
        v.set("ID_FINANCEIRO", chave.field("ID"));
    }
    v.bind(insere);
    insere.run();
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
    if (!porDocumento)
        porDocumento = KitRow::grouped(l.transfer,
                                       " select mf.*, mc.dt_vencto1, mc.id_conta as CONTA_COMERCIO from mov_financeiro mf"
                                       " inner join mov_nf_comercio mc on (mc.id_nf_comercio = mf.id_nf_comercio)"
                                       " where mf.id_nf_comercio is not null",
                                       "ID_NF_COMERCIO");
    const auto g = porDocumento->find(doc.asInt("ID_NF_COMERCIO"));
    return g == porDocumento->end() ? std::vector<KitRow>{} : g->second;
}

void FinancialImport::blocoMovimentos(const KitRow& doc, db::WorkBlock& bloco, db::WorkBlock::Key nf,
                                      app::Interaction& ui) {
    Impl& f = *impl_;
    const Impl::Documento d = f.documentoAtual();
    for (const KitRow& mov : f.movimentosDe(doc)) {
        const ColumnValues v = f.valoresMovimento(mov, d, ui);
        const db::WorkBlock::Key chave = bloco.generate("SP_GEN_MOV_FINANCEIRO_ID_PRY");
        bloco.insert("mov_financeiro", kColunas, v.operands({{"ID_FINANCEIRO", chave}, {"ID_NF_COMERCIO", nf}}));
    }
}

void FinancialImport::Pc_InsertMovFinanceiro(const KitRow& doc) {
    Impl& f = *impl_;
    ImportContext& ctx = f.l.ctx;
    try {
        const std::vector<KitRow> movimentos = f.movimentosDe(doc);
        const Impl::Documento d = f.documentoAtual();
        for (const KitRow& mov : movimentos)
            f.insereMovimento(mov, d);
    } catch (const std::exception&) {
        f.l.ui.message(app::MessageKind::Plain, "", "Erro na transferência de Financeiros");
        ctx.itKitFinalizado = false;
    }
}

void FinancialImport::pc_VerificaMovimentosFinanceiros(int idKitDocumento, int idCentralDocumento) {
    Impl& f = *impl_;
    f.kitMovimentosReparo.set("id", idKitDocumento);
    const std::vector<KitRow> movimentos = todas(f.kitMovimentosReparo);
    if (movimentos.empty()) return;

    // The import context holds the values of the last document imported as new; this document's own
    // customer, card due date and card account are those its central header was written with.
    Impl::Documento d;
    d.idNf = idCentralDocumento;
    d.reparo = true;
    f.documentoCentral.set("id", idCentralDocumento).open();
    std::optional<KitRow> central;
    if (f.documentoCentral.fetch()) central = KitRow::of(f.documentoCentral);
    f.documentoCentral.close();
    f.kitCliente.set("id", idKitDocumento).open();
    const db::Value clienteKit = f.kitCliente.fetch() ? f.kitCliente.field(0) : db::Value();
    f.kitCliente.close();
    f.planosCartao.open();
    if (f.planosCartao.fetch()) {
        d.planoCredito = static_cast<int>(f.planosCartao.asInt("ID_PLANO_PAGTO_CAR_CREDITO"));
        d.planoDebito = static_cast<int>(f.planosCartao.asInt("ID_PLANO_PAGTO_CAR_DEBITO"));
    }
    f.planosCartao.close();
    if (central) {
        // A customer registered on the road: the document names the new central customer.
        if (!central->isNull("ID_DESTINATARIO_REMETENTE") &&
            (*central)["ID_DESTINATARIO_REMETENTE"] != clienteKit)
            d.cliente = static_cast<int>(central->asInt("ID_DESTINATARIO_REMETENTE"));
        const std::int64_t tipoPagto = central->asInt("ID_TP_PAGTO");
        if (tipoPagto == kCartaoCredito || tipoPagto == kCartaoDebito) {
            if (!central->isNull("DT_VENCTO1")) d.vencto = (*central)["DT_VENCTO1"].asDate();
            d.conta = static_cast<int>(central->asInt("ID_CONTA"));
        }
    }

    for (const KitRow& mov : movimentos) {
        f.existeMovimento.set("nf", idCentralDocumento).set("documento", mov["NO_DOCUMENTO"]).open();
        const bool existe = f.existeMovimento.fetch() && f.existeMovimento.asInt("qtde") > 0;
        f.existeMovimento.close();
        if (existe) continue;
        f.insereMovimento(mov, d);
        f.l.central.commitRetaining();
    }
}

void FinancialImport::Pc_InsertDepesas() {
    Impl& f = *impl_;
    const std::vector<KitRow> despesas = KitRow::all(
        f.l.transfer,
        "select * from mov_financeiro where id_nf_comercio is null and  ID_TP_MOV_FINANC in (1,3,5)");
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

        db::Statement& ins = f.insere;
        ins.clearParams();
        for (const std::string& c : kDespesaCopiado)
            ins.set(c, mov[c]);
        for (const std::string& c : kDespesaSeInformado)
            ins.set(c, seInformado(mov[c]));
        f.chave.execute();
        ins.set("ID_FINANCEIRO", f.chave.field("ID"));
        ins.set("ID_ATUALIZA_KIT", f.l.ctx.itIdAtualizaKit);
        ins.run();
        ++inseridas;
    }
    if (inseridas > 0) f.l.central.commitRetaining();
}

} // namespace intake
