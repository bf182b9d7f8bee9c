/*
 * Implements the FTP client on one libcurl easy handle, kept in Handle and reused for every
 * operation so that libcurl keeps the same control connection open between calls. connect() sets
 * the options and runs a body-less request that only logs in and switches to binary mode. Later
 * commands go out as "*"-prefixed quote commands, and transfers are set up in three steps:
 * prepareTransfer, the transfer's own options, then performTransfer. onHeader collects the
 * server's reply lines into replies_, which command and rename scan for the answer and fail()
 * turns into FtpError. expectOpenConnection_ is raised around every perform after connect, so a
 * new greeting is caught as a lost connection.
 */
#include "transport/ftp_client.h"

#include <curl/curl.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

namespace transport {

namespace {

// Runs curl_global_init once per process, before the first easy handle exists, however many
// clients are built or threads call it.
void globalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// No line break or NUL may reach the control connection: it would end the command and start another.
void checkArgument(const std::string& arg, const std::string& what) {
    // The length 3 is needed: without it the literal would end at the NUL, and only CR and LF
    // would be searched for.
    if (arg.find_first_of(std::string("\r\n\0", 3)) != std::string::npos)
        throw FtpError("Nome inválido para o FTP (" + what + ").");
}

// Lets Handle::quote free the command list with curl_slist_free_all whenever it is replaced or the
// handle is destroyed.
struct Curl_slist_deleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// libcurl's read callback for uploads; a return of 0 at end of file is what ends the upload.
std::size_t readFromFile(char* buffer, std::size_t size, std::size_t count, void* file) {
    return std::fread(buffer, size, count, static_cast<std::FILE*>(file));
}

// Counts what reached the local file, so that download() can return the bytes received.
struct DownloadSink {
    std::FILE* file;
    std::int64_t bytes = 0;
};

// A short write returns 0, which differs from n, so libcurl aborts the transfer with a write error
// and performTransfer reports it through fail().
std::size_t writeToFile(char* data, std::size_t size, std::size_t count, void* sink) {
    auto* s = static_cast<DownloadSink*>(sink);
    const std::size_t n = size * count;
    if (std::fwrite(data, 1, n, s->file) != n) return 0;
    s->bytes += static_cast<std::int64_t>(n);
    return n;
}

std::size_t writeToString(char* data, std::size_t size, std::size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

// A final line has a space after its three digits ("226 Done"); a continuation of a multi-line
// reply has a dash ("211-Features"). Other text the header callback receives is dropped.
bool isReplyLine(const std::string& line) {
    return line.size() >= 4 && std::isdigit(static_cast<unsigned char>(line[0])) &&
           std::isdigit(static_cast<unsigned char>(line[1])) &&
           std::isdigit(static_cast<unsigned char>(line[2])) && (line[3] == ' ' || line[3] == '-');
}

// Only letters, digits, '.', '-' and '_' pass, so an empty name, a leftover ':' or a bracketed
// address is rejected before any connection is tried.
bool validHost(const std::string& host) {
    if (host.empty()) return false;
    for (unsigned char c : host)
        if (!std::isalnum(c) && c != '.' && c != '-' && c != '_') return false;
    return true;
}

std::string lower(std::string s) {
    for (auto& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Used by fail() for the general TLS message, after the more specific refused-TLS and certificate
// cases have been checked.
bool isTlsFailure(CURLcode rc) {
    switch (rc) {
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_USE_SSL_FAILED:
        return true;
    default:
        return false;
    }
}

} // namespace

// Spaces are trimmed at both ends before the comparison, so " Exigir " gives Exigir. The error
// message quotes the value as it was given.
FtpTls parseFtpTls(const std::string& value) {
    std::string v = value;
    while (!v.empty() && std::isspace(static_cast<unsigned char>(v.back())))
        v.pop_back();
    while (!v.empty() && std::isspace(static_cast<unsigned char>(v.front())))
        v.erase(0, 1);
    v = lower(v);
    if (v.empty() || v == "tentar") return FtpTls::Tentar;
    if (v == "nao" || v == "não") return FtpTls::Nao;
    if (v == "exigir") return FtpTls::Exigir;
    throw FtpError("Valor inválido para \"ftptls\" na seção Database das configurações: \"" + value +
                   "\". Use nao, tentar ou exigir.");
}

// The error buffer is registered with CURLOPT_ERRORBUFFER and the quote list with CURLOPT_QUOTE,
// so both have to live as long as the easy handle that points at them.
struct FtpClient::Handle {
    CURL* curl = nullptr;
    char errors[CURL_ERROR_SIZE] = {};
    std::unique_ptr<curl_slist, Curl_slist_deleter> quote;
    Handle() : curl(curl_easy_init()) {}
    ~Handle() {
        // On a live connection this says QUIT to the server before closing it.
        if (curl) curl_easy_cleanup(curl);
    }
};

FtpClient::FtpClient() {
    globalInit();
}

FtpClient::~FtpClient() {
    closeHandle();
}

// Splits at the last colon: "srv:2121" gives port 2121 and no colon gives 21. "srv:", "srv:abc" or
// "srv:70000" leave port -1, which connect() rejects. The limit of five digits keeps stoi from
// overflowing.
void FtpClient::setHost(const std::string& host) {
    const auto colon = host.rfind(':');
    if (colon == std::string::npos) {
        host_ = host;
        port_ = 21;
        return;
    }
    host_ = host.substr(0, colon);
    const std::string port = host.substr(colon + 1);
    port_ = -1;
    if (!port.empty() && port.size() <= 5 && port.find_first_not_of("0123456789") == std::string::npos) {
        const int p = std::stoi(port);
        if (p >= 1 && p <= 65535) port_ = p;
    }
}

void FtpClient::setUser(const std::string& user) {
    user_ = user;
}
void FtpClient::setPassword(const std::string& password) {
    password_ = password;
}

// Rounded up to whole seconds: 1500 ms gives 2 and 0 or less gives 0, no limit. The same value is
// the low-speed window, so a transfer below 1 byte/s for that long is aborted. Without a handle,
// applyCommonOptions applies it later.
void FtpClient::setReadTimeout(int milliseconds) {
    readTimeoutSeconds_ = milliseconds <= 0 ? 0 : (milliseconds + 999) / 1000;
    if (h_) {
        curl_easy_setopt(h_->curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, readTimeoutSeconds_);
        curl_easy_setopt(h_->curl, CURLOPT_LOW_SPEED_LIMIT, readTimeoutSeconds_ > 0 ? 1L : 0L);
        curl_easy_setopt(h_->curl, CURLOPT_LOW_SPEED_TIME, readTimeoutSeconds_);
    }
}

void FtpClient::setPassive(bool passive) {
    passive_ = passive;
}

// Only stored here; connect() reads caFile_ and applyCommonOptions applies tls_.
void FtpClient::setTls(FtpTls mode, const std::string& caFile) {
    tls_ = mode;
    caFile_ = caFile;
}

// The URL carries no path and no port: the port comes from CURLOPT_PORT, and with NOCWD libcurl
// sends no folder change for it.
std::string FtpClient::baseUrl() const {
    return "ftp://" + host_ + "/";
}

// Percent-escapes the name so it is one path segment ("a b.txt" becomes "a%20b.txt"). It needs h_,
// so callers check the connection first.
std::string FtpClient::fileUrl(const std::string& name) const {
    char* escaped = curl_easy_escape(h_->curl, name.c_str(), static_cast<int>(name.size()));
    if (!escaped) throw FtpError("Memória insuficiente para o FTP.");
    std::string url = baseUrl() + escaped;
    curl_free(escaped);
    return url;
}

// Runs once for each new handle, from connect(). It ends by reapplying the read timeout, given
// back as seconds × 1000, which setReadTimeout rounds back to the same seconds.
void FtpClient::applyCommonOptions() {
    CURL* c = h_->curl;
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, h_->errors);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "ftp");
    // Explicit TLS: "AUTH TLS" before the user name; the data connections protected as well ("PROT P").
    curl_easy_setopt(c, CURLOPT_USE_SSL,
                     static_cast<long>(tls_ == FtpTls::Nao      ? CURLUSESSL_NONE
                                       : tls_ == FtpTls::Tentar ? CURLUSESSL_TRY
                                                                : CURLUSESSL_ALL));
    // Asks for AUTH TLS first rather than AUTH SSL.
    curl_easy_setopt(c, CURLOPT_FTPSSLAUTH, static_cast<long>(CURLFTPAUTH_TLS));
    // Verifies the peer's chain; 2 also requires the certificate to match the host name.
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caBlob_.empty()) {
        // Added to the system's authorities, which stay trusted.
        curl_blob blob{caBlob_.data(), caBlob_.size(), CURL_BLOB_COPY};
        curl_easy_setopt(c, CURLOPT_CAINFO_BLOB, &blob);
    }
    curl_easy_setopt(c, CURLOPT_IPRESOLVE, static_cast<long>(CURL_IPRESOLVE_V4));
    curl_easy_setopt(c, CURLOPT_PROXY, ""); // no proxy, whatever the environment says
    curl_easy_setopt(c, CURLOPT_PORT, static_cast<long>(port_));
    curl_easy_setopt(c, CURLOPT_USERNAME, user_.c_str());
    curl_easy_setopt(c, CURLOPT_PASSWORD, password_.c_str());
    // Paths are never sent by the library: the folder is the one our own CWD commands chose.
    curl_easy_setopt(c, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_NOCWD));
    // The connection cache holds only this one control connection.
    curl_easy_setopt(c, CURLOPT_MAXCONNECTS, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 30L);
    curl_easy_setopt(c, CURLOPT_TCP_KEEPALIVE, 1L);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &FtpClient::onHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(c, CURLOPT_UPLOAD_BUFFERSIZE, 512L * 1024L);
    curl_easy_setopt(c, CURLOPT_BUFFERSIZE, 512L * 1024L);
    setReadTimeout(static_cast<int>(readTimeoutSeconds_ * 1000));
}

