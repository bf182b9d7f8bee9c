/*
 * Checks the package format written by Comprimir and read by Descomprimir against zlib and two
 * small Python programs, so the layout is verified independently of the code under test. The
 * uncompressed layout is a little-endian int32 entry count, then for each entry an int32 name
 * length L, L bytes of the name's UTF-16-LE form, an int32 size, the data and one NUL separator,
 * all compressed with zlib at level 9. Writer tests check that layout byte by byte. Reader tests
 * feed hand-built raw content through compressed and require every malformed or corrupted package
 * to raise PackageError and leave the destination folder as it was.
 */
#include "transport/package.h"

#include "support/process.h"
#include "support/support.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <random>
#include <set>

using namespace transport;
using testsupport::readFile;
using testsupport::runPython;
using testsupport::TempDir;
using testsupport::writeFile;
namespace fs = std::filesystem;

namespace {

// The uncompressed content of a package, read with zlib directly (not with our reader).
std::string rawOf(const std::string& package) {
    const std::string z = readFile(package);
    // Zero-initialised, so zalloc, zfree and opaque are null and zlib uses its default allocator.
    z_stream s{};
    inflateInit(&s);
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(z.data()));
    s.avail_in = static_cast<uInt>(z.size());
    std::string out;
    char buf[65536];
    int rc;
    // Inflates in 64 KiB steps and appends whatever each call produced. The loop ends on
    // Z_STREAM_END or on any error code, and only Z_STREAM_END counts as a complete stream.
    do {
        s.next_out = reinterpret_cast<Bytef*>(buf);
        s.avail_out = sizeof buf;
        rc = inflate(&s, Z_NO_FLUSH);
        out.append(buf, sizeof buf - s.avail_out);
    } while (rc == Z_OK);
    inflateEnd(&s);
    EXPECT_EQ(rc, Z_STREAM_END);
    return out;
}

std::string compressed(const std::string& raw) {
    // compressBound gives the worst-case output size; compress2 then sets n to the bytes actually
    // written, which the resize keeps.
    uLongf n = compressBound(static_cast<uLong>(raw.size()));
    std::string out(n, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(raw.data()),
              static_cast<uLong>(raw.size()), 9);
    out.resize(n);
    return out;
}

// Produces little-endian two's complement, the form the format uses for its counts and sizes:
// i32(16) is the bytes 0x10 0 0 0, and i32(-1) is four 0xff bytes.
std::string i32(std::int32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i)
        s[static_cast<std::size_t>(i)] = static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xff);
    return s;
}

// Text that compresses like a database file: repetitive, but not trivially.
std::string sampleContent(std::size_t size, unsigned seed) {
    // A fixed seed makes each sample identical on every run, so a failure can be reproduced.
    std::mt19937 rng(seed);
    std::string s;
    s.reserve(size);
    const char* words[] = {"CLIENTE ", "D'Ávila ", "Rua das Flores ", "12345 ",
                           "NF ",      "PEDIDO ",  "\x01\x02\x00 "};
    while (s.size() < size) {
        s += words[rng() % 7];
        // A random byte after each word keeps the text from being a plain repetition of the word
        // list.
        s += static_cast<char>(rng() & 0xff);
    }
    // The last word may overshoot, so the text is cut to the exact size asked for.
    s.resize(size);
    return s;
}

std::set<std::string> listing(const std::string& folder) {
    std::set<std::string> names;
    // Lists folders as well as files, one level deep, so any stray temporary file or directory
    // shows up in a comparison.
    for (const auto& e : fs::directory_iterator(folder))
        names.insert(e.path().filename().string());
    return names;
}

// Writes a package without our writer: each argument pair is a stored name and a file whose bytes
// become that entry. The name field takes the first L bytes of the UTF-16-LE name, where L is its
// count of code units. For AB, L is 2 and the field is A followed by a NUL.
constexpr const char* kPythonWriter = R"PY(
import struct, sys, zlib
out, pairs = sys.argv[1], sys.argv[2:]
raw = struct.pack('<i', len(pairs) // 2)
for i in range(0, len(pairs), 2):
    name, data = pairs[i], open(pairs[i + 1], 'rb').read()
    units = len(name.encode('utf-16-le')) // 2
    raw += struct.pack('<i', units) + name.encode('utf-16-le')[:units]
    raw += struct.pack('<i', len(data)) + data + b'\0'
open(out, 'wb').write(zlib.compress(raw, 9))
)PY";

