// The engine's attachment and transaction behind db::Connection and db::Transaction, which statements share.
#pragma once

#include "db/db.h"

#include <firebird/Interface.h>

#include <memory>
#include <string>
#include <vector>

namespace db {

struct Connection::Impl {
    Firebird::IAttachment* att = nullptr;
    std::string name;
    std::string charset;
    unsigned generation = 0; // changes at every attach, so statements know to prepare again
    std::vector<std::weak_ptr<Transaction::Impl>> transactions;

    void detach();
    ~Impl() { detach(); }
};

struct Transaction::Impl {
    std::shared_ptr<Connection::Impl> conn;
    Firebird::ITransaction* tra = nullptr;

    void start();
    void abandon();
    ~Impl() { abandon(); }
};

// A connection string naming a server ("server:path", "server/port:path", "inet://…") rather than a
// file the embedded engine opens.
bool remoteName(const std::string& n);

} // namespace db
