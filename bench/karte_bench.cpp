// Speed of the dialog's map: drawing the points of a run of 1,000,000 and of
// 10,000,000 points (the engine's sample of them) into a bitmap of the
// map's size, as the dialog draws it after a run. The GK files are written
// once into a new folder in the system's temporary folder and converted by
// the engine before the measurement. It needs a display: under X, as
//
//   xvfb-run -a build/bench/zekomat_karte_bench [Google Benchmark options]
//
// Each benchmark reports the points drawn ("gezeigt") and those they stand
// for ("Punkte").
#include <benchmark/benchmark.h>

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/init.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "app/karte.h"
#include "bench/punktdatei.h"
#include "engine/engine.h"

namespace {

namespace fs = std::filesystem;

class Still : public zekomat::Reporter {
 public:
  void melde(const zekomat::Meldung&) override {}
};

// The map points of a run of `punkte` points, Rechtswert and Hochwert in
// fields 2 and 3.
zekomat::Kartenpunkte Laufpunkte(std::int64_t punkte) {
  const fs::path ordner = fs::temp_directory_path() / ("zekomat-karte-" + std::to_string(punkte));
  fs::create_directories(ordner);
  const std::string gk = (ordner / "punkte.pp").string();
  zekomat::bench::SchreibePunktdatei(gk, punkte, zekomat::bench::Punktformat::Spalten);
  Still still;
  zekomat::Engine engine(still);
  engine.analysiere(gk);
  engine.tabelle().setze_kennzeichen(1, zekomat::Kennzeichen::Rechtswert);
  engine.tabelle().setze_kennzeichen(2, zekomat::Kennzeichen::Hochwert);
  engine.starte(gk, zekomat::LaufZiel{(ordner / "punkte.bl").string()});
  fs::remove_all(ordner);
  return *engine.laufpunkte();
}

// The map at the size it has in the dialog grown to 1,280 x 800 pixels.
void BM_KarteNachLauf(benchmark::State& state) {
  const zekomat::Kartenpunkte karte = Laufpunkte(state.range(0));
  wxFrame rahmen(nullptr, wxID_ANY, "Karte");
  const wxSize groesse(480, 560);
  zekomat::app::Karte bild_karte(&rahmen, wxID_ANY, groesse);
  bild_karte.zeige(karte.punkte);
  wxBitmap bitmap(groesse);
  for (auto _ : state) {
    wxMemoryDC dc(bitmap);
    bild_karte.zeichne(dc, groesse);
  }
  state.counters["gezeigt"] = static_cast<double>(karte.punkte.size());
  state.counters["Punkte"] = static_cast<double>(karte.alle);
}
BENCHMARK(BM_KarteNachLauf)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);

}  // namespace

// wxWidgets started without a main loop; the command line is Google
// Benchmark's.
class KartenApp : public wxApp {
 public:
  bool OnInit() override { return true; }
};
wxIMPLEMENT_APP_NO_MAIN(KartenApp);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
    std::fprintf(stderr, "wxWidgets could not be started (no display?)\n");
    return 2;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  wxTheApp->OnExit();
  wxEntryCleanup();
  return 0;
}
