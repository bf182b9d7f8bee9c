/*
 * Packs files into a single zlib stream and extracts such a package back into one database file.
 * The stream holds a little-endian int32 file count, then for each file an int32 name length, the
 * stored name, an int32 byte count, the bytes and one zero byte. Deflater and Inflater move that
 * stream through fixed buffers, while PendingFile makes sure a package or an extracted file
 * appears under its final name only once it is complete. Extraction is bounded by the shared
 * ExtractionLimits, which each Inflater reads once under a mutex.
 */
#include "transport/package.h"

#include "platform/platform.h"

#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <mutex>

namespace fs = std::filesystem;

namespace transport {

namespace {

// Deflate's own cost dominates; these sizes only keep the number of calls low.
constexpr std::size_t kChunk = 256 * 1024;

struct FileCloser {
    // unique_ptr calls the deleter only for a non-null pointer, so a failed fopen never reaches
    // fclose.
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

File openFile(const std::string& path, const char* mode) {
    return File(std::fopen(path.c_str(), mode));
}

std::string systemText() {
    // Reads errno, so it must be called right after the failing call, before anything else can
    // change it.
    return std::strerror(errno);
}

std::string fileNameOf(const std::string& path) {
    // Both separators are accepted, so the folder is dropped whether the path was built with '/'
    // or '\\'.
    const auto slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A temporary file beside `target` that is removed unless it was committed under the target's name.
class PendingFile {
public:
    explicit PendingFile(std::string target) : target_(std::move(target)), temp_(target_ + ".tmp") {}
    // Any exception between construction and commit leaves no partial file, because the temporary
    // "<target>.tmp" is deleted here.
    ~PendingFile() {
        if (!committed_) {
            std::error_code ec;
            fs::remove(temp_, ec);
        }
    }
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    const std::string& temp() const { return temp_; }
    void commit() {
        std::error_code ec;
        // Only a successful rename marks the file committed; a failed one leaves committed_ false,
        // so the destructor still removes the temporary file.
        fs::rename(temp_, target_, ec);
        if (ec) throw PackageError("Não foi possível gravar " + target_ + ": " + ec.message());
        committed_ = true;
    }

private:
    std::string target_, temp_;
    bool committed_ = false;
};

void putInt32(unsigned char* p, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    // Least significant byte first: 258 is written as 02 01 00 00.
    p[0] = static_cast<unsigned char>(u & 0xff);
    p[1] = static_cast<unsigned char>((u >> 8) & 0xff);
    p[2] = static_cast<unsigned char>((u >> 16) & 0xff);
    p[3] = static_cast<unsigned char>((u >> 24) & 0xff);
}

std::int32_t getInt32(const unsigned char* p) {
    const std::uint32_t u = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                            (static_cast<std::uint32_t>(p[2]) << 16) |
                            (static_cast<std::uint32_t>(p[3]) << 24);
    return static_cast<std::int32_t>(u);
}

// A level-9 zlib stream written to a file.
class Deflater {
public:
    Deflater(std::FILE* out, const std::string& name) : out_(out), name_(name) {
        if (deflateInit(&z_, 9) != Z_OK) throw PackageError("Falha ao iniciar a compressão de " + name_);
    }
    ~Deflater() { deflateEnd(&z_); }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    void write(const void* data, std::size_t n) {
        z_.next_in = static_cast<Bytef*>(const_cast<void*>(data));
        z_.avail_in = static_cast<uInt>(n);
        // deflate takes input only as output room allows, so run repeats until every byte of this
        // call has been taken.
        while (z_.avail_in > 0)
            run(Z_NO_FLUSH);
    }
    void finish() {
        z_.next_in = nullptr;
        z_.avail_in = 0;
        while (run(Z_FINISH) != Z_STREAM_END) {
        }
    }

private:
    int run(int flush) {
        z_.next_out = out_buf_.data();
        z_.avail_out = static_cast<uInt>(out_buf_.size());
        const int rc = deflate(&z_, flush);
        if (rc == Z_STREAM_ERROR) throw PackageError("Falha na compressão de " + name_);
        const std::size_t have = out_buf_.size() - z_.avail_out;
        if (have > 0 && std::fwrite(out_buf_.data(), 1, have, out_) != have)
            throw PackageError("Não foi possível gravar o pacote " + name_ + ": " + systemText());
        return rc;
    }

    z_stream z_{};
    std::FILE* out_;
    std::string name_;
    std::vector<Bytef> out_buf_ = std::vector<Bytef>(kChunk);
};

// A zlib stream read from a file, handed out in exact amounts. Every shortfall is an error: the reader
// never trusts a declared size beyond what the stream really holds.
class Inflater {
public:
    Inflater(std::FILE* in, const std::string& name) : in_(in), name_(name) {
        if (inflateInit(&z_) != Z_OK) throw PackageError("Falha ao iniciar a leitura do pacote " + name_);
    }
    ~Inflater() { inflateEnd(&z_); }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    void read(void* dst, std::size_t n) {
        auto* p = static_cast<unsigned char*>(dst);
        while (n > 0) {
            // An exhausted buffer is refilled with need set, so a stream that ends before n bytes
            // raises truncated instead of returning short data.
            if (pos_ == len_) fill(true);
            const std::size_t take = std::min(n, len_ - pos_);
            std::memcpy(p, out_buf_.data() + pos_, take);
            pos_ += take;
            p += take;
            n -= take;
        }
    }
    std::int32_t readInt32() {
        unsigned char b[4];
        read(b, 4);
        return getInt32(b);
    }
    void skip(std::uint64_t n) {
        while (n > 0) {
            if (pos_ == len_) fill(true);
            const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(n, len_ - pos_));
            pos_ += take;
            n -= take;
        }
    }
    void copyTo(std::FILE* out, std::uint64_t n, const std::string& outName) {
        while (n > 0) {
            if (pos_ == len_) fill(true);
            const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(n, len_ - pos_));
            // written_ adds up every entry of the package, so both limits apply to the whole
            // extraction.
            written_ += take;
            if (written_ > limits_.maxBytes)
                throw PackageLimitError("O pacote " + name_ + " ultrapassa o limite de " +
                                        std::to_string(limits_.maxBytes >> 20) +
                                        " MiB ao ser descompactado e não foi processado.");
            // Worked example: with maxRatio 100 and 1000 compressed bytes consumed, output passes
            // the ratio check up to 100000 bytes and throws past that once above ratioFloor. Below
            // ratioFloor the ratio is not checked, so small packages that compress very well still
            // pass; max(..., 1) keeps the product above zero before any input is counted.
            if (written_ > limits_.ratioFloor &&
                written_ > limits_.maxRatio * std::max<std::uint64_t>(z_.total_in, 1))
                throw PackageLimitError("O pacote " + name_ + " cresce mais de " +
                                        std::to_string(limits_.maxRatio) +
                                        " vezes ao ser descompactado e não foi processado.");
            if (std::fwrite(out_buf_.data() + pos_, 1, take, out) != take)
                throw PackageError("Não foi possível gravar " + outName + ": " + systemText());
            pos_ += take;
            n -= take;
        }
    }
    // The stream must end here, with its checksum verified and nothing left over.
    void finish() {
        // Bytes still buffered mean the stream holds more output than the entries declared.
        if (pos_ != len_) throw extra();
        while (!ended_) {
            // Inflating continues to the stream end so zlib can verify the checksum; with need
            // false, reaching the end returns quietly instead of throwing.
            fill(false);
            if (pos_ != len_) throw extra();
        }
    }

private:
    PackageError truncated() const { return PackageError("Pacote " + name_ + " incompleto (truncado)."); }
    PackageError extra() const {
        return PackageError("Pacote " + name_ + " danificado: dados além das entradas declaradas.");
    }

