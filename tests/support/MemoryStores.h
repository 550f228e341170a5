#pragma once
// The memory stores of a process made by AppProcess::inMemory, for tests that
// look inside them.
#include "platform/AppProcess.h"
#include "platform/storage/MemoryPreferenceStore.h"

namespace qv {

inline MemoryFileStore& memoryFiles(AppProcess& app) {
    return dynamic_cast<MemoryFileStore&>(app.files());
}
inline MemoryPreferenceStore& memoryPrefs(AppProcess& app) {
    return dynamic_cast<MemoryPreferenceStore&>(app.prefs());
}

}  // namespace qv
