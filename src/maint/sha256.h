#pragma once
// SHA-256 of a file, to check a downloaded program against the checksum its server publishes.

#include <memory>
#include <string>
#include <string_view>

namespace maint {

class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;
    void update(const void* data, std::size_t size);
    void update(std::string_view text) { update(text.data(), text.size()); }
    // The digest as 64 lower-case hexadecimal digits; the object is spent afterwards.
    std::string hexDigest();

private:
    struct Context;
    std::unique_ptr<Context> ctx_;
};

// Hexadecimal SHA-256 of a file's content; throws std::runtime_error when it cannot be read.
std::string sha256OfFile(const std::string& path);

} // namespace maint
