/*
 * Writes the stock documents for a kit trip and approves pending orders, all inside the caller's
 * transaction; nothing here commits. approveOrders lists the documents it selects, then moves them
 * to status 5. shipTrip and returnTrip share one path. First readTrip loads the trip and
 * natureWith finds the nature. Then hasDocument refuses a second document of that nature. Last,
 * writeDocument inserts the header and its items, taking ids from generator procedures. shipTrip
 * sends a fixed quantity of every product priced in an active table, and returnTrip sends back
 * whatever balance the trip's other documents left.
 */
#include "erp/office.h"

#include <map>
#include <stdexcept>

namespace erp {

namespace {

// The procedure name is pasted into the statement text. The callers here pass only fixed names.
int key(db::Transaction& tx, const char* procedure) {
    return static_cast<int>(db::scalar(tx, std::string("select ID from ") + procedure).asInt());
}

struct Trip {
    int empresa = 0, vendedor = 0;
    db::Timestamp inicio;
    std::optional<db::Timestamp> fim;
};

// Throws if the trip is missing or has no initial timestamp. `fim` stays empty while the trip is
// open. A null or nonpositive company falls back to the highest ID_EMPRESA in TAB_PARAMETRO, or to
// 1 if that table is empty.
Trip readTrip(db::Transaction& tx, int viagem) {
    db::Statement q(tx, "select coalesce(ID_EMPRESA, 0) as EMPRESA, ID_VENDEDOR, DH_ATUALIZA_INICIAL,"
                        " DH_ATUALIZA_FINAL from MOV_ATUALIZA_KIT where ID_ATUALIZA_KIT = :v");
    q.set("v", viagem);
    q.open();
    if (!q.fetch()) throw std::runtime_error("A viagem " + std::to_string(viagem) + " não existe");
    Trip t;
    t.empresa = static_cast<int>(q.asInt("EMPRESA"));
    t.vendedor = static_cast<int>(q.asInt("ID_VENDEDOR"));
    if (q.isNull("DH_ATUALIZA_INICIAL"))
        throw std::runtime_error("A viagem " + std::to_string(viagem) + " não tem atualização inicial");
    t.inicio = q.asTimestamp("DH_ATUALIZA_INICIAL");
    if (!q.isNull("DH_ATUALIZA_FINAL")) t.fim = q.asTimestamp("DH_ATUALIZA_FINAL");
    if (t.empresa <= 0)
        t.empresa = static_cast<int>(
            db::scalar(tx, "select coalesce(max(ID_EMPRESA), 1) from TAB_PARAMETRO").asInt());
    return t;
}

// The nature of a stock movement of the kits ("ST_REMESSA" or "ST_RETORNO").
int natureWith(db::Transaction& tx, const char* flag) {
    // When several natures carry the flag, the lowest id wins. A null min means none exists, which
    // throws.
    const db::Value v = db::scalar(
        tx, std::string("select min(ID_NAT_OPERACAO) from TAB_NAT_OPERACAO where ") + flag + " = 'S'");
    if (v.isNull())
        throw std::runtime_error(std::string("Nenhuma natureza de operação com ") + flag + " = 'S'");
    return static_cast<int>(v.asInt());
}

// Counts documents of any status, so a document with status 4 still blocks a second one.
bool hasDocument(db::Transaction& tx, int viagem, int natureza) {
    return db::scalar(
               tx, "select count(*) from MOV_NF_COMERCIO where ID_ATUALIZA_KIT = :v and ID_NAT_OPERACAO = :n",
               {{"v", viagem}, {"n", natureza}})
               .asInt() > 0;
}

struct Line {
    int produto = 0;
    std::string nome;
    db::Decimal quantidade{0, 4}, preco{0, 4};
};

// Writes one stock document of the trip (model 55, series "1", issued, no financial part). The goods
// move at no commercial value: the document's quantities count, its totals stay 0, so that the trip's
// sales figures (the kits' board, the reports) hold the sales alone.
StockDocument writeDocument(db::Transaction& tx, int viagem, const Trip& t, int natureza,
                            const db::Date& emissao, const std::vector<Line>& linhas) {
    // With no lines, nothing is written and no number or id is drawn, so the caller gets a default
    // StockDocument.
    StockDocument d;
    if (linhas.empty()) return d;
    d.idNfComercio = key(tx, "SP_GEN_MOV_NF_COMERCIO_ID");
    // The next number after the highest one among all model 55, series "1" documents. For example,
    // 41 gives 42, and no documents gives 1.
    d.numero =
        static_cast<int>(db::scalar(tx, "select coalesce(max(NR_NOTA_FISCAL), 0) + 1 from MOV_NF_COMERCIO"
                                        " where ID_MODELO_DOC = 55 and DS_SERIE_NF = '1'")
                             .asInt());
    // Quantity and price are multiplied at scale 4 each, giving scale 8. Adding 500000 before
    // dividing by 10^6 rounds to cents. For example, 2.0000 × 3.5000 gives 700000000, which
    // becomes 700, that is 7.00. Both callers pass price 0, so totals stay 0.
    long long total = 0; // cents
    for (const Line& l : linhas)
        total += (l.quantidade.rescaled(4).units * l.preco.rescaled(4).units + 500000) / 1000000;
    // The seller fills both ID_DESTINATARIO_REMETENTE and ID_VENDEDOR. The exit date repeats the
    // issue date.
    db::Statement doc(tx,
                      "insert into MOV_NF_COMERCIO (ID_NF_COMERCIO, ID_EMPRESA, NR_NOTA_FISCAL, DS_SERIE_NF,"
                      " ID_ST_NF, ID_DESTINATARIO_REMETENTE, DT_EMISSAO, DT_SAIDA_ENTRADA, ID_NAT_OPERACAO,"
                      " ST_FINANCEIRO, ID_MODELO_DOC, ID_VENDEDOR, ID_ATUALIZA_KIT, VL_PRODUTOS, VL_TOTAL_NF)"
                      " values (:id, :empresa, :numero, '1', 3, :vendedor, :emissao, :emissao, :natureza,"
                      " 'N', 55, :vendedor, :viagem, :total, :total)");
    doc.set("id", d.idNfComercio)
        .set("empresa", t.empresa)
        .set("numero", d.numero)
        .set("vendedor", t.vendedor)
        .set("emissao", emissao)
        .set("natureza", natureza)
        .set("viagem", viagem)
        .set("total", db::Decimal{total, 2});
    doc.execute();
    // Each item draws its own generator id. NO_ITEM counts from 1 in line order. The name is cut
    // at 100 bytes by substr, not at 100 characters.
    db::Statement item(tx,
                       "insert into MOV_NF_COMERCIO_ITEM (ID_NF_COMERCIO_ITEM, ID_NF_COMERCIO, ID_PRODUTO,"
                       " QT_PRODUTO, VL_UNITARIO, VL_TOTAL, NM_PRODUTO, NO_ITEM) values (:id, :doc, :produto,"
                       " :qt, :preco, :total, :nome, :no)");
    for (const Line& l : linhas) {
        const long long cents =
            (l.quantidade.rescaled(4).units * l.preco.rescaled(4).units + 500000) / 1000000;
        item.set("id", key(tx, "SP_GEN_MOV_NF_COMERCIO_ITEM_ID"))
            .set("doc", d.idNfComercio)
            .set("produto", l.produto)
            .set("qt", l.quantidade)
            .set("preco", l.preco)
            .set("total", db::Decimal{cents, 2})
            .set("nome", l.nome.substr(0, 100))
            .set("no", ++d.itens);
        item.execute();
        // The document's quantity is the sum of its lines at scale 4.
        d.quantidade = d.quantidade + l.quantidade.rescaled(4);
    }
    return d;
}

} // namespace

// The same `where` text drives both the select and the update, so the list returned is the set
// moved to status 5. The list is ordered by issue date, then by number.
std::vector<ApprovedDocument> approveOrders(db::Transaction& tx, const db::Date& ate,
                                            std::optional<int> vendedor) {
    const std::string where = " where ID_ST_NF in (1, 2, 6) and DT_EMISSAO <= :ate" +
                              std::string(vendedor ? " and ID_VENDEDOR = :vendedor" : "");
    std::vector<ApprovedDocument> out;
    db::Statement q(tx, "select DS_SERIE_NF, NR_NOTA_FISCAL, DT_EMISSAO from MOV_NF_COMERCIO" + where +
                            " order by DT_EMISSAO, NR_NOTA_FISCAL");
    q.set("ate", ate);
    if (vendedor) q.set("vendedor", *vendedor);
    q.open();
    while (q.fetch())
        out.push_back(
            {q.asText("DS_SERIE_NF"), static_cast<int>(q.asInt("NR_NOTA_FISCAL")), q.asDate("DT_EMISSAO")});
    // The cursor is closed before the update runs over the same rows.
    q.close();
    db::Statement u(tx, "update MOV_NF_COMERCIO set ID_ST_NF = 5" + where);
    u.set("ate", ate);
    if (vendedor) u.set("vendedor", *vendedor);
    u.execute();
    return out;
}

// Each product gets `quantidade` whole units, scaled to 4 places; for example, 3 becomes 30000. A
// product priced in several tables appears once because of the grouping. A null active flag counts
// as active. The document is dated on the trip's initial date.
StockDocument shipTrip(db::Transaction& tx, int viagem, int quantidade) {
    const Trip t = readTrip(tx, viagem);
    const int natureza = natureWith(tx, "ST_REMESSA");
    if (hasDocument(tx, viagem, natureza))
        throw std::runtime_error("A viagem " + std::to_string(viagem) + " já tem a nota de remessa");
    // Every product the kits sell: those with a price in an active price table.
    std::vector<Line> linhas;
    db::Statement q(tx, "select p.ID_PRODUTO, p.NM_PRODUTO from CAD_PRODUTO p"
                        " inner join TAB_PRECO_TABELA t on t.ID_PRODUTO = p.ID_PRODUTO"
                        " inner join TAB_TABELA_PRECO tp on tp.ID_TABELA_PRECO = t.ID_TABELA_PRECO"
                        " where t.VL_PRECO > 0 and coalesce(t.ST_ATIVO, 'S') = 'S'"
                        " and coalesce(tp.ST_TABELA_ATIVA, 'S') = 'S'"
                        " group by 1, 2 order by 1");
    q.open();
    while (q.fetch())
        linhas.push_back({static_cast<int>(q.asInt("ID_PRODUTO")), q.asText("NM_PRODUTO"),
                          db::Decimal{static_cast<long long>(quantidade) * 10000, 4}, db::Decimal{0, 4}});
    q.close();
    return writeDocument(tx, viagem, t, natureza, t.inicio.date, linhas);
}

// Requires a closed trip and dates the document on its final date. Shipment lines add and every
// other nature subtracts; documents with status 4 and the return document are left out. For
// example, shipped 3 and sold 2 returns 1, while shipped 3 and sold 3 is skipped.
StockDocument returnTrip(db::Transaction& tx, int viagem) {
    const Trip t = readTrip(tx, viagem);
    if (!t.fim) throw std::runtime_error("A viagem " + std::to_string(viagem) + " ainda está aberta");
    const int remessa = natureWith(tx, "ST_REMESSA"), retorno = natureWith(tx, "ST_RETORNO");
    if (hasDocument(tx, viagem, retorno))
        throw std::runtime_error("A viagem " + std::to_string(viagem) + " já tem a nota de retorno");
    // Per product: shipped, less what the trip's documents took (every nature but the stock ones).
    std::vector<Line> linhas;
    db::Statement q(tx,
                    "select i.ID_PRODUTO, max(i.NM_PRODUTO) as NOME,"
                    " sum(iif(c.ID_NAT_OPERACAO = :remessa, i.QT_PRODUTO, -i.QT_PRODUTO)) as SALDO"
                    " from MOV_NF_COMERCIO_ITEM i"
                    " inner join MOV_NF_COMERCIO c on c.ID_NF_COMERCIO = i.ID_NF_COMERCIO"
                    " where c.ID_ATUALIZA_KIT = :viagem and c.ID_ST_NF <> 4 and c.ID_NAT_OPERACAO <> :retorno"
                    " group by 1 order by 1");
    q.set("remessa", remessa).set("retorno", retorno).set("viagem", viagem);
    q.open();
    while (q.fetch()) {
        // A zero or negative balance produces no line. If every balance is like that,
        // writeDocument writes nothing.
        const db::Decimal saldo = q.field("SALDO").asDecimal(4);
        if (saldo.units <= 0) continue;
        linhas.push_back(
            {static_cast<int>(q.asInt("ID_PRODUTO")), q.asText("NOME"), saldo, db::Decimal{0, 4}});
    }
    q.close();
    return writeDocument(tx, viagem, t, retorno, t.fim->date, linhas);
}

} // namespace erp
