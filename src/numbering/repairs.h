#pragma once
// Repairs of a block by hand, outside the register's save: the blocks of a trip, the release of the
// numbers a kit did not use, the change of the last used number and the tie of a block to a finished
// trip. They write with statements and commit at once (keeping the transaction open); the register's
// guard and overlap rule do not apply to them. Every typed entry reaches the database as a parameter.

#include "data/records.h"
#include "db/db.h"

#include <optional>
#include <string>

namespace numbering {

// Title of these operations' messages (shown with a warning icon).
inline constexpr const char* kTituloOperacoes = "Aviso do Sistema";

inline constexpr const char* kMsgInformeViagem = "Informe o Nº Viagem";
inline constexpr const char* kMsgViagemNaoEncontrada = "Não encontrada Viagem com este número";
inline constexpr const char* kMsgFaixaDaViagemNaoEncontrada =
    "Não encontrada Faixa de Numeração desta viagem";

inline constexpr const char* kMsgInformeUltimaLiberacao = "Informe a Última numeração utilizada";
inline constexpr const char* kMsgForaDaFaixa =
    "O número informado deve estar dentro da faixa de numeração indicada";
inline constexpr const char* kMsgLiberacaoSemViagem =
    "Liberação não efetuada. Não foi encontrada a viagem que está utilizando esta faixa de numeração";
inline constexpr const char* kMsgLiberacaoViagemAberta =
    "Liberação não efetuada. A viagem que está utilizando esta faixa de numeração ainda não foi finalizada";
inline constexpr const char* kMsgLiberadaToda =
    "Atualização realizada com sucesso. Toda a faixa de numeração foi liberada para o uso.";
inline constexpr const char* kMsgLiberadoResto =
    "Atualização realizada com sucesso.A faixa de numeração não utilizada foi liberada para o uso.";

inline constexpr const char* kMsgInformeUltimaAlteracao = "Informe a última numeração utilizada";
inline constexpr const char* kMsgUltimaInvalida = "A última numeração utilizada é inválida";
inline constexpr const char* kMsgAlterada = "Alteração realizada com sucesso";

inline constexpr const char* kPerguntaVinculoExistente =
    "Já existe vínculo com uma viagem. Deseja alterar para esta nova viagem?";
inline constexpr const char* kMsgInformeViagemVinculo = "Informe o Nº Viagem que será vinculada";
inline constexpr const char* kMsgViagemInexistente = "O Nº Viagem informado não existe";
inline constexpr const char* kMsgViagemNaoFinalizada = "Esta Viagem ainda não foi finalizada";
inline constexpr const char* kMsgVinculada = "O vínculo com a viagem foi executado com sucesso";

// A number typed into an entry: digits with blanks around them; anything else reads as 0.
int inteiroOuZero(const std::string& texto);

// ---- blocks of one trip ----

// The register's statement listing the blocks of a trip; the trip is the parameter ":viagem".
std::string sqlFaixasDaViagem();
inline constexpr const char* kParamViagem = "viagem";

// ---- outcome of an operation ----

struct Resultado {
    enum Kind {
        Recusado, // nothing was written; `mensagem` says why
        Feito,    // written and committed; `mensagem` (possibly empty) is shown
    };
    Kind kind = Recusado;
    std::string mensagem;
    bool focoNaEntrada = false; // the refusal puts the focus back in the entry
    int novaFaixa = 0;          // release: key of the free block inserted for the unused rest
    bool feito() const { return kind == Feito; }
};

// "Liberar Numeração": gives back the numbers of block `b` the kit did not use. With `nenhumUtilizado`
// the whole block becomes free; otherwise `ultimaUtilizada` (the entry) is the last number used, N: the
// block ends at N and is used, and N + 1 … the old last number becomes a new free block. Refused when
// the trip that used the block (same kit and company, initial update on the block's lending day) is
// not found or not finished.
Resultado liberaNumeracao(db::Transaction& tx, const data::NumberBlock& b, bool nenhumUtilizado,
                          const std::string& ultimaUtilizada, const db::Timestamp& agora);

// "Alterar Número Final": the block ends at the entry's number (shorter or longer), and is used.
Resultado alteraNumeroFinal(db::Transaction& tx, const data::NumberBlock& b,
                            const std::string& ultimaUtilizada, const db::Timestamp& agora);

// The question asked before "Alterar Número Final" when the entry's number would make the block share
// numbers with another block of its numbering (company, model, series): the change stays possible, as a
// repair, but two kits could then issue the same numbers. Nothing when the change reaches into no other
// block, or when the entry is refused anyway.
std::optional<std::string> perguntaAlteracaoSobreposta(db::Transaction& tx, const data::NumberBlock& b,
                                                       const std::string& ultimaUtilizada);

// "Vincular com a Viagem": the block becomes used by the finished trip of the entry. The question about
// a block already tied (`kPerguntaVinculoExistente`) is the caller's, before this.
Resultado vinculaViagem(db::Transaction& tx, const data::NumberBlock& b, const std::string& viagem,
                        const db::Timestamp& agora);

} // namespace numbering
