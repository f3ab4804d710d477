// A video assigned through the real converter "ffmpeg" and the video library as the program binds it: clips of
// the sample tool, each picture showing its frame number, come out with every picture at its own time (the
// first at 0, none doubled or dropped, read back by the ffmpeg program itself) and their streams kept when they
// play as they are; a file of sound only and one still picture are refused; a source cut short is told by both lengths; a converter
// cut short by a file-size limit leaves the old video and says so.
#include "calc_fixture.h"
#include "video_clips.h"

#include <sys/resource.h>
#include <sys/wait.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace murtesk::testing {
namespace {

using samples::VideoContainer;

std::string Output(const std::string& command) {
    std::string text;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[65536];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
        ::pclose(pipe);
    }
    return text;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// The frame numbers of the pictures a player shows at 0, 1/fps, 2/fps … (the ffmpeg program fills the
// times a file leaves empty with the picture before, as a player shows it).
std::vector<std::int32_t> PictureNumbers(const fs::path& video, int width, int height) {
    const std::string bgra = Output("ffmpeg -nostdin -v error -i " + Quoted(video) +
                                    " -map 0:v:0 -fps_mode cfr -f rawvideo -pix_fmt bgra -");
    const std::size_t size = static_cast<std::size_t>(width) * height * 4;
    std::vector<std::int32_t> numbers;
    for (std::size_t at = 0; at + size <= bgra.size(); at += size) {
        numbers.push_back(samples::readFrameNumber(reinterpret_cast<const std::uint8_t*>(bgra.data() + at), width * 4,
                                                   width, height));
    }
    return numbers;
}

std::string VideoCodec(const fs::path& video) {
    std::string codec = Output("ffprobe -v error -select_streams v:0 -show_entries stream=codec_name -of csv=p=0 " +
                               Quoted(video));
    while (!codec.empty() && (codec.back() == '\n' || codec.back() == '\r')) codec.pop_back();
    return codec;
}

class VideoConversion : public CalcScreenTest {
protected:
    VideoConversion() {
        ::setenv("MURTESK_AUDIO", "null", 1);
        AddMeasure(120, {ChannelSpec{3, 10.0, 1200}}, platform::DateFromParts(2024, 3, 5, 9, 7, 3));
        Show(1);
        ui.ClearTranscript();
        fs::create_directories(folder / "RecWav");
    }
    void Assign(const fs::path& source) {
        ui.ChooseNext(source.string());
        ui.OnModal("frmVideoConvert", [](platform::Form&) {});
        calc.mnuVideoFile_Click();
    }
    // The sample tool's numbered sixty: 160 × 120, 30 pictures a second for 2 s (H.264 coded fast).
    static bool WriteNumbered(const fs::path& path, VideoContainer container) {
        samples::VideoClipOptions options;
        options.container = container;
        options.width = 160;
        options.height = 120;
        options.fps = 30;
        options.seconds = 2.0;
        options.x264Preset = "fast";
        return samples::writeVideoClip(path.string(), options);
    }
    // The files each of `commands` writes (its output's name added at its end) joined end to end into `joined`, as
    // users join camera files.
    void Join(std::initializer_list<std::string> commands, const fs::path& joined) {
        std::string bytes;
        for (const std::string& command : commands) {
            const fs::path part = folder / "part";
            const std::string line = command + " " + Quoted(part);
            ASSERT_EQ(std::system(line.c_str()), 0) << line;
            bytes += ReadFile(part);
            fs::remove(part);
        }
        std::ofstream(joined, std::ios::binary) << bytes;
    }
    // The assignment is told done, and the AVI shows the sixty in order.
    void ExpectTheSixtyInOrder() {
        EXPECT_EQ(ui.MessageTexts(), std::vector<std::string>{"動画ファイルの割り当てが完了しました。"});
        std::vector<std::int32_t> expected(60);
        for (std::int32_t i = 0; i < 60; ++i) expected[static_cast<std::size_t>(i)] = i;
        EXPECT_EQ(PictureNumbers(video, 160, 120), expected);
    }
    fs::path video = folder / "RecWav" / "24-3-5-9_7_3.avi";
};

struct Clip {
    const char* name;
    VideoContainer container;
    const char* extension;
    const char* codec;  // of the assigned video
    // Null: the sample tool's clip as it is. Else the ffmpeg program's options for each half of it (pictures 0 to 29
    // and 30 to 59), coded as a file of its own whose clock starts anew, and the two joined end to end as users join
    // camera files: each picture's time is its place in the file.
    const char* joined = nullptr;
};

class Conversion : public VideoConversion, public ::testing::WithParamInterface<Clip> {};

TEST_P(Conversion, KeepsEveryPictureAtItsOwnTimeAndTheStreamsThatPlay) {
    const fs::path source = folder / (std::string("clip") + GetParam().extension);
    ASSERT_TRUE(WriteNumbered(source, GetParam().container));
    if (GetParam().joined != nullptr) {
        const fs::path numbered = folder / "numbered.mp4";
        fs::rename(source, numbered);
        const std::string ffmpeg = "ffmpeg -nostdin -v error -y -i " + Quoted(numbered) + " ";
        ASSERT_NO_FATAL_FAILURE(
            Join({ffmpeg + "-vf trim=end_frame=30 -af atrim=end=1 " + GetParam().joined,
                  ffmpeg + "-vf trim=start_frame=30,setpts=PTS-STARTPTS -af atrim=start=1,asetpts=PTS-STARTPTS " +
                      GetParam().joined},
                 source));
    }

    Assign(source);

    ExpectTheSixtyInOrder();
    EXPECT_EQ(VideoCodec(video), GetParam().codec);
}

INSTANTIATE_TEST_SUITE_P(Clips, Conversion,
                         ::testing::Values(Clip{"CameraMp4", VideoContainer::H264AacMp4, ".mp4", "mpeg4"},
                                           Clip{"Mpeg4Avi", VideoContainer::Mpeg4Mp3Avi, ".avi", "mpeg4"},
                                           Clip{"MjpegAviKeptAsItIs", VideoContainer::MjpegPcmAvi, ".avi", "mjpeg"},
                                           Clip{"BareH264", VideoContainer::H264Raw, ".h264", "mpeg4"},
                                           Clip{"JoinedTs", VideoContainer::H264AacMp4, ".ts", "mpeg4",
                                                "-c:v libx264 -preset fast -c:a ac3 -f mpegts"},
                                           Clip{"JoinedProgramStream", VideoContainer::H264AacMp4, ".mpg", "mpeg4",
                                                "-c:v mpeg2video -g 12 -bf 2 -c:a mp2 -f mpeg -packetsize 256"}),
                         [](const ::testing::TestParamInfo<Clip>& info) { return info.param.name; });

// Two recordings joined end to end, each a part of the numbered sixty coded by the ffmpeg program with its own clock
// (from 1.4 s) and its sound 0.1 s after its pictures: the AVI shows the sixty in order, and the second recording's
// sound starts 0.1 s after its first picture, as the video library plays it.
// Former bug: a first recording without sound (one picture, its clock at 101.4 s, so far above the second's that
// the library takes the second's times for ones that went round the 33-bit clock) gave an AVI without sound.
struct SoundJoin {
    const char* name;
    const char* first;  // the first recording's pictures (the trim filter's end) and clock
    bool firstSound;
    int split;  // the second recording's first picture
};

class SoundJoins : public VideoConversion, public ::testing::WithParamInterface<SoundJoin> {};

TEST_P(SoundJoins, KeepTheSecondRecordingsSoundAgainstItsPictures) {
    const fs::path numbered = folder / "numbered.avi";
    ASSERT_TRUE(WriteNumbered(numbered, VideoContainer::Mpeg4Mp3Avi));
    const std::string split = std::to_string(GetParam().split);
    const auto recording = [&](const std::string& options) {
        return "ffmpeg -nostdin -v error -y -i " + Quoted(numbered) +
               " -itsoffset 0.1 -f lavfi -i sine=d=0.8:r=44100 -map 0:v " + options +
               " -c:v libx264 -preset fast -c:a ac3 -f mpegts";
    };
    const fs::path source = folder / "joined.ts";
    ASSERT_NO_FATAL_FAILURE(
        Join({recording(std::string(GetParam().firstSound ? "-map 1:a" : "") + " -vf trim=end_frame=" + split +
                        ",setpts=PTS-STARTPTS " + GetParam().first),
              recording("-map 1:a -vf trim=start_frame=" + split + ",setpts=PTS-STARTPTS")},
             source));

    Assign(source);

    ExpectTheSixtyInOrder();
    // The AVI's sound, one channel at 44.1 kHz: where the second recording's sine starts after the join. The
    // sound decoded across a join has a burst of some 250 samples there (the decoder's overlap with the frame
    // before); the sine is sound that holds: some of every 10 samples of its next 20 ms pass 100, as the sine
    // at 1/8 of full scale does.
    const std::string pcm =
        Output("ffmpeg -nostdin -v error -i " + Quoted(video) + " -map 0:a:0 -f s16le -ac 1 -ar 44100 -");
    std::vector<std::int16_t> sound(pcm.size() / 2);
    std::memcpy(sound.data(), pcm.data(), sound.size() * 2);
    const auto loud = [&](std::size_t from) {
        for (std::size_t at = from; at < from + 10; ++at)
            if (std::abs(sound[at]) > 100) return true;
        return false;
    };
    const std::size_t join = static_cast<std::size_t>(GetParam().split) * 44100 / 30;
    std::size_t start = join;
    for (; start + 882 <= sound.size(); ++start) {
        bool holds = std::abs(sound[start]) > 100;
        for (std::size_t from = start; holds && from < start + 882; from += 10) holds = loud(from);
        if (holds) break;
    }
    ASSERT_LT(start + 882, sound.size()) << "no sound after the join";
    // The sine's second sample passes 100; a picture is 33 ms.
    EXPECT_NEAR(static_cast<double>(start - join) / 44100, 0.1, 0.001);
}

INSTANTIATE_TEST_SUITE_P(
    Recordings, SoundJoins,
    ::testing::Values(SoundJoin{"BothWithSound", "", true, 30},
                      SoundJoin{"TheFirstWithoutSoundItsClockFarAbove", "-output_ts_offset 100", false, 1}),
    [](const ::testing::TestParamInfo<SoundJoin>& info) { return info.param.name; });

// A file of sound only plays, as a black picture: it is refused before the converter or the copy could put it
// in the video's place.
TEST_F(VideoConversion, AFileOfSoundOnlyIsRefusedAndTheVideoStays) {
    samples::VideoClipOptions options;
    const fs::path old = folder / "old.avi";
    ASSERT_TRUE(samples::writeVideoClip(old.string(), options));
    Assign(old);
    ASSERT_EQ(ui.MessageTexts(), std::vector<std::string>{"動画ファイルの割り当てが完了しました。"});
    const std::string before = ReadFile(video);
    options.container = VideoContainer::H264AacMp4;
    options.video = false;
    const fs::path sound = folder / "sound.mp4";
    ASSERT_TRUE(samples::writeVideoClip(sound.string(), options));
    ui.ClearTranscript();

    Assign(sound);

    EXPECT_EQ(ReadFile(video), before);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder / "RecWav")) names.push_back(entry.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"24-3-5-9_7_3.avi"});
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_EQ(ui.Messages()[0].Text, "この動画ファイルには表示できる映像がないので,割り当てられません.");
    EXPECT_EQ(ui.Messages()[0].Title, "入力訂正情報");
    EXPECT_FALSE(ui.Busy());
}

