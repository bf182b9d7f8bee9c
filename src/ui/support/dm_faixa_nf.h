#pragma once
// The range dataset of the number block register, `IBQ_FaixaNF`, with the data rules it enforces on
// every insert, edit and delete: the defaults of a new block, the guard on lent and used blocks and
// the checks before posting (the overlap rule among them).

#include "app/interaction.h"
#include "data/records.h"
#include "forms/dataset.h"

#include <memory>
#include <string>

namespace ui {

inline constexpr const char* kSqlFaixaNF =
    "select * from mov_numera_kit a order by id_modelo_doc,no_primeiro_num";

// `naturezas` is the list of the two seller natures (numbering::listaNaturezas) the model list filters on.
std::shared_ptr<forms::Dataset> criaIBQ_FaixaNF(db::Transaction& tx, app::Interaction& ui,
                                                const std::string& naturezas);

// The block the dataset holds on its current row (the edit buffer while editing); missing values read as
// 0 or "".
data::NumberBlock faixaDoRegistro(const forms::Dataset& ds);

} // namespace ui