    // Inflates more output; `need` makes the end of the stream an error (more bytes were declared).
    void fill(bool need) {
        pos_ = len_ = 0;
        // The loop repeats because inflate may take input without producing output, which would
        // otherwise look like an empty fill.
        while (len_ == 0) {
            if (ended_) {
                if (need) throw truncated();
                return;
            }
            if (z_.avail_in == 0) {
                const std::size_t got = std::fread(in_buf_.data(), 1, in_buf_.size(), in_);
                // No bytes and no read error means the file ended before the zlib stream did.
                if (got == 0) {
                    if (std::ferror(in_))
                        throw PackageError("Erro de leitura do pacote " + name_ + ": " + systemText());
                    throw truncated();
                }
                z_.next_in = in_buf_.data();
                z_.avail_in = static_cast<uInt>(got);
            }
            z_.next_out = out_buf_.data();
            z_.avail_out = static_cast<uInt>(out_buf_.size());
            const int rc = inflate(&z_, Z_NO_FLUSH);
            len_ = out_buf_.size() - z_.avail_out;
            if (rc == Z_STREAM_END)
                ended_ = true;
            else if (rc == Z_NEED_DICT || rc == Z_DATA_ERROR)
                throw PackageError("Pacote " + name_ + " danificado (" +
                                   (z_.msg ? z_.msg : "dados inválidos") + ").");
            else if (rc == Z_MEM_ERROR)
                throw PackageError("Memória insuficiente para ler o pacote " + name_);
            // Z_BUF_ERROR only means no progress was possible: more input is read above.
        }
    }

