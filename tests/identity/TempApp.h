#pragma once
// A process in memory, with its memory preference store at hand.
#include <memory>

#include "platform/AppProcess.h"
#include "platform/storage/MemoryPreferenceStore.h"

namespace qv::testing_identity {

struct TempApp {
    std::unique_ptr<AppProcess> app = AppProcess::inMemory();
    AppProcess& operator*() { return *app; }
    AppProcess* operator->() { return app.get(); }
    MemoryPreferenceStore& memoryPrefs() {
        return dynamic_cast<MemoryPreferenceStore&>(app->prefs());
    }
};

}  // namespace qv::testing_identity
