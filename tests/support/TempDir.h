#pragma once
// A fresh folder under the system's temporary directory, removed with the
// object: for the tests that must use the real disk.
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace qv::test {

class TempDir {
  public:
    explicit TempDir(const std::string& prefix = "quorvel") {
        std::string tmpl = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (!::mkdtemp(tmpl.data())) throw std::runtime_error("cannot make a temporary folder");
        path_ = tmpl;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

  private:
    std::filesystem::path path_;
};

}  // namespace qv::test
