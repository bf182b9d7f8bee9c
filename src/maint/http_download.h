#pragma once
// Plain downloads over HTTP or HTTPS: a file from the update server to a local path, or a short text.

#include <stdexcept>
#include <string>

namespace maint {

class DownloadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Downloads `url` into `path` (created or replaced). Only http and https are followed; an https server
// must present a certificate the system trusts. An answer other than success, a cut connection or a body
// shorter than announced raise DownloadError; what was written stays for the caller to remove.
void downloadFile(const std::string& url, const std::string& path);

// Downloads a short text (at most `maxBytes`; more is an error).
std::string downloadText(const std::string& url, std::size_t maxBytes);

} // namespace maint