// Gets each header line, strips CR and LF, and records the reply lines. A 220 as the first reply
// while expectOpenConnection_ is set means libcurl made a new connection; returning something
// other than n makes libcurl abort with a write error, and fail() then reports the loss.
std::size_t FtpClient::onHeader(char* data, std::size_t size, std::size_t count, void* self) {
    auto* me = static_cast<FtpClient*>(self);
    const std::size_t n = size * count;
    std::string line(data, n);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.pop_back();
    if (!me->expectOpenConnection_ && line.rfind("234", 0) == 0) me->secure_ = true; // AUTH TLS accepted
    if (me->expectOpenConnection_ && me->replies_.empty() && line.rfind("220", 0) == 0) {
        me->sawGreeting_ = true;
        return 0; // stops the operation before it logs in on a connection we did not open
    }
    if (isReplyLine(line)) {
        me->replies_.push_back(line);
        me->lastReply_ = line;
    }
    return n;
}

// Runs before every perform, so replies_ holds only the current operation's lines; lastReply_ is
// kept for messages.
void FtpClient::clearReplies() {
    replies_.clear();
    sawGreeting_ = false;
    if (h_) h_->errors[0] = '\0';
}

// Destroying Handle ends the connection; the flags are cleared so connected() and secure() report
// false.
void FtpClient::closeHandle() {
    h_.reset();
    connected_ = false;
    secure_ = false;
}

