// Contacts: the friend list with its colour groups rebuilt from the friend
// file, and the friend file saved, at 10 and 10,000 friends.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "contacts/store/FriendFile.h"
#include "contacts/store/SaveFriendData.h"
#include "platform/AppProcess.h"
#include "platform/storage/Files.h"
#include "scenes/Scenes.h"

namespace qv {
namespace {

std::string addressOf(int i) {
    return "0x1k" + std::string(40 - std::to_string(i).size(), 'a') + std::to_string(i) + "beef";
}

FriendMap friendsOf(int n) {
    FriendMap m;
    static const char* tags[] = {"TagBtn0", "TagBtn1", "TagBtn2", "TagBtn3", "TagBtn4"};
    for (int i = 0; i < n; ++i) {
        const std::string a = addressOf(i);
        m[a] = {std::string(64, 'b'), "friend " + std::to_string((i * 7919) % n), tags[i % 5], a};
    }
    return m;
}

// The main scene with n friends in the friend file.
std::unique_ptr<AppProcess> phoneWith(int n) {
    auto app = AppProcess::inMemory();
    app->network.reset();
    registerScenes(app->scenes());
    app->files().writeText(SaveFriendData::friendFilePath(*app), serializeFriendList(friendsOf(n)));
    app->scenes().loadSceneNow(kMainScene);
    return app;
}

// Read, order by nickname (ICU collation), rewrite, and build the five lists.
void BM_FriendListRebuild(benchmark::State& state) {
    auto app = phoneWith(static_cast<int>(state.range(0)));
    for (auto _ : state) SaveFriendData::rebuildContactList(*app);
}
BENCHMARK(BM_FriendListRebuild)->Arg(10)->Arg(10000)->Unit(benchmark::kMillisecond);

// The friend file written to disk (temporary file, flush, rename).
void BM_SaveFriendFile(benchmark::State& state) {
    namespace fs = std::filesystem;
    const fs::path dir =
        fs::temp_directory_path() / ("qv-bench-contacts-" + std::to_string(::getpid()));
    {
        auto app = AppProcess::onDisk(AppConfig{}, dir.string(), false);
        SaveFriendData::state(*app).FriendList = friendsOf(static_cast<int>(state.range(0)));
        for (auto _ : state) SaveFriendData::WriteFriendList(*app);
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_SaveFriendFile)->Arg(10)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qv

BENCHMARK_MAIN();
