#pragma once
// Completing or undoing an initial update that was cut off between its two last effects. The initial
// package waits on the server under its temporary name until the trip it carries is committed, and only
// then takes its final name; a run that stops in between (killed, the FTP server gone at that moment)
// leaves a recorded trip whose package no kit can take yet. This repair finishes the work:
//
// - the kit has an open trip and its package waits unpublished: the package is published (completed);
// - the kit has no open trip and a package waits unpublished: it is a run that never recorded its trip,
//   and the waiting package is removed (undone);
// - otherwise there is nothing to do (a published package stays as it is).
//
// It holds the kit's claim while it works, so it never touches the package of a run still under way.

#include "app/central.h"
#include "transport/ftp_client.h"

#include <string>

namespace kitprep {

enum class ReparoRemessa { EmAndamento, Publicada, Removida, NadaAFazer };

struct ResultadoReparoRemessa {
    ReparoRemessa desfecho = ReparoRemessa::NadaAFazer;
    int idAtualizaKit = 0; // the open trip, when there is one
    std::string texto;     // what was done, for the user
};

// `kit` as typed (leading zeros allowed). FTP errors reach the caller.
ResultadoReparoRemessa completarRemessaInicial(app::Central& central, transport::FtpClient& ftp,
                                               const std::string& kit);

} // namespace kitprep
