/*
 * Keeps recent log lines in memory, appends each to a file when one is open, and copies it to
 * stderr if echo is on. One mutex guards the lines and the file.
 */
#include "platform/log/Log.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <iostream>

namespace qv {

Log::Log(const std::string& filePath) {
    // Owner-only like every other file of the app's data directory.
    int fd = ::open(filePath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    // Only the creation mode matters here; the stream below opens the file anew.
    if (fd >= 0) ::close(fd);
    file_.open(filePath, std::ios::app);
}

void Log::write(std::string_view line) {
    std::lock_guard lock(mutex_);
    lines_.emplace_back(line);
    if (lines_.size() > 5000) lines_.erase(lines_.begin(), lines_.begin() + 1000);
    if (file_.is_open()) {
        file_ << line << '\n';
        file_.flush();
    }
    if (echo_) std::cerr << line << '\n';
}

std::vector<std::string> Log::lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

bool Log::contains(std::string_view line) const {
    std::lock_guard lock(mutex_);
    return std::find(lines_.begin(), lines_.end(), line) != lines_.end();
}

}  // namespace qv
