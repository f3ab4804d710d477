// Offscreen smoke test of the real views as the program registers them: the main screen with a
// project, the first-run window, the splash and the calculation screen, worked through the real
// bindings.
#include "MainSub.h"
#include "calcscreen_views.h"
#include "fake_document.h"
#include "frmFirstSelectView.h"
#include "frmMeasure.h"
#include "frmMeasureView.h"
#include "frmOctCalc.h"
#include "frmOctCalcView.h"
#include "frmSplash.h"
#include "globals.h"
#include "japanese.h"
#include "mainscreen_views.h"

#include "qt_test_app.h"
#include "scratch_folder.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace murtesk::testing {
namespace {

namespace fs = std::filesystem;

QApplication& App()
{
    // The static local makes the Japanese UI install run only once per process, on the first call
    // from any test; every later call just returns the same shared application.
    static const bool japanese = platform::qt::InstallJapaneseUi(platform::qt::testing::TestApp());
    (void)japanese;
    return platform::qt::testing::TestApp();
}

using platform::qt::testing::RunUntil;

// Each test gets a fresh program environment: the constructor points the program's home at a
// scratch folder, sets the document and calculation-screen factories, clears the globals a
// previous test may have left, and registers the real views before any test calls Main.
class ViewsSmoke : public ::testing::Test {
protected:
    ViewsSmoke()
    {
        App();
        // The last argument 1 overwrites any value already set, so the program always looks for
        // its home in this test's scratch folder.
        setenv("MURTESK_HOME", home.c_str(), 1);
        // Every new document the program makes is a FakeDocument seeded from the application's
        // DefaultQVD.qvd file.
        g_NewDocument = [] { return std::make_unique<FakeDocument>(AppFile("DefaultQVD.qvd")); };
        g_NewCalcScreen = [](platform::UiServices& u) { return std::make_unique<frmOctCalc>(u); };
        // Earlier tests change these globals, so they are reset here rather than trusting their
        // starting state.
        g_Preserve.reset();
        g_CommandLine.clear();
        // Views must be registered before Main runs, or the program's forms would have no widgets
        // to show.
        RegisterMainScreenViews(ui);
        RegisterCalcScreenViews(ui);
    }
    ~ViewsSmoke() override
    {
        // Views are destroyed before the globals are reset, so no live widget still uses the
        // calculation-screen factory or the preserved state.
        ui.DestroyAllViews();
        g_Preserve.reset();
        g_NewCalcScreen = {};
        unsetenv("MURTESK_HOME");
    }
    // The scratch folder is declared first so it is built before home reads its path and destroyed
    // last, after ui and forms have let go of its files.
    test_support::ScratchFolder scratch_{"views"};
    fs::path home = scratch_.path();
    platform::qt::QtUi ui;
    ProgramForms forms;
};

TEST_F(ViewsSmoke, MainScreenShowsTheProjectAndItsPathButtonSavesTheTypedMemo)
{
    FakeDocument project((home / "p.qvd").string());
    project.measures.push_back({"takeoff.wav", "2024/05/01 10:00:00", "滑走路北", "c"});
    project.measures.push_back({"landing.wav", "2024/05/01 11:00:00", "滑走路南", "c"});
    // The project is on disk before Main runs, so the command line below makes Main open it as the
    // user's file.
    ASSERT_TRUE(project.FileWrite((home / "p.qvd").string()));
    g_CommandLine = {(home / "p.qvd").string()};

    // Main returns before the list is filled, so the test spins the event loop until both rows
    // appear.
    Main(ui, forms);
    // The static_cast depends on the main-screen registration giving the measure form a
    // frmMeasureView.
    auto* view = static_cast<frmMeasureView*>(ui.ViewOf(*forms.measure));
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(RunUntil([&] { return view->ListView1->topLevelItemCount() == 2; }));
    EXPECT_TRUE(view->Widget()->isVisible());
    EXPECT_EQ(view->Widget()->windowTitle(), QString::fromUtf8("Murtesk メイン画面 ") + QString::fromStdString((home / "p.qvd").string()));
    // Row 1 is the second measure, and column 3 shows the third field of its record.
    EXPECT_EQ(view->ListView1->topLevelItem(1)->text(3), QStringLiteral("滑走路南"));
    EXPECT_EQ(view->ListView1->headerItem()->text(2), QStringLiteral("開始日時"));
    EXPECT_TRUE(view->cmdOK->isEnabled());
    EXPECT_EQ(view->fileMenu->title(), QStringLiteral("ファイル(&F)"));

    view->txtMEMO->setPlainText(QStringLiteral("騒音測定 第2回"));
    // The button saves, then offers the project choice, which the user closes.
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (platform::Form* f : ui.LoadedForms()) {
            if (f->Name() == "frmFirstSelect" && f->Visible) {
                ui.ViewOf(*f)->Widget()->close();
            }
        }
    });
    poll.start();
    QTest::mouseClick(view->cmdSavePath, Qt::LeftButton);
    poll.stop();
    // The saved file is read by a separate FakeDocument, so the check sees what reached the disk
    // and not the program's copy in memory.
    FakeDocument saved("");
    ASSERT_TRUE(saved.FileRead((home / "p.qvd").string()));
    EXPECT_EQ(saved.memo, "騒音測定 第2回");
    EXPECT_EQ(forms.measure->m_MeasureIndex, 2);
}

