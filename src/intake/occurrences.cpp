#include "intake/occurrences.h"
#include "intake/record_checks.h"

#include "app/paths.h"
#include "data/keys.h"
#include "db/work_block.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace intake {

namespace {

// Every row of a prepared query on the transfer database, fetched whole before the central database is
// written.
std::vector<KitRow> fetchAll(db::Statement& q) {
    std::vector<KitRow> rows;
    q.open();
    while (q.fetch())
        rows.push_back(KitRow::of(q));
    q.close();
    return rows;
}

// A read date or transmission moment counts only when it is later than the zero date of the date system
// (30/12/1899), the value an empty date field reads as.
db::Value dateAfterZero(const db::Value& v) {
    if (v.isNull() || !(db::Date{} < v.asDate())) return {};
    return v;
}

db::Value timestampAfterZero(const db::Value& v) {
    if (v.isNull() || !(db::Timestamp{} < v.asTimestamp())) return {};
    return v;
}

db::Value dateOf(const db::Value& v) {
    return v.isNull() ? db::Value() : db::Value(v.asDate());
}

db::Value timeOf(const db::Value& v) {
    return v.isNull() ? db::Value() : db::Value(v.asTime());
}

// Copied from the kit row as they stand.
const char* const kOcorrenciaColunas[] = {"ID_PRODUTO",  "ID_PESSOA",     "ID_USUARIO",     "CT_RECLAMACAO",
                                          "CT_SUGESTAO", "CT_SOLITACAO",  "CT_INFORMATIVO", "CT_CONTATO",
                                          "CT_VISITA",   "TX_OCORRENCIA", "CT_ALERTA",      "ID_SITUACAO",
                                          "ID_MOTIVO"};

} // namespace

struct OccurrenceImport::Impl {
    ImportLinks l;
    ConferenciaTextos textos{l.central};

    // Transfer database.
    db::Statement kitLog;
    db::Statement kitReasons;
    // Central database.
    db::Statement findOccurrence;
    db::Statement insertOccurrence;
    db::Statement countReason;
    db::Statement insertReason;
    db::Statement findMessage;
    db::Statement insertMessage;
    db::Statement readMark;
    db::Statement insertLog;
    // The keys of the tables whose keys are the maximum plus one. With a descending index on the key (the
    // program creates one at start) the engine reads the maximum at once, and it is read for every row.
    // Without one (a database that refused it) every maximum would read the whole table: the maximum is then
    // read once per file and counted up from the last key written; a key another workstation took meanwhile
    // is skipped by the insert's retry.
    struct ChaveMaxima {
        ChaveMaxima(db::Transaction& tx, const std::string& tabela, const std::string& coluna)
            : max(tx, "select max(" + coluna + ") from " + tabela),
              indexada(data::maximoIndexado(tx, tabela, coluna)) {}
        db::Statement max;
        bool indexada;
        std::optional<int> ultima;
        int proxima() {
            if (indexada || !ultima) {
                max.runSingleton();
                const int lida = static_cast<int>(max.field(0).asInt()); // an empty table reads as 0
                ultima = ultima ? std::max(*ultima, lida) : lida;
                if (indexada) return lida + 1;
            }
            return *ultima + 1;
        }
        void usada(int chave) {
            if (!ultima || chave > *ultima) ultima = chave;
        }
    };
    ChaveMaxima maxOcorrencia, maxMotivo, maxComunicacao;
    // A refused record's keys were undone with it: the counting starts again from the table's maximum.
    void esqueceChaves() {
        for (ChaveMaxima* c : {&maxOcorrencia, &maxMotivo, &maxComunicacao})
            c->ultima.reset();
    }
    int insereComChave(ChaveMaxima& chave, const std::function<void(int)>& insere) {
        const int k = data::insertWithNextKey(l.central, chave.proxima(), insere);
        chave.usada(k);
        return k;
    }
    // The kit's event log rows of a document.
    std::vector<KitRow> logDe(const KitRow& doc);
    std::optional<std::map<std::int64_t, std::vector<KitRow>>> logPorDocumento;

