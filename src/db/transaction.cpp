// Transactions (read committed, record version, no wait) and the savepoints of one unit of work.
#include "db/engine.h"
#include "db/handles.h"

#include <ibase.h>

#include <algorithm>

using namespace Firebird;

namespace db {

using engine::call;
using engine::quietly;

// Does nothing while a handle exists, so callers can run it before every engine call. commit and
// rollback clear tra, so the next use begins a new transaction with the same read committed,
// record version, no wait parameters.
void Transaction::Impl::start() {
    if (tra) return;
    if (!conn->att) throw Error("Database is not open (no attachment)", -901);
    static const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed,
                                        isc_tpb_rec_version, isc_tpb_nowait};
    tra = call([&](ThrowStatusWrapper* st) { return conn->att->startTransaction(st, sizeof tpb, tpb); });
}

// The handle is detached first and rolled back quietly; if the rollback fails, the interface is
// only released. Used by the destructor and by move assignment.
void Transaction::Impl::abandon() {
    if (!tra) return;
    ITransaction* t = tra;
    tra = nullptr;
    bool ok = false;
    quietly([&](CheckStatusWrapper* st) {
        t->rollback(st);
        ok = !(st->getState() & IStatus::STATE_ERRORS);
    });
    if (!ok) t->release();
}

// The connection keeps weak references to its transactions; expired ones are pruned on each
// construction so the list does not keep growing. The transaction starts at once.
Transaction::Transaction(Connection& c) : impl_(std::make_shared<Impl>()) {
    impl_->conn = c.impl();
    impl_->conn->transactions.push_back(impl_);
    auto& v = impl_->conn->transactions;
    v.erase(std::remove_if(v.begin(), v.end(), [](auto& w) { return w.expired(); }), v.end());
    impl_->start();
}

Transaction::~Transaction() {
    if (impl_) impl_->abandon();
}
Transaction::Transaction(Transaction&&) noexcept = default;
Transaction& Transaction::operator=(Transaction&& o) noexcept {
    if (this != &o) {
        if (impl_) impl_->abandon();
        impl_ = std::move(o.impl_);
    }
    return *this;
}

bool Transaction::isActive() const {
    return impl_ && impl_->tra;
}

bool Transaction::isRemote() const {
    return remoteName(impl_->conn->name);
}
void Transaction::start() {
    impl_->start();
}

// tra is cleared only after commit returns, so a commit that throws leaves the transaction active
// for a rollback.
void Transaction::commit() {
    if (!impl_->tra) return;
    call([&](ThrowStatusWrapper* st) { impl_->tra->commit(st); });
    impl_->tra = nullptr;
}

// start runs first because the retaining forms need a live handle; the handle is kept afterwards.
void Transaction::commitRetaining() {
    impl_->start();
    call([&](ThrowStatusWrapper* st) { impl_->tra->commitRetaining(st); });
}

void Transaction::rollback() {
    if (!impl_->tra) return;
    call([&](ThrowStatusWrapper* st) { impl_->tra->rollback(st); });
    impl_->tra = nullptr;
}

void Transaction::rollbackRetaining() {
    impl_->start();
    call([&](ThrowStatusWrapper* st) { impl_->tra->rollbackRetaining(st); });
}

void Transaction::executeImmediate(const std::string& sql) {
    impl_->start();
    call([&](ThrowStatusWrapper* st) {
        impl_->conn->att->execute(st, impl_->tra, 0, sql.c_str(), 3, nullptr, nullptr, nullptr, nullptr);
    });
}

// The name is spliced into SQL, so it must be a plain identifier.
Savepoint::Savepoint(Transaction& t, std::string name) : tx_(t), name_(std::move(name)) {
    tx_.executeImmediate("SAVEPOINT " + name_);
}

// Unless released, the savepoint is undone. Errors are swallowed because a destructor must not
// throw.
Savepoint::~Savepoint() {
    if (!open_) return;
    try {
        undo();
    } catch (...) {
    }
}

void Savepoint::release() {
    if (!open_) return;
    open_ = false;
    tx_.executeImmediate("RELEASE SAVEPOINT " + name_ + " ONLY");
}

// open_ is cleared first, so a failing statement is not retried by the destructor. After the
// rollback the savepoint is released, so its name can be set again.
void Savepoint::undo() {
    if (!open_) return;
    open_ = false;
    tx_.executeImmediate("ROLLBACK TO SAVEPOINT " + name_);
    tx_.executeImmediate("RELEASE SAVEPOINT " + name_ + " ONLY");
}

} // namespace db
