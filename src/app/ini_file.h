#pragma once
// An INI file: section and key names match without regard to case; every key reads "" by default.

#include <memory>
#include <string>
#include <vector>

namespace app {

class IniFile {
public:
    explicit IniFile(std::string path); // loads when the file exists; a missing file reads as empty
    ~IniFile();
    IniFile(IniFile&&) noexcept;
    IniFile& operator=(IniFile&&) noexcept;

    const std::string& path() const { return path_; }
    bool exists() const { return exists_; }
    std::string read(const std::string& section, const std::string& key, const std::string& def = "") const;
    int readInt(const std::string& section, const std::string& key, int def) const;
    bool hasSection(const std::string& section) const;
    std::vector<std::string> keys(const std::string& section) const;
    void write(const std::string& section, const std::string& key, const std::string& value);
    void eraseSection(const std::string& section);
    // Writes the file (CR LF line ends, UTF-8); throws std::runtime_error when it cannot.
    void save();

private:
    struct Impl;
    std::string path_;
    bool exists_ = false;
    std::unique_ptr<Impl> impl_;
};

} // namespace app
