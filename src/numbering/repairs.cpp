/*
 * Provides the manual corrections a user makes to one number block of a trip: release its unused
 * numbers, change its last number, or attach it to a finished trip. Each function first checks the
 * typed text, refusing with a message that may ask for focus on the input. It then updates the row
 * and commits while keeping the transaction open. `perguntaAlteracaoSobreposta` is the question to
 * ask before `alteraNumeroFinal`. Only it looks for overlap with other blocks.
 */
#include "numbering/repairs.h"

#include "app/paths.h"
#include "numbering/consistency.h"
#include "numbering/ranges.h"

#include <cctype>
#include <charconv>

namespace numbering {

namespace {

// An empty optional becomes a database null, so unset kit, nature or timestamps are written as
// null.
db::Value opt(const std::optional<int>& v) {
    return v ? db::Value(*v) : db::Value();
}
db::Value opt(const std::optional<db::Timestamp>& v) {
    return v ? db::Value(*v) : db::Value();
}

Resultado recusa(const char* mensagem, bool foco = false) {
    Resultado r;
    r.kind = Resultado::Recusado;
    r.mensagem = mensagem;
    r.focoNaEntrada = foco;
    return r;
}

Resultado feito(std::string mensagem) {
    Resultado r;
    r.kind = Resultado::Feito;
    r.mensagem = std::move(mensagem);
    return r;
}

} // namespace

// Leading and trailing blanks and one leading '+' are accepted. Anything else left over, an empty
// text, a non-number or a value beyond `int` gives 0. Examples: " 42 " gives 42, "4a" gives 0,
// "++7" gives 0. Callers therefore treat 0 as "not given".
int inteiroOuZero(const std::string& texto) {
    const std::string t = app::trimmed(texto);
    const char* begin = t.data();
    const char* end = t.data() + t.size();
    if (begin != end && *begin == '+') ++begin;
    int v = 0;
    const auto [ptr, ec] = std::from_chars(begin, end, v);
    if (ec != std::errc() || ptr != end || begin == end) return 0;
    return v;
}

std::string sqlFaixasDaViagem() {
    return " select * from mov_numera_kit a      where  0=0                          and a.id_atualiza_kit = "
           ":viagem"
           " order by id_modelo_doc,no_primeiro_num                ";
}

// When numbers were used, `n` is the last one used and must lie inside the block. Entering 0 is
// refused as missing, not as out of range.
Resultado liberaNumeracao(db::Transaction& tx, const data::NumberBlock& b, bool nenhumUtilizado,
                          const std::string& ultimaUtilizada, const db::Timestamp& agora) {
    int n = 0;
    if (!nenhumUtilizado) {
        n = inteiroOuZero(ultimaUtilizada);
        if (n == 0) return recusa(kMsgInformeUltimaLiberacao, true);
        if (n < b.noPrimeiroNum || n > b.noUltimoNum) return recusa(kMsgForaDaFaixa);
    }

    // The trips of the block's kit and company whose initial update fell on the block's lending day.
    bool achou = false, aberta = false;
    // The trip is found by kit, company and calendar day of lending. Without a kit, company or
    // lending moment the search is skipped, and the release is refused as having no trip.
    if (b.noKit && b.idEmpresa != 0 && b.dhAtualizaInicial) {
        db::Statement q(tx,
                        " select dh_atualiza_final from mov_atualiza_kit  where                           "
                        "no_kit = :kit"
                        " and ID_EMPRESA= :empresa"
                        " and cast(dh_atualiza_inicial as date)= :data");
        q.set("kit", *b.noKit).set("empresa", b.idEmpresa).set("data", b.dhAtualizaInicial->date);
        q.open();
        while (q.fetch()) {
            achou = true;
            if (q.isNull("DH_ATUALIZA_FINAL")) aberta = true;
        }
    }
    if (!achou) return recusa(kMsgLiberacaoSemViagem);
    // Any trip of that day still open blocks the release, even if another matching trip is closed.
    if (aberta) return recusa(kMsgLiberacaoViagemAberta);

    // Clearing the kit, trip and both moments returns the whole block to the free list.
    if (nenhumUtilizado) {
        db::Statement u(tx, "update mov_numera_kit set no_kit = null, dh_atualiza_inicial = null,"
                            " dh_atualiza_final = null, id_atualiza_kit = null"
                            " where id_numera_kit = :id");
        u.set("id", b.idNumeraKit).execute();
        tx.commitRetaining();
        return feito(kMsgLiberadaToda);
    }

    // Block 1..100 with `n` = 40 becomes 1..40, quantity 40, closed now. The rest 41..100,
    // quantity 60, is inserted below as a free block.
    db::Statement u(tx, "update mov_numera_kit set dh_atualiza_final = :agora, no_ultimo_num = :ultimo,"
                        " qt_numeros = :qtde where id_numera_kit = :id");
    u.set("agora", agora)
        .set("ultimo", n)
        .set("qtde", quantidadeNumeros(b.noPrimeiroNum, n))
        .set("id", b.idNumeraKit)
        .execute();
    Resultado r = feito("");
    // When `n` is the block's last number, nothing is inserted and the result message stays empty.
    if (n < b.noUltimoNum) {
        // The unused rest becomes a free block of the same numbering.
        r.novaFaixa = proximaChave(tx);
        db::Statement ins(tx,
                          "insert into mov_numera_kit (id_numera_kit, id_empresa, id_modelo_doc, ds_serie_nf,"
                          " no_primeiro_num, qt_numeros, no_ultimo_num, id_nat_operacao)"
                          " values (:id, :empresa, :modelo, :serie, :primeiro, :qtde, :ultimo, :natureza)");
        // Zero company or model and an empty series are stored as null, not as 0 or "".
        ins.set("id", r.novaFaixa)
            .set("empresa", b.idEmpresa == 0 ? db::Value() : db::Value(b.idEmpresa))
            .set("modelo", b.idModeloDoc == 0 ? db::Value() : db::Value(b.idModeloDoc))
            .set("serie", b.dsSerieNf.empty() ? db::Value() : db::Value(b.dsSerieNf))
            .set("primeiro", n + 1)
            .set("qtde", b.noUltimoNum - n)
            .set("ultimo", b.noUltimoNum)
            .set("natureza", opt(b.idNatOperacao))
            .execute();
        r.mensagem = kMsgLiberadoResto;
    }
    tx.commitRetaining();
    return r;
}

Resultado alteraNumeroFinal(db::Transaction& tx, const data::NumberBlock& b,
                            const std::string& ultimaUtilizada, const db::Timestamp& agora) {
    // A non-numeric text yields 0, which fails the next check for any block starting at 1 or more.
    // There is no upper bound, so the block may be extended beyond its old last number.
    if (app::trimmed(ultimaUtilizada).empty()) return recusa(kMsgInformeUltimaAlteracao);
    const int n = inteiroOuZero(ultimaUtilizada);
    if (n < b.noPrimeiroNum) return recusa(kMsgUltimaInvalida);
    db::Statement u(tx, "update mov_numera_kit set no_ultimo_num = :ultimo, qt_numeros = :qtde,"
                        " dh_atualiza_final = :agora where id_numera_kit = :id");
    u.set("ultimo", n)
        .set("qtde", quantidadeNumeros(b.noPrimeiroNum, n))
        .set("agora", agora)
        .set("id", b.idNumeraKit)
        .execute();
    tx.commitRetaining();
    return feito(kMsgAlterada);
}

std::optional<std::string> perguntaAlteracaoSobreposta(db::Transaction& tx, const data::NumberBlock& b,
                                                       const std::string& ultimaUtilizada) {
    // The same inputs `alteraNumeroFinal` would refuse produce no question, leaving the refusal to
    // it.
    if (app::trimmed(ultimaUtilizada).empty()) return std::nullopt;
    const int n = inteiroOuZero(ultimaUtilizada);
    if (n < b.noPrimeiroNum) return std::nullopt;
    const std::pair<std::int64_t, std::int64_t> numeros{b.noPrimeiroNum, n};
    // The range checked is the block's first number up to the new last number, with the block
    // itself excluded.
    const auto outra = overlappingBlock(readBlocksNear(tx, b.idNumeraKit, numeros), b.idNumeraKit, numeros);
    if (!outra) return std::nullopt;
    return "A numeração final " + std::to_string(n) + " alcança a faixa " + std::to_string(outra->primeiro) +
           " a " + std::to_string(outra->ultimo) +
           " desta mesma numeração (empresa, modelo e série). "
           "Dois kits poderão emitir os mesmos números. Deseja alterar mesmo assim?";
}

Resultado vinculaViagem(db::Transaction& tx, const data::NumberBlock& b, const std::string& viagem,
                        const db::Timestamp& agora) {
    if (app::trimmed(viagem).empty()) return recusa(kMsgInformeViagemVinculo, true);
    // A non-numeric trip text reads as trip 0.
    const auto trip = data::readTrip(tx, inteiroOuZero(viagem));
    if (!trip) return recusa(kMsgViagemInexistente, true);
    if (!trip->dhAtualizaFinal) return recusa(kMsgViagemNaoFinalizada, true);
    // The block takes the trip's kit, trip key and starting moment, so it appears lent to that
    // trip. It is closed at `agora`, not at the trip's own end.
    db::Statement u(tx, "update mov_numera_kit set NO_KIT = :kit, dh_atualiza_inicial = :inicial,"
                        " dh_atualiza_final = :agora, ID_ATUALIZA_KIT = :viagem"
                        " where ID_NUMERA_KIT = :id");
    u.set("kit", trip->noKit)
        .set("inicial", opt(trip->dhAtualizaInicial))
        .set("agora", agora)
        .set("viagem", trip->idAtualizaKit)
        .set("id", b.idNumeraKit)
        .execute();
    tx.commitRetaining();
    return feito(kMsgVinculada);
}

} // namespace numbering