TEST_F(ViewsSmoke, ListsSeveralMeasurementsAndMovesTheSelectedOneDown)
{
    const std::string path = (home / "p.qvd").string();
    FakeDocument project(path);
    // The three measures differ only in file name, so the column 1 checks below show the row
    // order.
    for (const char* name : {"first.wav", "second.wav", "third.wav"}) {
        project.measures.push_back({name, "2024/05/01 10:00:00", "", "c"});
    }
    ASSERT_TRUE(project.FileWrite(path));
    g_CommandLine = {path};

    Main(ui, forms);
    auto* view = static_cast<frmMeasureView*>(ui.ViewOf(*forms.measure));
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(RunUntil([&] { return view->ListView1->topLevelItemCount() == 3; }));
    // Column 0 numbers the rows from 1.
    EXPECT_EQ(view->ListView1->topLevelItem(0)->text(0), QStringLiteral("1"));
    EXPECT_EQ(view->ListView1->topLevelItem(2)->text(1), QStringLiteral("third.wav"));

    // The user picks the first row and presses the down arrow.
    view->ListView1->setCurrentItem(view->ListView1->topLevelItem(0));
    // The button is found by its arrow text; if several match, the last one found is used.
    QPushButton* down = nullptr;
    for (QPushButton* b : view->Widget()->findChildren<QPushButton*>()) {
        if (b->text() == QStringLiteral("↓")) {
            down = b;
        }
    }
    ASSERT_NE(down, nullptr);
    ASSERT_TRUE(down->isEnabled());
    down->click();
    // The first two rows swap places and the selection follows the moved row.
    EXPECT_EQ(view->ListView1->topLevelItem(0)->text(1), QStringLiteral("second.wav"));
    EXPECT_EQ(view->ListView1->topLevelItem(1)->text(1), QStringLiteral("first.wav"));
    EXPECT_TRUE(view->ListView1->topLevelItem(1)->isSelected());
    // The index follows the moved row to its new 1-based position, 2.
    EXPECT_EQ(forms.measure->m_MeasureIndex, 2);
    FakeDocument saved("");
    ASSERT_TRUE(saved.FileRead(path));
    // The move is written to the project file straight away, with no separate save.
    EXPECT_EQ(saved.measures[0].file, "second.wav");
}

