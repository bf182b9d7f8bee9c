// Attaching to a database and creating one, and running statements without parameters on it.
#include "db/engine.h"
#include "db/handles.h"
#include "db/named_params.h"

#include <ibase.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <thread>

using namespace Firebird;

namespace db {

using engine::call;
using engine::master;
using engine::quietly;
using engine::upper;
using engine::util;

namespace {

std::vector<unsigned char> buildDpb(const ConnectParams& p, bool create, const std::string& dbCharset,
                                    int pageSize) {
    return call([&](ThrowStatusWrapper* st) {
        IXpbBuilder* b = util()->getXpbBuilder(st, IXpbBuilder::DPB, nullptr, 0);
        b->insertString(st, isc_dpb_user_name, p.user.c_str());
        b->insertString(st, isc_dpb_password, p.password.c_str());
        b->insertString(st, isc_dpb_lc_ctype, p.charset.c_str());
        b->insertInt(st, isc_dpb_sql_dialect, p.dialect);
        if (!p.processName.empty()) b->insertString(st, isc_dpb_process_name, p.processName.c_str());
        if (create) {
            b->insertInt(st, isc_dpb_page_size, pageSize);
            b->insertString(st, isc_dpb_set_db_charset, dbCharset.c_str());
        }
        const unsigned char* buf = b->getBuffer(st);
        std::vector<unsigned char> out(buf, buf + b->getBufferLength(st));
        b->dispose();
        return out;
    });
}

} // namespace

// A connection string naming a server ("server:path", "server/port:path", "inet://…") rather than a
// file the embedded engine opens.
bool remoteName(const std::string& n) {
    for (const char* protocol : {"inet://", "inet4://", "inet6://", "wnet://", "xnet://"})
        if (n.rfind(protocol, 0) == 0) return true;
    if (n.rfind("\\\\", 0) == 0) return true; // \\server\path
    const auto colon = n.find(':');
    if (colon == std::string::npos || n[0] == '/') return false;
    // "C:\path" is a drive letter, not a server.
    return !(colon == 1 && std::isalpha(static_cast<unsigned char>(n[0])));
}

void Connection::Impl::detach() {
    // Transactions stay registered: they may start again when the connection is opened again.
    for (auto& w : transactions)
        if (auto t = w.lock()) t->abandon();
    transactions.erase(
        std::remove_if(transactions.begin(), transactions.end(), [](auto& w) { return w.expired(); }),
        transactions.end());
    if (!att) return;
    IAttachment* a = att;
    att = nullptr;
    bool ok = false;
    quietly([&](CheckStatusWrapper* st) {
        a->detach(st);
        ok = !(st->getState() & IStatus::STATE_ERRORS);
    });
    if (!ok) a->release();
}

Connection::Connection() : impl_(std::make_shared<Impl>()) {}
Connection::~Connection() {
    if (impl_) impl_->detach();
}
Connection::Connection(Connection&&) noexcept = default;
Connection& Connection::operator=(Connection&& o) noexcept {
    if (this != &o) {
        if (impl_) impl_->detach();
        impl_ = std::move(o.impl_);
    }
    return *this;
}

namespace {
// The engine's dispatcher for one call, released however the call ends.
class Dispatcher {
public:
    Dispatcher() : p_(master()->getDispatcher()) {}
    ~Dispatcher() { p_->release(); }
    Dispatcher(const Dispatcher&) = delete;
    Dispatcher& operator=(const Dispatcher&) = delete;
    IProvider* get() const { return p_; }

private:
    IProvider* p_;
};

// The embedded engine locks the files it opens, and a program started at that moment by another thread
// of this process holds a copy of every descriptor until it runs: the file seems held by another engine
// for a few microseconds. Such a refusal is tried again for a short while; a file that stays held (by
// another process's engine) is refused as it was.
template <class F> IAttachment* withHeldFileRetries(F attach) {
    for (int tentativa = 1;; ++tentativa) {
        try {
            return attach();
        } catch (const Error& e) {
            if (!e.isFileHeldElsewhere() || tentativa == 20) throw;
            std::this_thread::sleep_for(std::chrono::milliseconds(10 * tentativa));
        }
    }
}
} // namespace

void Connection::open(const ConnectParams& p) {
    if (!impl_) impl_ = std::make_shared<Impl>();
    impl_->detach();
    auto dpb = buildDpb(p, false, {}, 0);
    impl_->att = withHeldFileRetries([&] {
        return call([&](ThrowStatusWrapper* st) {
            const Dispatcher prov;
            return prov.get()->attachDatabase(st, p.database.c_str(), static_cast<unsigned>(dpb.size()),
                                              dpb.data());
        });
    });
    impl_->name = p.database;
    impl_->charset = upper(p.charset);
    ++impl_->generation;
}

Connection Connection::attach(const ConnectParams& p) {
    Connection c;
    c.open(p);
    return c;
}

Connection Connection::create(const ConnectParams& p, const std::string& defaultCharset, int pageSize) {
    Connection c;
    auto dpb = buildDpb(p, true, defaultCharset, pageSize);
    c.impl_->att = call([&](ThrowStatusWrapper* st) {
        const Dispatcher prov;
        return prov.get()->createDatabase(st, p.database.c_str(), static_cast<unsigned>(dpb.size()), dpb.data());
    });
    c.impl_->name = p.database;
    c.impl_->charset = upper(p.charset);
    ++c.impl_->generation;
    return c;
}

bool Connection::isOpen() const {
    return impl_ && impl_->att;
}

void Connection::close() {
    if (impl_) impl_->detach();
}

const std::string& Connection::databaseName() const {
    return impl_->name;
}

const std::string& Connection::charset() const {
    return impl_->charset;
}

bool Connection::isRemote() const {
    return remoteName(impl_->name);
}

void Connection::executeImmediate(const std::string& sql) {
    Transaction t(*this);
    call([&](ThrowStatusWrapper* st) {
        impl_->att->execute(st, t.impl()->tra, 0, sql.c_str(), 3, nullptr, nullptr, nullptr, nullptr);
    });
    t.commit();
}

void Connection::executeScript(const std::string& script) {
    for (const auto& stmt : splitScript(script)) {
        std::string u = upper(stmt.substr(0, 16));
        if (u.rfind("SET SQL DIALECT", 0) == 0 || u.rfind("SET NAMES", 0) == 0 || u == "COMMIT" ||
            u.rfind("COMMIT WORK", 0) == 0 || u.rfind("SET AUTODDL", 0) == 0)
            continue;
        executeImmediate(stmt);
    }
}

} // namespace db
