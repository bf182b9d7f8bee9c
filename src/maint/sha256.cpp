/*
 * Wraps an OpenSSL SHA-256 digest context that is fed in pieces and finished once into lower-case
 * hex; sha256OfFile streams a file through it in 64 KiB blocks.
 */
#include "maint/sha256.h"

#include <openssl/evp.h>

#include <fstream>
#include <stdexcept>

namespace maint {

struct Sha256::Context {
    EVP_MD_CTX* md = nullptr;
    ~Context() { EVP_MD_CTX_free(md); }
};

Sha256::Sha256() : ctx_(std::make_unique<Context>()) {
    ctx_->md = EVP_MD_CTX_new();
    // A context that cannot be created or initialized fails the constructor, so the other methods
    // can rely on a ready context.
    if (!ctx_->md || EVP_DigestInit_ex(ctx_->md, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 indisponível");
}

Sha256::~Sha256() = default;

void Sha256::update(const void* data, std::size_t size) {
    if (EVP_DigestUpdate(ctx_->md, data, size) != 1) throw std::runtime_error("SHA-256 falhou");
}

std::string Sha256::hexDigest() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(ctx_->md, digest, &length) != 1) throw std::runtime_error("SHA-256 falhou");
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        // Each byte gives two digits, high nibble first: 0xA7 becomes "a7".
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

std::string sha256OfFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    Sha256 s;
    char buf[1 << 16];
    // The gcount test keeps the final partial block: a 70000-byte file is read as 65536 bytes,
    // then 4464 bytes from a read that fails but still counts.
    while (in.read(buf, sizeof buf) || in.gcount() > 0)
        s.update(buf, static_cast<std::size_t>(in.gcount()));
    if (in.bad()) throw std::runtime_error("cannot read " + path);
    return s.hexDigest();
}

} // namespace maint