// The CA file is read before any handle exists, so an unreadable file fails with no network
// traffic. The body-less request on the root URL logs in and runs "*TYPE I". expectOpenConnection_
// stays false because a greeting is expected here.
void FtpClient::connect() {
    closeHandle();
    if (!validHost(host_) || port_ < 1)
        throw FtpError("Servidor FTP inválido nas configurações: \"" + host_ + "\"");
    caBlob_.clear();
    if (tls_ != FtpTls::Nao && !caFile_.empty()) {
        std::ifstream in(caFile_, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        if (!in || text.str().empty())
            throw FtpError("Não foi possível ler o certificado indicado em \"ftpca\": " + caFile_);
        caBlob_ = text.str();
    }
    h_ = std::make_unique<Handle>();
    if (!h_->curl) throw FtpError("Não foi possível iniciar o cliente FTP.");
    applyCommonOptions();
    CURL* c = h_->curl;
    curl_easy_setopt(c, CURLOPT_URL, baseUrl().c_str());
    curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    // Binary mode from the start: some servers refuse SIZE in ASCII mode.
    h_->quote.reset(curl_slist_append(nullptr, "*TYPE I"));
    curl_easy_setopt(c, CURLOPT_QUOTE, h_->quote.get());
    clearReplies();
    expectOpenConnection_ = false;
    const CURLcode rc = curl_easy_perform(c);
    curl_easy_setopt(c, CURLOPT_QUOTE, nullptr);
    if (rc != CURLE_OK) fail(rc, "conectar a " + host_);
    connected_ = true;
}

void FtpClient::quit() {
    closeHandle();
}

void FtpClient::disconnect() {
    closeHandle();
}

// connected_ alone is not enough: libcurl's active socket turns to CURL_SOCKET_BAD once the
// library closed the connection, for example after the server dropped it.
bool FtpClient::connected() const {
    if (!connected_ || !h_) return false;
    curl_socket_t s = CURL_SOCKET_BAD;
    if (curl_easy_getinfo(h_->curl, CURLINFO_ACTIVESOCKET, &s) != CURLE_OK) return false;
    return s != CURL_SOCKET_BAD;
}

void FtpClient::requireConnected(const std::string& what) const {
    if (!connected()) throw FtpError("Sem conexão com o servidor FTP (" + what + ").");
}

// The detail is libcurl's error buffer, or else the text for the code. The last reply line is
// added unless already in it, and its first three digits become the reply code. TLS codes get
// clearer texts. A greeting overrides everything, because that reply came from a new connection.
void FtpClient::fail(int curlCode, const std::string& what) {
    const auto rc = static_cast<CURLcode>(curlCode);
    std::string detail = h_ && h_->errors[0] ? std::string(h_->errors) : std::string(curl_easy_strerror(rc));
    int reply = 0;
    std::string answer;
    if (!replies_.empty()) {
        answer = replies_.back();
        reply = std::stoi(answer.substr(0, 3));
        if (detail.find(answer) == std::string::npos) detail += " (" + answer + ")";
    }
    if (rc == CURLE_USE_SSL_FAILED)
        detail = "o servidor FTP " + host_ +
                 " não oferece conexão segura (TLS), exigida pela configuração \"ftptls\" (" + detail + ")";
    else if (rc == CURLE_PEER_FAILED_VERIFICATION || rc == CURLE_SSL_CACERT_BADFILE ||
             rc == CURLE_SSL_ISSUER_ERROR)
        detail = "o certificado do servidor FTP " + host_ +
                 " não foi aceito (emitido por outra autoridade, vencido ou para outro nome); nada foi "
                 "enviado sem proteção (" +
                 detail + ")";
    else if (isTlsFailure(rc))
        detail = "a conexão segura (TLS) com o servidor FTP " + host_ + " falhou (" + detail + ")";
    if (sawGreeting_) {
        detail = "a conexão com o servidor foi perdida";
        reply = 0;
        answer.clear();
    }
    // What the library could not keep open is closed here too, so that connected() tells the truth.
    if (sawGreeting_ || !connected()) closeHandle();
    throw FtpError("Falha no FTP ao " + what + ": " + detail, reply, answer);
}

// The last line with a space in position 3 is the final answer, e.g. {213, "213 1024"}; scanning
// from the end skips continuation lines. A refusal is returned, not thrown. If no final line came,
// the call fails as a strange server reply.
FtpClient::Reply FtpClient::command(const std::string& line, const std::string& what) {
    requireConnected(what);
    checkArgument(line, what);
    CURL* c = h_->curl;
    curl_easy_setopt(c, CURLOPT_URL, baseUrl().c_str());
    curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(c, CURLOPT_UPLOAD, 0L);
    curl_easy_setopt(c, CURLOPT_DIRLISTONLY, 0L);
    // "*": a refusal is the server's answer, which the caller judges; the connection stays.
    h_->quote.reset(curl_slist_append(nullptr, ("*" + line).c_str()));
    curl_easy_setopt(c, CURLOPT_QUOTE, h_->quote.get());
    clearReplies();
    expectOpenConnection_ = true;
    const CURLcode rc = curl_easy_perform(c);
    expectOpenConnection_ = false;
    curl_easy_setopt(c, CURLOPT_QUOTE, nullptr);
    if (rc != CURLE_OK) fail(rc, what);
    for (auto it = replies_.rbegin(); it != replies_.rend(); ++it)
        if ((*it)[3] == ' ') return Reply{std::stoi(it->substr(0, 3)), *it};
    fail(CURLE_WEIRD_SERVER_REPLY, what);
}

// Any 2xx counts as done; otherwise the server's line goes into FtpError, and the connection stays
// open.
void FtpClient::changeDir(const std::string& folder) {
    const std::string what = "entrar na pasta \"" + folder + "\"";
    const Reply r = command("CWD " + folder, what);
    if (r.code / 100 != 2) throw FtpError("Falha no FTP ao " + what + ": " + r.text, r.code, r.text);
}

void FtpClient::makeDir(const std::string& folder) {
    const std::string what = "criar a pasta \"" + folder + "\"";
    const Reply r = command("MKD " + folder, what);
    if (r.code / 100 != 2) throw FtpError("Falha no FTP ao " + what + ": " + r.text, r.code, r.text);
}

// "213 1024" gives 1024. A reply other than 213, text that is not all digits, or more than 18
// digits gives -1, so stoll cannot overflow.
std::int64_t FtpClient::size(const std::string& name) {
    const Reply r = command("SIZE " + name, "ler o tamanho de \"" + name + "\"");
    if (r.code != 213) return -1;
    const std::string number = r.text.substr(4);
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos || number.size() > 18)
        return -1;
    return std::stoll(number);
}

