#pragma once
// A claim on a name across every workstation of the database server, for work that must not run twice at
// once (one initial update per kit): the claim is an attachment of its own to the central database, named
// after the work, and of the attachments of that name only the oldest may work. Of two claims taken at the
// same moment both see both, and only the older goes on. The server drops the attachment of a program that
// ends or dies, so a claim never outlives its holder; it is released by destroying it.

#include "db/db.h"

#include <memory>
#include <string>

namespace data {

class AttachmentClaim {
public:
    // Attaches with `name` as the process name and checks. Empty when an older attachment holds the name.
    static std::unique_ptr<AttachmentClaim> take(const db::ConnectParams& central, const std::string& name);

    explicit AttachmentClaim(db::Connection c) : connection_(std::move(c)) {}

private:
    db::Connection connection_;
};

} // namespace data