    // What the occurrences and the mail of a file are checked against, read once per file (the trip's
    // rows in the central database, kept current as this import writes), compared as the engine compares.
    struct Ocorrencias {
        std::map<std::string, int> porValores;              // values as compared -> lowest key
        std::map<std::string, std::vector<int>> semEspacos; // ...with the text without its trailing spaces
        std::set<std::pair<int, std::string>> motivos;      // (central occurrence, reason as compared)
        std::map<std::int64_t, std::vector<KitRow>> motivosKit; // the kit's reasons by occurrence
    };
    std::optional<Ocorrencias> ocorrencias;
    void carregaOcorrencias();
    std::optional<std::set<std::string>> mensagens;
    void carregaMensagens();
    static std::string chaveOcorrencia(const db::Value& pessoa, const db::Value& informativo,
                                       const db::Value& visita, const db::Value& data,
                                       const db::Value& hora) {
        return comparavel(pessoa) + '|' + comparavel(informativo) + '|' + comparavel(visita) + '|' +
               comparavel(data) + '|' + comparavel(hora) + '|';
    }
    // The same, of a kit row.
    static std::string chaveOcorrencia(const KitRow& row) {
        return chaveOcorrencia(row["ID_PESSOA"], row["CT_INFORMATIVO"], row["CT_VISITA"],
                               dateOf(row["DT_REGISTRO"]), timeOf(row["HO_REGISTRO"]));
    }
    static std::string textoExato(const db::Value& v) {
        return v.isNull() ? std::string(1, '\0') : "T" + v.asText();
    }
    static std::string chaveMensagem(const KitRow& m) {
        return comparavel(m["ID_DESTINATARIO"]) + '|' + comparavel(m["DS_ASSUNTO"]) + '|' +
               comparavel(dateOf(m["DT_COMUNICACAO"])) + '|' + comparavel(timeOf(m["HO_COMUNICACAO"]));
    }
    // The central occurrence of a kit row found in what was read, when the engine is sure to say the same.
    std::optional<int> ocorrenciaLida(const KitRow& row);
    void marcasDeLeitura(const std::vector<KitRow>& copias);