void FtpClient::deleteFile(const std::string& name) {
    const std::string what = "apagar \"" + name + "\"";
    const Reply r = command("DELE " + name, what);
    if (r.code / 100 != 2) throw FtpError("Falha no FTP ao " + what + ": " + r.text, r.code, r.text);
}

void FtpClient::rename(const std::string& from, const std::string& to) {
    const std::string what = "renomear \"" + from + "\" para \"" + to + "\"";
    requireConnected(what);
    checkArgument(from, what);
    checkArgument(to, what);
    CURL* c = h_->curl;
    curl_easy_setopt(c, CURLOPT_URL, baseUrl().c_str());
    curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(c, CURLOPT_UPLOAD, 0L);
    curl_easy_setopt(c, CURLOPT_DIRLISTONLY, 0L);
    // Both commands in one list, so that nothing comes between them on the control connection.
    curl_slist* list = curl_slist_append(nullptr, ("*RNFR " + from).c_str());
    h_->quote.reset(list);
    // h_->quote already owns the first node, so it is freed even if this append fails and returns
    // null.
    if (list) list = curl_slist_append(list, ("*RNTO " + to).c_str());
    if (!list) throw FtpError("Memória insuficiente para o FTP.");
    curl_easy_setopt(c, CURLOPT_QUOTE, h_->quote.get());
    clearReplies();
    expectOpenConnection_ = true;
    const CURLcode rc = curl_easy_perform(c);
    expectOpenConnection_ = false;
    curl_easy_setopt(c, CURLOPT_QUOTE, nullptr);
    if (rc != CURLE_OK) fail(rc, what);
    // The last final reply is the answer to RNTO (a refused RNFR makes RNTO fail too).
    for (auto it = replies_.rbegin(); it != replies_.rend(); ++it)
        if ((*it)[3] == ' ') {
            const int code = std::stoi(it->substr(0, 3));
            if (code / 100 != 2) throw FtpError("Falha no FTP ao " + what + ": " + *it, code, *it);
            return;
        }
    fail(CURLE_WEIRD_SERVER_REPLY, what);
}

