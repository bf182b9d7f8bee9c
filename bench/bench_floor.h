#pragma once
// What the floors of the package benchmarks share: the package's compression done the plainest way.

#include <zlib.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace bench {

// zlib level 9 of the file, streamed in 64 KiB buffers; returns the bytes written.
inline long long deflateFile(const std::string& from, const std::string& to) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(from.c_str(), "rb"), std::fclose);
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(std::fopen(to.c_str(), "wb"), std::fclose);
    if (!in || !out) throw std::runtime_error("não foi possível abrir " + from + " ou " + to);
    z_stream z{};
    if (deflateInit(&z, 9) != Z_OK) throw std::runtime_error("deflateInit");
    std::vector<unsigned char> ib(64 * 1024), ob(64 * 1024);
    long long written = 0;
    int flush = Z_NO_FLUSH;
    do {
        const std::size_t got = std::fread(ib.data(), 1, ib.size(), in.get());
        flush = std::feof(in.get()) ? Z_FINISH : Z_NO_FLUSH;
        z.next_in = ib.data();
        z.avail_in = static_cast<uInt>(got);
        do {
            z.next_out = ob.data();
            z.avail_out = static_cast<uInt>(ob.size());
            deflate(&z, flush);
            const std::size_t have = ob.size() - z.avail_out;
            std::fwrite(ob.data(), 1, have, out.get());
            written += static_cast<long long>(have);
        } while (z.avail_out == 0);
    } while (flush != Z_FINISH);
    deflateEnd(&z);
    return written;
}

} // namespace bench