    explicit Impl(ImportLinks links)
        : l(links),
          kitLog(l.transfer, "select * from mov_log_controle where ID_LOG_REGISTRO =:ID_NF_COMERCIO"),
          kitReasons(l.transfer,
                     "select * from mov_ocorrencia_motivo  where id_ocorrencia = :idocorrencia  order by "
                     "id_ocorrencia, id_ocorrencia_motivo"),
          // An occurrence is recognised by its own values; `is not distinct from` lets an empty value
          // match an empty one, so that a file imported again adds nothing.
          findOccurrence(l.central, " select ID_OCORRENCIA from mov_ocorrencia"
                                    " where id_pessoa is not distinct from :pessoa"
                                    " and tx_ocorrencia is not distinct from :texto"
                                    " and id_atualiza_kit = :kit"
                                    " and CT_Informativo is not distinct from :informativo"
                                    " and ct_visita is not distinct from :visita"
                                    " and DT_REGISTRO is not distinct from :data"
                                    " and HO_REGISTRO is not distinct from :hora"
                                    " order by ID_OCORRENCIA"),
          insertOccurrence(l.central,
                           "insert into mov_ocorrencia (ID_OCORRENCIA, ID_PRODUTO, ID_PESSOA, ID_USUARIO,"
                           " CT_RECLAMACAO, CT_SUGESTAO, CT_SOLITACAO, CT_INFORMATIVO, CT_CONTATO, CT_VISITA,"
                           " DT_REGISTRO, TX_OCORRENCIA, CT_ALERTA, ID_SITUACAO, ID_MOTIVO, HO_REGISTRO,"
                           " ID_ATUALIZA_KIT) values (:ID_OCORRENCIA, :ID_PRODUTO, :ID_PESSOA, :ID_USUARIO,"
                           " :CT_RECLAMACAO, :CT_SUGESTAO, :CT_SOLITACAO, :CT_INFORMATIVO, :CT_CONTATO,"
                           " :CT_VISITA, :DT_REGISTRO, :TX_OCORRENCIA, :CT_ALERTA, :ID_SITUACAO, :ID_MOTIVO,"
                           " :HO_REGISTRO, :ID_ATUALIZA_KIT)"),
          countReason(l.central, " select count(*) from mov_ocorrencia_motivo    where "
                                 "               ID_OCORRENCIA  = :ocorrencia and ID_MOTIVO is not distinct "
                                 "from :motivo"),
          insertReason(l.central, "insert into mov_ocorrencia_motivo (ID_OCORRENCIA_MOTIVO, ID_OCORRENCIA,"
                                  " ID_MOTIVO) values (:ID_OCORRENCIA_MOTIVO, :ID_OCORRENCIA, :ID_MOTIVO)"),
          findMessage(l.central, " select ID_DESTINATARIO from sis_comunicacao"
                                 " where ID_DESTINATARIO is not distinct from :destinatario"
                                 " and DS_ASSUNTO is not distinct from :assunto"
                                 " and DT_COMUNICACAO is not distinct from :data"
                                 " and HO_COMUNICACAO is not distinct from :hora"
                                 " and id_atualiza_kit = :kit"),
          insertMessage(l.central,
                        "insert into sis_comunicacao (ID_COMUNICACAO, DT_COMUNICACAO, HO_COMUNICACAO,"
                        " ID_REMETENTE, ID_DESTINATARIO, DS_ASSUNTO, DS_COMUNICACAO, DT_RECEB, HO_RECEB,"
                        " DH_TRANSMISSAO, ID_ATUALIZA_KIT) values (:ID_COMUNICACAO, :DT_COMUNICACAO,"
                        " :HO_COMUNICACAO, :ID_REMETENTE, :ID_DESTINATARIO, :DS_ASSUNTO, :DS_COMUNICACAO,"
                        " :DT_RECEB, :HO_RECEB, :DH_TRANSMISSAO, :ID_ATUALIZA_KIT)"),
          readMark(l.central, "update sis_comunicacao set DT_RECEB = :data, ho_receb = :hora"
                              " where id_comunicacao = :id"),
          insertLog(l.central,
                    "insert into mov_log_controle (ID_LOG_CONTROLE, ID_LOG_EVENTO, DH_LOG_EVENTO,"
                    " ID_LOG_USUARIO, ID_LOG_REGISTRO, DS_LOG_OBSERVACAO) values (:ID_LOG_CONTROLE,"
                    " :ID_LOG_EVENTO, :DH_LOG_EVENTO, :ID_LOG_USUARIO, :ID_LOG_REGISTRO,"
                    " :DS_LOG_OBSERVACAO)"),
          maxOcorrencia(l.central, "MOV_OCORRENCIA", "ID_OCORRENCIA"),
          maxMotivo(l.central, "MOV_OCORRENCIA_MOTIVO", "ID_OCORRENCIA_MOTIVO"),
          maxComunicacao(l.central, "SIS_COMUNICACAO", "ID_COMUNICACAO") {}

    // The central key of the occurrence of a kit row, inserting the occurrence when it is not there.
    int centralOccurrence(const KitRow& row) {
        if (ocorrencias) {
            if (const auto k = ocorrenciaLida(row)) return *k;
        } else if (const int k = findCentralOccurrence(row)) {
            return k;
        }
        const int key = insertCentralOccurrence(row);
        if (ocorrencias) {
            const std::string v = chaveOcorrencia(row);
            ocorrencias->porValores.emplace(v + textoExato(row["TX_OCORRENCIA"]), key);
            ocorrencias->semEspacos[v + comparavel(row["TX_OCORRENCIA"])].push_back(key);
        }
        return key;
    }

    // The lowest key of the trip's central occurrence with the values of a kit row, 0 when there is none.
    int findCentralOccurrence(const KitRow& row) {
        findOccurrence.set("pessoa", row["ID_PESSOA"]);
        findOccurrence.set("texto", row["TX_OCORRENCIA"]);
        findOccurrence.set("kit", l.ctx.itIdAtualizaKit);
        findOccurrence.set("informativo", row["CT_INFORMATIVO"]);
        findOccurrence.set("visita", row["CT_VISITA"]);
        findOccurrence.set("data", dateOf(row["DT_REGISTRO"]));
        findOccurrence.set("hora", timeOf(row["HO_REGISTRO"]));
        findOccurrence.open();
        const bool found = findOccurrence.fetch();
        const int existing = found ? static_cast<int>(findOccurrence.asInt("ID_OCORRENCIA")) : 0;
        findOccurrence.close();
        return existing;
    }

