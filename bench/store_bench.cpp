// Saved-data store: cost of one write (through to the SQLite file, WAL journal) and one read (from
// the in-memory map) on a store of 1 000 keys, on a real file in the temp folder and in memory.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/storage/key_value_store.h"

namespace {

namespace fs = std::filesystem;

// Selects where a benchmark's store lives. Each benchmark function takes it as an argument and
// passes it to its own Fixture, whose construction and teardown fall outside the timed loop.
enum class Backing { Memory, Disk };

constexpr int kKeys = 1000;

// 400 ints, 300 floats, 300 strings, named like the game's keys.
struct Fixture {
  explicit Fixture(Backing backing) {
    if (backing == Backing::Disk) {
      // The process id keeps benchmark processes running at the same time out of each other's
      // folders.
      dir = fs::temp_directory_path() / ("crumple-store-bench-" + std::to_string(getpid()));
      // Process ids get reused, so a folder left by a run that died early could otherwise bring
      // old rows into this one.
      fs::remove_all(dir);
      store = engine::KeyValueStore::Open(dir / "player.db");
    } else {
      store = engine::KeyValueStore::OpenInMemory();
    }
    for (int i = 0; i < kKeys; ++i) {
      // The index runs on across the three types, so keys are unique: CarID0 to CarID399,
      // BodyColorR400 to BodyColorR699, Name700 to Name999.
      std::string key = (i < 400 ? "CarID" : i < 700 ? "BodyColorR" : "Name") + std::to_string(i);
      if (i < 400) {
        store->SetInt(key, 3);
        ints.push_back(key);
      } else if (i < 700) {
        store->SetFloat(key, 0.25f * static_cast<float>(i));
        floats.push_back(key);
      } else {
        store->SetString(key, "Sıra Numaralı " + std::to_string(i));
        strings.push_back(key);
      }
      // These names are never written, so looking one up always misses.
      missing.push_back("Absent" + std::to_string(i));
    }
  }
  ~Fixture() {
    // Members outlive the destructor body, so the store is released explicitly before its folder
    // is deleted.
    store.reset();
    // dir stays empty for an in-memory store, which leaves nothing to delete.
    if (!dir.empty()) fs::remove_all(dir);
  }

  fs::path dir;
  std::unique_ptr<engine::KeyValueStore> store;
  std::vector<std::string> ints, floats, strings, missing;
};

void SetInt(benchmark::State& state, Backing backing) {
  Fixture f(backing);
  size_t i = 0;
  int value = 0;
  for (auto _ : state) {
    // The counter never resets, so each lap over the 400 keys gives a key a value 400 above its
    // last: CarID0 gets 1, then 401.
    f.store->SetInt(f.ints[i], ++value);
    // Wrapping by comparison keeps a division out of the timed loop.
    if (++i == f.ints.size()) i = 0;
  }
}

void SetString(benchmark::State& state, Backing backing) {
  Fixture f(backing);
  const std::string values[2] = {"True", "Ağaç İğne Şöför Çiçek"};
  size_t i = 0;
  for (auto _ : state) {
    f.store->SetString(f.strings[i], values[i & 1]);
    if (++i == f.strings.size()) i = 0;
  }
}

void GetIntHit(benchmark::State& state, Backing backing) {
  Fixture f(backing);
  size_t i = 0;
  for (auto _ : state) {
    // Without DoNotOptimize the compiler could drop a read whose result is unused.
    benchmark::DoNotOptimize(f.store->GetInt(f.ints[i]));
    if (++i == f.ints.size()) i = 0;
  }
}

void GetIntMiss(benchmark::State& state, Backing backing) {
  Fixture f(backing);
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(f.store->GetInt(f.missing[i], -1));
    if (++i == f.missing.size()) i = 0;
  }
}

void GetFloat(benchmark::State& state, Backing backing) {
  Fixture f(backing);
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(f.store->GetFloat(f.floats[i]));
    if (++i == f.floats.size()) i = 0;
  }
}

// The second argument becomes the name's suffix, so this one is reported as SetInt/disk.
BENCHMARK_CAPTURE(SetInt, disk, Backing::Disk);
BENCHMARK_CAPTURE(SetInt, memory, Backing::Memory);
BENCHMARK_CAPTURE(SetString, disk, Backing::Disk);
BENCHMARK_CAPTURE(SetString, memory, Backing::Memory);
BENCHMARK_CAPTURE(GetIntHit, disk, Backing::Disk);
BENCHMARK_CAPTURE(GetIntHit, memory, Backing::Memory);
BENCHMARK_CAPTURE(GetIntMiss, disk, Backing::Disk);
BENCHMARK_CAPTURE(GetIntMiss, memory, Backing::Memory);
BENCHMARK_CAPTURE(GetFloat, disk, Backing::Disk);
BENCHMARK_CAPTURE(GetFloat, memory, Backing::Memory);

}  // namespace
