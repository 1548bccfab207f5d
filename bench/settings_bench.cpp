// Start-up with hostile settings files (offscreen): the editor's whole start,
// and opening and closing the SysEx template list, on a profile of each kind:
//   0 empty, 1 "Midi Device" OutCount=2147483647 naming the last row,
//   2 a "SysEx List" of 4 MB, 3 4 MB of one-key sections.
#include "QtBenchMain.h"

#include "app/CZAVApp.h"
#include "doc/CZAVDoc.h"
#include "text/CSysExTemplates.h"
#include "util/CIniProfile.h"

#include <QApplication>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

std::string HostileProfile(int kind) {
    std::string text;
    switch (kind) {
    case 1:
        text = "[Midi Device]\nNameOut=Virtual Out 1\nOutCount=2147483647\n"
               "Port2147483646=0\nName2147483646=Virtual Out 1\n";
        break;
    case 2:
        text = "[SysEx List]\nCount=75000\n";
        for (int i = 0; i < 75000; ++i)
            text += "Comment" + std::to_string(i) + "=Template " + std::to_string(i) + "\nSysEx" +
                    std::to_string(i) + "=7E.7F.09.01.F7\n";
        break;
    case 3:
        for (int i = 0; text.size() < CIniProfile::kMaxFileSize - 32; ++i)
            text += "[S" + std::to_string(i) + "]\nk=v\n";
        break;
    default:
        break;
    }
    return text;
}

std::filesystem::path WriteProfile(int kind) {
    const std::filesystem::path file =
        std::filesystem::path(qgetenv("ZAV_CONFIG_DIR").toStdString()) / "zav.ini";
    std::ofstream(file, std::ios::binary | std::ios::trunc) << HostileProfile(kind);
    return file;
}

void BM_EditorStart(benchmark::State& state) {
    qputenv("ZAV_MIDI_BACKEND", "virtual");
    WriteProfile(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto* app = new CZAVApp;
        if (!app->InitInstance({}))
            state.SkipWithError("the editor did not start");
        QApplication::processEvents();
        state.PauseTiming();
        app->GetDocument()->CloseAllWindows();
        delete app;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_EditorStart)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(3);

// What the SysEx dialog does when it opens and closes.
void BM_SysExListOpenAndClose(benchmark::State& state) {
    const std::filesystem::path file = WriteProfile(2);
    for (auto _ : state) {
        CIniProfile profile(file);
        CSysExTemplates list;
        list.Load(profile);
        benchmark::DoNotOptimize(list.GetList().size());
        list.Save(profile);
    }
}
BENCHMARK(BM_SysExListOpenAndClose)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    return benchqt::RunQtBenchmarks(argc, argv);
}