    int insertCentralOccurrence(const KitRow& row) {
        insertOccurrence.clearParams();
        insertOccurrence.set("ID_ATUALIZA_KIT", l.ctx.itIdAtualizaKit);
        insertOccurrence.set("DT_REGISTRO", dateOf(row["DT_REGISTRO"]));
        for (const char* col : kOcorrenciaColunas)
            insertOccurrence.set(col, row[col]);
        insertOccurrence.set("HO_REGISTRO", timeOf(row["HO_REGISTRO"]));
        const int key = insereComChave(maxOcorrencia, [&](int k) {
            insertOccurrence.set("ID_OCORRENCIA", k);
            insertOccurrence.execute();
        });
        return key;
    }

    void addMissingReasons(const db::Value& kitOccurrence, int centralKey) {
        std::vector<KitRow> reasons;
        if (ocorrencias) {
            if (const auto g = ocorrencias->motivosKit.find(kitOccurrence.asInt());
                g != ocorrencias->motivosKit.end())
                reasons = g->second;
        } else {
            kitReasons.set("idocorrencia", kitOccurrence);
            reasons = fetchAll(kitReasons);
        }
        for (const KitRow& reason : reasons) {
            if (ocorrencias) {
                if (!ocorrencias->motivos.emplace(centralKey, comparavel(reason["ID_MOTIVO"])).second)
                    continue;
                insertCentralReason(centralKey, reason);
                continue;
            }
            countReason.set("ocorrencia", centralKey);
            countReason.set("motivo", reason["ID_MOTIVO"]);
            countReason.open();
            const std::int64_t n = countReason.fetch() ? countReason.field(0).asInt() : 0;
            countReason.close();
            if (n != 0) continue;
            insertCentralReason(centralKey, reason);
        }
    }

    void insertCentralReason(int centralKey, const KitRow& reason) {
        insertReason.set("ID_OCORRENCIA", centralKey);
        insertReason.set("ID_MOTIVO", reason["ID_MOTIVO"]);
        insereComChave(maxMotivo, [&](int k) {
            insertReason.set("ID_OCORRENCIA_MOTIVO", k);
            insertReason.execute();
        });
    }

    bool messageImported(const KitRow& m) {
        if (mensagens) return mensagens->count(chaveMensagem(m)) > 0;
        findMessage.set("destinatario", m["ID_DESTINATARIO"]);
        findMessage.set("assunto", m["DS_ASSUNTO"]);
        findMessage.set("data", dateOf(m["DT_COMUNICACAO"]));
        findMessage.set("hora", timeOf(m["HO_COMUNICACAO"]));
        findMessage.set("kit", l.ctx.itIdAtualizaKit);
        findMessage.open();
        const bool found = findMessage.fetch();
        findMessage.close();
        return found;
    }

    // A message written on the kit, as one record: false when it was left out and noted.
    bool mensagemDoKit(const KitRow& m) {
        const std::string nome = "Mensagem do kit (assunto \"" + app::trimmed(m.asText("DS_ASSUNTO")) + "\")";
        if (const auto f = textos.confere("SIS_COMUNICACAO", m)) {
            recusaRegistro(l, nome, *f);
            return false;
        }
        const bool gravada = gravaRegistro(l, nome, "SIS_COMUNICACAO", [&] { insertKitMessage(m); });
        if (!gravada) esqueceChaves();
        return gravada;
    }

    // The read mark of a central message, committed; left out and noted when refused.
    void marcaDeLeitura(const KitRow& m) {
        if (gravaRegistro(l, "Leitura da mensagem " + m.asText("ID_CENTRAL") + " da central",
                          "SIS_COMUNICACAO", [&] {
                              readMark.set("data", dateAfterZero(m["DT_RECEB"]));
                              readMark.set("hora", m["HO_RECEB"]);
                              readMark.set("id", m["ID_CENTRAL"]);
                              readMark.execute();
                          }))
            l.central.commitRetaining();
    }

