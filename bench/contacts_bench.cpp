// Contacts: the friend list with its colour groups rebuilt from the friend
// file, and the friend file saved, at 10 and 10,000 friends.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "bench/ResidentMemory.h"
#include "bench/RowScroller.h"
#include "contacts/store/FriendFile.h"
#include "contacts/store/FriendOrdering.h"
#include "contacts/store/FriendValidation.h"
#include "contacts/store/SaveFriendData.h"
#include "platform/AppProcess.h"
#include "platform/storage/Files.h"
#include "scenes/Scenes.h"
#include "tests/support/TempDir.h"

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

// The friend file of n friends as the app leaves it: ordered by nickname.
std::string orderedFileOf(int n) {
    auto app = AppProcess::inMemory();
    const std::string path = SaveFriendData::friendFilePath(*app);
    app->files().writeText(path, serializeFriendList(friendsOf(n)));
    SaveFriendData::rebuildFriendFile(*app);
    return app->files().readText(path);
}

// The main scene with n friends in the friend file (on disk in `dir`, when given).
std::unique_ptr<AppProcess> phoneWith(int n, const test::TempDir* dir = nullptr) {
    auto app = dir ? AppProcess::onDisk(AppConfig{}, dir->str(), false) : AppProcess::inMemory();
    app->network.reset();
    registerScenes(app->scenes());
    app->files().writeText(SaveFriendData::friendFilePath(*app), serializeFriendList(friendsOf(n)));
    app->scenes().loadSceneNow(kMainScene);
    return app;
}

// The friend the add benchmarks add: its name sorts first, so its row is on
// the first screen of the list and of its colour group.
FriendInfo newFriend() {
    return {std::string(64, 'c'), "a new friend", "TagBtn2", addressOf(9999999)};
}

// The contact page opened from another page, with the friend table loaded:
// the page shown and one frame run (its rows are the ones on screen).
void BM_FriendPageOpened(benchmark::State& state) {
    auto app = phoneWith(static_cast<int>(state.range(0)));
    SaveFriendData::rebuildContactList(*app);
    View& contact = app->scenes().root()->at("MainCanvas/Contact");
    View& message = app->scenes().root()->at("MainCanvas/Message");
    for (auto _ : state) {
        message.setActive(false);
        contact.setActive(true);
        app->loop().frame(1000.0 / 60.0);
        state.PauseTiming();
        contact.setActive(false);
        message.setActive(true);
        app->loop().frame(1000.0 / 60.0);
        state.ResumeTiming();
    }
    state.counters["rows"] = static_cast<double>(
        contact.at("Panel/Scroll View For Alphabet/Viewport/Panel For Friend List")
            .children()
            .size());
}
BENCHMARK(BM_FriendPageOpened)->Arg(10)->Arg(60)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The friend list scrolled by one row's height, as a drag does.
void BM_FriendListScrolled(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    auto app = phoneWith(n);
    SaveFriendData::rebuildContactList(*app);
    View& scroll = app->scenes().root()->at("MainCanvas/Contact/Panel/Scroll View For Alphabet");
    bench::RowScroller scroller(*app, scroll, scroll.at("Viewport/Panel For Friend List Extent"));
    for (auto _ : state) scroller.step();
    state.counters["rows"] =
        static_cast<double>(scroll.at("Viewport/Panel For Friend List").children().size());
}
BENCHMARK(BM_FriendListScrolled)->Arg(10)->Arg(60)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A rebuild with nothing changed (after a tap that saved nothing): the file
// this process wrote is neither read, sorted nor written, the rows stay.
void BM_FriendListRebuild(benchmark::State& state) {
    auto app = phoneWith(static_cast<int>(state.range(0)));
    SaveFriendData::rebuildContactList(*app);  // the first build is BM_FriendListOpened's
    for (auto _ : state) SaveFriendData::rebuildContactList(*app);
}
BENCHMARK(BM_FriendListRebuild)->Arg(10)->Arg(10000)->Unit(benchmark::kMillisecond);

