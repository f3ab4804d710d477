// Measurements and their parts: the measuring condition, the per-band statistics record, the
// channel record with its migrations.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "model/band_lcalc_info.h"
#include "model/ch_measure.h"
#include "model/measure.h"
#include "model/measure_condition.h"
#include "model/shared_procedures.h"
#include "platform/dates.h"
#include "old_layouts.h"
#include "record_bytes.h"
#include "stats_fixture.h"

namespace murtesk {
namespace {

using testing::Bytes;
using testing::ExpectRoundTrip;
using testing::ReadAll;
using testing::WrittenBytes;

// A default condition of 30 seconds already counts as one minute. With MeasTimeHour 25, both the
// minute and second totals are taken from the hours: 25*60 = 1500 and 25*3600 = 90000.
TEST(MeasureCondition, MeasuringTime) {
    CMeasureCondition c;
    EXPECT_EQ(c.getMeasTimeSec(), 30);
    EXPECT_EQ(c.getMeasTimeMin(), 1);
    EXPECT_EQ(platform::FormatDisplayDate(c.getEndDate(platform::DateFromParts(2024, 1, 1))), "2024/01/01 00:00:30");
    c.MeasTimeHour = 25;
    c.MeasTimeSec = 0;
    EXPECT_EQ(c.getMeasTimeMin(), 1500);
    EXPECT_EQ(c.getMeasTimeSec(), 90000);
    // 25 hours from 23:00 cross the test year's leap day and end at midnight two calendar days on.
    EXPECT_EQ(platform::FormatDisplayDate(c.getEndDate(platform::DateFromParts(2024, 2, 28, 23))),
              "2024/03/01 00:00:00");
}

TEST(MeasureCondition, RecordHoldsAFixedValueAndIgnoresCommentsInComparison) {
    CMeasureCondition c;
    c.MeasTimeMin = 5;
    c.InHz = 48000.0;
    c.Account = "ab";
    c.Account2 = "表";
    EXPECT_EQ(WrittenBytes(c),
              Bytes().magic().i16(0).i16(5).i16(30).f64(48000.0).f64(10.0).text(2, "ab").text(1, "\x95\x5C").str());
    EXPECT_EQ(WrittenBytes(CMeasureCondition{}).size(), 34u);
    ExpectRoundTrip(c);
    // Whatever the file holds in the fixed place is passed over.
    CMeasureCondition r;
    // The file's values fill the fields, except the fixed double, which is -7.0 here.
    ASSERT_TRUE(ReadAll(Bytes().magic().i16(1).i16(2).i16(3).f64(8000.0).f64(-7.0).text(0, "").text(0, ""), r));
    EXPECT_EQ(r.MeasTimeSec, 3);
    // Bytes 18 to 25 are the fixed double. Writing the read record puts 10.0 back there, not the
    // -7.0 that was read.
    EXPECT_EQ(WrittenBytes(r).substr(18, 8), Bytes().f64(10.0).str());

    CMeasureCondition other = c;
    other.Account = "x";
    other.Account2 = "";
    // Comparison passes over both account texts but not InHz.
    EXPECT_TRUE(other.IsMeEqualTo(c));
    other.InHz = 44100.0;
    EXPECT_FALSE(other.IsMeEqualTo(c));
}

class MeasureRecords : public testing::ScratchProject {
protected:
    // The fixed clock makes a new channel's X axis start at kFixedNow, as checked in
    // NewChannelAxes.
    platform::ScopedClock clock_{testing::kFixedNow};
};

TEST_F(MeasureRecords, BandRecordDefaultsComparisonAndTruncatedLists) {
    // Both writing and reading use the 7.1.0 layout for this test.
    ScopedFileVersion version({7, 1, 0});
    CBandLCalcInfo fresh(context_);
    CBandLCalcInfo read(context_);
    ASSERT_TRUE(ReadAll(WrittenBytes(fresh), read));
    EXPECT_EQ(read.OverLevel, 75.0);
    EXPECT_EQ(read.Scopes.count() + read.LEScopes.count() + read.LevelOverScopes.count() + read.MarkScopes.count(), 0);

    CBandLCalcInfo band(context_);
    band.Scopes = testing::MakeScopes({{1, 10}, {20, 30}});
    band.LEScopes = testing::MakeScopes({{5, 6}});
    band.LevelOverScopes = testing::MakeScopes({{7, 9}});
    band.MarkScopes = testing::MakeScopes({{40, 50}, {60, 70}});
    band.OverLevel = 82.5;
    band.AllLCalc.Lmax = 91.25;
    band.LCalc.LmaxPos = 17;
    ExpectRoundTrip(band, CBandLCalcInfo(context_));

    // A mark list cut short: the read fails, everything before it holds the file's values.
    const std::string bytes = WrittenBytes(band);
    CBandLCalcInfo cut(context_);
    // Cutting three bytes breaks the last list, so the read fails. The fields read before that
    // point must still hold the file's values.
    EXPECT_FALSE(ReadAll(bytes.substr(0, bytes.size() - 3), cut));
    EXPECT_TRUE(cut.Scopes.IsMeEqualTo(band.Scopes));
    EXPECT_TRUE(cut.AllLCalc.IsMeEqualTo(band.AllLCalc));
    EXPECT_TRUE(cut.LCalc.IsMeEqualTo(band.LCalc));
    EXPECT_TRUE(cut.LevelOverScopes.IsMeEqualTo(band.LevelOverScopes));
    EXPECT_EQ(cut.OverLevel, 82.5);

    CBandLCalcInfo near = band;
    near.OverLevel = 82.500001;
    // A difference in the sixth decimal already makes the records unequal, so the comparison is
    // exact.
    EXPECT_FALSE(near.IsMeEqualTo(band));
}

TEST_F(MeasureRecords, NewChannelAxes) {
    const CChMeasure ch(context_);
    EXPECT_TRUE(ch.CalcXYAxis.XAxisMin.IsDate());
    EXPECT_EQ(ch.CalcXYAxis.XAxisMin.AsDouble(), testing::kFixedNow);
    EXPECT_EQ(ch.CalcXYAxis.getXWidthSec(), 600);
    EXPECT_EQ(ch.HzYAxis.YAxisMax, 100.0);
    EXPECT_EQ(ch.HzYAxis.YAxisMin, 30.0);
    EXPECT_EQ(ch.HzYAxis.XAxisUnit, 1);
}

struct GrowthCase {
    FileVersion version;
    std::int16_t oct1or3;
    int bands;
    int bandsAfter;
    // The first four fields are: the layout the old bytes are written in, the band mode, the bands
    // written and the bands expected after the read.
    int fresh;  // fresh slots inserted from slot 3 on
};

class ChannelMigration : public MeasureRecords, public ::testing::WithParamInterface<GrowthCase> {};

TEST_P(ChannelMigration, OldBandListsGrowAndAxesFollowTheVersion) {
    const GrowthCase g = GetParam();
    CChMeasure ch(context_);
    ch.ChMeasureCondition.oct1or3 = g.oct1or3;
    ch.LevelData.SaveFileName = "24-3-5-7_8_9ch1.lvl";
    ch.HzYAxis.YAxisMax = 120.0;
    ch.HzYAxis.XAxisUnit = 0;
    for (int i = 0; i < g.bands; ++i) ch.BandLCalcInfos.AddNew().OverLevel = 100.0 + i;
    const std::string bytes = testing::OldChannelBytes(ch, g.version);

    ScopedFileVersion version(g.version);
    CChMeasure read(context_);
    // Set beforehand so that a layout without a band axis can be shown to leave the axis's other
    // fields as they were.
    read.HzYAxis.Lx = 42;
    ASSERT_TRUE(ReadAll(bytes, read));
    ASSERT_EQ(read.BandLCalcInfos.count(), g.bandsAfter);
    const bool hasHzAxis = testing::HasBandAxis(g.version);
    // When the layout has no band axis, only YAxisMax and XAxisUnit are reset, to 100 and 1.
    EXPECT_EQ(read.HzYAxis.YAxisMax, hasHzAxis ? 120.0 : 100.0);
    EXPECT_EQ(read.HzYAxis.YAxisMin, 30.0);
    EXPECT_EQ(read.HzYAxis.XAxisUnit, hasHzAxis ? 0 : 1);
    if (!hasHzAxis) {
        EXPECT_EQ(read.HzYAxis.Lx, 42);  // the rest of the axis is left as it was
    }
    EXPECT_EQ(read.BandLCalcInfos.Item(1).OverLevel, 100.0);
    EXPECT_EQ(read.BandLCalcInfos.Item(2).OverLevel, 101.0);
    for (int k = 3; k < 3 + g.fresh; ++k) {
        EXPECT_EQ(read.BandLCalcInfos.Item(k).OverLevel, 75.0) << k;
        EXPECT_EQ(read.BandLCalcInfos.Item(k).Scopes.count(), 0);
    }
    // Slots after the inserted ones hold the written bands shifted by fresh. With one fresh slot,
    // slot 4 holds the third band written, 102.0.
    for (int k = 3 + g.fresh; k <= g.bandsAfter; ++k) {
        EXPECT_EQ(read.BandLCalcInfos.Item(k).OverLevel, 100.0 + (k - 1 - g.fresh)) << k;
    }
    EXPECT_EQ(read.LevelData.SaveFileName, "24-3-5-7_8_9ch1.lvl");
}

INSTANTIATE_TEST_SUITE_P(Versions, ChannelMigration,
                         ::testing::Values(GrowthCase{{2, 9, 9}, 1, 16, 17, 1}, GrowthCase{{2, 0, 0}, 3, 44, 47, 3},
                                           GrowthCase{{2, 9, 9}, 1, 17, 17, 0}, GrowthCase{{2, 9, 9}, 3, 16, 16, 0},
                                           GrowthCase{{3, 0, 0}, 1, 16, 16, 0}, GrowthCase{{3, 1, 9}, 3, 47, 47, 0},
                                           GrowthCase{{3, 2, 0}, 1, 17, 17, 0}, GrowthCase{{7, 1, 0}, 3, 44, 44, 0}));

}  // namespace
}  // namespace murtesk
