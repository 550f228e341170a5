#pragma once
// A process in memory with its own temporary data directory, removed afterwards.
#include <filesystem>
#include <memory>

#include "platform/AppProcess.h"
#include "platform/storage/MemoryPreferenceStore.h"

namespace qv::testing_identity {

struct TempApp {
    std::unique_ptr<AppProcess> app = AppProcess::inMemory();
    ~TempApp() {
        std::string dir = app->dirs.persistentDataPath;
        app.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    AppProcess& operator*() { return *app; }
    AppProcess* operator->() { return app.get(); }
    MemoryPreferenceStore& memoryPrefs() {
        return dynamic_cast<MemoryPreferenceStore&>(app->prefs());
    }
};

}  // namespace qv::testing_identity