// Start-up with n friends: a process made, its friend file in place, the
// main scene loaded and its first frame run, when every page can be used. A
// large file is parsed and ordered on a worker from there (the main thread
// only reads its text); the worker is waited for outside the timing.
void BM_StartWithFriends(benchmark::State& state) {
    const std::string text = orderedFileOf(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto app = AppProcess::inMemory();
        app->network.reset();
        registerScenes(app->scenes());
        state.PauseTiming();  // the file is on disk before the app starts
        app->files().writeText(SaveFriendData::friendFilePath(*app), text);
        state.ResumeTiming();
        app->scenes().loadSceneNow(kMainScene);
        app->loop().frame(1000.0 / 60.0);
        state.PauseTiming();
        app.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartWithFriends)->Arg(0)->Arg(10000)->Unit(benchmark::kMillisecond);

// From the start to the friend table taken and the contact lists built:
// frames run (0.1 ms apart) until the worker's result has been taken (wall
// time; the main thread is free meanwhile).
void BM_FriendTableReady(benchmark::State& state) {
    const std::string text = orderedFileOf(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto app = AppProcess::inMemory();
        app->network.reset();
        registerScenes(app->scenes());
        state.PauseTiming();
        app->files().writeText(SaveFriendData::friendFilePath(*app), text);
        state.ResumeTiming();
        app->scenes().loadSceneNow(kMainScene);
        app->loop().frame(1000.0 / 60.0);
        while (SaveFriendData::isLoading(*app)) {
            std::this_thread::sleep_for(std::chrono::microseconds(100));
            app->loop().frame(1000.0 / 60.0);
        }
        state.PauseTiming();
        app.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FriendTableReady)->Arg(0)->Arg(10000)->Unit(benchmark::kMillisecond);

// The friend file read again because it changed outside this process: read,
// parsed and checked for nickname order on the main thread.
void BM_FriendListOpened(benchmark::State& state) {
    auto app = phoneWith(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        SaveFriendData::state(*app).fileStamp = 0;
        SaveFriendData::rebuildContactList(*app);
    }
}
BENCHMARK(BM_FriendListOpened)->Arg(10)->Arg(10000)->Unit(benchmark::kMillisecond);

// Where opening the file goes: the text parsed into records, and the records
// ordered by nickname (one ICU collation key each).
void BM_FriendFileParsed(benchmark::State& state) {
    const std::string text = serializeFriendList(friendsOf(static_cast<int>(state.range(0))));
    for (auto _ : state) benchmark::DoNotOptimize(parseFriendList(text));
}
BENCHMARK(BM_FriendFileParsed)->Arg(10)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_FriendsOrdered(benchmark::State& state) {
    const FriendMap table = friendsOf(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(ArrangingList(table));
}
BENCHMARK(BM_FriendsOrdered)->Arg(10)->Arg(10000)->Unit(benchmark::kMillisecond);

// One new friend placed in the table and the five lists updated: the
// in-memory part of an add, without the file write (BM_FriendAdded has it).
// The rows with views at and below the new one are written again. The friend
// is taken out again outside the timing.
void BM_FriendPlaced(benchmark::State& state) {
    auto app = phoneWith(static_cast<int>(state.range(0)));
    SaveFriendData::rebuildContactList(*app);
    const FriendInfo added = newFriend();
    for (auto _ : state) {
        const std::optional<size_t> place = SaveFriendData::placeNewFriend(*app, added);
        SaveFriendData::rebuildContactList(*app);
        state.PauseTiming();
        if (!place) {
            state.SkipWithError("the friend was not placed");
            break;
        }
        SaveFriendData::unplaceFriend(*app, *place);
        SaveFriendData::rebuildContactList(*app);
        state.ResumeTiming();
    }
}
// A fixed count: each iteration's untimed part rebuilds every list.
BENCHMARK(BM_FriendPlaced)
    ->Arg(10)
    ->Arg(60)
    ->Arg(10000)
    ->Iterations(1000)
    ->Unit(benchmark::kMicrosecond);

// The whole add: placed, the friend file written to disk (temporary file,
// flush, rename), the lists updated. The friend is removed again outside the
// timing.
void BM_FriendAdded(benchmark::State& state) {
    const test::TempDir dir{"qv-bench-friend-added"};
    auto app = phoneWith(static_cast<int>(state.range(0)), &dir);
    SaveFriendData::rebuildContactList(*app);
    const FriendInfo added = newFriend();
    for (auto _ : state) {
        SaveFriendData::SaveNewFriendData(*app, added);
        SaveFriendData::rebuildContactList(*app);
        state.PauseTiming();
        SaveFriendData::RemoveFriendEntry(*app, added.Address);
        SaveFriendData::rebuildContactList(*app);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FriendAdded)->Arg(10)->Arg(10000)->Unit(benchmark::kMillisecond);

// The add panel's checks before a friend is stored: the name and the key are
// compared with every friend's (the name without regard to case).
void BM_NewFriendChecked(benchmark::State& state) {
    const FriendMap table = friendsOf(static_cast<int>(state.range(0)));
    const std::string code = addressOf(9999999) + "+" + std::string(64, 'c');
    for (auto _ : state)
        benchmark::DoNotOptimize(decideNewFriend(table, code, "a new friend", "TagBtn2"));
}
BENCHMARK(BM_NewFriendChecked)->Arg(10)->Arg(10000)->Unit(benchmark::kMicrosecond);

// What a friend list of 10,000 holds beyond one of 10: resident memory of one
// main scene before and after its friend file grows and the lists are rebuilt.
void BM_FriendListMemory(benchmark::State& state) {
    double small = 0, large = 0;
    for (auto _ : state) {
        auto app = phoneWith(10);
        small = bench::residentMb(true);
        app->files().writeText(SaveFriendData::friendFilePath(*app),
                               serializeFriendList(friendsOf(10000)));
        SaveFriendData::rebuildContactList(*app);
        large = bench::residentMb(true);
    }
    state.counters["ten_mb"] = small;
    state.counters["added_mb"] = large - small;
}
BENCHMARK(BM_FriendListMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

// The friend file written to disk (temporary file, flush, rename).
void BM_SaveFriendFile(benchmark::State& state) {
    namespace fs = std::filesystem;
    const test::TempDir dir{"qv-bench-contacts"};
    auto app = AppProcess::onDisk(AppConfig{}, dir.str(), false);
    SaveFriendData::setTable(*app, friendsOf(static_cast<int>(state.range(0))));
    for (auto _ : state) SaveFriendData::WriteFriendList(*app);
}
BENCHMARK(BM_SaveFriendFile)->Arg(10)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qv

BENCHMARK_MAIN();
