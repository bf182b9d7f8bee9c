#pragma once
// The package: one zlib stream (level 9) holding transfer databases, in the layout the kits' software
// reads and writes:
//
//   entry count                 int32 LE
//   per entry: name length L    int32 LE, counted in UTF-16 code units
//              name             the first L bytes of the name in UTF-16LE (L bytes, not 2L)
//              size S           int32 LE
//              content          S bytes
//              separator        one 0 byte
//
// Both directions stream through fixed buffers: memory does not grow with the files.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace transport {

// A package that cannot be written or read: missing or unreadable files, a damaged or truncated stream,
// impossible counts or sizes.
class PackageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A package whose content would grow beyond the extraction limits: refused like a damaged one.
class PackageLimitError : public PackageError {
public:
    using PackageError::PackageError;
};

// How far a package may inflate: at most `maxBytes` of content in all, and, past the first `ratioFloor`
// bytes, at most `maxRatio` times the compressed bytes read so far. Nothing beyond the limit is ever
// written to disk.
struct ExtractionLimits {
    std::uint64_t maxBytes = std::uint64_t{2048} << 20;
    std::uint64_t maxRatio = 200;
    std::uint64_t ratioFloor = std::uint64_t{64} << 20;
};
// The limits of every extraction of this process (the settings set them at the start of a daily update).
void setExtractionLimits(const ExtractionLimits& limits);
ExtractionLimits extractionLimits();

// Writes the package with one entry per file, in list order. The package is built beside its final name
// and takes that name only when complete, so a failure never leaves a half-written package behind.
// Files of 2 GiB or more do not fit the format's size field and are refused.
void Comprimir(const std::string& packagePath, const std::vector<std::string>& files);

// Reads the package into destinationFolder + "DATATRANSFER.FDB" (a separator is added to the folder
// when missing), whatever name the entries store; with several entries the last one stays. The stored
// names are never used.
void Descomprimir(const std::string& packagePath, const std::string& destinationFolder);

// The reader itself, into any target file. The content goes to a temporary file beside the target, which
// replaces the target only when the whole stream has been read and checked: a damaged package raises
// PackageError, one that inflates past the extraction limits PackageLimitError, and either leaves the
// target (and everything else) as it was.
void extractPackage(const std::string& packagePath, const std::string& targetFile);

// The first L bytes of the UTF-16LE form of a UTF-8 name, L being its length in UTF-16 code units; the
// stored name field of an entry.
std::string storedName(const std::string& utf8Name, std::int32_t& length);

} // namespace transport
