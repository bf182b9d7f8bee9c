#pragma once
// Inside the sales documents import: the statements it prepares once per file on both databases, shared
// by the header import and the rest.

#include "intake/documents.h"
#include "intake/new_customers.h"

#include "db/db.h"

#include <map>
#include <optional>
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
    // The customer note merge for the document's customer.
    void mesclaNotaCliente(int idCliente, const KitRow& doc);
    // Header import proper; errors reach Pc_InsertMovNfComercio.
    void insereCabecalho(const KitRow& doc);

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
