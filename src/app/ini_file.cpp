/*
 * Wraps SimpleIni's narrow-character reader behind IniFile. The constructor loads the file when it
 * exists, reads return the given default for absent keys, and writes change only memory until save
 * rewrites the whole file with CRLF line ends. exists_ records whether the file was loaded or has
 * been saved.
 */
#include "app/ini_file.h"

#include "platform/platform.h"

// The files are read and written as bytes (UTF-8); no wide-character conversion is wanted.
#define SI_NO_CONVERSION
#include <SimpleIni.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace app {

struct IniFile::Impl {
    CSimpleIniA ini{false, false, false}; // not UTF-8 converting, no multi-keys, no multi-lines
};

IniFile::IniFile(std::string path) : path_(std::move(path)), impl_(std::make_unique<Impl>()) {
    // exists_ is set only when the file is present: true when SimpleIni's load status is
    // non-negative, false on a load error.
    if (platform::fileExists(path_)) exists_ = impl_->ini.LoadFile(path_.c_str()) >= 0;
}

IniFile::~IniFile() = default;
IniFile::IniFile(IniFile&&) noexcept = default;
IniFile& IniFile::operator=(IniFile&&) noexcept = default;

std::string IniFile::read(const std::string& section, const std::string& key, const std::string& def) const {
    const char* v = impl_->ini.GetValue(section.c_str(), key.c_str(), nullptr);
    return v ? std::string(v) : def;
}

int IniFile::readInt(const std::string& section, const std::string& key, int def) const {
    const std::string v = read(section, key);
    if (v.empty()) return def;
    char* end = nullptr;
    long n = std::strtol(v.c_str(), &end, 10);
    // Only a whole decimal string converts: "12" gives 12, while "12x" or an empty value gives
    // def.
    return (end && *end == '\0') ? static_cast<int>(n) : def;
}

bool IniFile::hasSection(const std::string& section) const {
    return impl_->ini.GetSection(section.c_str()) != nullptr;
}

std::vector<std::string> IniFile::keys(const std::string& section) const {
    CSimpleIniA::TNamesDepend names;
    impl_->ini.GetAllKeys(section.c_str(), names);
    // Sorted back into the order the keys had in the file, which GetAllKeys does not give.
    names.sort(CSimpleIniA::Entry::LoadOrder());
    std::vector<std::string> out;
    for (const auto& n : names) out.emplace_back(n.pItem);
    return out;
}

void IniFile::write(const std::string& section, const std::string& key, const std::string& value) {
    impl_->ini.SetValue(section.c_str(), key.c_str(), value.c_str());
}

// Deleting with a null key removes the whole section with its keys.
void IniFile::eraseSection(const std::string& section) { impl_->ini.Delete(section.c_str(), nullptr); }

void IniFile::save() {
    std::string data;
    impl_->ini.Save(data);
    // Adds a CR before each LF that lacks one, so "a\nb\r\n" becomes "a\r\nb\r\n"; existing CRLF
    // pairs are kept.
    std::string crlf;
    crlf.reserve(data.size() + data.size() / 16);
    for (std::size_t i = 0; i < data.size(); ++i) {
        if (data[i] == '\n' && (i == 0 || data[i - 1] != '\r')) crlf += '\r';
        crlf += data[i];
    }
    // The file is truncated before writing; a failed open or flush throws, which
    // gravaConfiguracoes turns into a single warning per run.
    std::ofstream f(path_, std::ios::binary | std::ios::trunc);
    if (!f) throw std::runtime_error("Não foi possível gravar o arquivo " + path_);
    f << crlf;
    if (!f.flush()) throw std::runtime_error("Não foi possível gravar o arquivo " + path_);
    exists_ = true;
}

} // namespace app