// The start dates show whole, and a width the user drags stays when a command shows the list again.
TEST_F(ViewsSmoke, TheListShowsWholeDatesAndKeepsTheUsersColumnWidths) {
    const std::string path = (home / "p.qvd").string();
    FakeDocument project(path);
    project.measures.push_back({"takeoff.wav", "2026/12/09 01:54:30", "", "c"});
    ASSERT_TRUE(project.FileWrite(path));
    g_CommandLine = {path};
    Main(ui, forms);
    auto* view = static_cast<frmMeasureView*>(ui.ViewOf(*forms.measure));
    ASSERT_TRUE(RunUntil([&] { return view->ListView1->topLevelItemCount() == 1; }));
    QTreeWidget* list = view->ListView1;
    // The text and the item's margins on either side.
    EXPECT_GE(list->columnWidth(2), list->fontMetrics().horizontalAdvance(QStringLiteral("2026/12/09 01:54:30")) + 6);

    QHeaderView* header = list->header();
    // This is the last pixel of column 1 in viewport coordinates, where the header's resize handle
    // sits; for example, a section starting at 40 with a width of 100 gives edge 139, and the drag
    // to 189 sets a width of 150.
    const int edge = header->sectionViewportPosition(1) + header->sectionSize(1) - 1;
    const int wanted = header->sectionSize(1) + 50;
    // Press, move and release stand in for the user dragging the column edge 50 pixels to the
    // right.
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(edge, 5));
    QTest::mouseMove(header->viewport(), QPoint(edge + 50, 5));
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(edge + 50, 5));
    ASSERT_EQ(list->columnWidth(1), wanted);
    for (QPushButton* b : view->Widget()->findChildren<QPushButton*>()) {
        // This command checks every row and shows the list again; that redisplay is what could
        // reset the widths.
        if (b->text() == QString::fromUtf8("全ﾃﾞｰﾀﾁｪｯｸON")) {
            QTest::mouseClick(b, Qt::LeftButton);
        }
    }
    // The checked box confirms the command actually ran before the width is compared.
    EXPECT_EQ(list->topLevelItem(0)->checkState(0), Qt::Checked);
    EXPECT_EQ(list->columnWidth(1), wanted);
}

TEST_F(ViewsSmoke, FirstRunWindowEndButtonAsksInJapaneseAndNoKeepsTheMainScreen)
{
    // The fixture cleared the command line, so Main opens no project and shows the first-run
    // choice.
    Main(ui, forms);
    frmFirstSelectView* select = nullptr;
    QString noText;
    bool answered = false;
    // The choice runs in a modal loop inside the main screen's activation.
    QTimer poll;
    poll.setInterval(10);
    // Each tick does at most one step: the first tick that finds the choice window presses its End
    // button and returns, and later ticks answer the confirmation box.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (platform::Form* f : ui.LoadedForms()) {
            if (f->Name() == "frmFirstSelect" && select == nullptr) {
                select = static_cast<frmFirstSelectView*>(ui.ViewOf(*f));
                EXPECT_EQ(select->Widget()->windowTitle(), QStringLiteral("Murtesk Ver7.1.0"));
                EXPECT_EQ(select->cmdNew->text(), QStringLiteral("新しいデータを作成する(&N)..."));
                select->cmdEnd->click();
                return;
            }
        }
        // answered stops the timer from clicking No again while the box is still closing.
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); box != nullptr && !answered) {
            EXPECT_EQ(box->text(), QStringLiteral("終了しますか？"));
            EXPECT_EQ(box->windowTitle(), QStringLiteral("Murtesk"));
            // The text is copied before the click, because the box may be gone once it closes.
            noText = box->button(QMessageBox::No)->text();
            answered = true;
            box->button(QMessageBox::No)->click();
        }
    });
    poll.start();
    // Waiting for no modal widget as well ensures the choice loop has fully unwound before its
    // results are checked.
    ASSERT_TRUE(RunUntil([&] { return answered && !QApplication::activeModalWidget(); }));
    poll.stop();
    ASSERT_NE(select, nullptr);
    EXPECT_EQ(g_SelectNo, 0);
    EXPECT_TRUE(g_bStartSelect);
    EXPECT_TRUE(ui.IsLoaded(*forms.measure));
    EXPECT_TRUE(ui.ViewOf(*forms.measure)->Widget()->isVisible());
    // contains, not equality, lets extra characters around the word still pass, and the streamed
    // text shows the actual label if the check fails.
    EXPECT_TRUE(noText.contains(QStringLiteral("いいえ"))) << noText.toStdString();
}

