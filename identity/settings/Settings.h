#pragma once
// The settings file: remembers the account's address across a sign-out
// (the preference store is wiped then, this file is not).
#include <optional>
#include <string>

#include "platform/storage/FileStore.h"

namespace qv {

class AppProcess;

struct SettingData {
    std::optional<std::string> clientAddress;  // null in a newly made file
};

// The file cannot be read or is not a settings record. Not repaired here:
// the caller decides.
struct SettingsFileError : StorageError {
    using StorageError::StorageError;
};

class Settings {
  public:
    static constexpr const char* SETTINGS_DATA_FILENAME = "/SettingJson.json";

    Settings(FileStore& files, std::string persistentDataPath);
    static Settings of(AppProcess& app);

    bool isSettingDataExist() const;
    // Makes the file with a null address first when it is missing.
    SettingData getSettingData() const;
    void saveSettingData(const SettingData& settingData) const;
    void setAddressAndSave(const std::string& clientAddress) const;

    const std::string& path() const { return path_; }

    // Compact JSON of a record, and back (throws SettingsFileError).
    static std::string toJsonText(const SettingData& data);
    static SettingData fromJsonText(const std::string& text);

  private:
    FileStore* files_;
    std::string path_;
};

}  // namespace qv
