// Writes to the user's registry file: each change replaced and flushed on its own, or a batch of
// them written once.

#include "platform/win32/registry/WinRegistry.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

// A registry file in a fresh temporary folder for one benchmark, removed at the end.
class ScratchRegistry {
public:
  ScratchRegistry() {
    std::string folder = (std::filesystem::temp_directory_path() / "lumdex-bench-XXXXXX").string();
    if (::mkdtemp(folder.data()))
      m_folder = folder;
    ::setenv("LUMDEX_REGISTRY_FILE", (m_folder / "registry.reg").c_str(), 1);
  }
  ~ScratchRegistry() {
    ::unsetenv("LUMDEX_REGISTRY_FILE");
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
  }
  ScratchRegistry(const ScratchRegistry&) = delete;
  ScratchRegistry& operator=(const ScratchRegistry&) = delete;

private:
  std::filesystem::path m_folder;
};

void writeValues(HKEY key, int count) {
  for (int i = 0; i < count; ++i) {
    const std::string name = "Value" + std::to_string(i);
    const std::u16string wide(name.begin(), name.end());
    const DWORD data = static_cast<DWORD>(i);
    RegSetValueExW(key, wide.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), 4);
  }
}

void BM_RegistryWrites(benchmark::State& state) {
  const ScratchRegistry registry;
  const bool batched = state.range(1) != 0;
  HKEY key = nullptr;
  RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Quenrix\\Bench", 0, nullptr, 0, KEY_ALL_ACCESS,
                  nullptr, &key, nullptr);
  for (auto _ : state) {
    if (batched) {
      RegWriteBatch batch;
      writeValues(key, static_cast<int>(state.range(0)));
      benchmark::DoNotOptimize(batch.finish());
    } else {
      writeValues(key, static_cast<int>(state.range(0)));
    }
  }
  RegCloseKey(key);
}
BENCHMARK(BM_RegistryWrites)
    ->ArgNames({"writes", "batched"})
    ->Args({200, 0})
    ->Args({200, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