// Removes any quote command so that none precedes the transfer, and turns the body back on.
// FTPPORT "-" is active mode on the control connection's address; null means passive.
void FtpClient::prepareTransfer() {
    CURL* c = h_->curl;
    curl_easy_setopt(c, CURLOPT_QUOTE, nullptr);
    curl_easy_setopt(c, CURLOPT_NOBODY, 0L);
    // Active mode: the server connects back to the address of the control connection. A protected
    // session always transfers passively: the protocol library fails active connections under TLS (it
    // reports an error after the server connected back), and passive is what TLS servers expect.
    curl_easy_setopt(c, CURLOPT_FTPPORT, passive_ || secure_ ? nullptr : "-");
    clearReplies();
}

// The transfer options are reset whatever the result, before fail() can throw. The next command
// then neither uploads nor lists, and never writes through a pointer to a sink or string that is
// gone.
void FtpClient::performTransfer(const std::string& what) {
    expectOpenConnection_ = true;
    const CURLcode rc = curl_easy_perform(h_->curl);
    expectOpenConnection_ = false;
    CURL* c = h_->curl;
    curl_easy_setopt(c, CURLOPT_UPLOAD, 0L);
    curl_easy_setopt(c, CURLOPT_APPEND, 0L);
    curl_easy_setopt(c, CURLOPT_DIRLISTONLY, 0L);
    curl_easy_setopt(c, CURLOPT_READDATA, nullptr);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, nullptr);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, nullptr);
    if (rc != CURLE_OK) fail(rc, what);
}

