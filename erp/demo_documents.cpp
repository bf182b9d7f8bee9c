// The demo's documents and their numbering: printers, models, series, natures of operation, number blocks.
#include "erp/demo_writer.h"

#include <string>

namespace erp::demo_fill {

// Writes the fixed document setup in a single transaction: printers, document types, document
// models, note situations, financial reasons, natures of operation and option lists. The rows
// point at each other by key. Models name printers 1 and 2 and document types 1 to 3. Natures name
// models, series and reasons 1 to 3. Changing a key here means changing every row that refers to
// it.
void DemoWriter::documentSetup() {
    // Every inserter below writes through this one transaction, and all rows are committed
    // together at the end of the method.
    db::Transaction tx(conn_);
    Inserter printers(tx, "FIX_IMPRESSORA",
                      {"ID_IMPRESSORA", "NM_IMPRESSORA", "CD_RESET", "CD_10CPI", "CD_12CPI", "CD_20CPI",
                       "CD_EXPANDIDO", "CD_DESEXPANDIDO", "CD_ENFANTIZADO", "CD_DESENFANTIZADO", "CD_NEGRITO",
                       "CD_DESNEGRITO", "CD_8LPI", "CD_6LPI", "CD_15CPI", "CD_17CPI"});
    // Printer 1 carries a full set of control sequences, each written as comma-separated byte
    // values. Model kModelNf refers to it both by key and by name.
    printers.row({{"ID_IMPRESSORA", 1},
                  {"NM_IMPRESSORA", "Matricial 80 colunas"},
                  {"CD_RESET", "27,64"},
                  {"CD_10CPI", "27,80"},
                  {"CD_12CPI", "27,77"},
                  {"CD_20CPI", "27,15"},
                  {"CD_EXPANDIDO", "27,87,1"},
                  {"CD_DESEXPANDIDO", "27,87,0"},
                  {"CD_ENFANTIZADO", "27,69"},
                  {"CD_DESENFANTIZADO", "27,70"},
                  {"CD_NEGRITO", "27,71"},
                  {"CD_DESNEGRITO", "27,72"},
                  {"CD_8LPI", "27,48"},
                  {"CD_6LPI", "27,50"},
                  {"CD_15CPI", "27,103"},
                  {"CD_17CPI", "15"}});
    // Printer 2 gives only its name and reset sequence; the other columns are not part of this
    // row. Model kModelPedido uses this printer.
    printers.row({{"ID_IMPRESSORA", 2}, {"NM_IMPRESSORA", "Térmica portátil 80 mm"}, {"CD_RESET", "27,64"}});

    Inserter docTypes(tx, "FIX_TP_DOCUMENTO", {"ID_TP_DOCUMENTO", "DS_TP_DOCUMENTO"});
    docTypes.row({{"ID_TP_DOCUMENTO", 1}, {"DS_TP_DOCUMENTO", "Nota Fiscal"}});
    docTypes.row({{"ID_TP_DOCUMENTO", 2}, {"DS_TP_DOCUMENTO", "Pedido de Venda"}});
    docTypes.row({{"ID_TP_DOCUMENTO", 3}, {"DS_TP_DOCUMENTO", "Nota Fiscal Eletrônica"}});

    Inserter models(tx, "FIX_MODELO_DOC",
                    {"ID_MODELO_DOC", "CD_MODELO_DOC", "DS_MODELO_DOC", "QT_MAX_ITEM", "QT_MAX_PARCELA",
                     "NM_IMPRESSORA", "QT_COPIAS", "ID_IMPRESSORA", "QT_MAX_SERVICO", "QT_LINHAS_CABECALHO",
                     "VL_MARGEM_SUPERIOR", "VL_MARGEM_ESQUERDA", "TP_IMPRESSORA", "NM_CLIENTE",
                     "ID_TP_DOCUMENTO"});
    // The invoice model allows 30 items and 6 installments per document and prints one copy on
    // printer 1. It belongs to document type 1.
    models.row({{"ID_MODELO_DOC", demo::kModelNf},
                {"CD_MODELO_DOC", "01"},
                {"DS_MODELO_DOC", "Nota Fiscal Modelo 1/1A"},
                {"QT_MAX_ITEM", 30},
                {"QT_MAX_PARCELA", 6},
                {"NM_IMPRESSORA", "Matricial 80 colunas"},
                {"QT_COPIAS", 1},
                {"ID_IMPRESSORA", 1},
                {"QT_MAX_SERVICO", 0},
                {"QT_LINHAS_CABECALHO", 12},
                {"VL_MARGEM_SUPERIOR", dec("0.50")},
                {"VL_MARGEM_ESQUERDA", dec("0.30")},
                {"TP_IMPRESSORA", "M"},
                {"ID_TP_DOCUMENTO", 1}});
    // The order model prints two copies on printer 2. NM_IMPRESSORA repeats the printer's name as
    // text, so renaming a printer above also means changing that name here.
    models.row({{"ID_MODELO_DOC", demo::kModelPedido},
                {"CD_MODELO_DOC", "PV"},
                {"DS_MODELO_DOC", "Pedido de Venda"},
                {"QT_MAX_ITEM", 60},
                {"QT_MAX_PARCELA", 6},
                {"NM_IMPRESSORA", "Térmica portátil 80 mm"},
                {"QT_COPIAS", 2},
                {"ID_IMPRESSORA", 2},
                {"QT_MAX_SERVICO", 0},
                {"QT_LINHAS_CABECALHO", 6},
                {"VL_MARGEM_SUPERIOR", dec("0")},
                {"VL_MARGEM_ESQUERDA", dec("0")},
                {"TP_IMPRESSORA", "T"},
                {"ID_TP_DOCUMENTO", 2}});
    // Model 55 sets no printer, copies or margins. Natures kNatRemessa, kNatRetorno and
    // kNatConsumidor use it as both their model and their fiscal model. No model row sets
    // NM_CLIENTE, although it is one of the listed columns.
    models.row({{"ID_MODELO_DOC", 55},
                {"CD_MODELO_DOC", "55"},
                {"DS_MODELO_DOC", "Nota Fiscal Eletrônica"},
                {"QT_MAX_ITEM", 990},
                {"QT_MAX_PARCELA", 12},
                {"ID_TP_DOCUMENTO", 3}});

    // Situations get keys 1 to 6 in the order of the array.
    Inserter situations(tx, "FIX_ST_NF", {"ID_ST_NF", "NM_ST_NF"});
    const char* situationNames[] = {"Aberto",    "Pendente", "Emitido",
                                    "Cancelado", "Faturado", "Em processamento"};
    // The loop bound 6 must match the length of situationNames; adding a name without raising the
    // bound leaves it out.
    for (int i = 0; i < 6; ++i)
        situations.row({{"ID_ST_NF", i + 1}, {"NM_ST_NF", situationNames[i]}});

    // Reasons the sellers may use (expenses and sales) and those of the natures below.
    Inserter reasons(
        tx, "TAB_MOTIVO_FINANC",
        {"ID_MOTIVO_FINANC", "DS_MOTIVO_FINANC", "DS_HISTORICO", "ID_TP_MOV_FINANC", "ST_USO_VENDEDOR"});
    // The kind is written as given: the three sales reasons have kind 2, travel expenses kind 3
    // and rent kind 1. Reasons 3 and 8 are the ones sellers may not use, and the natures below
    // refer to reasons 1, 2 and 3.
    struct Reason {
        int id;
        const char *name, *history;
        int kind;
        bool seller;
    };
    for (const Reason& r : {Reason{1, "Venda de mercadorias", "Venda conforme nota fiscal", 2, true},
                            Reason{2, "Venda por pedido", "Venda conforme pedido", 2, true},
                            Reason{3, "Bonificação a cliente", "Bonificação de mercadorias", 2, false},
                            Reason{4, "Combustível", "Abastecimento do veículo", 3, true},
                            Reason{5, "Alimentação na viagem", "Refeição do vendedor", 3, true},
                            Reason{6, "Hospedagem", "Pernoite em hotel", 3, true},
                            Reason{7, "Pedágio", "Pedágio na rodovia", 3, true},
                            Reason{8, "Aluguel do depósito", "Aluguel mensal", 1, false},
                            Reason{9, "Manutenção do veículo", "Borracharia e oficina", 3, true}}) {
        reasons.row({{"ID_MOTIVO_FINANC", r.id},
                     {"DS_MOTIVO_FINANC", r.name},
                     {"DS_HISTORICO", r.history},
                     {"ID_TP_MOV_FINANC", r.kind},
                     {"ST_USO_VENDEDOR", flag(r.seller)}});
    }

    Inserter natures(tx, "TAB_NAT_OPERACAO",
                     {"ID_NAT_OPERACAO",
                      "NM_NATUREZA_INTERNO",
                      "CD_INTERNO",
                      "CD_CFOP",
                      "NM_CFOP",
                      "ST_FINANCEIRO",
                      "ST_TRIB_ICMS",
                      "ST_TRIB_IPI",
                      "ID_MOTIVO_FINANC",
                      "ID_TP_MOV_ESTOQUE",
                      "TX_MSG_FISCO",
                      "ID_MODELO_DOC",
                      "DS_SERIE_NF",
                      "TX_OBSERVACOES",
                      "ID_MODELO_DOC_FISCAL",
                      "DS_ESPECIE",
                      "DS_MARCA",
                      "ID_TP_FRETE",
                      "ID_CLASSE_OPERACAO",
                      "ST_CALCULAR_IMPOSTOS",
                      "ST_SOMAR_ICMS",
                      "TX_FINAL",
                      "ST_COMPRA",
                      "ST_COMERCIAL",
                      "ST_OPERACIONAL",
                      "ST_REMESSA",
                      "ST_RETORNO"});
    // fiscalModel is a Value rather than an int so that the order natures can pass nullptr for
    // ID_MODELO_DOC_FISCAL. financial sets ST_FINANCEIRO, and shipment and giveBack drive
    // ST_REMESSA, ST_RETORNO and ST_OPERACIONAL.
    struct Nature {
        int id;
        const char *name, *code, *cfop, *cfopName;
        int model;
        const char* series;
        Value fiscalModel;
        int reason;
        bool financial, shipment, giveBack;
    };
    // The rows fill the fields in declaration order. For example, kNatBonificacao uses the order
    // model and series, has no fiscal model, uses reason 3 (not for sellers) and is not financial.
    const Nature list[] = {
        {demo::kNatNf, "Venda dentro do estado", "VDE", "5102", "Venda de mercadoria", demo::kModelNf,
         demo::kSeriesNf, 1, 1, true, false, false},
        {demo::kNatNfFora, "Venda fora do estado", "VFE", "6102", "Venda de mercadoria", demo::kModelNf,
         demo::kSeriesNf, 1, 1, true, false, false},
        {demo::kNatPedido, "Pedido de venda", "PED", "5102", "Venda de mercadoria", demo::kModelPedido,
         demo::kSeriesPedido, nullptr, 2, true, false, false},
        {demo::kNatPedidoNfe, "Pedido para NF-e", "PNF", "5102", "Venda de mercadoria", demo::kModelPedido,
         demo::kSeriesPedido, nullptr, 2, true, false, false},
        {demo::kNatBonificacao, "Pedido de bonificação", "BON", "5910", "Remessa em bonificação",
         demo::kModelPedido, demo::kSeriesPedido, nullptr, 3, false, false, false},
        {demo::kNatRemessa, "Remessa para venda fora do estabelecimento", "REM", "5904",
         "Remessa p/ venda fora estab.", 55, "1", 55, 1, false, true, false},
        {demo::kNatRetorno, "Retorno de remessa para venda", "RET", "1904", "Retorno de remessa", 55, "1", 55,
         1, false, false, true},
        {demo::kNatConsumidor, "Venda a consumidor final (balcão)", "VCF", "5405", "Venda ao consumidor", 55,
         "1", 55, 1, true, false, false},
    };
    // Most columns are the same for every nature. The stock movement kind is 1 only for the return
    // (giveBack) and 2 for all others. ST_OPERACIONAL is flag(true) for kNatRemessa and
    // kNatRetorno alone, because only they set shipment or giveBack.
    for (const Nature& n : list) {
        natures.row(
            {{"ID_NAT_OPERACAO", n.id},
             {"NM_NATUREZA_INTERNO", n.name},
             {"CD_INTERNO", n.code},
             {"CD_CFOP", n.cfop},
             {"NM_CFOP", n.cfopName},
             {"ST_FINANCEIRO", flag(n.financial)},
             {"ST_TRIB_ICMS", "S"},
             {"ST_TRIB_IPI", "N"},
             {"ID_MOTIVO_FINANC", n.reason},
             {"ID_TP_MOV_ESTOQUE", n.giveBack ? 1 : 2},
             {"TX_MSG_FISCO", "Documento emitido por empresa optante pelo regime normal de apuração."},
             {"ID_MODELO_DOC", n.model},
             {"DS_SERIE_NF", n.series},
             {"TX_OBSERVACOES", "Mercadoria entregue em veículo próprio da empresa."},
             {"ID_MODELO_DOC_FISCAL", n.fiscalModel},
             {"DS_ESPECIE", "Volumes"},
             {"DS_MARCA", "Águia D'Oeste"},
             {"ID_TP_FRETE", 0},
             {"ID_CLASSE_OPERACAO", 1},
             {"ST_CALCULAR_IMPOSTOS", "S"},
             {"ST_SOMAR_ICMS", "N"},
             {"TX_FINAL", "Obrigado pela preferência!"},
             {"ST_COMPRA", "N"},
             {"ST_COMERCIAL", "S"},
             {"ST_OPERACIONAL", flag(n.shipment || n.giveBack)},
             {"ST_REMESSA", flag(n.shipment)},
             {"ST_RETORNO", flag(n.giveBack)}});
    }

    // List 64 holds the occurrence reasons; list 12 is another list the kits never receive.
    Inserter options(tx, "TAB_OPCAO_TABELA",
                     {"ID_OPCAO_TABELA", "DS_OPCAO_TABELA", "ID_TABELA", "CD_OPCAO_TABELA", "DS_OBS"});
    // These six texts go to list 64 with option keys 1 to 6. Each code is padded(option, 2) of its
    // key.
    const char* reasonsOfVisit[] = {
        "Cliente fechado",    "Sem estoque no cliente",  "Preço acima da concorrência",
        "Visita de cortesia", "Reclamação de qualidade", "Cliente pediu retorno na próxima semana"};
    // option keeps counting across both lists so that ID_OPCAO_TABELA stays unique. The two
    // list-12 rows therefore get keys 7 and 8.
    int option = 0;
    for (const char* r : reasonsOfVisit)
        options.row({{"ID_OPCAO_TABELA", ++option},
                     {"DS_OPCAO_TABELA", r},
                     {"ID_TABELA", 64},
                     {"CD_OPCAO_TABELA", padded(option, 2)}});
    options.row({{"ID_OPCAO_TABELA", ++option},
                 {"DS_OPCAO_TABELA", "Pessoa física"},
                 {"ID_TABELA", 12},
                 {"CD_OPCAO_TABELA", "F"}});
    options.row({{"ID_OPCAO_TABELA", ++option},
                 {"DS_OPCAO_TABELA", "Pessoa jurídica"},
                 {"ID_TABELA", 12},
                 {"CD_OPCAO_TABELA", "J"},
                 {"DS_OBS", "Empresas com CNPJ"}});
    tx.commit();
}

// Writes the free number blocks. For each of the two models it writes kBlocksPerModelUnit * scale
// blocks of numbersPerBlock(scale) numbers, numbered consecutively from 1 with no gaps and no
// overlaps. At scale 1, size is 500: invoice blocks 1–500, 501–1000, 1001–1500 and 1501–2000 get
// keys 1–4, and order blocks with the same ranges get keys 5–8. At scale 41, size is 500 * (80 /
// 40) = 1000, and there are 164 blocks per model.
void DemoWriter::numberBlocks() {
    db::Transaction tx(conn_);
    Inserter blocks(tx, "MOV_NUMERA_KIT",
                    {"ID_NUMERA_KIT", "ID_EMPRESA", "ID_MODELO_DOC", "DS_SERIE_NF", "NO_PRIMEIRO_NUM",
                     "NO_ULTIMO_NUM", "QT_NUMEROS", "ID_NAT_OPERACAO"});
    // key runs across both models so that ID_NUMERA_KIT is unique over the table. The number
    // ranges, in contrast, restart at 1 for each model, because each model has its own series.
    int key = 0;
    const int size = DemoShape::numbersPerBlock(scale_);
    for (int model : {demo::kModelNf, demo::kModelPedido}) {
        for (int b = 0; b < DemoShape::kBlocksPerModelUnit * scale_; ++b) {
            // Block b covers first through first + size - 1. For example, b = 2 at size 500 gives
            // 1001–1500.
            const int first = 1 + b * size;
            // The model decides the series and the nature. Invoice blocks get kSeriesNf and
            // kNatNf; order blocks get kSeriesPedido and kNatPedido. Every block is written for
            // kCompany, including the order blocks.
            blocks.row({{"ID_NUMERA_KIT", ++key},
                        {"ID_EMPRESA", demo::kCompany},
                        {"ID_MODELO_DOC", model},
                        {"DS_SERIE_NF", model == demo::kModelNf ? demo::kSeriesNf : demo::kSeriesPedido},
                        {"NO_PRIMEIRO_NUM", first},
                        {"NO_ULTIMO_NUM", first + size - 1},
                        {"QT_NUMEROS", size},
                        {"ID_NAT_OPERACAO", model == demo::kModelNf ? demo::kNatNf : demo::kNatPedido}});
        }
    }
    // The blocks become visible only with this commit, together as one unit.
    tx.commit();
}

} // namespace erp::demo_fill
