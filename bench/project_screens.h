// The main and calculation screens of a benchmark over a new project of linked day measurements
// (linked_day.h) in its own folder of MURTESK_BENCH_DIR.
#pragma once

#include "calc_day.h"
#include "frmMeasure.h"
#include "frmOctCalc.h"
#include "linked_day.h"

#include "fake_ui.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace murtesk::bench {

struct ProjectScreens {
    platform::testing::FakeUi ui;
    std::filesystem::path folder;
    std::unique_ptr<frmMeasure> main;
    frmOctCalc calc{ui};
    std::string project;  // the project file
    LinkedDaySeries series;

    // An empty project in the folder `name`, and the two series its measurements link to.
    explicit ProjectScreens(const std::string& name) : folder(BenchFolder(name)) {
        setenv("MURTESK_HOME", folder.c_str(), 1);
        g_bStartSelect = false;
        main = std::make_unique<frmMeasure>(ui);
        project = NewProjectDocument(folder, *main);
        series = WriteLinkedDaySeries(folder);
    }
    ProjectScreens(const ProjectScreens&) = delete;
    ProjectScreens& operator=(const ProjectScreens&) = delete;
    ~ProjectScreens() { g_frmOctCalc = nullptr; }

    // The histograms of an earlier run, which no project names now, go.
    void EmptyHistogramFolder() const {
        std::filesystem::remove_all(GetLCalcFolder(project));
        std::filesystem::create_directories(GetLCalcFolder(project));
    }
    // The screens loaded, the main one on the first measurement.
    void Show() {
        g_frmOctCalc = &calc;
        ui.Load(*main);
        ui.Load(calc);
        main->m_MeasureIndex = 1;
        main->EditForm();
    }
    // Show, and the project begun and saved as it is: the save names the measurements' histograms.
    void ShowSaved() {
        Show();
        g_PreserveDoc().BeginProject();
        main->SaveData();
    }
};

}  // namespace murtesk::bench