// The file is opened and measured before the network is touched. INFILESIZE gives libcurl the
// size, and `in` stays open until after the perform.
void FtpClient::upload(const std::string& localFile, const std::string& remoteName, bool append) {
    const std::string what = "enviar \"" + remoteName + "\"";
    requireConnected(what);
    checkArgument(remoteName, what);
    File in(std::fopen(localFile.c_str(), "rb"));
    if (!in) throw FtpError("Não foi possível abrir " + localFile + ": " + std::strerror(errno));
    std::error_code ec;
    const auto bytes = std::filesystem::file_size(localFile, ec);
    if (ec) throw FtpError("Não foi possível ler o tamanho de " + localFile + ": " + ec.message());
    prepareTransfer();
    CURL* c = h_->curl;
    curl_easy_setopt(c, CURLOPT_URL, fileUrl(remoteName).c_str());
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_APPEND, append ? 1L : 0L);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, &readFromFile);
    curl_easy_setopt(c, CURLOPT_READDATA, in.get());
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(bytes));
    performTransfer(what);
}

// DIRLISTONLY asks for the short listing. Lines split on '\n', lose a trailing '\r', and empty
// ones are dropped: "a\r\nb\r\n" gives {"a", "b"}.
std::vector<std::string> FtpClient::listNames() {
    const std::string what = "listar a pasta";
    requireConnected(what);
    prepareTransfer();
    std::string body;
    CURL* c = h_->curl;
    curl_easy_setopt(c, CURLOPT_URL, baseUrl().c_str());
    curl_easy_setopt(c, CURLOPT_DIRLISTONLY, 1L);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &writeToString);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &body);
    performTransfer(what);
    // Listings travel in ASCII mode; binary mode comes back for what follows.
    command("TYPE I", what);
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start < body.size()) {
        std::size_t end = body.find('\n', start);
        if (end == std::string::npos) end = body.size();
        std::string name = body.substr(start, end - start);
        if (!name.empty() && name.back() == '\r') name.pop_back();
        if (!name.empty()) names.push_back(name);
        start = end + 1;
    }
    return names;
}

// "wb" creates the local file or empties an existing one. If the transfer throws, `out` closes it
// while unwinding.
std::int64_t FtpClient::download(const std::string& remoteName, const std::string& localFile) {
    const std::string what = "receber \"" + remoteName + "\"";
    requireConnected(what);
    checkArgument(remoteName, what);
    File out(std::fopen(localFile.c_str(), "wb"));
    if (!out) throw FtpError("Não foi possível criar " + localFile + ": " + std::strerror(errno));
    DownloadSink sink{out.get()};
    prepareTransfer();
    CURL* c = h_->curl;
    curl_easy_setopt(c, CURLOPT_URL, fileUrl(remoteName).c_str());
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &writeToFile);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
    performTransfer(what);
    // Closed by hand so that a failing fclose, data that was never written, is reported; the
    // deleter would ignore its result.
    std::FILE* raw = out.release();
    if (std::fclose(raw) != 0)
        throw FtpError("Não foi possível gravar " + localFile + ": " + std::strerror(errno));
    return sink.bytes;
}

} // namespace transport