// Parses a package step by step and saves entry i's data as entryi in the output folder. It prints
// the count, then for each entry L, the name field in hex, the size and the separator byte, and
// finally whether the parse used up the raw content exactly.
constexpr const char* kPythonReader = R"PY(
import struct, sys, zlib
raw, outdir = zlib.decompress(open(sys.argv[1], 'rb').read()), sys.argv[2]
count, = struct.unpack_from('<i', raw, 0)
p = 4
print(count)
for i in range(count):
    units, = struct.unpack_from('<i', raw, p); p += 4
    name = raw[p:p + units]; p += units
    size, = struct.unpack_from('<i', raw, p); p += 4
    open('%s/entry%d' % (outdir, i), 'wb').write(raw[p:p + size]); p += size
    print(units, name.hex(), size, raw[p]); p += 1
print('end' if p == len(raw) else 'trailing')
)PY";

} // namespace

TEST(Package, OneDatabaseIsStoredInTheKitsLayout) {
    TempDir dir;
    writeFile(dir.file("DATATRANSFER.FDB"), "abc");
    Comprimir(dir.file("DATATRANSFER.Zip"), {dir.file("DATATRANSFER.FDB")});
    const std::string z = readFile(dir.file("DATATRANSFER.Zip"));
    ASSERT_GE(z.size(), 2u);
    EXPECT_EQ(static_cast<unsigned char>(z[0]), 0x78);   // zlib header, deflate
    EXPECT_EQ(static_cast<unsigned char>(z[1]) >> 6, 3); // level 9
    // DATATRANSFER.FDB has 16 code units, so L is 16 and the field holds the first 16 bytes of its
    // UTF-16-LE form, which are the characters DATATRAN.
    const std::string name16 = std::string("D\0A\0T\0A\0T\0R\0A\0N\0", 16);
    EXPECT_EQ(rawOf(dir.file("DATATRANSFER.Zip")),
              i32(1) + i32(16) + name16 + i32(3) + "abc" + std::string(1, '\0'));
}

TEST(Package, EmptyFileHasSizeZeroAndItsSeparator) {
    TempDir dir;
    writeFile(dir.file("a"), "");
    Comprimir(dir.file("p.Zip"), {dir.file("a")});
    // The name a has one code unit, so its field is the single byte a; a zero size is still
    // followed by the separator.
    EXPECT_EQ(rawOf(dir.file("p.Zip")), i32(1) + i32(1) + "a" + i32(0) + std::string(1, '\0'));
}

TEST(Package, NameFieldHoldsLBytesOfUtf16) {
    struct {
        const char* name;
        std::int32_t units;
        std::string bytes;
    } cases[] = {
        {"AB", 2, std::string("A\0", 2)},
        {"Relatório.FDB", 13, std::string("R\0e\0l\0a\0t\0\xf3\0r", 13)},
        {"\xF0\x9F\x98\x80x", 3, std::string("\x3d\xd8\x00", 3)}, // a character outside the BMP counts twice
        {"", 0, ""},
    };
    for (const auto& c : cases) {
        // Starts at -1 so that each case shows storedName really set the count, including 0 for
        // the empty name.
        std::int32_t units = -1;
        EXPECT_EQ(storedName(c.name, units), c.bytes) << c.name;
        EXPECT_EQ(units, c.units) << c.name;
    }
}