// "ファイル → 終了" and "はい" end the run from inside the menu's own click: the main window and its
// menu bar outlive the click, and the application's loop ends with status 0, as in main.cpp.
TEST_F(ViewsSmoke, ExitFromTheFileMenuEndsTheRunCleanly) {
    FakeDocument project((home / "p.qvd").string());
    project.measures.push_back({"a.wav", "2024/05/01 10:00:00", "", "c"});
    ASSERT_TRUE(project.FileWrite((home / "p.qvd").string()));
    g_CommandLine = {(home / "p.qvd").string()};
    Main(ui, forms);
    auto* view = static_cast<frmMeasureView*>(ui.ViewOf(*forms.measure));
    ASSERT_TRUE(RunUntil([&] { return view->ListView1->topLevelItemCount() == 1; }));

    // The exit command is taken as the last action of the file menu.
    QAction* exitAction = view->fileMenu->actions().back();
    ASSERT_EQ(exitAction->text(), QStringLiteral("終了(&X)"));
    // Connected after the view's own handler: it runs only when the action outlived that handler, and
    // it sees whether the window and its menu did too (Qt's code after the click still uses them).
    QPointer<QWidget> window = view->Widget();
    QPointer<QMenu> menu = view->fileMenu;
    bool clickEndedOnLiveWindow = false;
    QObject::connect(exitAction, &QAction::triggered, [&] { clickEndedOnLiveWindow = window && menu; });
    bool asked = false;
    QTimer answer;
    answer.setInterval(10);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); box != nullptr && !asked) {
            // asked is true only when the expected question was shown; Yes is clicked whatever the
            // text.
            asked = box->text() == QStringLiteral("終了しますか？");
            QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
        }
    });
    answer.start();
    // The clicks are queued to run after exec starts below, because ending the run needs the
    // application's loop to be running.
    QTimer::singleShot(0, [&] {
        QMenuBar* bar = static_cast<QMainWindow*>(view->Widget())->menuBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(view->fileMenu->menuAction()).center());
        // An ASSERT inside the lambda leaves only the lambda; the watchdog below still ends the
        // loop.
        ASSERT_TRUE(RunUntil([&] { return view->fileMenu->isVisible(); }));
        QTest::mouseClick(view->fileMenu, Qt::LeftButton, {}, view->fileMenu->actionGeometry(exitAction).center());
    });
    // If the exit never happens, this ends the loop with status 1, so the check fails instead of
    // the test hanging.
    QTimer::singleShot(15000, [] { QApplication::exit(1); });
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_TRUE(asked);
    EXPECT_TRUE(clickEndedOnLiveWindow);
    // A clean exit leaves no form loaded.
    EXPECT_TRUE(ui.LoadedForms().empty());
}

