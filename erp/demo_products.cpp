// The demo's products and their taxes: origins, ICMS groups and rules, NCM codes, product types, prices.
#include "erp/demo_writer.h"

#include <array>
#include <string>

namespace erp::demo_fill {

namespace {

// One catalogue entry that products() repeats once per scale unit. `origin` is an ID_ORIGEM_MERC
// written by taxes() (0 to 8), and every `ncm` listed below also appears in kNcms.
struct ProductBase {
    const char* name;
    const char* unit;
    const char* ncm;
    int origin;
    // Whole cents. For example, 2490 is 24.90. products() turns it into a scale-4 sale price and a
    // scale-2 table price.
    long long priceCents;
};

// The list must fill all DemoShape::kProductsPerUnit slots. Extra entries fail to compile. Missing
// ones would be zero-filled, and products() reads their name as text. Only the salame and the
// azeite have origin 1; all the others are 0.
constexpr std::array<ProductBase, DemoShape::kProductsPerUnit> kProducts{{
    {"Pão Francês", "un", "19059090", 0, 80},
    {"Pão de Queijo Mineiro 1 kg", "pct", "19059090", 0, 2490},
    {"Biscoito de Polvilho D'Ouro", "pct", "19053100", 0, 650},
    {"Rosca de Coco Caseira", "un", "19059090", 0, 1200},
    {"Bolo de Fubá com Erva-Doce", "un", "19059090", 0, 1800},
    {"Queijo Minas Frescal", "kg", "04061010", 0, 3890},
    {"Queijo Canastra Curado", "kg", "04069090", 0, 7990},
    {"Requeijão Cremoso 200 g", "un", "04061090", 0, 990},
    {"Doce de Leite Viçosa 400 g", "un", "17049020", 0, 1450},
    {"Goiabada Cascão 600 g", "un", "20079990", 0, 1190},
    {"Café Torrado e Moído 500 g", "pct", "09012100", 0, 1790},
    {"Açúcar Cristal 5 kg", "pct", "17019900", 0, 2250},
    {"Farinha de Mandioca Torrada", "kg", "11062000", 0, 890},
    {"Fubá Mimoso 1 kg", "kg", "11022000", 0, 450},
    {"Feijão Carioca 1 kg", "kg", "07133319", 0, 840},
    {"Arroz Agulhinha Tipo 1 5 kg", "pct", "10063021", 0, 2790},
    {"Óleo de Soja 900 ml", "un", "15079011", 0, 790},
    {"Manteiga com Sal 200 g", "un", "04051000", 0, 1290},
    {"Linguiça Toscana", "kg", "16010000", 0, 2690},
    {"Salame Italiano Fatiado", "pct", "16010000", 1, 1590},
    {"Azeite de Oliva Português 500 ml", "un", "15091000", 1, 3990},
    {"Cachaça Artesanal Pé-de-Serra", "un", "22089000", 0, 4500},
    {"Licor de Jabuticaba", "un", "22087000", 0, 3200},
    {"Mel Silvestre 500 g", "un", "04090000", 0, 2800},
    {"Pé de Moleque", "un", "17049090", 0, 250},
    {"Paçoca de Amendoim", "un", "17049090", 0, 150},
    {"Geleia de Amora da Serra", "un", "20079990", 0, 1690},
    {"Torresmo Pururuca", "pct", "16025000", 0, 990},
    {"Cerveja Artesanal Pilsen 600 ml", "un", "22030000", 0, 1490},
    {"Água Mineral 1,5 l", "un", "22011000", 0, 350},
}};

// Rates are kept as text and parsed by dec() only when the row is written. `national` goes to
// PO_ALIQ_NAC and `imported` to PO_ALIQ_IMP.
struct Ncm {
    const char* code;
    const char* description;
    const char* national;
    const char* imported;
};

// The 24 distinct codes used by kProducts, plus 48191000 for the packaging product that products()
// adds. The array size must match the listed entries, because taxes() writes every element.
constexpr std::array<Ncm, 25> kNcms{{
    {"19059090", "Outros produtos de padaria", "13.45", "19.80"},
    {"19053100", "Bolachas e biscoitos adicionados de edulcorante", "16.20", "22.10"},
    {"04061010", "Queijo minas frescal", "12.30", "18.70"},
    {"04069090", "Outros queijos", "12.30", "18.70"},
    {"04061090", "Requeijão e outros queijos frescos", "12.30", "18.70"},
    {"17049020", "Doce de leite", "15.10", "21.60"},
    {"17049090", "Outros produtos de confeitaria sem cacau", "15.10", "21.60"},
    {"20079990", "Doces e geleias de frutas", "14.80", "20.90"},
    {"09012100", "Café torrado, não descafeinado", "11.60", "17.20"},
    {"17019900", "Outros açúcares de cana", "13.90", "19.30"},
    {"11062000", "Farinha de mandioca", "7.60", "12.40"},
    {"11022000", "Farinha de milho (fubá)", "7.60", "12.40"},
    {"07133319", "Feijão comum, exceto para semeadura", "7.20", "11.90"},
    {"10063021", "Arroz semibranqueado ou branqueado, polido", "7.20", "11.90"},
    {"15079011", "Óleo de soja refinado", "12.10", "17.50"},
    {"04051000", "Manteiga", "13.40", "19.60"},
    {"16010000", "Enchidos e produtos semelhantes, de carne", "14.90", "21.30"},
    {"16025000", "Preparações e conservas de carne bovina", "14.90", "21.30"},
    {"15091000", "Azeite de oliva virgem", "12.80", "25.40"},
    {"22089000", "Aguardentes, licores e outras bebidas espirituosas", "38.20", "45.10"},
    {"22087000", "Licores", "38.20", "45.10"},
    {"22030000", "Cervejas de malte", "30.10", "36.40"},
    {"04090000", "Mel natural", "9.80", "15.60"},
    {"22011000", "Águas minerais e gaseificadas", "17.40", "23.90"},
    {"48191000", "Caixas de papel ou cartão ondulados", "15.30", "21.00"},
}};

// "789" followed by the id zero-padded to 10 digits. For example, id 7 gives "7890000000007".
// padded() never cuts, so an id wider than 10 digits gives a longer code.
std::string productCode(int id) {
    return "789" + padded(id, 10);
}

} // namespace

// Everything here goes through one transaction and is committed only by the final tx.commit().
// products() relies on ids written here: group ids 1 to 3, origins 0 and 1, and product types 1
// and 2.
void DemoWriter::taxes() {
    db::Transaction tx(conn_);
    // Each origin's id is its index in originNames, so reordering the names changes which
    // description products with origin 0 or 1 point to.
    Inserter origins(tx, "FIX_ORIGEM_MERC", {"ID_ORIGEM_MERC", "DS_ORIGEM_MERC"});
    const char* originNames[] = {
        "Nacional",
        "Estrangeira - importação direta",
        "Estrangeira - adquirida no mercado interno",
        "Nacional com conteúdo de importação superior a 40%",
        "Nacional produzida conforme processos produtivos básicos",
        "Nacional com conteúdo de importação inferior ou igual a 40%",
        "Estrangeira - importação direta, sem similar nacional",
        "Estrangeira - mercado interno, sem similar nacional",
        "Nacional com conteúdo de importação superior a 70%",
    };
    // The bound 9 is the length of originNames and has to change with it.
    for (int i = 0; i < 9; ++i)
        origins.row({{"ID_ORIGEM_MERC", i}, {"DS_ORIGEM_MERC", originNames[i]}});

    // The second description is longer than the 50 characters a kit shows.
    Inserter groups(tx, "TAB_GRUPO_ICMS", {"ID_GRUPO_ICMS", "DS_GRUPO_ICMS"});
    // products() assigns these three group ids in turn with p % 3 + 1.
    groups.row({{"ID_GRUPO_ICMS", 1}, {"DS_GRUPO_ICMS", "Produtos tributados integralmente"}});
    groups.row({{"ID_GRUPO_ICMS", 2},
                {"DS_GRUPO_ICMS", "Produtos sujeitos à substituição tributária no estado de MG"}});
    groups.row({{"ID_GRUPO_ICMS", 3}, {"DS_GRUPO_ICMS", "Produtos isentos (hortifrutigranjeiros)"}});

    // ID_TRIBUT_ICMS values 1 to 3 are referenced by the rules below. Only ids 2 and 4 carry
    // ST_SUBST_TRIB "S".
    Inserter tribut(
        tx, "FIX_TRIBUT_ICMS",
        {"ID_TRIBUT_ICMS", "DS_TRIBUT_ICMS", "TP_TRIBUT_SINTEGRA", "TP_TRIBUT_PDV", "ST_SUBST_TRIB"});
    tribut.row({{"ID_TRIBUT_ICMS", 1},
                {"DS_TRIBUT_ICMS", "00 - Tributada integralmente"},
                {"TP_TRIBUT_SINTEGRA", "T"},
                {"TP_TRIBUT_PDV", "T"},
                {"ST_SUBST_TRIB", "N"}});
    tribut.row({{"ID_TRIBUT_ICMS", 2},
                {"DS_TRIBUT_ICMS", "10 - Tributada e com ICMS por substituição tributária"},
                {"TP_TRIBUT_SINTEGRA", "T"},
                {"TP_TRIBUT_PDV", "F"},
                {"ST_SUBST_TRIB", "S"}});
    tribut.row({{"ID_TRIBUT_ICMS", 3},
                {"DS_TRIBUT_ICMS", "40 - Isenta"},
                {"TP_TRIBUT_SINTEGRA", "I"},
                {"TP_TRIBUT_PDV", "I"},
                {"ST_SUBST_TRIB", "N"}});
    tribut.row({{"ID_TRIBUT_ICMS", 4},
                {"DS_TRIBUT_ICMS", "60 - ICMS cobrado anteriormente por substituição tributária"},
                {"TP_TRIBUT_SINTEGRA", "F"},
                {"TP_TRIBUT_PDV", "F"},
                {"ST_SUBST_TRIB", "S"}});

    // Columns a row leaves out are written as null. So rule 1 has no fiscal message or ST columns,
    // and rule 3 has neither reductions nor a validity date.
    Inserter rules(tx, "TAB_REGRA_ICMS",
                   {"ID_REGRA_ICMS", "ID_TRIBUT_ICMS", "DS_REGRA_ICMS", "PO_ALIQ_ICMS", "PO_REDUCAO_ICMS",
                    "TX_MSG_FISCO", "DT_VALIDADE", "PO_VAL_AGREGADO", "PO_ALIQ_ICMS_ST", "PO_REDUCAO_ICMS_ST",
                    "PO_REDUCAO_BC_ICMS", "CD_CSOSN"});
    // Only this rule carries DT_VALIDADE. It is set 365 days after today_, so it moves with the
    // date of each run.
    rules.row({{"ID_REGRA_ICMS", 1},
               {"ID_TRIBUT_ICMS", 1},
               {"DS_REGRA_ICMS", "Tributação normal 18%"},
               {"PO_ALIQ_ICMS", dec("18.00")},
               {"PO_REDUCAO_ICMS", dec("0")},
               {"DT_VALIDADE", daysFrom(today_, 365)},
               {"PO_VAL_AGREGADO", dec("0")},
               {"CD_CSOSN", "101"}});
    // The 35% in the description is PO_VAL_AGREGADO. The ST rate repeats the 18% own rate.
    rules.row({{"ID_REGRA_ICMS", 2},
               {"ID_TRIBUT_ICMS", 2},
               {"DS_REGRA_ICMS", "Substituição tributária - MVA 35%"},
               {"PO_ALIQ_ICMS", dec("18.00")},
               {"PO_REDUCAO_ICMS", dec("0")},
               {"TX_MSG_FISCO", "ICMS retido por substituição tributária conforme RICMS/MG."},
               {"PO_VAL_AGREGADO", dec("35.0000")},
               {"PO_ALIQ_ICMS_ST", dec("18.00")},
               {"PO_REDUCAO_ICMS_ST", dec("0")},
               {"PO_REDUCAO_BC_ICMS", dec("0")},
               {"CD_CSOSN", "201"}});
    // The exempt rule names only its rate of 0, its message and its CSOSN.
    rules.row({{"ID_REGRA_ICMS", 3},
               {"ID_TRIBUT_ICMS", 3},
               {"DS_REGRA_ICMS", "Isenção - hortifrutigranjeiros"},
               {"PO_ALIQ_ICMS", dec("0")},
               {"TX_MSG_FISCO", "Isento do ICMS conforme Anexo I do RICMS/MG."},
               {"CD_CSOSN", "300"}});

    // The last group rule names no nature: the kit receives null there.
    Inserter groupRules(tx, "TAB_REGRA_GRUPO",
                        {"ID_REGRA_GRUPO", "ID_GRUPO_ICMS", "ID_REGRA_ICMS", "CT_CONSUMIDOR_REVENDEDOR",
                         "NO_PRIORIDADE", "CD_SG_ESTADO", "CD_NAT_OPERACAO"});
    // Group rule n links group n to ICMS rule n. States and natures are comma-separated lists held
    // in one text column.
    groupRules.row({{"ID_REGRA_GRUPO", 1},
                    {"ID_GRUPO_ICMS", 1},
                    {"ID_REGRA_ICMS", 1},
                    {"CT_CONSUMIDOR_REVENDEDOR", "R"},
                    {"NO_PRIORIDADE", 1},
                    {"CD_SG_ESTADO", "MG,SP,RJ,ES"},
                    {"CD_NAT_OPERACAO", "5102,6102"}});
    groupRules.row({{"ID_REGRA_GRUPO", 2},
                    {"ID_GRUPO_ICMS", 2},
                    {"ID_REGRA_ICMS", 2},
                    {"CT_CONSUMIDOR_REVENDEDOR", "R"},
                    {"NO_PRIORIDADE", 1},
                    {"CD_SG_ESTADO", "MG"},
                    {"CD_NAT_OPERACAO", "5405"}});
    // The nature column is named with empty text rather than left out, so the row stores '' and
    // not the null an omitted column would get.
    groupRules.row({{"ID_REGRA_GRUPO", 3},
                    {"ID_GRUPO_ICMS", 3},
                    {"ID_REGRA_ICMS", 3},
                    {"CT_CONSUMIDOR_REVENDEDOR", "C"},
                    {"NO_PRIORIDADE", 2},
                    {"CD_SG_ESTADO", "MG,SP"},
                    {"CD_NAT_OPERACAO", ""}});

    // One row per kNcms entry. The rates go through dec(), so each string must be a valid decimal.
    Inserter ncm(tx, "TAB_NCM_NBS", {"CD_NCM_NBS", "DS_NCM_NBS", "PO_ALIQ_NAC", "PO_ALIQ_IMP"});
    for (const Ncm& n : kNcms) {
        ncm.row({{"CD_NCM_NBS", n.code},
                 {"DS_NCM_NBS", n.description},
                 {"PO_ALIQ_NAC", dec(n.national)},
                 {"PO_ALIQ_IMP", dec(n.imported)}});
    }

    // Product type 2 has the EFD item type 2 (packaging), whose products go to the kit even when not for
    // sale.
    Inserter types(tx, "TAB_TIPO_PRODUTO",
                   {"ID_TP_PRODUTO", "NM_TP_PRODUTO", "CT_MAT_PRIMA", "CT_MERCADORIA", "CT_EMBALAGEM",
                    "CT_ELABORACAO", "CT_ACABADO", "CT_EM_USO", "CT_CONSUMO", "CT_EQUIPAMENTO",
                    "CT_MAT_DIRETO", "CT_MAT_INDIRETO", "CT_MAT_SEGURANCA", "CT_FERRAMENTA",
                    "ID_TIPO_ITEM_EFD", "CT_AVALIACAO_META_VENDA", "ST_EXIGE_ESPECIFICACAO"});
    // `efd` goes to ID_TIPO_ITEM_EFD. The category flags are derived from `id` in the loop below.
    struct Type {
        int id;
        const char* name;
        int efd;
    };
    // Each type sets exactly one category flag: CT_MERCADORIA for 1, CT_EMBALAGEM for 2 and
    // CT_CONSUMO for 3. Only type 1 takes part in the sales goal evaluation. products() uses types
    // 1 and 2; no product gets type 3.
    for (const Type& t : {Type{1, "Mercadoria para revenda", 0}, Type{2, "Embalagem", 2},
                          Type{3, "Material de uso e consumo", 7}}) {
        types.row({{"ID_TP_PRODUTO", t.id},
                   {"NM_TP_PRODUTO", t.name},
                   {"CT_MAT_PRIMA", "N"},
                   {"CT_MERCADORIA", flag(t.id == 1)},
                   {"CT_EMBALAGEM", flag(t.id == 2)},
                   {"CT_ELABORACAO", "N"},
                   {"CT_ACABADO", "N"},
                   {"CT_EM_USO", "N"},
                   {"CT_CONSUMO", flag(t.id == 3)},
                   {"CT_EQUIPAMENTO", "N"},
                   {"CT_MAT_DIRETO", "N"},
                   {"CT_MAT_INDIRETO", "N"},
                   {"CT_MAT_SEGURANCA", "N"},
                   {"CT_FERRAMENTA", "N"},
                   {"ID_TIPO_ITEM_EFD", t.efd},
                   {"CT_AVALIACAO_META_VENDA", flag(t.id == 1)},
                   {"ST_EXIGE_ESPECIFICACAO", "N"}});
    }
    // Until this point none of the tax tables is visible to other connections.
    tx.commit();
}

// Runs two transactions. The first writes the count products plus one packaging product. The
// second writes six price tables and their price rows. Product ids run from 1 to count, and the
// packaging takes count + 1.
void DemoWriter::products() {
    db::Transaction tx(conn_);
    Inserter products(tx, "CAD_PRODUTO",
                      {"ID_PRODUTO",
                       "NM_PRODUTO",
                       "CD_PRODUTO",
                       "DS_UNIDADE",
                       "VL_VENDA",
                       "ID_ORIGEM_MERC",
                       "ID_GRUPO_ICMS",
                       "PO_ALIQUOTA_IPI",
                       "PESO_BRUTO",
                       "PESO_LIQUIDO",
                       "DS_CODIGO_IPI",
                       "DS_PRODUTO_NF",
                       "ID_TP_PRODUTO",
                       "CD_CST_IPI_SAI",
                       "CD_CST_IPI_ENT",
                       "CD_CST_PIS_SAI",
                       "PO_PIS_SAI",
                       "CD_CST_COFINS_SAI",
                       "PO_COFINS_SAI",
                       "CD_CST_PIS_ENT",
                       "CD_CST_COFINS_ENT",
                       "PO_COFINS_ENT",
                       "PO_PIS_ENT",
                       "ST_CONTROLAR_LOTE_VENDA",
                       "DT_CRIACAO_LOTE_VENDA",
                       "DT_VALIDADE_VENDA",
                       "NO_LOTE_VENDA",
                       "ST_VENDA"});
    // For example, scale_ 2 gives twice the catalogue. With scale_ 0, no catalogue product is
    // written, yet the packaging still gets id 1.
    const int count = DemoShape::kProductsPerUnit * scale_;
    for (int p = 0; p < count; ++p) {
        // p walks the catalogue repeatedly, and `unit` counts completed passes. With a catalogue
        // of N entries, p = N + 3 uses entry 3 with unit 1.
        const ProductBase& b = kProducts[p % kProducts.size()];
        const int unit = p / static_cast<int>(kProducts.size());
        std::string name = b.name;
        // The first pass keeps the plain name. Later passes add " (unit+1)" so every name differs;
        // for example, the second pass gives "Pão Francês (2)".
        if (unit > 0) name += " (" + std::to_string(unit + 1) + ")";
        const int id = p + 1;
        // Every fifth product is sold by lot, with its lot dates; the others have none.
        const bool lot = p % 5 == 0;
        // VL_VENDA is priceCents × 100 at scale 4, plus `unit` ten-thousandths, so repeated
        // products differ slightly. For example, 80 cents in pass unit 2 gives 8002, that is
        // 0.8002.
        products.row({{"ID_PRODUTO", id},
                      {"NM_PRODUTO", name},
                      {"CD_PRODUTO", productCode(id)},
                      {"DS_UNIDADE", b.unit},
                      {"VL_VENDA", Decimal{b.priceCents * 100 + unit, 4}},
                      {"ID_ORIGEM_MERC", b.origin},
                      {"ID_GRUPO_ICMS", p % 3 + 1},
                      {"PO_ALIQUOTA_IPI", dec("0")},
                      {"PESO_BRUTO", dec("1.050")},
                      {"PESO_LIQUIDO", dec("1.000")},
                      {"DS_CODIGO_IPI", b.ncm},
                      {"DS_PRODUTO_NF", cutChars(name, 100)},
                      {"ID_TP_PRODUTO", 1},
                      {"CD_CST_IPI_SAI", "53"},
                      {"CD_CST_IPI_ENT", "03"},
                      {"CD_CST_PIS_SAI", "01"},
                      {"PO_PIS_SAI", dec("0.65")},
                      {"CD_CST_COFINS_SAI", "01"},
                      {"PO_COFINS_SAI", dec("3.00")},
                      {"CD_CST_PIS_ENT", "50"},
                      {"CD_CST_COFINS_ENT", "50"},
                      {"PO_COFINS_ENT", dec("3.00")},
                      {"PO_PIS_ENT", dec("0.65")},
                      {"ST_CONTROLAR_LOTE_VENDA", flag(lot)},
                      {"DT_CRIACAO_LOTE_VENDA", lot ? Value(daysFrom(today_, -20)) : Value()},
                      {"DT_VALIDADE_VENDA", lot ? Value(daysFrom(today_, 70)) : Value()},
                      {"NO_LOTE_VENDA", lot ? Value("L" + padded(id, 5)) : Value()},
                      {"ST_VENDA", "S"}});
    }
    // Packaging is not for sale but goes to the kits with its product type.
    packagingProduct_ = count + 1;
    // Type 2 and ST_VENDA "N". Its NCM is the extra kNcms entry. The inbound PIS and COFINS
    // columns and all the rates are left out, so they are null.
    products.row({{"ID_PRODUTO", packagingProduct_},
                  {"NM_PRODUTO", "Caixa de Papelão Reforçada"},
                  {"CD_PRODUTO", productCode(packagingProduct_)},
                  {"DS_UNIDADE", "un"},
                  {"VL_VENDA", dec("3.5000")},
                  {"ID_ORIGEM_MERC", 0},
                  {"ID_GRUPO_ICMS", 1},
                  {"PO_ALIQUOTA_IPI", dec("0")},
                  {"PESO_BRUTO", dec("0.400")},
                  {"PESO_LIQUIDO", dec("0.400")},
                  {"DS_CODIGO_IPI", "48191000"},
                  {"DS_PRODUTO_NF", "Caixa de Papelão Reforçada"},
                  {"ID_TP_PRODUTO", 2},
                  {"CD_CST_IPI_SAI", "53"},
                  {"CD_CST_PIS_SAI", "49"},
                  {"CD_CST_COFINS_SAI", "49"},
                  {"ST_CONTROLAR_LOTE_VENDA", "N"},
                  {"ST_VENDA", "N"}});
    // Products are committed before the price transaction starts, so a failure while writing
    // prices leaves the products in place.
    tx.commit();

    db::Transaction prices(conn_);
    Inserter tables(prices, "TAB_TABELA_PRECO", {"ID_TABELA_PRECO", "DS_TABELA_PRECO", "ST_TABELA_ATIVA"});
    struct Table {
        int id;
        const char* name;
        bool active;
    };
    // Only the inactive table has ST_TABELA_ATIVA "N". The kTableVazia table gets no price rows at
    // all.
    for (const Table& t : {Table{demo::kTablePadrao, "Tabela Padrão", true},
                           Table{demo::kTableClienteNovo, "Tabela Clientes Novos", true},
                           Table{demo::kTableAtacado, "Tabela Atacado D'Oeste", true},
                           Table{demo::kTableInativa, "Tabela Antiga (desativada)", false},
                           Table{demo::kTableVazia, "Tabela Festa Junina", true},
                           Table{demo::kTablePrecoZero, "Tabela Promoção de Inverno", true}}) {
        tables.row(
            {{"ID_TABELA_PRECO", t.id}, {"DS_TABELA_PRECO", t.name}, {"ST_TABELA_ATIVA", flag(t.active)}});
    }
    Inserter rows(prices, "TAB_PRECO_TABELA",
                  {"ID_PRECO_TABELA", "ID_TABELA_PRECO", "ID_PRODUTO", "VL_PRECO", "ST_ATIVO"});
    // One counter numbers the rows of every table consecutively from 1.
    int key = 0;
    // Three rows per product, all derived from the catalogue cents and not from the unit-adjusted
    // VL_VENDA. The new-customer price is +5%, with 50 added before dividing by 100 to round. For
    // base 2490: (261450 + 50) / 100 = 2615. The wholesale price is −10%: (224100 + 50) / 100 =
    // 2241.
    for (int p = 0; p < count; ++p) {
        const long long base = kProducts[p % kProducts.size()].priceCents;
        rows.row({{"ID_PRECO_TABELA", ++key},
                  {"ID_TABELA_PRECO", demo::kTablePadrao},
                  {"ID_PRODUTO", p + 1},
                  {"VL_PRECO", cents(base)},
                  {"ST_ATIVO", "S"}});
        rows.row({{"ID_PRECO_TABELA", ++key},
                  {"ID_TABELA_PRECO", demo::kTableClienteNovo},
                  {"ID_PRODUTO", p + 1},
                  {"VL_PRECO", cents((base * 105 + 50) / 100)},
                  {"ST_ATIVO", "S"}});
        rows.row({{"ID_PRECO_TABELA", ++key},
                  {"ID_TABELA_PRECO", demo::kTableAtacado},
                  {"ID_PRODUTO", p + 1},
                  {"VL_PRECO", cents((base * 90 + 50) / 100)},
                  {"ST_ATIVO", "S"}});
    }
    // The inactive table holds active rows for product ids 1 to 5. Those ids exist only when count
    // is at least 5.
    for (int p = 0; p < 5; ++p)
        rows.row({{"ID_PRECO_TABELA", ++key},
                  {"ID_TABELA_PRECO", demo::kTableInativa},
                  {"ID_PRODUTO", p + 1},
                  {"VL_PRECO", cents(kProducts[p].priceCents)},
                  {"ST_ATIVO", "S"}});
    // Product 2 gets a price of 0. Products 1 and 3 get 80%, truncated without the +50 rounding:
    // 80 gives 64 and 650 gives 520.
    for (int p = 0; p < 3; ++p)
        rows.row({{"ID_PRECO_TABELA", ++key},
                  {"ID_TABELA_PRECO", demo::kTablePrecoZero},
                  {"ID_PRODUTO", p + 1},
                  {"VL_PRECO", cents(p == 1 ? 0 : kProducts[p].priceCents * 80 / 100)},
                  {"ST_ATIVO", "S"}});
    // The price tables and rows become visible together here.
    prices.commit();
}

} // namespace erp::demo_fill
