/*
 * Checks the shared model helpers against fixed expected values: splitting project paths and
 * naming the folders beside a project file, the labels, names and filter delays of band slots,
 * splitting text at NUL and at CR LF, rounding and clipping, and checking numeric input text with
 * its messages. The parameterized suites run tables of cases through AddBandDelay and the input
 * checks, and each failure prints its slot or its text so the failing row can be found.
 */
#include "model/band_slots.h"
#include "model/input_checks.h"
#include "model/shared_procedures.h"

#include <gtest/gtest.h>

#include <string>

namespace murtesk {
namespace {

using namespace std::string_literals;
using Parts = std::vector<std::string>;

// Both "/" and "\" count as separators, so POSIX and Windows paths split alike. A bare name has
// "." as its parent, but a file in the root has "" as its parent, so that joining with "/" gives
// "/RecWav" (see GetRecWavFolder below).
TEST(ProjectPaths, SplitAtTheLastSeparatorOfEitherKind) {
    EXPECT_EQ(GetParentPath("/home/u/data/p.qvd"), "/home/u/data");
    EXPECT_EQ(GetParentPath("C:\\data\\p.qvd"), "C:\\data");
    EXPECT_EQ(GetParentPath("C:\\p.qvd"), "C:");
    EXPECT_EQ(GetParentPath("p.qvd"), ".");  // in the working folder
    EXPECT_EQ(GetParentPath(""), "");
    EXPECT_EQ(GetParentPath("/p.qvd"), "");  // a project in the root folder
    EXPECT_EQ(GetFileName("/home/u/data/p.qvd"), "p.qvd");
    // A path that ends in a separator has an empty file name.
    EXPECT_EQ(GetFileName("C:\\data\\"), "");
    EXPECT_EQ(GetFileName("p.qvd"), "p.qvd");
    EXPECT_EQ(GetFileName("/p.qvd"), "p.qvd");
    // In CP932 表 is 95 5C, whose second byte is "\"; the UTF-8 text holds no such byte.
    EXPECT_EQ(GetParentPath("/data/表/p.qvd"), "/data/表");
    EXPECT_EQ(GetFileName("/data/表.qvd"), "表.qvd");
}

TEST(ProjectPaths, FoldersBesideTheProjectFile) {
    EXPECT_EQ(GetRecWavFolder("/data/p.qvd"), "/data/RecWav");
    EXPECT_EQ(GetLCalcFolder("/data/p.qvd"), "/data/LCalc");
    EXPECT_EQ(GetFlatBandFolder("/data/p.qvd"), "/data/F");
    // Slot 12 of the octave list is 31.5 Hz, and the folder writes the point as "_", as the labels
    // do.
    EXPECT_EQ(GetBandFolder("/data/p.qvd", 1, 12), "/data/31_5Hz");
    EXPECT_EQ(GetBandFolder("/data/p.qvd", 2, 12), "/data/31_5Hz");  // any mode but 3 is octave
    // Slots 0 and 18 lie outside the octave list (slot 17, 1 Hz, is its last), so both give the
    // placeholder folder.
    EXPECT_EQ(GetBandFolder("/data/p.qvd", 1, 0), "/data/XXXHz");
    EXPECT_EQ(GetBandFolder("/data/p.qvd", 1, 18), "/data/XXXHz");
    // Slot 47 is the last one-third-octave slot; slot 48 already gives the unknown name.
    EXPECT_EQ(GetBandFolder("/data/p.qvd", 3, 47), "/data/0_8Hz");
    EXPECT_EQ(GetRecWavFolder("/p.qvd"), "/RecWav");
}

// Slots 1 and 2 name curves that are no band. The bands begin at slot 3, with 16 kHz in the octave
// list and 20 kHz in the one-third-octave list.
TEST(BandSlots, LabelsAndNamesOfBothLists) {
    EXPECT_EQ(GetBandLabel(1, 1), "F");
    EXPECT_EQ(GetBandName(1, 1), "Ｆ特性");
    EXPECT_EQ(GetBandName(3, 2), "補正特性");
    EXPECT_EQ(GetBandLabel(1, 3), "16000Hz");
    EXPECT_EQ(GetBandName(1, 3), "16kHz帯域");
    EXPECT_EQ(GetBandName(1, 12), "31.5Hz帯域");
    EXPECT_EQ(GetBandLabel(1, 17), "1Hz");
    EXPECT_EQ(GetBandLabel(3, 3), "20000Hz");
    EXPECT_EQ(GetBandName(3, 5), "12.5kHz帯域");
    EXPECT_EQ(GetBandName(3, 11), "3.15kHz帯域");
    EXPECT_EQ(GetBandLabel(3, 41), "3_15Hz");
    EXPECT_EQ(GetBandName(3, 47), "0.8Hz帯域");
    EXPECT_EQ(GetBandName(3, 48), "?Hz帯域");
    // A negative slot falls back to the same unknown name as slot 48.
    EXPECT_EQ(GetBandName(1, -1), "?Hz帯域");
}

// The expected labels and names are built here from the frequencies, so a typo in the slot table
// cannot also hide in the test.
TEST(BandSlots, OneThirdOctaveLabelsFollowTheNominalFrequencies) {
    // Independent spelling: the nominal frequencies in Hz, 20 kHz down to 0.8 Hz.
    const double nominal[] = {20000, 16000, 12500, 10000, 8000, 6300, 5000, 4000, 3150, 2500, 2000, 1600,
                              1250,  1000,  800,   630,   500,  400,  315,  250,  200,  160,  125,  100,
                              80,    63,    50,    40,    31.5, 25,   20,   16,   12.5, 10,   8,    6.3,
                              5,     4,     3.15,  2.5,   2,    1.6,  1.25, 1,    0.8};
    // The 45 frequencies fill slots 3 through 47.
    for (int i = 0; i < 45; ++i) {
        const double f = nominal[i];
        // std::to_string gives six decimals, which are trimmed: 31.5 becomes "31.500000" and then
        // "31.5"; 1000 becomes "1000." and then "1000".
        std::string label = std::to_string(f);
        label.erase(label.find_last_not_of('0') + 1);
        if (label.back() == '.') label.pop_back();
        std::string name = label;
        // From 1000 Hz up the name is in kHz. For example, 3150 becomes 3.15 and then "3.15kHz帯域".
        if (f >= 1000) {
            name = std::to_string(f / 1000);
            name.erase(name.find_last_not_of('0') + 1);
            if (name.back() == '.') name.pop_back();
            name += "kHz帯域";
        } else {
            name += "Hz帯域";
        }
        // Only the label replaces the point with "_" (3.15 becomes "3_15Hz" at slot 41); the name
        // keeps the point.
        for (auto& c : label) {
            if (c == '.') c = '_';
        }
        const auto slot = static_cast<std::int16_t>(i + 3);
        EXPECT_EQ(GetBandLabel(3, slot), label + "Hz") << slot;
        EXPECT_EQ(GetBandName(3, slot), name) << slot;
    }
}

struct DelayCase {
    std::int16_t mode, slot;
    std::int32_t pos;
    double rate;
    std::int32_t expected;
};

class BandDelays : public testing::TestWithParam<DelayCase> {};

// The delay scales with the rate: octave slot 17 adds 4964 at 1000 and 49.64 at 10, which rounds
// to 50. Halves go to the even neighbour (1.5 gives 2, 2.5 gives 2), unlike RoundOff. A sum past
// the 32-bit range is held at 2147483647 instead of wrapping.
INSTANTIATE_TEST_SUITE_P(Cases, BandDelays,
                         testing::Values(DelayCase{1, 17, 100, 10, 150},       // 49.64 -> 50
                                         DelayCase{3, 47, 100, 10, 207},       // 106.72 -> 107
                                         DelayCase{1, 8, 0, 100, 1},           // 1.1 -> 1
                                         DelayCase{3, 8, 0, 500, 2},           // 1.5 -> 2 (even)
                                         DelayCase{3, 11, 0, 500, 2},          // 2.5 -> 2 (even)
                                         DelayCase{1, 1, 7, 1000, 8},          // F: the smallest delay
                                         DelayCase{3, 2, 7, 1000, 9},          // W: 2 ms
                                         DelayCase{2, 17, 0, 1000, 4964},      // mode 2 is octave
                                         DelayCase{1, 99, 0, 1000, 1},         // unknown slot
                                         DelayCase{3, 0, 0, 1000, 2},
                                         DelayCase{1, 17, 2147483000, 1000, 2147483647}));

TEST_P(BandDelays, MoveThePositionByTheFilterDelay) {
    const DelayCase& c = GetParam();
    EXPECT_EQ(AddBandDelay(c.mode, c.slot, c.pos, c.rate), c.expected);
}

// SplitByNull gives one more part than there are NULs, so a trailing NUL leaves an empty last
// part. SplitByCrLf splits only at the CR LF pair; a lone CR or LF stays inside its part.
TEST(TextSplitting, AtNulAndAtCrLf) {
    // The "s" literals keep the embedded NULs; built from a plain char pointer, the string would
    // end at the first NUL.
    EXPECT_EQ(SplitByNull("a\0b\0"s), (Parts{"a", "b", ""}));
    EXPECT_EQ(SplitByNull(""), (Parts{""}));
    EXPECT_EQ(SplitByNull("\0\0"s), (Parts{"", "", ""}));
    // Without a trailing NUL there is no empty last part, and multibyte text passes through whole.
    EXPECT_EQ(SplitByNull("表\0ｼ"s), (Parts{"表", "ｼ"}));
    EXPECT_EQ(SplitByCrLf("x\r\n\r\ny"), (Parts{"x", "", "y"}));
    EXPECT_EQ(SplitByCrLf("a\rb\nc\r\n"), (Parts{"a\rb\nc", ""}));
    EXPECT_EQ(SplitByCrLf("\r\r\n\n"), (Parts{"\r", "\n"}));
    EXPECT_EQ(SplitByCrLf(""), (Parts{""}));
}

// RoundOff rounds halves away from zero on both sides (-0.5 gives -1). FixToTen cuts toward zero
// to a multiple of ten (-37 gives -30, 9.99 gives 0).
TEST(Rounding, RoundOffAndFixToTen) {
    EXPECT_EQ(RoundOff(2.5), 3);
    EXPECT_EQ(RoundOff(-2.5), -3);
    EXPECT_EQ(RoundOff(2.49), 2);
    EXPECT_EQ(RoundOff(-0.5), -1);
    EXPECT_EQ(RoundOff(-0.49), 0);
    EXPECT_EQ(RoundOff(0.0), 0);
    // A value too large to have a fraction comes back unchanged.
    EXPECT_EQ(RoundOff(1e17), 1e17);
    EXPECT_EQ(FixToTen(37), 30);
    EXPECT_EQ(FixToTen(-37), -30);
    EXPECT_EQ(FixToTen(9.99), 0);
}

// ClipRange narrows start and end in place to the bounds and says whether anything is left. A
// range that meets the bounds at one point only (20..30 against 10..20) counts as outside.
TEST(Rounding, ClipRange) {
    double start = 5, end = 15;
    EXPECT_TRUE(ClipRange(10.0, 20.0, start, end));
    EXPECT_EQ(start, 10);
    EXPECT_EQ(end, 15);
    start = 20, end = 30;
    EXPECT_FALSE(ClipRange(10.0, 20.0, start, end));
    EXPECT_EQ(start, 20);
    start = 0, end = 5;
    EXPECT_FALSE(ClipRange(10.0, 20.0, start, end));
    EXPECT_EQ(end, 5);
    // With the type named, the same template clips 32-bit integers.
    std::int32_t s = 1, e = 100;
    EXPECT_TRUE(ClipRange<std::int32_t>(10, 20, s, e));
    EXPECT_EQ(s, 10);
    EXPECT_EQ(e, 20);
}

// std::nullopt means the text is accepted; otherwise the field holds the message the check
// returns.
struct CheckCase {
    const char* text;
    std::optional<std::string> integer_1_100;  // CheckIntegerText(text, 1, 100)
    std::optional<std::string> over_0;         // CheckOverText(text, 0)
};

const std::string kRange = "1以上、100以下の数値を入力してください。";
const std::string kOver = "0より大きい数値を入力してください。";
const std::string kNumber = "数値を入力してください。";

class InputChecks : public testing::TestWithParam<CheckCase> {};

// Spaces around the number, a sign and an exponent are accepted ("+1e2" is 100). "1e999" overflows
// and counts as no number, while "1e-999" reads as 0 and fails only the range. "50.5" is a number
// but no integer, so it gets the range message.
INSTANTIATE_TEST_SUITE_P(Cases, InputChecks,
                         testing::Values(CheckCase{"50", std::nullopt, std::nullopt},
                                         CheckCase{"50.5", kRange, std::nullopt},
                                         CheckCase{"abc", kNumber, kNumber},
                                         CheckCase{"0", kRange, kOver},
                                         CheckCase{"0.001", kRange, std::nullopt},
                                         CheckCase{" 100 ", std::nullopt, std::nullopt},
                                         CheckCase{"+1e2", std::nullopt, std::nullopt},
                                         CheckCase{"1e999", kNumber, kNumber},
                                         CheckCase{"1e-999", kRange, kOver},
                                         CheckCase{"-3", kRange, kOver},
                                         CheckCase{".5", kRange, std::nullopt},
                                         CheckCase{"", kNumber, kNumber},
                                         CheckCase{"1.2.3", kNumber, kNumber},
                                         CheckCase{"inf", kNumber, kNumber},
                                         CheckCase{"0x10", kNumber, kNumber},
                                         CheckCase{"5e", kNumber, kNumber},
                                         CheckCase{"- 5", kNumber, kNumber}));

TEST_P(InputChecks, GiveTheMessageTheFormShows) {
    EXPECT_EQ(CheckIntegerText(GetParam().text, 1, 100), GetParam().integer_1_100) << GetParam().text;
    EXPECT_EQ(CheckOverText(GetParam().text, 0), GetParam().over_0) << GetParam().text;
}

// Limits are printed in their shortest form: 0.5, 1.25, and 1e10 written out in full.
TEST(InputChecks, LimitsAppearInTheirStandardTextForm) {
    EXPECT_EQ(CheckRangeText("7", 0.5, 1.25), "0.5以上、1.25以下の数値を入力してください。");
    EXPECT_EQ(CheckRangeText("1.25", 0.5, 1.25), std::nullopt);
    EXPECT_EQ(CheckRangeText("x", 0.5, 1.25), kNumber);
    EXPECT_EQ(CheckOverText("-1", -0.001), "-0.001より大きい数値を入力してください。");
    EXPECT_EQ(CheckNumericText("-12.5e-1"), std::nullopt);
    // A comma is not taken as a decimal point.
    EXPECT_EQ(CheckNumericText("12,5"), kNumber);
    // A whole number beyond the 32-bit range is refused even inside the given range.
    EXPECT_EQ(CheckIntegerText("3000000000", 0, 1e10), "0以上、10000000000以下の数値を入力してください。");
    EXPECT_EQ(ParseNumericText(" -0.25 "), -0.25);
}

}  // namespace
}  // namespace murtesk
