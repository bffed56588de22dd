// Speed of the output files for GIS programs against the BL text. The
// 1,000,000 points, each with a number and two text fields, are made in
// memory before the measurement and written in
// blocks of 65,536, as a run hands its blocks to the writing thread: into a
// GeoPackage and the other formats through GisDatei, GeoJSON and CSV also
// as text (GisText, on one thread), and, as the yardstick, their BL lines
// into a BL file through BlDatei (fwrite).
//
//   zekomat_gis_bench [Google Benchmark options]
//
// The files go to a new folder in the system's temporary folder, removed
// afterwards. Every benchmark reports points per second ("Punkte/s" and
// items_per_second) in wall-clock time.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "ausgabe/bldatei.h"
#include "ausgabe/gisdatei.h"
#include "ausgabe/gistext.h"

namespace {

namespace fs = std::filesystem;
using zekomat::Ausgabeformat;

constexpr std::size_t kBlock = 1 << 16;  // points a block of a run carries
constexpr std::size_t kPunkte = 1000000;

// The points of a measurement, as texts that the GisPunkte and the BL lines
// of the blocks point into.
struct Messpunkte {
  explicit Messpunkte(std::size_t anzahl);

  std::vector<std::string> texte;  // longitude, latitude, number, two fields per point
  std::vector<std::array<std::string_view, 2>> felder;
  std::vector<zekomat::GisPunkt> punkte;
  std::vector<std::string> bl;  // the BL lines of each block
};

Messpunkte::Messpunkte(std::size_t anzahl) {
  std::mt19937_64 zufall(20240601);  // the same points in every measurement
  std::uniform_real_distribution<double> laenge(5.8, 15.1);
  std::uniform_real_distribution<double> breite(47.2, 55.1);
  texte.reserve(5 * anzahl);  // no reallocation: the views stay valid
  felder.reserve(anzahl);
  const auto text = [this](const char* format, double wert) {
    char puffer[32];
    std::snprintf(puffer, sizeof puffer, format, wert);
    return std::string_view(texte.emplace_back(puffer));
  };
  for (std::size_t i = 0; i < anzahl; ++i) {
    const std::string_view x = text("%.6f", laenge(zufall));
    const std::string_view y = text("%.6f", breite(zufall));
    const std::string_view nummer = texte.emplace_back(std::to_string(100001 + i));
    const std::string_view art = texte.emplace_back(i % 3 == 0 ? "Grenzstein" : "Kirchturm");
    felder.push_back({art, text("%.2f", 100.0 + static_cast<double>(i % 90000) / 100.0)});
    punkte.push_back({x, y, nummer, felder.back().data()});
    if (i % kBlock == 0) bl.emplace_back();
    bl.back().append(x).append(" ").append(y).append("\n");
  }
}

const Messpunkte& Daten() {
  static const Messpunkte daten(kPunkte);
  return daten;
}

// A new folder in the system's temporary folder, removed with its files.
class Messordner {
 public:
  Messordner() {
    std::random_device zufall;
    do {
      pfad_ = fs::temp_directory_path() / ("zekomat_gis_bench_" + std::to_string(zufall()));
    } while (!fs::create_directory(pfad_));
  }
  ~Messordner() {
    std::error_code fehler;
    fs::remove_all(pfad_, fehler);
  }
  Messordner(const Messordner&) = delete;
  Messordner& operator=(const Messordner&) = delete;
  std::string operator/(const std::string& name) const { return (pfad_ / name).string(); }

 private:
  fs::path pfad_;
};

void ZaehlePunkte(benchmark::State& state, std::size_t punkte) {
  const auto alle = static_cast<std::int64_t>(state.iterations() * punkte);
  state.SetItemsProcessed(alle);
  state.counters["Punkte/s"] = benchmark::Counter(static_cast<double>(alle), benchmark::Counter::kIsRate);
}

// The BL lines, a block at a time, as the run writes them.
void BM_BlText(benchmark::State& state) {
  const Messpunkte& daten = Daten();
  Messordner ordner;
  for (auto _ : state) {
    zekomat::BlDatei bl;
    bool ok = bl.oeffne(ordner / "punkte.bl");
    for (const std::string& block : daten.bl) ok = ok && bl.schreibe(block.data(), block.size());
    if (!bl.schliesse(ok) || !ok) {
      state.SkipWithError("the BL file could not be written");
      break;
    }
  }
  ZaehlePunkte(state, daten.punkte.size());
}
BENCHMARK(BM_BlText)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// Writes the points with their number and fields in `format`.
void SchreibeGis(benchmark::State& state, Ausgabeformat format, bool raeumlicher_index) {
  const Messpunkte& daten = Daten();
  state.SetLabel(zekomat::FormatName(format));
  Messordner ordner;
  const std::string pfad = ordner / "punkte";  // the format is given
  for (auto _ : state) {
    zekomat::GisDatei datei;
    bool ok = datei.oeffne(pfad, format, {4326, true, {"Art", "Hoehe"}, raeumlicher_index});
    for (std::size_t erster = 0; ok && erster < daten.punkte.size(); erster += kBlock)
      ok = datei.schreibe(daten.punkte.data() + erster, std::min(kBlock, daten.punkte.size() - erster));
    if (!datei.schliesse(ok) || !ok) {
      state.SkipWithError(datei.fehlergrund().c_str());
      break;
    }
  }
  ZaehlePunkte(state, daten.punkte.size());
}

// Every GIS format; a GeoPackage without spatial index.
void BM_Gis(benchmark::State& state) {
  SchreibeGis(state, static_cast<Ausgabeformat>(state.range(0)), false);
}
BENCHMARK(BM_Gis)
    ->ArgName("format")
    ->DenseRange(static_cast<int>(Ausgabeformat::GeoPackage), static_cast<int>(Ausgabeformat::Shapefile))
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// GeoJSON and CSV as a run writes them: each block's records formatted as
// text (on one thread here, as a converting thread does), then written in
// file order.
void BM_GisText(benchmark::State& state) {
  const Messpunkte& daten = Daten();
  const auto format = static_cast<Ausgabeformat>(state.range(0));
  state.SetLabel(zekomat::FormatName(format));
  Messordner ordner;
  const std::string pfad = ordner / "punkte";
  const zekomat::GisText text(format, {4326, true, {"Art", "Hoehe"}}, zekomat::GisTextEbene(pfad));
  std::string block;
  for (auto _ : state) {
    zekomat::GisTextDatei datei;
    bool ok = datei.oeffne(pfad, text);
    for (std::size_t erster = 0; ok && erster < daten.punkte.size(); erster += kBlock) {
      block.clear();
      text.schreibe(daten.punkte.data() + erster, std::min(kBlock, daten.punkte.size() - erster),
                    block);
      ok = datei.schreibe(block);
    }
    if (!datei.schliesse(ok) || !ok) {
      state.SkipWithError("the file could not be written");
      break;
    }
  }
  ZaehlePunkte(state, daten.punkte.size());
}
BENCHMARK(BM_GisText)
    ->ArgName("format")
    ->Arg(static_cast<int>(Ausgabeformat::GeoJson))
    ->Arg(static_cast<int>(Ausgabeformat::Csv))
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A GeoPackage with spatial index.
void BM_GeoPackageMitIndex(benchmark::State& state) {
  SchreibeGis(state, Ausgabeformat::GeoPackage, true);
}
BENCHMARK(BM_GeoPackageMitIndex)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
