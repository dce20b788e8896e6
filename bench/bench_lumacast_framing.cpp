// Lumacast framing throughput: bytes of body per second through the frame
// encoder, the decoder, and the stream assembler plus decoder, for the
// largest packet (an 8-byte header and a 512-byte block).
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "frame.h"

using namespace lumacast;

namespace {

std::vector<uint8_t> body(bool escapes) {
    std::vector<uint8_t> b(520);
    std::mt19937 rng(1);
    for (auto& v : b) v = static_cast<uint8_t>(rng());
    if (!escapes)
        for (auto& v : b)
            if (v == 0x55 || v == 0xAA || v == 0xBB) v = 0x01;
    return b;
}

void BM_Encode(benchmark::State& state) {
    const auto b = body(state.range(0));
    std::vector<uint8_t> out(frameCapacity(b.size()));
    for (auto _ : state) benchmark::DoNotOptimize(encodeFrame(b.data(), b.size(), out.data()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * b.size()));
}

void BM_Decode(benchmark::State& state) {
    const auto b = body(state.range(0));
    std::vector<uint8_t> frame(frameCapacity(b.size()));
    frame.resize(encodeFrame(b.data(), b.size(), frame.data()));
    uint8_t out[kMaxDecoded];
    for (auto _ : state) benchmark::DoNotOptimize(decodeFrame(frame.data(), frame.size(), out));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * b.size()));
}

// A serial stream: 64 frames per chunk, cut by the assembler, each decoded.
void BM_AssembleAndDecode(benchmark::State& state) {
    const auto b = body(true);
    std::vector<uint8_t> frame(frameCapacity(b.size()));
    frame.resize(encodeFrame(b.data(), b.size(), frame.data()));
    std::vector<uint8_t> stream;
    for (int i = 0; i < 64; ++i) stream.insert(stream.end(), frame.begin(), frame.end());
    FrameAssembler a;
    uint8_t out[kMaxDecoded];
    size_t total = 0;
    for (auto _ : state) {
        a.feed(stream.data(), stream.size(), [&](const uint8_t* f, size_t n) { total += decodeFrame(f, n, out); });
    }
    benchmark::DoNotOptimize(total);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * 64 * b.size()));
}

}  // namespace

BENCHMARK(BM_Encode)->Arg(0)->Arg(1)->ArgName("escapes");
BENCHMARK(BM_Decode)->Arg(0)->Arg(1)->ArgName("escapes");
BENCHMARK(BM_AssembleAndDecode);
BENCHMARK_MAIN();
