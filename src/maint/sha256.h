#pragma once
// SHA-256 of a file, to check a downloaded program against the checksum its server publishes.

#include <cstdint>
#include <string>
#include <string_view>

namespace maint {

class Sha256 {
public:
    Sha256();
    void update(const void* data, std::size_t size);
    void update(std::string_view text) { update(text.data(), text.size()); }
    // The digest as 64 lower-case hexadecimal digits; the object is spent afterwards.
    std::string hexDigest();

private:
    void block(const unsigned char* p);
    std::uint32_t h_[8];
    unsigned char buf_[64];
    std::size_t used_ = 0;
    std::uint64_t length_ = 0;
};

// Hexadecimal SHA-256 of a file's content; throws std::runtime_error when it cannot be read.
std::string sha256OfFile(const std::string& path);

} // namespace maint