    void insertKitMessage(const KitRow& m) {
        insertMessage.clearParams();
        for (const char* col : {"DT_COMUNICACAO", "HO_COMUNICACAO", "ID_REMETENTE", "ID_DESTINATARIO",
                                "DS_ASSUNTO", "DS_COMUNICACAO", "HO_RECEB"})
            insertMessage.set(col, m[col]);
        insertMessage.set("DT_RECEB", dateAfterZero(m["DT_RECEB"]));
        insertMessage.set("DH_TRANSMISSAO", timestampAfterZero(m["DH_TRANSMISSAO"]));
        insertMessage.set("ID_ATUALIZA_KIT", l.ctx.itIdAtualizaKit);
        insereComChave(maxComunicacao, [&](int k) {
            insertMessage.set("ID_COMUNICACAO", k);
            insertMessage.execute();
        });
    }
};

OccurrenceImport::OccurrenceImport(ImportLinks links) : impl_(std::make_unique<Impl>(links)) {}
OccurrenceImport::~OccurrenceImport() = default;

std::vector<KitRow> OccurrenceImport::Impl::logDe(const KitRow& doc) {
    if (!documentsInBlocks()) {
        kitLog.set("ID_NF_COMERCIO", doc["ID_NF_COMERCIO"]);
        return fetchAll(kitLog);
    }
    // The log rows of every document of the file, read once.
    if (!logPorDocumento)
        logPorDocumento = KitRow::grouped(l.transfer, "select * from mov_log_controle", "ID_LOG_REGISTRO");
    const auto g = logPorDocumento->find(doc.asInt("ID_NF_COMERCIO"));
    return g == logPorDocumento->end() ? std::vector<KitRow>{} : g->second;
}

void OccurrenceImport::Impl::carregaOcorrencias() {
    Ocorrencias o;
    db::Statement q(l.central, "select ID_OCORRENCIA, ID_PESSOA, CT_INFORMATIVO, CT_VISITA, DT_REGISTRO,"
                               " HO_REGISTRO, TX_OCORRENCIA from mov_ocorrencia where id_atualiza_kit = :kit"
                               // Sorted after the trip's rows are read: walking the key's index in order
                               // would read every occurrence of every trip.
                               " order by ID_OCORRENCIA + 0");
    q.set("kit", l.ctx.itIdAtualizaKit).open();
    while (q.fetch()) {
        const int id = static_cast<int>(q.asInt("ID_OCORRENCIA"));
        const std::string v =
            chaveOcorrencia(q.field("ID_PESSOA"), q.field("CT_INFORMATIVO"), q.field("CT_VISITA"),
                            q.field("DT_REGISTRO"), q.field("HO_REGISTRO"));
        o.porValores.emplace(v + textoExato(q.field("TX_OCORRENCIA")), id); // the first read is the lowest
        o.semEspacos[v + comparavel(q.field("TX_OCORRENCIA"))].push_back(id);
    }
    q.close();
    db::Statement r(l.central, "select r.ID_OCORRENCIA, r.ID_MOTIVO from mov_ocorrencia_motivo r"
                               " inner join mov_ocorrencia o on (o.id_ocorrencia = r.id_ocorrencia)"
                               " where o.id_atualiza_kit = :kit");
    r.set("kit", l.ctx.itIdAtualizaKit).open();
    while (r.fetch())
        o.motivos.emplace(static_cast<int>(r.asInt("ID_OCORRENCIA")), comparavel(r.field("ID_MOTIVO")));
    r.close();
    o.motivosKit = KitRow::grouped(
        l.transfer, "select * from mov_ocorrencia_motivo order by id_ocorrencia, id_ocorrencia_motivo",
        "ID_OCORRENCIA");
    ocorrencias = std::move(o);
}

