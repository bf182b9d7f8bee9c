// Interim: replaced by the occurrence, mail and event log import.
#include "intake/occurrences.h"

namespace intake {
struct OccurrenceImport::Impl {};
OccurrenceImport::OccurrenceImport(ImportLinks) {}
OccurrenceImport::~OccurrenceImport() = default;
void OccurrenceImport::Pc_InsertMovControle(const KitRow&) {}
void OccurrenceImport::Pc_InsertOcorrencia(char) {}
void OccurrenceImport::Pc_InsertComunicacao(char) {}
} // namespace intake
