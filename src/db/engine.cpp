// The client library's master interface, and the engine's failures as db::Error.
#include "db/engine.h"

#include <ibase.h>

#include <cctype>

using namespace Firebird;

namespace db {

namespace engine {

// The master interface is fetched once, on first use, and kept in a function-local static, whose
// initialization C++ makes thread-safe; util() does the same with the utility interface.
IMaster* master() {
    static IMaster* m = fb_get_master_interface();
    return m;
}

IUtil* util() {
    static IUtil* u = master()->getUtilInterface();
    return u;
}

// The whole status vector is formatted into one 4096-byte buffer as the message. The gds code is
// taken only when the vector starts with isc_arg_gds, otherwise it stays 0, and isc_sqlcode
// derives the SQL code from the same vector.
void raise(IStatus* st) {
    char buf[4096];
    util()->formatStatus(buf, sizeof buf, st);
    const ISC_STATUS* vec = st->getErrors();
    long gds = (vec && vec[0] == isc_arg_gds) ? static_cast<long>(vec[1]) : 0;
    int sqlcode = static_cast<int>(isc_sqlcode(vec));
    throw Error(buf, sqlcode, gds);
}

std::string upper(std::string s) {
    for (auto& ch : s)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return s;
}

} // namespace engine

// A match on the gds code, the SQL code or the message text each counts, so an Error built by this
// layer with only a message or only an SQL code still qualifies.
bool Error::isLockConflict() const {
    return gdsCode_ == isc_lock_conflict || gdsCode_ == isc_update_conflict || gdsCode_ == isc_deadlock ||
           sqlCode_ == -913 || std::string(what()).find("lock conflict") != std::string::npos;
}

bool Error::isFileHeldElsewhere() const {
    return gdsCode_ == isc_already_opened ||
           std::string(what()).find("already opened with engine instance") != std::string::npos;
}

bool Error::isDuplicateKey() const {
    return gdsCode_ == isc_unique_key_violation || gdsCode_ == isc_no_dup || sqlCode_ == -803 ||
           std::string(what()).find("violation of PRIMARY or UNIQUE KEY") != std::string::npos;
}

} // namespace db
