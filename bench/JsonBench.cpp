/*
 * Compares the program's own JSON reading and writing of a workspace with nlohmann's generic parse
 * and dump on the same generated data. Each case prepares its input before the timed loop and
 * reports throughput through SetBytes afterwards.
 */
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>
#include <string>

#include "WorkspaceGenerator.h"
#include "core/models/AppJsonContext.h"

namespace quorvane {
namespace {

// The workspace text of 200 windows that all four cases measure (about 210 KB).
const std::string& WorkspaceText() {
    // Built on the first call and kept, so callers may hold the reference and no case pays for it
    // inside its loop.
    static const std::string text = AppJsonContext::SerializeWorkspace(WorkspaceGenerator::Make(200));
    return text;
}

void SetBytes(benchmark::State& state) {
    // Every case counts the length of WorkspaceText per iteration, so the rates share one basis:
    // 10 iterations of 210,000 bytes report 2,100,000.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * WorkspaceText().size()));
    state.counters["text_bytes"] = static_cast<double>(WorkspaceText().size());
}

void BM_ReadWorkspace(benchmark::State& state) {
    const std::string& text = WorkspaceText();
    for (auto _ : state) benchmark::DoNotOptimize(AppJsonContext::DeserializeWorkspace(text));
    SetBytes(state);
}
BENCHMARK(BM_ReadWorkspace);

void BM_WriteWorkspace(benchmark::State& state) {
    const Workspace workspace = WorkspaceGenerator::Make(200);
    for (auto _ : state) benchmark::DoNotOptimize(AppJsonContext::SerializeWorkspace(workspace));
    SetBytes(state);
}
BENCHMARK(BM_WriteWorkspace);

void BM_NlohmannParse(benchmark::State& state) {
    const std::string& text = WorkspaceText();
    for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(text));
    SetBytes(state);
}
BENCHMARK(BM_NlohmannParse);

void BM_NlohmannDump(benchmark::State& state) {
    const nlohmann::json document = nlohmann::json::parse(WorkspaceText());
    for (auto _ : state) benchmark::DoNotOptimize(document.dump(2));
    SetBytes(state);
}
BENCHMARK(BM_NlohmannDump);

}  // namespace
}  // namespace quorvane
