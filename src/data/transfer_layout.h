#pragma once
// The layout of the transfer database as the central knows it: the tables whose columns the central's
// copies, the imports, the kit stand-in and the benchmarks name one by one, each with its columns in the
// order of the empty template, its key, which columns go to the kit and which come back, and the form in
// which a copy writes each value.

#include <string>
#include <string_view>
#include <vector>

namespace data::layout {

// Which way a column travels.
enum Papel : unsigned {
    Fica = 0,  // in the layout, written by neither side's copies (the kit's own or unused)
    Ida = 1,   // written by the initial update's and the daily package's copies into the kit's database
    Volta = 2, // written by the kit, read by the imports into the central database
};

// The form of a value as it is written.
enum class Forma {
    Nenhuma,    // not written by the central's copies
    ComoEsta,   // as it is (empty stays null)
    Inteiro,    // a whole number, empty becomes 0
    Texto,      // empty becomes the empty text
    Texto50,    // the first 50 characters (not bytes); empty stays null
    TextoLongo, // a text blob: empty becomes the empty text; read from its inline column where it fits
    Numero,     // fixed point with four decimals, empty becomes 0
    Valor,      // an amount with two decimals, empty becomes 0.00
    Data,       // as it is
    DataOuZero, // empty becomes day zero of the date system
    Propria,    // worked out by the copy itself (not read from the same column)
    Copiada,    // imports: copied as the kit wrote it
    SempreN,    // imports: a flag the central document always gets as "N"
};

struct Coluna {
    const char* nome;
    unsigned papel;
    Forma forma;
    const char* emLinha = nullptr; // TextoLongo: the select-list name of its inline copy
};

struct Tabela {
    const char* nome;
    const char* chave;
    std::vector<Coluna> colunas; // in the template's order

    // The names of the columns with any of the `papel` bits, in order; `Fica` gives every column.
    std::vector<std::string> nomes(unsigned papel = Fica) const;
    // The same, only those of that form.
    std::vector<std::string> nomes(unsigned papel, Forma forma) const;
    const Coluna* coluna(std::string_view nome) const; // case-insensitive; null when absent
};

const std::vector<Tabela>& tabelas();
// The table of that name (case-insensitive, blanks around it ignored); throws std::out_of_range when the
// layout does not describe it.
const Tabela& tabela(std::string_view nome);

} // namespace data::layout