    z_stream z_{};
    std::FILE* in_;
    std::string name_;
    // Copied at construction, so a setExtractionLimits call during an extraction does not change
    // the limits that extraction runs under.
    ExtractionLimits limits_ = extractionLimits();
    std::uint64_t written_ = 0;
    bool ended_ = false;
    std::vector<Bytef> in_buf_ = std::vector<Bytef>(kChunk);
    std::vector<Bytef> out_buf_ = std::vector<Bytef>(kChunk);
    std::size_t pos_ = 0, len_ = 0;
};

// UTF-8 to UTF-16 code units; a malformed sequence becomes U+FFFD (the name is informative only).
std::u16string toUtf16(const std::string& s) {
    std::u16string out;
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::uint32_t cp = 0xFFFD;
        std::size_t len = 1;
        // The top bits of the lead byte set the sequence length: 0xxxxxxx one byte, 110xxxxx two,
        // 1110xxxx three, 11110xxx four; anything else is a stray byte.
        if (c < 0x80)
            cp = c;
        else if ((c >> 5) == 0x6)
            len = 2, cp = c & 0x1F;
        else if ((c >> 4) == 0xE)
            len = 3, cp = c & 0x0F;
        else if ((c >> 3) == 0x1E)
            len = 4, cp = c & 0x07;
        else
            len = 0;
        if (len == 0 || i + len > s.size()) {
            out.push_back(0xFFFD);
            ++i;
            // A bad sequence consumes only one byte, so each byte after it is examined again as a
            // possible lead byte.
            continue;
        }
        bool ok = true;
        for (std::size_t k = 1; k < len; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc >> 6) != 0x2) ok = false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // Code points above U+FFFF become surrogate pairs: U+1F600 minus 0x10000 is 0xF600, giving
        // 0xD83D and 0xDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += len;
    }
    return out;
}

} // namespace

std::string storedName(const std::string& utf8Name, std::int32_t& length) {
    const std::u16string u = toUtf16(utf8Name);
    // length counts UTF-16 code units, not bytes: "é" is two UTF-8 bytes but one unit.
    length = static_cast<std::int32_t>(u.size());
    std::string bytes;
    bytes.reserve(u.size() * 2);
    for (char16_t c : u) {
        bytes.push_back(static_cast<char>(c & 0xff));
        bytes.push_back(static_cast<char>((c >> 8) & 0xff));
    }
    // Worked example: "AB" gives units 0x0041 0x0042 and bytes 41 00 42 00; the first two bytes,
    // 41 00, are kept, and length is 2.
    bytes.resize(u.size()); // L bytes, not 2L: what the kits read and write
    return bytes;
}

