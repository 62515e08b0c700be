#pragma once

// The cases scripts/bench-ratios.sh compares: "Pair/<operation>/<level>/<side>".
// Ours runs once per kernel level (SSE2 and up, as far as the CPU goes), each
// peer once with level "-". Every side of one operation does the same work on
// the same sizes and formats and counts the same pixels, so items/s compare.
#include <benchmark/benchmark.h>

#include <functional>
#include <string>

namespace KolviBench {

using PairCase = std::function<void(benchmark::State&)>;

void RegisterOurs(const std::string& operation, PairCase run);
void RegisterPeer(const std::string& operation, const std::string& peer, PairCase run);

} // namespace KolviBench
