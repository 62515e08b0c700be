/*
 * Times writing and reading a stream of 4096 small input events through the bit-level Buffer. Both
 * benchmarks use the same generated events, and the reader must take the fields in the order and
 * widths that WriteEvents used, since the stream carries no field markers.
 */
#include "framework/util/Buffer.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// One recorded input event as a demo stream holds it: a tick delta, a prefix
// bit and a 5-bit command, then the command's fields.
struct Event {
    int delta;
    int command;
    int x;
    int y;
    bool flag;
};

std::vector<Event> MakeEvents(int count)
{
    std::vector<Event> events;
    events.reserve(static_cast<size_t>(count));
    uint32_t seed = 12345;
    for (int i = 0; i < count; ++i) {
        // The fixed seed gives the same events on every run, and unsigned overflow wraps by
        // definition. The first seed is 3554416254, which yields delta 13, command 22, x 615, y
        // 344 and flag false. The shift and the mask keep delta within 4 bits and command within
        // 5.
        seed = seed * 1103515245u + 12345u;
        events.push_back({ static_cast<int>(seed >> 28), static_cast<int>((seed >> 8) & 31),
            static_cast<int>((seed >> 4) % 800), static_cast<int>((seed >> 14) % 600), (seed & 1) != 0 });
    }
    return events;
}

void WriteEvents(Kolvi::Buffer& buffer, const std::vector<Event>& events)
{
    for (const Event& e : events) {
        buffer.WriteBits(e.delta, 4);
        buffer.WriteBits(0, 1);
        buffer.WriteBits(e.command, 5);
        buffer.WriteInt16(e.x);
        buffer.WriteInt16(e.y);
        buffer.WriteBoolean(e.flag);
    }
}

constexpr int EVENT_COUNT = 4096;

void BM_BufferWriteEvents(benchmark::State& state)
{
    const std::vector<Event> events = MakeEvents(EVENT_COUNT);
    for (auto _ : state) {
        Kolvi::Buffer buffer;
        WriteEvents(buffer, events);
        benchmark::DoNotOptimize(buffer.GetData());
    }
    state.SetItemsProcessed(state.iterations() * EVENT_COUNT);
}
BENCHMARK(BM_BufferWriteEvents);

void BM_BufferReadEvents(benchmark::State& state)
{
    Kolvi::Buffer buffer;
    WriteEvents(buffer, MakeEvents(EVENT_COUNT));
    for (auto _ : state) {
        // The buffer is filled once, outside the timing, so each pass has to start again from the
        // first event.
        buffer.RewindRead();
        int sum = 0;
        for (int i = 0; i < EVENT_COUNT; ++i) {
            sum += buffer.ReadBits(4, false);
            sum += buffer.ReadBits(1, false);
            sum += buffer.ReadBits(5, false);
            sum += buffer.ReadInt16();
            sum += buffer.ReadInt16();
            sum += buffer.ReadBoolean() ? 1 : 0;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * EVENT_COUNT);
}
BENCHMARK(BM_BufferReadEvents);

} // namespace