TEST(Package, IndependentWriterWithTwoEntriesLeavesTheLastOnDisk) {
    TempDir dir;
    writeFile(dir.file("one"), sampleContent(70000, 1));
    const std::string second = sampleContent(300000, 2);
    writeFile(dir.file("two"), second);
    fs::create_directories(dir.file("dest"));
    // The stored names never become paths.
    const auto r = runPython(kPythonWriter, {dir.file("kit.Zip"), "../../fora.FDB", dir.file("one"),
                                             "/tmp/corvana-fora.FDB", dir.file("two")});
    ASSERT_EQ(r.status, 0) << r.output;
    // Every entry is written to DATATRANSFER.FDB whatever its stored name. The 300000-byte second
    // entry therefore replaces the 70000-byte first one, and the different sizes show which one
    // won.
    Descomprimir(dir.file("kit.Zip"), dir.file("dest"));
    EXPECT_EQ(readFile(dir.file("dest/DATATRANSFER.FDB")), second);
    EXPECT_EQ(listing(dir.file("dest")), std::set<std::string>{"DATATRANSFER.FDB"});
    EXPECT_FALSE(fs::exists(dir.file("fora.FDB")));
    EXPECT_FALSE(fs::exists("/tmp/corvana-fora.FDB"));
}

TEST(Package, IndependentReaderReadsWhatWeWrite) {
    TempDir dir;
    const std::string big = sampleContent(600000, 3); // several buffers
    writeFile(dir.file("DATATRANSFER.FDB"), big);
    writeFile(dir.file("vazio.FDB"), "");
    Comprimir(dir.file("p.Zip"), {dir.file("DATATRANSFER.FDB"), dir.file("vazio.FDB")});
    fs::create_directories(dir.file("out"));
    const auto r = runPython(kPythonReader, {dir.file("p.Zip"), dir.file("out")});
    ASSERT_EQ(r.status, 0) << r.output;
    // Names come from the input files' base names. vazio.FDB has 9 code units, so its field is the
    // first 9 bytes of its UTF-16-LE form. The empty file still gets size 0 and a separator, and
    // end means nothing follows the last entry.
    EXPECT_EQ(r.output, "2\n"
                        "16 44004100540041005400520041004e00 600000 0\n"
                        "9 760061007a0069006f 0 0\n"
                        "end\n");
    EXPECT_EQ(readFile(dir.file("out/entry0")), big);
    EXPECT_EQ(readFile(dir.file("out/entry1")), "");
}

TEST(Package, RoundTripAcrossManyBuffers) {
    TempDir dir;
    // 17 bytes past 3 MiB keeps the total off a round size, so the last chunk is a partial one.
    const std::string content = sampleContent(3 * 1024 * 1024 + 17, 4);
    writeFile(dir.file("db.FDB"), content);
    Comprimir(dir.file("p.Zip"), {dir.file("db.FDB")});
    Descomprimir(dir.file("p.Zip"), dir.path()); // without the trailing separator
    EXPECT_EQ(readFile(dir.file("DATATRANSFER.FDB")), content);
}

TEST(Package, WriterFailuresLeaveNoPackageAndKeepTheOldOne) {
    TempDir dir;
    writeFile(dir.file("p.Zip"), "old package");
    // A missing input fails before the target is touched: the old package stays and no temporary
    // file is left beside it.
    EXPECT_THROW(Comprimir(dir.file("p.Zip"), {dir.file("missing.FDB")}), PackageError);
    EXPECT_EQ(readFile(dir.file("p.Zip")), "old package");
    EXPECT_EQ(listing(dir.path()), std::set<std::string>{"p.Zip"});
    // A target inside a folder that does not exist is refused as well.
    EXPECT_THROW(Comprimir(dir.file("no/such/folder/p.Zip"), {dir.file("p.Zip")}), PackageError);
}