std::optional<int> OccurrenceImport::Impl::ocorrenciaLida(const KitRow& row) {
    const std::string v = chaveOcorrencia(row);
    const auto semEspacos = ocorrencias->semEspacos.find(v + comparavel(row["TX_OCORRENCIA"]));
    if (semEspacos == ocorrencias->semEspacos.end()) return std::nullopt; // none the engine could match
    const auto exata = ocorrencias->porValores.find(v + textoExato(row["TX_OCORRENCIA"]));
    // Only the same text byte for byte is certainly the same occurrence: a text that differs in its
    // trailing spaces alone is for the engine to judge.
    if (exata != ocorrencias->porValores.end() && exata->second == semEspacos->second.front())
        return exata->second;
    if (const int k = findCentralOccurrence(row)) return k;
    return std::nullopt;
}

void OccurrenceImport::Impl::carregaMensagens() {
    std::set<std::string> m;
    for (const KitRow& c : KitRow::all(l.central,
                                       "select ID_DESTINATARIO, DS_ASSUNTO, DT_COMUNICACAO, HO_COMUNICACAO"
                                       " from sis_comunicacao where id_atualiza_kit = :kit",
                                       {{"kit", l.ctx.itIdAtualizaKit}}))
        m.insert(chaveMensagem(c));
    mensagens = std::move(m);
}

void OccurrenceImport::Impl::marcasDeLeitura(const std::vector<KitRow>& copias) {
    // The read marks of a file go in blocks, each one statement; a block that fails is done again mark by
    // mark, each committed, so that the marks before the failing one stay as they would one by one.
    std::optional<db::WorkBlockSender> proprio;
    for (std::size_t de = 0; de < copias.size(); de += db::WorkBlockSender::kMaxStatements) {
        const std::size_t ate = std::min(copias.size(), de + db::WorkBlockSender::kMaxStatements);
        if (ate - de > 1) {
            db::WorkBlockSender& blocos = remetente(l, proprio);
            db::WorkBlock b;
            for (std::size_t i = de; i < ate; ++i)
                b.update(
                    "sis_comunicacao",
                    {{"DT_RECEB", dateAfterZero(copias[i]["DT_RECEB"])}, {"HO_RECEB", copias[i]["HO_RECEB"]}},
                    "ID_COMUNICACAO", copias[i]["ID_CENTRAL"]);
            try {
                if (blocos.fits(b) && !blocos.attempt(b).failed) {
                    l.central.commitRetaining();
                    continue;
                }
            } catch (const std::exception&) {
                // Nothing of the block was written: the marks go one by one and tell what failed.
            }
        }
        for (std::size_t i = de; i < ate; ++i)
            marcaDeLeitura(copias[i]);
    }
}

void OccurrenceImport::blocoLog(const KitRow& doc, db::WorkBlock& bloco, db::WorkBlock::Key nf) {
    static const std::vector<std::string> colunas = {"ID_LOG_CONTROLE", "ID_LOG_REGISTRO",
                                                     "ID_LOG_EVENTO",   "DH_LOG_EVENTO",
                                                     "ID_LOG_USUARIO",  "DS_LOG_OBSERVACAO"};
    for (const KitRow& row : impl_->logDe(doc)) {
        const db::WorkBlock::Key chave = bloco.generate("SP_GEN_MOV_LOG_CONTROLE_ID");
        bloco.insert("mov_log_controle", colunas,
                     {chave, nf, row["ID_LOG_EVENTO"], row["DH_LOG_EVENTO"], row["ID_LOG_USUARIO"],
                      row["DS_LOG_OBSERVACAO"]});
    }
}

std::vector<KitRow> OccurrenceImport::log(const KitRow& doc) {
    return impl_->logDe(doc);
}

