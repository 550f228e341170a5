#include "platform/log/Log.h"

#include <algorithm>
#include <iostream>

namespace qv {

Log::Log(const std::string& filePath) : file_(filePath, std::ios::app) {}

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
