/*
 * Makes a file or folder unwritable while the object lives, then puts it back on destruction. The
 * constructor keeps the old mode and sets 0444. If access still allows writing, as it does for an
 * administrator, the constructor sets the immutable flag and probes with a real open for writing,
 * or a file creation for a folder. locked() reports whether writes were actually refused.
 */
#pragma once
// A file or folder the test makes unwritable for the duration of a test: its permissions first; where they do not
// stop the process (an administrator), the file system's immutable flag.

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace formstest {

class ReadOnlyFile {
public:
    explicit ReadOnlyFile(std::string path) : path_(std::move(path)) {
        struct stat st {};
        // A path that does not exist leaves mode_ at 0 and locked_ false, so the destructor
        // changes nothing.
        if (::stat(path_.c_str(), &st) != 0) return;
        mode_ = st.st_mode & 07777;
        ::chmod(path_.c_str(), 0444);
        if (::access(path_.c_str(), W_OK) != 0) {
            locked_ = true;
            return;
        }
        immutable(true);
        if (S_ISDIR(st.st_mode)) {
            const std::string probe = path_ + "/.probe";
            const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT, 0644);
            if (fd >= 0) {
                ::close(fd);
                ::unlink(probe.c_str());
            }
            locked_ = fd < 0;
            return;
        }
        const int fd = ::open(path_.c_str(), O_WRONLY);
        if (fd >= 0) ::close(fd);
        locked_ = fd < 0;
    }
    ~ReadOnlyFile() {
        // The flag is cleared first because a file carrying the immutable flag refuses a change of
        // mode.
        if (flagSet_) immutable(false);
        if (mode_) ::chmod(path_.c_str(), mode_);
    }
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    bool locked() const { return locked_; }

private:
    void immutable(bool on) {
        const int fd = ::open(path_.c_str(), O_RDONLY);
        if (fd < 0) return;
        int flags = 0;
        if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            // flagSet_ only ever turns on here, so clearing the flag in the destructor does not
            // reset it.
            if (::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0) flagSet_ = on || flagSet_;
        }
        ::close(fd);
    }

    std::string path_;
    mode_t mode_ = 0;
    bool locked_ = false;
    bool flagSet_ = false;
};

} // namespace formstest