void OccurrenceImport::Pc_InsertMovControle(const KitRow& doc) {
    Impl& d = *impl_;
    try {
        for (const KitRow& row : d.logDe(doc)) {
            d.insertLog.clearParams();
            const auto sorteada = d.l.ctx.chaveSorteada("SP_GEN_MOV_LOG_CONTROLE_ID");
            d.insertLog.set("ID_LOG_CONTROLE", sorteada ? db::Value(*sorteada)
                                                        : db::Value(data::FProcedureIDGEnerator(
                                                              d.l.central, "SP_GEN_MOV_LOG_CONTROLE_ID")));
            d.insertLog.set("ID_LOG_REGISTRO", d.l.ctx.itidNf);
            for (const char* col : {"ID_LOG_EVENTO", "DH_LOG_EVENTO", "ID_LOG_USUARIO", "DS_LOG_OBSERVACAO"})
                d.insertLog.set(col, row[col]);
            d.insertLog.execute();
        }
    } catch (const std::exception& e) {
        d.l.ctx.anotaFalha(falhaDe("MOV_LOG_CONTROLE", e));
        d.l.ui.message(app::MessageKind::Error, kAvisoSistema, "Erro na transferência da Log Controle");
        d.l.ctx.itKitFinalizado = false;
    }
}

void OccurrenceImport::Pc_InsertOcorrencia(char modo) {
    Impl& d = *impl_;
    if (modo != kModoReprocessar) d.l.ui.progressText("Atualizando Ocorrência");
    // One row per reason of each occurrence of the trip; an occurrence without reasons is not read. The
    // reason's columns come first, so its ID_OCORRENCIA and ID_MOTIVO are the ones a row answers with.
    const std::vector<KitRow> rows =
        KitRow::all(d.l.transfer,
                    " select * from mov_ocorrencia_motivo a inner join mov_ocorrencia o on o.id_ocorrencia = "
                    "a.id_ocorrencia"
                    " where o.id_atualiza_kit = :kit order by a.id_ocorrencia, a.id_ocorrencia_motivo",
                    {{"kit", d.l.ctx.itIdAtualizaKit}});
    if (documentsInBlocks() && !rows.empty()) d.carregaOcorrencias();
    // Each occurrence with its reasons is one record: kept and committed together, or, when the central
    // database refuses any of it, left out and noted (the kit sends it again with its next file).
    for (const KitRow& row : rows) {
        const std::string nome = "Ocorrência " + row.asText("ID_OCORRENCIA") + " do kit";
        if (const auto f = d.textos.confere("MOV_OCORRENCIA", row)) {
            recusaRegistro(d.l, nome, *f);
            continue;
        }
        const bool gravada = gravaRegistro(d.l, nome, "MOV_OCORRENCIA", [&] {
            const int central = d.centralOccurrence(row);
            d.addMissingReasons(row["ID_OCORRENCIA"], central);
        });
        if (!gravada) d.esqueceChaves();
        if (gravada)
            d.l.central.commitRetaining();
        else
            d.ocorrencias.reset(); // what was read no longer matches: the rest look it up one by one
    }
}

void OccurrenceImport::Pc_InsertComunicacao(char modo) {
    Impl& d = *impl_;
    if (modo != kModoReprocessar) d.l.ui.progressText("Atualizando Comunicação");
    bool inserted = false;
    const std::vector<KitRow> mensagens = KitRow::all(d.l.transfer, "select * from sis_comunicacao ");
    if (documentsInBlocks()) {
        // In the kit's order: the read marks of the central messages between two of the kit's own go
        // together.
        std::vector<KitRow> copias;
        for (const KitRow& m : mensagens) {
            if (!m.isNull("ID_CENTRAL")) {
                copias.push_back(m);
                continue;
            }
            d.marcasDeLeitura(copias);
            copias.clear();
            if (!d.mensagens) d.carregaMensagens();
            const std::string chave = Impl::chaveMensagem(m);
            if (d.mensagens->count(chave)) continue;
            if (!d.mensagemDoKit(m)) continue;
            d.mensagens->insert(chave);
            inserted = true;
        }
        d.marcasDeLeitura(copias);
        if (inserted) d.l.central.commitRetaining();
        return;
    }
    for (const KitRow& m : mensagens) {
        if (m.isNull("ID_CENTRAL")) {
            // Written on the kit.
            if (d.messageImported(m)) continue;
            if (d.mensagemDoKit(m)) inserted = true;
        } else {
            // The kit's copy of a central message: the central one takes over its read date and time,
            // an empty one included. A key that names no central message changes nothing.
            d.marcaDeLeitura(m);
        }
    }
    if (inserted) d.l.central.commitRetaining();
}

} // namespace intake
