#pragma once
// Inside the sales documents import: the statements it prepares once per file on both databases, shared
// by the header import and the rest.

#include "intake/documents.h"
#include "intake/new_customers.h"

#include "db/db.h"
#include "db/work_block.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace intake {

// Payment types with rules of their own.
inline constexpr int kCartaoCredito = -8;
inline constexpr int kCartaoDebito = -9;
// A document in this situation never changes its customer's note.
inline constexpr int kSituacaoSemNota = 4;

// Columns of the central header insert (document_header.cpp).
std::vector<std::string> colunasCabecalho();

struct DocumentImport::Impl {
    explicit Impl(ImportLinks links);

    // Address lookup of a customer: kind 1 billing, kind 2 delivery.
    struct Endereco {
        db::Value idEndereco, idCidade, sgEstado;
    };
    std::optional<Endereco> endereco(int idCliente, int tipo);
    // qt_prazo1 of a payment plan, 0 when there is none.
    int prazoPlano(int idPlano);
    // Header import proper; errors reach Pc_InsertMovNfComercio.
    void insereCabecalho(const KitRow& doc);
    // The header's columns but its key, as the rules give them (the context's customer and card
    // settings; sets the card due date and account of the document); messages go to `ui`.
    ColumnValues valoresCabecalho(const KitRow& doc, app::Interaction& ui);
    // An item's columns but its key.
    ColumnValues valoresItem(const KitRow& item, const db::Value& idNf);
    // The kit's items of a document, and the kit's price option of a customer.
    std::vector<KitRow> itensDe(const KitRow& doc);
    std::string opcaoPrecoKit(int idCliente);
    // The customer note merged with the document's note, when the document changes it.
    std::optional<std::pair<int, std::string>> notaMesclada(const KitRow& doc, const std::vector<KitRow>& itens);

    // What the documents of a file need, read in sets by carregaArquivo.
    struct Importado {
        db::Value serie, total;
        int id = 0;
    };
    std::optional<std::multimap<std::int64_t, Importado>> importados; // central documents by number
    struct EnderecosCliente {
        std::optional<Endereco> fatura, entrega;
    };
    std::map<int, EnderecosCliente> enderecos;
    std::optional<std::map<std::int64_t, std::vector<KitRow>>> itensPorDocumento;
    std::optional<std::map<std::int64_t, std::string>> opcoesKit;
    std::optional<db::WorkBlockSender> blocos;
    // The central documents of other trips with the file's numbers (set read), by number.
    struct DeOutraViagem {
        db::Value serie, modelo, empresa, modeloDoc;
        int viagem = 0;
    };
    std::optional<std::multimap<std::int64_t, DeOutraViagem>> deOutrasViagens;
    std::map<std::int64_t, std::int64_t> empresaDaEmpresa; // a company's own company (cad_pessoa.id_empresa)
    // The customers of the trip's region, read once per file.
    std::optional<std::set<std::int64_t>> clientesDaRegiao;

    ImportLinks l;
    NewCustomers novos;

    // Reference values read once per file: the card plans (credit, debit), the companies' accounts and
    // the plans' terms.
    std::optional<std::pair<int, int>> planosCartao;
    std::map<int, int> contaEmpresa, prazos;

    // Transfer database.
    db::Statement kitItens, kitOpcaoPreco;
    // Central database.
    db::Statement duplicado, parametroCartao, leContaEmpresa, opcaoPreco, chaveNf, chaveItem, enderecoFatura,
        enderecoEntrega, prazo, cabecalho, item, notaCliente, gravaNota;
};

} // namespace intake
