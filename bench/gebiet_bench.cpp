// Speed of the test whether a point lies in or near Germany, on 1,000,000
// points (fixed seed) made in memory before the measurement:
//   BM_LiegtBeiDeutschland/0  spread evenly over Germany's box widened by
//                             25 km (5.4-15.5 E, 46.9-55.5 N): most lie in
//                             Germany, a few near the line 25 km outside
//   BM_LiegtBeiDeutschland/1  spread evenly over Central Europe (0-25 E,
//                             42-60 N), as the points of a file with
//                             swapped or wrong coordinates may be
//   BM_LiegtBeiDeutschlandGenau  the exact answer from the whole outline,
//                             on the first 10,000 points of /0
// The first kPunkteOhneRaster calls, which the raster answers only after,
// and the one that builds it come before the measurement.
// Each benchmark reports the time per point ("s/Punkt", 4.5n being 4.5 ns)
// and items_per_second.
//
//   zekomat_gebiet_bench [Google Benchmark options]
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include "gebiet/deutschland.h"

namespace {

struct Punkt {
  double laenge;
  double breite;
};

constexpr std::size_t kPunkte = 1000000;
constexpr std::size_t kPunkteGenau = 10000;

std::vector<Punkt> Punkte(double west, double ost, double sued, double nord) {
  std::mt19937_64 zufall(20240101);
  std::uniform_real_distribution<double> laenge(west, ost);
  std::uniform_real_distribution<double> breite(sued, nord);
  std::vector<Punkt> punkte(kPunkte);
  for (Punkt& p : punkte) p = {laenge(zufall), breite(zufall)};
  return punkte;
}

const std::vector<Punkt>& Gebiet(std::int64_t welches) {
  static const std::vector<Punkt> deutschland = Punkte(5.4, 15.5, 46.9, 55.5);
  static const std::vector<Punkt> europa = Punkte(0, 25, 42, 60);
  return welches == 0 ? deutschland : europa;
}

void ZaehlePunkte(benchmark::State& state, std::size_t punkte) {
  const auto gesamt = static_cast<double>(state.iterations()) * static_cast<double>(punkte);
  state.SetItemsProcessed(static_cast<std::int64_t>(gesamt));
  state.counters["s/Punkt"] =
      benchmark::Counter(gesamt, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_LiegtBeiDeutschland(benchmark::State& state) {
  const std::vector<Punkt>& punkte = Gebiet(state.range(0));
  for (std::uint32_t i = 0; i <= zekomat::kPunkteOhneRaster; ++i)
    zekomat::LiegtBeiDeutschland(punkte[0].laenge, punkte[0].breite);
  for (auto _ : state) {
    std::size_t nahe = 0;
    for (const Punkt& p : punkte) nahe += zekomat::LiegtBeiDeutschland(p.laenge, p.breite);
    benchmark::DoNotOptimize(nahe);
  }
  ZaehlePunkte(state, punkte.size());
}
BENCHMARK(BM_LiegtBeiDeutschland)->ArgName("europa")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_LiegtBeiDeutschlandGenau(benchmark::State& state) {
  const std::vector<Punkt>& punkte = Gebiet(0);
  for (auto _ : state) {
    std::size_t nahe = 0;
    for (std::size_t i = 0; i < kPunkteGenau; ++i)
      nahe += zekomat::LiegtBeiDeutschlandGenau(punkte[i].laenge, punkte[i].breite);
    benchmark::DoNotOptimize(nahe);
  }
  ZaehlePunkte(state, kPunkteGenau);
}
BENCHMARK(BM_LiegtBeiDeutschlandGenau)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