void Comprimir(const std::string& packagePath, const std::vector<std::string>& files) {
    // The file count is written as an int32, so more files than it can hold are refused before
    // anything is created.
    if (files.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        throw PackageError("Arquivos demais para um pacote.");
    // Declared before the output file, so on an exception the file is closed first and the
    // temporary package removed afterwards.
    PendingFile pending(packagePath);
    {
        File out = openFile(pending.temp(), "wb");
        if (!out) throw PackageError("Não foi possível criar o pacote " + packagePath + ": " + systemText());
        Deflater z(out.get(), packagePath);
        unsigned char head[4];
        putInt32(head, static_cast<std::int32_t>(files.size()));
        z.write(head, 4);

        std::vector<unsigned char> buf(kChunk);
        for (const auto& path : files) {
            File in = openFile(path, "rb");
            if (!in) throw PackageError("Não foi possível abrir " + path + ": " + systemText());
            std::error_code ec;
            const auto size = fs::file_size(path, ec);
            if (ec) throw PackageError("Não foi possível ler o tamanho de " + path + ": " + ec.message());
            // The declared size is an int32, so files of 2^31 bytes or more cannot be described
            // and are refused.
            if (size > static_cast<std::uintmax_t>(std::numeric_limits<std::int32_t>::max()))
                throw PackageError("O arquivo " + path + " é grande demais para um pacote (2 GiB ou mais).");

            std::int32_t nameLength = 0;
            const std::string name = storedName(fileNameOf(path), nameLength);
            putInt32(head, nameLength);
            z.write(head, 4);
            z.write(name.data(), name.size());
            putInt32(head, static_cast<std::int32_t>(size));
            z.write(head, 4);

            // Exactly the declared size: a file that shrank meanwhile would make the package lie.
            std::uintmax_t left = size;
            while (left > 0) {
                const std::size_t want = static_cast<std::size_t>(std::min<std::uintmax_t>(left, buf.size()));
                const std::size_t got = std::fread(buf.data(), 1, want, in.get());
                // A file that shrank after its size was read ends early here; a file that grew has
                // only its declared bytes taken.
                if (got == 0) throw PackageError("Não foi possível ler " + path + " até o fim.");
                z.write(buf.data(), got);
                left -= got;
            }
            const unsigned char separator = 0;
            z.write(&separator, 1);
        }
        z.finish();
        // Flushing and closing can still fail after the last write, so both are checked before the
        // package may take its name.
        if (std::fflush(out.get()) != 0 || std::ferror(out.get()))
            throw PackageError("Não foi possível gravar o pacote " + packagePath + ": " + systemText());
        // Released before fclose so the deleter does not close the stream a second time.
        std::FILE* raw = out.release();
        if (std::fclose(raw) != 0)
            throw PackageError("Não foi possível gravar o pacote " + packagePath + ": " + systemText());
    }
    // The inner scope has ended, so the output is closed and the zlib state freed before the
    // rename.
    pending.commit();
}

namespace {
std::mutex limitsMutex;
// Default-constructed until setExtractionLimits is first called; every access goes through
// limitsMutex, so a reader never sees a half-copied value.
ExtractionLimits currentLimits;
} // namespace

void setExtractionLimits(const ExtractionLimits& limits) {
    std::lock_guard<std::mutex> lock(limitsMutex);
    currentLimits = limits;
}

ExtractionLimits extractionLimits() {
    std::lock_guard<std::mutex> lock(limitsMutex);
    return currentLimits;
}

void extractPackage(const std::string& packagePath, const std::string& targetFile) {
    File in = openFile(packagePath, "rb");
    if (!in) throw PackageError("Não foi possível abrir o pacote " + packagePath + ": " + systemText());
    const std::string name = fileNameOf(packagePath);
    PendingFile pending(targetFile);
    {
        Inflater z(in.get(), name);
        const std::int32_t count = z.readInt32();
        // A package must declare at least one file; zero, or a negative count from an int32 with
        // its top bit set, is treated as damage.
        if (count < 1)
            throw PackageError("Pacote " + name + " danificado: número de arquivos inválido (" +
                               std::to_string(count) + ").");
        for (std::int32_t i = 0; i < count; ++i) {
            const std::int32_t nameLength = z.readInt32();
            if (nameLength < 0)
                throw PackageError("Pacote " + name + " danificado: tamanho de nome negativo.");
            // Names are only skipped, never used for the output, so their encoding never reaches a
            // path.
            z.skip(static_cast<std::uint64_t>(nameLength));
            const std::int32_t size = z.readInt32();
            if (size < 0) throw PackageError("Pacote " + name + " danificado: tamanho de arquivo negativo.");
            // The temporary file is opened anew and truncated for every entry, so the committed
            // file holds the bytes of the last entry.
            File out = openFile(pending.temp(), "wb");
            if (!out) throw PackageError("Não foi possível criar " + pending.temp() + ": " + systemText());
            z.copyTo(out.get(), static_cast<std::uint64_t>(size), targetFile);
            std::FILE* raw = out.release();
            if (std::fclose(raw) != 0)
                throw PackageError("Não foi possível gravar " + targetFile + ": " + systemText());
            unsigned char separator = 0;
            z.read(&separator, 1);
        }
        z.finish();
    }
    pending.commit();
}

void Descomprimir(const std::string& packagePath, const std::string& destinationFolder) {
    const char sep = platform::separator();
    std::string folder = destinationFolder;
    // An empty destination folder is left empty, so the target becomes "DATATRANSFER.FDB" relative
    // to the working directory.
    if (!folder.empty() && folder.back() != sep) folder += sep;
    extractPackage(packagePath, folder + "DATATRANSFER.FDB");
}

} // namespace transport
