// The user's paths over all 16 tracks x 100,000 events of the dense bench
// song: the tool dialogs' "実行" (range from the owner, edits through the
// document's operation) and the clipboard commands' copy and paste through
// the document and the system clipboard (offscreen).
#include "doc/CDocHost.h"
#include "doc/CToolOwner.h"
#include "doc/CWindowContext.h"
#include "doc/CZAVDoc.h"
#include "model/CSong.h"
#include "model/CTrackGuard.h"
#include "smf/CClipRange.h"
#include "tools/CDurationDlg.h"
#include "tools/CExpandDlg.h"
#include "tools/CRunInsertDlg.h"
#include "tools/CValueModifyDlg.h"
#include "ui/CAsker.h"
#include "ui/CCommandRouter.h"
#include "ui/CEnvironment.h"

#include "BenchTracks.h"
#include "doc/DocTestHost.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QSpinBox>

#include <random>

namespace {

// Stands in for the window a tool dialog belongs to: it has no window, and its edit range is
// filled by the fixture with the whole dense song, so each Execute works over every track.
class Owner : public CToolOwner {
public:
    QWidget* GetToolOwnerWindow() override { return nullptr; }
    CEditRange GetEditRange() const override { return range; }
    CEditRange range;
};

// Members are built in declaration order, so host and asker exist before doc takes them, and doc,
// router, env and asker exist before context; reordering these fields would hand constructors
// objects not yet built. The constructor body runs after all of them.
struct Fixture {
    Fixture() {
        doc.OnNewDocument();
        CSong& song = doc.GetSong();
        FillDenseTracks(song);
        song.RebuildAllCaches();
        // The range is taken only after the tracks are filled and the caches rebuilt, so it spans
        // the filled song and not the empty new document.
        owner.range = WholeDenseRange(song);
    }
    StatusHost host;
    CAsker asker;
    CZAVDoc doc{host, asker};
    CCommandRouter router;
    CEnvironment env;
    CWindowContext context{doc, router, env, asker, nullptr, {}};
    Owner owner;
};

// Seeded with 1, so every process draws the same sequence; the engine is shared by each benchmark
// that uses kRandom, so what one benchmark draws depends on those that ran before it.
std::mt19937 g_engine(1);
// Each call draws a value from 0 to 32767 inclusive.
const ToolRandom kRandom = [] { return std::uniform_int_distribution<int>(0, 32767)(g_engine); };

// Runs the dialog's "実行", calling `flip(dialog, n)` before run n.
template <class Dialog, class Flip>
void RunDialog(benchmark::State& state, Dialog& dialog, Flip flip) {
    int n = 0;
    for (auto _ : state) {
        // n counts from 0, so the lambdas below pick one setting on even runs and the other on odd
        // runs.
        flip(dialog, n++);
        // DoNotOptimize keeps Execute's result alive.
        benchmark::DoNotOptimize(dialog.Execute());
    }
}

void BM_Dialog_Shift(benchmark::State& state) {
    Fixture f;
    CValueModifyDlg dlg(f.owner, f.context, ValueTarget::kVelocity, kRandom);
    RunDialog(state, dlg, [](CValueModifyDlg& d, int n) {
        // The spin box is found by its object name; n = 0 sets 5 and n = 1 sets -5, so runs shift
        // up and down in turn.
        d.findChild<QSpinBox*>(QStringLiteral("shift"))->setValue(n % 2 ? -5 : 5);
    });
}

void BM_Dialog_Random(benchmark::State& state) {
    Fixture f;
    CValueModifyDlg dlg(f.owner, f.context, ValueTarget::kVelocity, kRandom);
    // The operation is chosen by combo index 3 and first is set to 40 once; the empty flip leaves
    // every run with the same settings, since each draw gives new values anyway.
    dlg.findChild<QComboBox*>(QStringLiteral("operation"))->setCurrentIndex(3);
    dlg.findChild<QSpinBox*>(QStringLiteral("first"))->setValue(40);
    RunDialog(state, dlg, [](CValueModifyDlg&, int) {});
}

void BM_Dialog_Expand(benchmark::State& state) {
    Fixture f;
    CExpandDlg dlg(f.owner, f.context);
    RunDialog(state, dlg, [](CExpandDlg& d, int n) {
        // n = 0 sets above to 200, n = 1 sets it to 50.
        d.findChild<QSpinBox*>(QStringLiteral("above"))->setValue(n % 2 ? 50 : 200);
    });
}

void BM_Dialog_Duration(benchmark::State& state) {
    Fixture f;
    CDurationDlg dlg(f.owner, f.context);
    RunDialog(state, dlg, [](CDurationDlg& d, int n) {
        d.findChild<QSpinBox*>(QStringLiteral("amount"))->setValue(n % 2 ? -5 : 5);
    });
}

void BM_Dialog_ControlRun(benchmark::State& state) {
    Fixture f;
    // The third argument is false here and true in BM_Dialog_BendRun; nothing else differs in how
    // the two are built.
    CRunInsertDlg dlg(f.owner, f.context, false, kRandom);
    // Step is set once before the loop; only first alternates per run.
    dlg.findChild<QSpinBox*>(QStringLiteral("step"))->setValue(480);
    RunDialog(state, dlg, [](CRunInsertDlg& d, int n) {
        d.findChild<QSpinBox*>(QStringLiteral("first"))->setValue(n % 2 ? 10 : 20);
    });
}

void BM_Dialog_BendRun(benchmark::State& state) {
    Fixture f;
    CRunInsertDlg dlg(f.owner, f.context, true, kRandom);
    RunDialog(state, dlg, [](CRunInsertDlg& d, int n) {
        d.findChild<QSpinBox*>(QStringLiteral("first"))->setValue(n % 2 ? 100 : 200);
    });
}

void BM_Command_Copy(benchmark::State& state) {
    Fixture f;
    QString why;
    // why is reused across iterations, and each copy takes the whole range again.
    for (auto _ : state)
        benchmark::DoNotOptimize(f.doc.CopyRange(f.owner.range, 0, why));
}

void BM_Command_Paste(benchmark::State& state) {
    Fixture f;
    QString why;
    // One copy before the loop gives the paste its content; each iteration then pastes it in
    // replace mode over the same whole range.
    f.doc.CopyRange(f.owner.range, 0, why);
    for (auto _ : state)
        benchmark::DoNotOptimize(f.doc.PasteRange(f.owner.range, CClipRange::kReplace, why));
}

} // namespace

BENCHMARK(BM_Dialog_Shift)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dialog_Random)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dialog_Expand)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dialog_Duration)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dialog_ControlRun)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dialog_BendRun)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Command_Copy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Command_Paste)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // Set before QApplication is constructed, because that is when Qt reads the platform;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The QApplication must exist before any fixture builds a dialog, since the dialogs are
    // widgets.
    QApplication qapp(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Initialize has removed the flags it knows, so anything left is unknown and ends the program
    // with status 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
