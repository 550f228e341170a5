#pragma once
// Free-text diagnostic log without levels. Never pass a key, seed, PIN or message text.
#include <fstream>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

class Log {
  public:
    Log() = default;
    explicit Log(const std::string& filePath);
    void write(std::string_view line);
    void setEcho(bool toStderr) { echo_ = toStderr; }
    // The lines written in this run, for tests.
    std::vector<std::string> lines() const;
    bool contains(std::string_view line) const;

  private:
    mutable std::mutex mutex_;
    std::ofstream file_;
    std::vector<std::string> lines_;
    bool echo_ = false;
};

}  // namespace qv