TEST_F(ViewsSmoke, SplashShowsItsTextsAndTheCalculationScreenReturnsToTheMainScreen)
{
    // The splash is built and shown directly, without Main, so its labels can be read on their
    // own.
    frmSplash splash(ui);
    ui.Show(splash);
    QStringList texts;
    for (QLabel* label : ui.ViewOf(splash)->Widget()->findChildren<QLabel*>()) {
        texts << label->text();
    }
    EXPECT_TRUE(texts.contains(QStringLiteral("Murtesk")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Ver7.1.0")));
    // The splash is unloaded before Main so it does not stay among the loaded forms.
    ui.Unload(splash);

    FakeDocument project((home / "p.qvd").string());
    project.measures.push_back({"a.wav", "2024/05/01 10:00:00", "", "c"});
    ASSERT_TRUE(project.FileWrite((home / "p.qvd").string()));
    g_CommandLine = {(home / "p.qvd").string()};
    Main(ui, forms);
    // With one measure in the project, the index reaching 1 shows that loading has finished.
    ASSERT_TRUE(RunUntil([&] { return forms.measure->m_MeasureIndex == 1; }));

    std::int32_t index = 1;
    forms.octCalc->setForm(index);
    ui.Show(*forms.octCalc);
    // Showing the calculation screen and hiding the main one is the same switch the program makes.
    ui.Hide(*forms.measure);
    auto* calc = static_cast<frmOctCalcView*>(ui.ViewOf(*forms.octCalc));
    EXPECT_TRUE(calc->Widget()->windowTitle().endsWith(QString::fromUtf8(" 測定番号:1")));
    EXPECT_EQ(calc->cmdREC->text(), QStringLiteral("戻る"));
    // The back button must hide the calculation screen and show the main screen again.
    calc->cmdREC->click();
    EXPECT_FALSE(calc->Widget()->isVisible());
    EXPECT_TRUE(ui.ViewOf(*forms.measure)->Widget()->isVisible());
}

// Former bug: the clean-up's progress line was cut at the side column's edge, so that a count of five digits
// read "…11008/1673". Whatever the count, the label shows its whole text within its own rectangle.
TEST_F(ViewsSmoke, TheCleanUpProgressShowsItsWholeCount) {
    const std::string path = (home / "p.qvd").string();
    FakeDocument project(path);
    project.measures.push_back({"a.wav", "2024/05/01 10:00:00", "", "c"});
    ASSERT_TRUE(project.FileWrite(path));
    g_CommandLine = {path};
    // The destructor clears the static hook even when an ASSERT ends the test early, so later
    // tests never run this lambda.
    struct Reset {
        ~Reset() { FakeDocument::onHold = {}; }
    } reset;
    std::vector<std::string> cut;
    int seen = 0;
    // FakeDocument calls this hook during the clean-up and hands it the program's progress
    // callback, which the lambda drives with its own counts.
    FakeDocument::onHold = [&](const ProjectDocument::CleanUpProgress& progress) {
        // The pairs grow from three to five to seven digits, so a label sized for short counts
        // would cut the longer ones.
        for (const auto& [done, total] : {std::pair<std::size_t, std::size_t>{256, 600}, {11008, 16730},
                                          {1048576, 2097152}}) {
            progress(done, total);
            auto* view = static_cast<frmMeasureView*>(ui.ViewOf(*forms.measure));
            ASSERT_NE(view, nullptr);
            // The expected text is taken from the form's caption, so the test does not depend on
            // how the count is formatted.
            const QString text = QString::fromStdString(forms.measure->lblLp0.Caption);
            for (QLabel* label : view->Widget()->findChildren<QLabel*>()) {
                if (label->text() != text || !label->isVisible()) continue;
                // seen reaches 3 only if one visible label shows each of the three texts.
                ++seen;
                // The room the text takes, laid out as the label lays it out, within the label's own.
                const QRect room = label->contentsRect();
                // The bounding rectangle is measured with the label's own alignment and word-wrap
                // setting, so it matches how the label lays out the text.
                const QRect needed = label->fontMetrics().boundingRect(
                    room, int(label->alignment()) | (label->wordWrap() ? int(Qt::TextWordWrap) : 0), text);
                if (needed.width() > room.width() || needed.height() > room.height()) cut.push_back(text.toStdString());
            }
        }
    };
    Main(ui, forms);
    // Waiting stops either after all three texts are seen or at the first cut one.
    ASSERT_TRUE(RunUntil([&] { return seen == 3 || !cut.empty(); }));
    EXPECT_EQ(seen, 3);
    EXPECT_EQ(cut, std::vector<std::string>{});
}
}  // namespace
}  // namespace murtesk::testing