// Every malformed package raises PackageError and leaves the folder exactly as it was: the target keeps
// its older content and nothing else appears.
TEST(Package, MalformedContentIsRefusedWithoutTouchingTheFolder) {
    // This is a valid entry header, L = 4 with a 4-byte field. Each case below changes one part of
    // the well-formed package i32(1) + name + i32(10) + ten + NUL.
    const std::string name = i32(4) + std::string("D\0A\0", 4);
    const std::string ten = "0123456789";
    struct {
        const char* what;
        std::string raw;
    } cases[] = {
        {"nothing at all", ""},
        {"count cut short", std::string("\x01\x00", 2)},
        {"no entries", i32(0)},
        {"negative count", i32(-1)},
        {"absurd count", i32(0x7fffffff) + name + i32(10) + ten + std::string(1, '\0')},
        {"negative name length", i32(1) + i32(-5) + i32(10) + ten + std::string(1, '\0')},
        {"absurd name length", i32(1) + i32(0x7fffffff) + "DATA"},
        {"negative size", i32(1) + name + i32(-1) + ten + std::string(1, '\0')},
        {"absurd size", i32(1) + name + i32(0x7fffffff) + ten + std::string(1, '\0')},
        {"size one beyond the content", i32(1) + name + i32(11) + ten + std::string(1, '\0')},
        {"no separator", i32(1) + name + i32(10) + ten},
        {"data after the last entry", i32(1) + name + i32(10) + ten + std::string(1, '\0') + "extra"},
    };
    // For example, a size of 11 would swallow the separator as data and then find none, and a
    // count of 0x7fffffff runs out of content after the one real entry.
    for (const auto& c : cases) {
        // Each case gets a fresh folder with an older DATATRANSFER.FDB, which must survive the
        // refusal.
        TempDir dir;
        writeFile(dir.file("p.Zip"), compressed(c.raw));
        writeFile(dir.file("DATATRANSFER.FDB"), "older");
        EXPECT_THROW(Descomprimir(dir.file("p.Zip"), dir.path() + "/"), PackageError) << c.what;
        EXPECT_EQ(readFile(dir.file("DATATRANSFER.FDB")), "older") << c.what;
        EXPECT_EQ(listing(dir.path()), (std::set<std::string>{"p.Zip", "DATATRANSFER.FDB"})) << c.what;
    }
}

TEST(Package, NotAPackageAtAll) {
    // None of these is a zlib stream, including the empty file; a package that does not exist also
    // raises PackageError.
    const std::pair<const char*, std::string> cases[] = {
        {"empty file", ""},
        {"a zip archive", std::string("PK\x03\x04\x14\x00\x00\x00", 8) + "conteudo"},
        {"plain text", "DATATRANSFER.FDB"},
        {"gzip", std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00", 8)},
    };
    for (const auto& [what, bytes] : cases) {
        TempDir dir;
        writeFile(dir.file("p.Zip"), bytes);
        EXPECT_THROW(Descomprimir(dir.file("p.Zip"), dir.path()), PackageError) << what;
        EXPECT_EQ(listing(dir.path()), std::set<std::string>{"p.Zip"}) << what;
    }
    TempDir dir;
    EXPECT_THROW(Descomprimir(dir.file("missing.Zip"), dir.path()), PackageError);
}

// Flipping any single byte of a valid package either raises PackageError or, where the change carries no
// meaning, still yields the original content; never anything else, never a crash.
TEST(Package, EveryCorruptedByteIsCaught) {
    TempDir dir;
    const std::string content = sampleContent(3000, 5);
    writeFile(dir.file("src.FDB"), content);
    Comprimir(dir.file("good.Zip"), {dir.file("src.FDB")});
    const std::string good = readFile(dir.file("good.Zip"));
    // Every byte is changed in turn, header and trailer included; XOR with 0x5a flips four of its
    // bits.
    for (std::size_t i = 0; i < good.size(); ++i) {
        std::string bad = good;
        bad[i] = static_cast<char>(bad[i] ^ 0x5a);
        writeFile(dir.file("bad.Zip"), bad);
        // The previous round's output is removed first, so a file that exists afterwards can only
        // come from this attempt.
        fs::remove(dir.file("DATATRANSFER.FDB"));
        try {
            Descomprimir(dir.file("bad.Zip"), dir.path());
            EXPECT_EQ(readFile(dir.file("DATATRANSFER.FDB")), content) << "byte " << i;
        } catch (const PackageError&) {
            EXPECT_FALSE(fs::exists(dir.file("DATATRANSFER.FDB"))) << "byte " << i;
        }
    }
}
