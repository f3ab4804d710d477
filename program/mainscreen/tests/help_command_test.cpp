// The manual command: xdg-open's outcome as a shell result code, the message the Help menu shows
// for it.
#include "fake_ui.h"
#include "help_command.h"
#include "platform/program_folder.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace murtesk {
namespace {

namespace fs = std::filesystem;
using Kind = ProcessOutcome::Kind;

// Stands in for launching processes: it records each argv it is given and answers every call with
// the one outcome the test sets, so no real xdg-open runs.
class ScriptedRunner final : public ProcessRunner {
public:
    ProcessOutcome Run(const std::vector<std::string>& argv) override
    {
        calls.push_back(argv);
        return outcome;
    }
    // Ignores the callback and answers as Run does, so calls through either entry land in the same
    // record.
    ProcessOutcome RunToEnd(const std::vector<std::string>& argv, const std::function<void()>&) override
    {
        return Run(argv);
    }
    // Set by the test before the code under test runs; every call returns this same value.
    ProcessOutcome outcome;
    std::vector<std::vector<std::string>> calls;
};

// One row of the parameter table: a name that gtest appends to the test name, the outcome the
// runner reports, and the code ShellOpenFile must return for it.
struct CodeCase {
    const char* name;
    ProcessOutcome outcome;
    std::int32_t code;
};

class ShellCodes : public ::testing::TestWithParam<CodeCase> {};

// Besides the code, each row checks that exactly one command runs: xdg-open followed by the path
// unchanged.
TEST_P(ShellCodes, MapTheOutcomeOfXdgOpen)
{
    ScriptedRunner runner;
    runner.outcome = GetParam().outcome;
    EXPECT_EQ(ShellOpenFile(runner, "/p/Murtesk.pdf"), GetParam().code);
    ASSERT_EQ(runner.calls.size(), 1u);
    EXPECT_EQ(runner.calls[0], (std::vector<std::string>{"xdg-open", "/p/Murtesk.pdf"}));
}

// Per the table, a normal exit and a still-running viewer give the same code 33, exits 3 and 4
// share 31 with a launch that never started, and exit 1 and a signal both give 0.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, ShellCodes,
    ::testing::Values(CodeCase{"Opened", {Kind::Exited, 0}, 33},
                      CodeCase{"ViewerStillRunning", {Kind::StillRunning, 0}, 33},
                      CodeCase{"FileMissing", {Kind::Exited, 2}, 2},
                      CodeCase{"NoToolForTheType", {Kind::Exited, 3}, 31},
                      CodeCase{"OpeningFailed", {Kind::Exited, 4}, 31},
                      CodeCase{"NoXdgOpen", {Kind::NotStarted, 0}, 31},
                      CodeCase{"BadCommandLine", {Kind::Exited, 1}, 0},
                      CodeCase{"Killed", {Kind::Signalled, 0}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Codes the table does not name, here 0 and 4, fall back to one generic text, and 27 and 31 share
// a single text.
TEST(ShellErrorText, NamesEachCodeOfTheTable)
{
    EXPECT_EQ(ShellErrorText(2), "File not found");
    EXPECT_EQ(ShellErrorText(26), "A sharing violation occurred");
    EXPECT_EQ(ShellErrorText(32), "DLL not found");
    EXPECT_EQ(ShellErrorText(27), ShellErrorText(31));
    EXPECT_EQ(ShellErrorText(0), "Unknown error");
    EXPECT_EQ(ShellErrorText(4), "Unknown error");
}

// Each test gets its own scratch folder and points MURTESK_HOME at it for the test's life,
// unsetting it afterwards so later tests do not inherit it.
class ManualCommand : public ::testing::Test {
protected:
    ManualCommand()
    {
        setenv("MURTESK_HOME", home.c_str(), 1);
    }
    ~ManualCommand() override
    {
        unsetenv("MURTESK_HOME");
    }
    // Writes a small file of that name into the scratch home; the tests use it to make the manual
    // or read-me present.
    void Touch(const char* name) { std::ofstream(home / name) << "x"; }

    test_support::ScratchFolder scratch_{"help"};
    // Declared after scratch_ so it is initialised from a folder that already exists, since
    // members initialise in declaration order.
    fs::path home = scratch_.path();
    platform::testing::FakeUi ui;
    ScriptedRunner runner;
};

// Exit code 3 from xdg-open brings one OK message about getting a PDF reader instead of a shell
// error text.
TEST_F(ManualCommand, ManualWithoutViewerTellsWhereToGetOne)
{
    Touch("Murtesk.pdf");
    runner.outcome = {Kind::Exited, 3};
    OpenManual(ui, runner);
    ASSERT_EQ(runner.calls.size(), 1u);
    EXPECT_EQ(runner.calls[0][1], (home / "Murtesk.pdf").string());
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_EQ(ui.Messages()[0].Text,
              "ヘルプはPDFファイルで作成しております。\r\n"
              "Adobe社サイトより Acrobat Reader をダウンロードしてください。\r\n"
              "Acrobat Reader はAdobe社サイトで無償提供・配布されています。");
    EXPECT_EQ(ui.Messages()[0].Title, "Murtesk");
    EXPECT_EQ(ui.Messages()[0].Buttons, platform::MsgButtons::OK);
}

TEST_F(ManualCommand, OpenedManualShowsNothing)
{
    Touch("Murtesk.pdf");
    runner.outcome = {Kind::Exited, 0};
    OpenManual(ui, runner);
    EXPECT_TRUE(ui.Messages().empty());
}

// Former bug: with the program folder elsewhere ($MURTESK_HOME), the command opened nothing but a read-me
// file there, although the program's own lies beside the executable in the build tree.
TEST_F(ManualCommand, TheProgramsOwnReadMeOpensWhenTheProgramFolderHasNone)
{
    // The scratch home holds neither file, so the read-me beside the executable must be the one
    // opened; the assertion stops early if the build left it out.
    const std::string own = platform::ExecutableFolder() + "/ReadMe.txt";
    ASSERT_TRUE(fs::exists(own)) << "the build puts the read-me file beside the programs";
    runner.outcome = {Kind::Exited, 0};
    OpenManual(ui, runner);
    ASSERT_EQ(runner.calls.size(), 1u);
    EXPECT_EQ(runner.calls[0][1], own);
    EXPECT_TRUE(ui.Messages().empty());
}

TEST_F(ManualCommand, NothingFoundNamesTheFoldersLookedIn)
{
    const fs::path shipped = home / "shipped";
    fs::create_directories(shipped);
    // With the folders given explicitly and neither file in them, no command runs and the message
    // lists each folder on its own line after the header.
    OpenManual(ui, runner, {home.string(), shipped.string()});
    EXPECT_TRUE(runner.calls.empty());
    EXPECT_EQ(ui.MessageTexts(), std::vector<std::string>{"説明ファイルが見つかりませんでした.\r\n"
                                                          "次のフォルダにMurtesk.pdfもReadMe.txtもありません.\r\n" +
                                                          home.string() + "\r\n" + shipped.string()});
}

class ReadMeCommand : public ManualCommand, public ::testing::WithParamInterface<ProcessOutcome> {};

// Only ReadMe.txt exists, so it is the file opened; each failing outcome yields one OK message
// that names its full path.
TEST_P(ReadMeCommand, WithoutManualTheReadMeOpensAndItsFailureNamesIt)
{
    Touch("ReadMe.txt");
    runner.outcome = GetParam();
    OpenManual(ui, runner);
    ASSERT_EQ(runner.calls.size(), 1u);
    const std::string readMe = (home / "ReadMe.txt").string();
    EXPECT_EQ(runner.calls[0][1], readMe);
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_EQ(ui.Messages()[0].Text, "説明ファイルを開けませんでした.\r\n" + readMe);
    EXPECT_EQ(ui.Messages()[0].Buttons, platform::MsgButtons::OK);
}

// The failing outcomes tried: a launch that never started, exits 2 and 4, and a signal.
INSTANTIATE_TEST_SUITE_P(Failures, ReadMeCommand,
                         ::testing::Values(ProcessOutcome{Kind::NotStarted, 0}, ProcessOutcome{Kind::Exited, 2},
                                           ProcessOutcome{Kind::Exited, 4}, ProcessOutcome{Kind::Signalled, 0}));

}  // namespace
}  // namespace murtesk
