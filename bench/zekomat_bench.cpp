// Speed of the column analysis and of the conversion run on a large GK file.
//
//   zekomat_bench [--punkte=N] [--ordner=DIR] [Google Benchmark options]
//
// Before the measurements the program writes, once, a GK file of N points
// (1,000,000 by default, fixed seed) into a new folder below DIR (the system's
// temporary folder by default); the BL file and the trace log of the runs go
// there too, and the folder is removed at the end. Both benchmarks report
// points per second ("Punkte/s" and items_per_second), measured in wall-clock
// time, as reading and writing the files is part of the work.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>

#include "bench/punktdatei.h"
#include "engine/engine.h"

namespace {

namespace fs = std::filesystem;
using zekomat::AnalyseErgebnis;
using zekomat::Engine;
using zekomat::Kennzeichen;
using zekomat::LaufErgebnis;
using zekomat::LaufStatus;
using zekomat::LaufZiel;

// The messages of the analysis and the run go nowhere.
class StummerReporter final : public zekomat::Reporter {
 public:
  void melde(const zekomat::Meldung&) override {}
};

struct Messdaten {
  std::int64_t punkte = 1000000;
  fs::path ordner;
  std::string gk;   // the generated GK file
  std::string bl;   // the BL file of the runs
  std::string log;  // the trace log of the runs that write one
};

Messdaten& Daten() {
  static Messdaten daten;
  return daten;
}

void ZaehlePunkte(benchmark::State& state) {
  const auto punkte = static_cast<std::int64_t>(state.iterations()) * Daten().punkte;
  state.SetItemsProcessed(punkte);
  state.counters["Punkte/s"] =
      benchmark::Counter(static_cast<double>(punkte), benchmark::Counter::kIsRate);
}

// One analysis: one pass over the file for four fields, and the field
// texts; with argument 1 on one thread, with 0 on the engine's threads.
void BM_Analyse(benchmark::State& state) {
  StummerReporter reporter;
  Engine engine(reporter);
  if (state.range(0) > 0) engine.setze_threads(static_cast<unsigned>(state.range(0)));
  for (auto _ : state) {
    if (engine.analysiere(Daten().gk) != AnalyseErgebnis::Abgeschlossen ||
        engine.tabelle().feld_anzahl() != 4) {
      state.SkipWithError("the analysis did not find the four fields");
      break;
    }
  }
  ZaehlePunkte(state);
}
BENCHMARK(BM_Analyse)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// One conversion run onto WGS84, field 2 Rechtswert, field 3 Hochwert; with
// argument 1 the trace log is written as well (two lines per point).
void BM_Lauf(benchmark::State& state) {
  const bool protokoll = state.range(0) != 0;
  StummerReporter reporter;
  Engine engine(reporter);
  if (engine.analysiere(Daten().gk) != AnalyseErgebnis::Abgeschlossen ||
      !engine.tabelle().setze_kennzeichen(1, Kennzeichen::Rechtswert) ||
      !engine.tabelle().setze_kennzeichen(2, Kennzeichen::Hochwert)) {
    state.SkipWithError("the analysis did not find the fields");
    return;
  }
  const LaufZiel ziel{Daten().bl, nullptr, zekomat::RouteNachName("WGS84")};
  for (auto _ : state) {
    if (protokoll) {
      state.PauseTiming();
      engine.log().oeffne(Daten().log);  // empties the log of the last pass
      state.ResumeTiming();
    }
    const LaufErgebnis ergebnis = engine.starte(Daten().gk, ziel);
    if (ergebnis.status != LaufStatus::Fertig || ergebnis.datenzeilen != Daten().punkte ||
        ergebnis.ungueltige_zeilen != 0) {
      state.SkipWithError("the run did not convert every point");
      break;
    }
  }
  engine.log().schliesse();
  ZaehlePunkte(state);
}
BENCHMARK(BM_Lauf)
    ->ArgName("protokoll")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// "--name=value": the value, or nothing if `argument` is another option.
bool Wert(std::string_view argument, std::string_view name, std::string& wert) {
  if (argument.substr(0, name.size()) != name || argument.size() <= name.size() ||
      argument[name.size()] != '=')
    return false;
  wert = std::string(argument.substr(name.size() + 1));
  return true;
}

// A new, empty folder below `basis`.
fs::path NeuerOrdner(const fs::path& basis) {
  std::random_device zufall;
  for (;;) {
    fs::path ordner = basis / ("zekomat_bench_" + std::to_string(zufall()));
    if (fs::create_directory(ordner)) return ordner;
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);

  Messdaten& daten = Daten();
  fs::path basis = fs::temp_directory_path();
  int rest = 1;
  for (int i = 1; i < argc; ++i) {
    std::string wert;
    if (Wert(argv[i], "--punkte", wert)) {
      daten.punkte = std::strtoll(wert.c_str(), nullptr, 10);
    } else if (Wert(argv[i], "--ordner", wert)) {
      basis = wert;
    } else {
      argv[rest++] = argv[i];
    }
  }
  argc = rest;
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (daten.punkte < 1) {
    std::fprintf(stderr, "--punkte needs a number of points of at least 1\n");
    return 1;
  }

  daten.ordner = NeuerOrdner(basis);
  daten.gk = (daten.ordner / "punkte.pp").string();
  daten.bl = (daten.ordner / "punkte.bl").string();
  daten.log = (daten.ordner / "zekomat.txt").string();

  const auto start = std::chrono::steady_clock::now();
  if (!zekomat::bench::SchreibePunktdatei(daten.gk, daten.punkte)) {
    std::fprintf(stderr, "could not write %s\n", daten.gk.c_str());
    fs::remove_all(daten.ordner);
    return 1;
  }
  const std::chrono::duration<double> dauer = std::chrono::steady_clock::now() - start;
  std::fprintf(stderr, "GK file of %lld points, %.1f MB, written in %.2f s: %s\n",
               static_cast<long long>(daten.punkte),
               static_cast<double>(fs::file_size(daten.gk)) / 1e6, dauer.count(),
               daten.gk.c_str());

  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  std::error_code fehler;
  fs::remove_all(daten.ordner, fehler);
  return 0;
}
