#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "WorkspaceGenerator.h"
#include "core/services/AppPaths.h"
#include "tracker/Program.h"

namespace quorvane {
namespace {

constexpr int WorkspaceCount = 1000;
constexpr std::size_t WindowsPerWorkspace = 20;

void RemoveDataRoot() {
    std::error_code ignored;
    const std::string& root = AppPaths::Root();
    std::filesystem::remove_all(std::filesystem::path(std::u8string(root.begin(), root.end())), ignored);
}

// Written once per run into the bench's own data root, in an order that the menu must sort.
void WriteWorkspacesOnce() {
    static const bool written = [] {
        RemoveDataRoot();
        std::atexit(&RemoveDataRoot);
        AppPaths::EnsureCreated();
        Workspace workspace = WorkspaceGenerator::Make(WindowsPerWorkspace);
        for (int i = 0; i < WorkspaceCount; ++i) {
            char id[33];
            std::snprintf(id, sizeof id, "%032x", i);
            workspace.Id = id;
            workspace.Name = "Sessione " + std::to_string((i * 7919) % WorkspaceCount);
            Program::Persistence().SaveWorkspace(workspace);
        }
        return true;
    }();
    benchmark::DoNotOptimize(written);
}

void BM_BuildMenu(benchmark::State& state) {
    WriteWorkspacesOnce();
    std::size_t items = 0;
    for (auto _ : state) {
        const auto menu = Program::BuildMenu();
        items = menu.size();
        benchmark::DoNotOptimize(menu.data());
    }
    state.counters["items"] = static_cast<double>(items);
}
BENCHMARK(BM_BuildMenu)->Unit(benchmark::kMillisecond);

// The reading alone, which the menu cannot do without: the rest of BM_BuildMenu is the menu's own.
void BM_LoadAllWorkspacesForMenu(benchmark::State& state) {
    WriteWorkspacesOnce();
    for (auto _ : state) benchmark::DoNotOptimize(Program::Persistence().LoadAllWorkspaces());
}
BENCHMARK(BM_LoadAllWorkspacesForMenu)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorvane
