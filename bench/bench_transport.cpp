// Times one transport operation per run and reports it with the process's peak memory, so that each
// figure comes from a fresh process:
//
//   bench_transport pack PACKAGE FILE          our writer (Comprimir)
//   bench_transport unpack PACKAGE FOLDER      our reader (Descomprimir)
//   bench_transport zlib-deflate IN OUT        zlib's own level-9 streaming compression, for comparison
//   bench_transport zlib-inflate IN OUT        zlib's own streaming decompression
//   bench_transport upload HOST USER FILE NAME our FTP upload (passive); password in BENCH_FTP_PASSWORD
//   bench_transport download HOST USER NAME FILE our FTP download (passive)
// The FTP operations take "ftptls" from BENCH_FTP_TLS (default nao) and "ftpca" from BENCH_FTP_CA.
//
// Output: one line "seconds=<s> peak_kib=<KiB>".

#include "transport/ftp_client.h"
#include "transport/package.h"

#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

constexpr std::size_t kChunk = 256 * 1024;

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

File open(const std::string& path, const char* mode) {
    File f(std::fopen(path.c_str(), mode));
    if (!f) throw std::runtime_error("cannot open " + path);
    return f;
}

// zlib's usage example (zpipe), with the same buffer size as ours.
void zlibDeflate(const std::string& in, const std::string& out) {
    File src = open(in, "rb"), dst = open(out, "wb");
    z_stream z{};
    deflateInit(&z, 9);
    std::vector<Bytef> ib(kChunk), ob(kChunk);
    int flush;
    do {
        z.avail_in = static_cast<uInt>(std::fread(ib.data(), 1, ib.size(), src.get()));
        flush = std::feof(src.get()) ? Z_FINISH : Z_NO_FLUSH;
        z.next_in = ib.data();
        do {
            z.avail_out = static_cast<uInt>(ob.size());
            z.next_out = ob.data();
            deflate(&z, flush);
            std::fwrite(ob.data(), 1, ob.size() - z.avail_out, dst.get());
        } while (z.avail_out == 0);
    } while (flush != Z_FINISH);
    deflateEnd(&z);
}

void zlibInflate(const std::string& in, const std::string& out) {
    File src = open(in, "rb"), dst = open(out, "wb");
    z_stream z{};
    inflateInit(&z);
    std::vector<Bytef> ib(kChunk), ob(kChunk);
    int rc = Z_OK;
    do {
        z.avail_in = static_cast<uInt>(std::fread(ib.data(), 1, ib.size(), src.get()));
        if (z.avail_in == 0) break;
        z.next_in = ib.data();
        do {
            z.avail_out = static_cast<uInt>(ob.size());
            z.next_out = ob.data();
            rc = inflate(&z, Z_NO_FLUSH);
            if (rc == Z_DATA_ERROR || rc == Z_MEM_ERROR || rc == Z_NEED_DICT)
                throw std::runtime_error("bad stream");
            std::fwrite(ob.data(), 1, ob.size() - z.avail_out, dst.get());
        } while (z.avail_out == 0);
    } while (rc != Z_STREAM_END);
    inflateEnd(&z);
}

void connectFtp(transport::FtpClient& ftp, const std::string& host, const std::string& user) {
    const char* password = std::getenv("BENCH_FTP_PASSWORD");
    const char* tls = std::getenv("BENCH_FTP_TLS");
    const char* ca = std::getenv("BENCH_FTP_CA");
    ftp.setTls(transport::parseFtpTls(tls ? tls : "nao"), ca ? ca : "");
    ftp.setHost(host);
    ftp.setUser(user);
    ftp.setPassword(password ? password : "");
    ftp.connect();
    ftp.setPassive(true);
}

void upload(const std::string& host, const std::string& user, const std::string& file,
            const std::string& name) {
    transport::FtpClient ftp;
    connectFtp(ftp, host, user);
    ftp.upload(file, name, false);
    ftp.quit();
}

void download(const std::string& host, const std::string& user, const std::string& name,
              const std::string& file) {
    transport::FtpClient ftp;
    connectFtp(ftp, host, user);
    ftp.download(name, file);
    ftp.quit();
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> a(argv + 1, argv + argc);
    std::function<void()> op;
    if (a.size() == 3 && a[0] == "pack")
        op = [&] { transport::Comprimir(a[1], {a[2]}); };
    else if (a.size() == 3 && a[0] == "unpack")
        op = [&] { transport::Descomprimir(a[1], a[2]); };
    else if (a.size() == 3 && a[0] == "zlib-deflate")
        op = [&] { zlibDeflate(a[1], a[2]); };
    else if (a.size() == 3 && a[0] == "zlib-inflate")
        op = [&] { zlibInflate(a[1], a[2]); };
    else if (a.size() == 5 && a[0] == "upload")
        op = [&] { upload(a[1], a[2], a[3], a[4]); };
    else if (a.size() == 5 && a[0] == "download")
        op = [&] { download(a[1], a[2], a[3], a[4]); };
    else {
        std::cerr << "usage: bench_transport pack|unpack|zlib-deflate|zlib-inflate A B | upload HOST USER "
                     "FILE NAME | download HOST USER NAME FILE\n";
        return 2;
    }
    try {
        const auto t0 = std::chrono::steady_clock::now();
        op();
        const std::chrono::duration<double> dt = std::chrono::steady_clock::now() - t0;
        rusage ru{};
        getrusage(RUSAGE_SELF, &ru);
        std::printf("seconds=%.3f peak_kib=%ld\n", dt.count(), ru.ru_maxrss);
    } catch (const std::exception& e) {
        std::cerr << "bench_transport: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