// One still picture plays, and its length (0, or one picture's) says nothing: an image file, or a video of one
// picture, even with sound, is refused before anything could take the video's place or set its counts aside.
struct StillPicture {
    const char* name;
    const char* ffmpeg;  // the ffmpeg program's arguments before the file's name
    const char* extension;
};

class StillPictures : public VideoConversion, public ::testing::WithParamInterface<StillPicture> {};

TEST_P(StillPictures, AreRefusedAndTheVideoWithItsCountsStays) {
    samples::VideoClipOptions options;
    const fs::path old = folder / "old.avi";
    ASSERT_TRUE(samples::writeVideoClip(old.string(), options));
    Assign(old);
    ASSERT_EQ(ui.MessageTexts(), std::vector<std::string>{"動画ファイルの割り当てが完了しました。"});
    const std::string before = ReadFile(video);
    std::ofstream(folder / "RecWav" / "24-3-5-9_7_3.car") << "counts";
    const fs::path still = folder / (std::string("still") + GetParam().extension);
    ASSERT_EQ(std::system(("ffmpeg -nostdin -v error -y " + std::string(GetParam().ffmpeg) + " " + Quoted(still)).c_str()),
              0);
    ui.ClearTranscript();

    Assign(still);

    EXPECT_EQ(ReadFile(video), before);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder / "RecWav")) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"24-3-5-9_7_3.avi", "24-3-5-9_7_3.car"}));
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_EQ(ui.Messages()[0].Text, "この動画ファイルの映像は1枚の静止画なので,割り当てられません.");
    EXPECT_EQ(ui.Messages()[0].Title, "入力訂正情報");
    EXPECT_EQ(ui.Messages()[0].Icon, platform::MsgIcon::Information);
    EXPECT_FALSE(ui.Busy());
}

