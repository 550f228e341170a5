/*
 * Keeps one small JSON record in a file under the data directory, read and written whole. Nothing
 * is cached: the object holds just the store and the path, so getSettingData goes to the file on
 * every call. setAddressAndSave reads before it writes, so a malformed file stops the save instead
 * of being overwritten.
 */
#include "identity/settings/Settings.h"

#include <nlohmann/json.hpp>

#include "platform/AppProcess.h"
#include "platform/json/BoundedJson.h"

namespace qv {

// The file name brings its own slash: "/data" gives "/data/SettingJson.json". The store must
// outlive this object.
Settings::Settings(FileStore& files, std::string persistentDataPath)
    : files_(&files), path_(std::move(persistentDataPath) + SETTINGS_DATA_FILENAME) {}

Settings Settings::of(AppProcess& app) {
    return Settings(app.files(), app.dirs.persistentDataPath);
}

bool Settings::isSettingDataExist() const {
    return files_->exists(path_);
}

SettingData Settings::getSettingData() const {
    if (!isSettingDataExist()) saveSettingData(SettingData{});
    std::string text;
    try {
        text = files_->readText(path_);
    } catch (const StorageError& e) {
        throw SettingsFileError(std::string("settings file unreadable: ") + e.what());
    }
    return fromJsonText(text);
}

void Settings::saveSettingData(const SettingData& settingData) const {
    files_->writeText(path_, toJsonText(settingData));
}

void Settings::setAddressAndSave(const std::string& clientAddress) const {
    SettingData data = getSettingData();
    data.clientAddress = clientAddress;
    saveSettingData(data);
}

std::string Settings::toJsonText(const SettingData& data) {
    nlohmann::ordered_json j;
    j["clientAddress"] = data.clientAddress ? nlohmann::ordered_json(*data.clientAddress) : nullptr;
    return j.dump();
}

SettingData Settings::fromJsonText(const std::string& text) {
    auto parsed = tryParseJson(text);
    if (!parsed || !parsed->is_object())
        throw SettingsFileError("settings file is not a JSON object");
    const nlohmann::ordered_json& j = *parsed;
    SettingData data;
    auto it = j.find("clientAddress");
    // A missing key and a null both mean no address, while {"clientAddress":5} throws.
    if (it != j.end() && !it->is_null()) {
        if (!it->is_string()) throw SettingsFileError("clientAddress is not a text");
        data.clientAddress = it->get<std::string>();
    }
    return data;
}

}  // namespace qv
