// Opening files from a pack with a large directory: every open walks the directory of the covering packs.
#include "core/FileCache.h"
#include "core/FileStream.h"
#include "support/PackWriter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

constexpr int kEntries = 5000;

std::string EntryName(int i) {
    char name[64];
    std::snprintf(name, sizeof name, "scenes\\chapter%d\\art\\object_%04d.png", i / 500, i);
    return name;
}

void BM_OpenFromLargePack(benchmark::State& state) {
    TestGameFolder game;
    PackWriter pack;
    for (int i = 0; i < kEntries; ++i)
        pack.Add(EntryName(i), std::string(256, char(i)));
    game.AddPack("scenes.pak", pack);
    CFileCache cache;
    cache.LoadPacks();

    int i = 0;
    for (auto _ : state) {
        // Stepping through the directory, so lookups hit early, middle and late entries alike.
        const std::string name = EntryName((i * 7919) % kEntries);
        FileStream* stream = FileOpen(name.c_str(), "rb");
        benchmark::DoNotOptimize(stream);
        FileClose(stream);
        ++i;
    }
}
BENCHMARK(BM_OpenFromLargePack);

} // namespace

BENCHMARK_MAIN();