INSTANTIATE_TEST_SUITE_P(
    Files, StillPictures,
    ::testing::Values(
        StillPicture{"Png", "-f lavfi -i testsrc=size=320x240:rate=25:duration=0.04", ".png"},
        StillPicture{"Jpeg", "-f lavfi -i testsrc=size=320x240:rate=25:duration=0.04", ".jpg"},
        StillPicture{"OnePictureAndTwentySecondsOfSound",
                     "-f lavfi -i testsrc=size=320x240:rate=25:duration=0.04 -f lavfi -i sine=d=20 -c:v libx264 -c:a aac",
                     ".mp4"}),
    [](const ::testing::TestParamInfo<StillPicture>& info) { return info.param.name; });

// A camera's MP4 with its index at the front (faststart), cut at half as by a broken-off copy: the index still
// declares the whole length, the converter ends well with what the file holds, and the message says how long
// the video is against the declared length.
TEST_F(VideoConversion, AConversionMuchShorterThanItsSourceSaysBothLengths) {
    samples::VideoClipOptions options;
    options.container = VideoContainer::H264AacMp4;
    options.width = 160;
    options.height = 120;
    options.fps = 20;
    options.seconds = 6.0;
    options.keyframeInterval = 20;
    options.x264Preset = "fast";
    const fs::path clip = folder / "clip.mp4";
    const fs::path source = folder / "cut.mp4";
    ASSERT_TRUE(samples::writeVideoClip(clip.string(), options));
    ASSERT_EQ(
        std::system(("ffmpeg -nostdin -v error -i " + Quoted(clip) + " -c copy -movflags +faststart " + Quoted(source))
                        .c_str()),
        0);
    fs::resize_file(source, fs::file_size(source) / 2);

    Assign(source);

    // The length the player gives is the AVI's pictures at 20 a second.
    const std::string frames = Output(
        "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
        "stream=nb_read_frames -of csv=p=0 " +
        Quoted(video));
    const double seconds = std::stod(frames) / 20.0;
    ASSERT_GT(seconds, 1.0);
    ASSERT_LT(seconds, 4.5);
    ASSERT_EQ(ui.Messages().size(), 1u);
    const std::string& text = ui.Messages()[0].Text;
    const std::string head = "動画ファイルの割り当てが完了しました.\r\n但し,割り当てた動画の長さは";
    const std::string tail = "秒で,元の動画ファイルが示す長さ6.0秒より短くなっています.";
    ASSERT_EQ(text.substr(0, head.size()), head) << text;
    ASSERT_GT(text.size(), head.size() + tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << text;
    const std::string shown = text.substr(head.size(), text.size() - head.size() - tail.size());
    EXPECT_NEAR(std::stod(shown), seconds, 0.15) << shown;  // one picture and the rounding to a tenth
}

TEST_F(VideoConversion, AConverterCutShortByAFileSizeLimitLeavesTheOldVideoAndSaysSo) {
    samples::VideoClipOptions options;
    options.seconds = 4.0;
    const fs::path old = folder / "old.avi";
    const fs::path source = folder / "new.mp4";
    options.container = VideoContainer::Mpeg4Mp3Avi;
    ASSERT_TRUE(samples::writeVideoClip(old.string(), options));
    Assign(old);
    ASSERT_EQ(ui.MessageTexts(), std::vector<std::string>{"動画ファイルの割り当てが完了しました。"});
    const std::string before = ReadFile(video);
    options.container = VideoContainer::H264AacMp4;
    options.seconds = 8.0;
    ASSERT_TRUE(samples::writeVideoClip(source.string(), options));
    ui.ClearTranscript();

    // Files may grow to a tenth of the new video, as on a nearly full disk; the converter inherits the limit.
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    rlimit limited = saved;
    limited.rlim_cur = fs::file_size(source) / 10;
    ::setrlimit(RLIMIT_FSIZE, &limited);
    Assign(source);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, SIG_DFL);

    EXPECT_EQ(ReadFile(video), before);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder / "RecWav")) names.push_back(entry.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"24-3-5-9_7_3.avi"});
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_EQ(ui.Messages()[0].Text, "動画ファイルの割り当てに失敗しました.\r\n"
                                     "「ffmpeg」の変換が途中で終了しました(シグナル 25).\r\n"
                                     "元の動画ファイルはそのまま残っています.");
}

}  // namespace
}  // namespace murtesk::testing
