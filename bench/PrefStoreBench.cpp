// Benchmarks of the preference store: one atomic Save() of about 1 KiB, and its JSON text alone.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/io/PrefStore.h"

namespace {

// A store shaped like the game's: a few counters and switches plus the save record as text.
void FillLikeTheGame(knead::PrefStore& store) {
    store.SetString("app_version", "0.1.0");
    store.SetInt("currentSession", 12);
    store.SetInt("session_count", 40);
    store.SetFloat("volume", 0.8f);
    std::string record =
        "{\"money\":1250,\"level\":17,\"soundON\":true,\"vibrationON\":false,"
        "\"knives\":{\"unlocked\":[0,1,2],\"current\":1},";
    while (record.size() < 900) record += "\"decor" + std::to_string(record.size()) + "\":0,";
    record += "\"end\":0}";
    store.SetString("PlayerData", record);
}

std::string MakeTempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "knead-bench-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    return mkdtemp(buffer.data()) ? std::string(buffer.data()) : std::string();
}

void BM_PrefStoreSave(benchmark::State& state) {
    std::string folder = MakeTempFolder();
    if (folder.empty()) {
        state.SkipWithError("cannot make a temporary folder");
        return;
    }
    knead::PrefStore store;
    store.Open(folder + "/prefs.json");
    FillLikeTheGame(store);
    state.counters["bytes"] = static_cast<double>(store.ToJsonText().size());
    for (auto _ : state) {
        if (!store.Save()) {
            state.SkipWithError("Save() failed");
            break;
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}
BENCHMARK(BM_PrefStoreSave)->Unit(benchmark::kMicrosecond);

// The in-memory part of a save, to tell it apart from the disk flushes.
void BM_PrefStoreToJsonText(benchmark::State& state) {
    knead::PrefStore store;
    FillLikeTheGame(store);
    for (auto _ : state) benchmark::DoNotOptimize(store.ToJsonText());
}
BENCHMARK(BM_PrefStoreToJsonText)->Unit(benchmark::kMicrosecond);

}  // namespace
