/*
 * Claims a named role: the claim attaches to the central database under that name and keeps the
 * connection only when it is the oldest attachment with that name.
 */
#include "data/attachment_claim.h"

namespace data {

std::unique_ptr<AttachmentClaim> AttachmentClaim::take(const db::ConnectParams& central,
                                                       const std::string& name) {
    db::ConnectParams p = central;
    p.processName = name;
    db::Connection c = db::Connection::attach(p);
    bool oldest = false;
    {
        db::Transaction t(c);
        const db::Value lowest = db::scalar(
            t, "select min(mon$attachment_id) from mon$attachments where mon$remote_process = :NOME",
            {{"NOME", name}});
        const db::Value own = db::scalar(t, "select current_connection from rdb$database");
        // Oldest means the lowest mon$attachment_id among attachments with this process name; a
        // null minimum yields no claim.
        oldest = !lowest.isNull() && lowest.asInt() == own.asInt();
        t.commit();
    }
    if (!oldest) return nullptr;
    return std::make_unique<AttachmentClaim>(std::move(c));
}

} // namespace data
