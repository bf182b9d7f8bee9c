#pragma once
// The FTP client of the exchange: one object, one control connection, and the operations the exchange
// needs. It works on libcurl: every command is sent on the open connection in the folder the server is in,
// so the folder changes are exactly the ones the caller makes, one step at a time. IPv4, binary mode, no
// proxy; active transfers until switched to passive.
//
// FTP over explicit TLS ("AUTH TLS" on the control connection, then protected data connections): asked
// for, tried, or left out (FtpTls). Whenever TLS is used the server's certificate and host name are
// verified against the system's authorities and, optionally, one more certificate file; a certificate that
// does not verify is an error, never a reason to go on in clear. The user name and the password are only
// sent once the protected session is up.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace transport {

// A failed FTP operation: server unreachable, login refused, a command refused, the connection lost.
// The text names the operation and carries the server's reply or the network error; never the password.
class FtpError : public std::runtime_error {
public:
    FtpError(const std::string& text, int reply = 0, std::string answer = "")
        : std::runtime_error(text), reply_(reply), answer_(std::move(answer)) {}
    int reply() const { return reply_; } // the server's reply code, 0 when there was none
    // The server's reply line ("550 Permission denied."), empty when there was none.
    const std::string& answer() const { return answer_; }

private:
    int reply_;
    std::string answer_;
};

// Setting "ftptls": plain FTP ("nao"), TLS when the server offers it ("tentar", the default) or TLS
// required ("exigir").
enum class FtpTls { Nao, Tentar, Exigir };

// The value of "ftptls" (letter case ignored; empty means "tentar"). An unknown value raises FtpError
// naming the key and the values allowed.
FtpTls parseFtpTls(const std::string& value);

class FtpClient {
public:
    FtpClient();
    ~FtpClient();
    FtpClient(const FtpClient&) = delete;
    FtpClient& operator=(const FtpClient&) = delete;

    // "host" or "host:port" (port 21 by default).
    void setHost(const std::string& host);
    void setUser(const std::string& user);
    void setPassword(const std::string& password);
    // Seconds are what the protocol library counts in: the value is rounded up. 0 waits without limit.
    void setReadTimeout(int milliseconds);
    // Active transfers until switched; a protected (TLS) session always transfers passively.
    void setPassive(bool passive);
    bool passive() const { return passive_; }
    // Applies from the next connect. `caFile` (may be empty) is a certificate file trusted besides the
    // system's store.
    void setTls(FtpTls mode, const std::string& caFile = "");
    FtpTls tls() const { return tls_; }
    // Whether the open connection is protected by TLS.
    bool secure() const { return connected() && secure_; }

    // Opens the connection and logs in; a connection still open is closed first.
    void connect();
    // Says goodbye to the server and closes the connection; nothing happens when none is open.
    void quit();
    void disconnect();
    bool connected() const;

    // One folder step: a child's name or "..".
    void changeDir(const std::string& folder);
    void makeDir(const std::string& folder);
    // The size the server reports for a file of the current folder, or -1 when it reports none (a missing
    // file, or a refused command). A lost connection raises FtpError.
    std::int64_t size(const std::string& name);
    void deleteFile(const std::string& name);
    // Renames a file of the current folder (RNFR and RNTO in one exchange); a file of the new name is
    // replaced where the server allows it.
    void rename(const std::string& from, const std::string& to);
    // Sends a local file under a remote name of the current folder, appended to an existing file when
    // `append` is set.
    void upload(const std::string& localFile, const std::string& remoteName, bool append);
    // Names in the current folder (the server's short listing).
    std::vector<std::string> listNames();
    // Fetches a file of the current folder into a local file (created or replaced); returns the bytes
    // received.
    std::int64_t download(const std::string& remoteName, const std::string& localFile);

    // The last reply line the server sent, for messages.
    const std::string& lastReply() const { return lastReply_; }

private:
    struct Reply {
        int code = 0;
        std::string text;
    };
    void requireConnected(const std::string& what) const;
    Reply command(const std::string& line, const std::string& what);
    void prepareTransfer();
    void performTransfer(const std::string& what);
    [[noreturn]] void fail(int curlCode, const std::string& what);
    std::string baseUrl() const;
    std::string fileUrl(const std::string& name) const;
    void closeHandle();
    void applyCommonOptions();

    static std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* self);
    void clearReplies();

    struct Handle;
    std::unique_ptr<Handle> h_;
    std::string host_, user_, password_;
    FtpTls tls_ = FtpTls::Tentar;
    std::string caFile_, caBlob_;
    bool secure_ = false;
    int port_ = 21;
    long readTimeoutSeconds_ = 60;
    bool passive_ = false;
    bool connected_ = false;
    // Set while an operation runs on the open connection: a greeting then means a new connection was
    // made behind our back (the old one was lost), and the operation is stopped before it can run in the
    // wrong folder.
    bool expectOpenConnection_ = false;
    bool sawGreeting_ = false;
    std::vector<std::string> replies_;
    std::string lastReply_;
};

} // namespace transport
