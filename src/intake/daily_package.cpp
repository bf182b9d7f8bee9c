// Interim: replaced by the daily package.
#include "intake/daily_package.h"

namespace intake {
DesfechoPacoteDiario PcGeraArquivoDiaria(app::Central&, app::Interaction&, transport::FtpClient&, const PacoteDiario&) {
    return DesfechoPacoteDiario::Parado;
}
} // namespace intake
