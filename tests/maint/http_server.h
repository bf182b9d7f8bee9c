#pragma once
// A real HTTP server for tests: Python's http.server (Debian's interpreter) on 127.0.0.1 on a free port,
// serving a temporary folder, stopped at the end. It can cut every file body short on request.

#include "support/support.h"

#include <string>
#include <sys/types.h>
#include <vector>

namespace maintest {

class HttpServer {
public:
    // `truncateBodies`: every file except ".sha256" ones is sent with its full length announced but only
    // half of its bytes, then the connection closes.
    explicit HttpServer(bool truncateBodies = false);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // "http://127.0.0.1:<port>"
    std::string url() const;
    // A file served under `relative` (folders created).
    void put(const std::string& relative, const std::string& content);
    void putFile(const std::string& relative, const std::string& localFile);
    // The paths requested so far, in order.
    std::vector<std::string> requests() const;

private:
    testsupport::TempDir dir_;
    std::string root_, log_;
    int port_ = 0;
    pid_t pid_ = -1;
};

// A port on 127.0.0.1 where nothing listens.
int closedPort();

} // namespace maintest
