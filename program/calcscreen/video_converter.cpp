#include "video_converter.h"

#include "platform/dates.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string_view>

namespace murtesk {

namespace {

namespace fs = std::filesystem;

constexpr const char* kConverterUnplayable = "「ffmpeg」の変換結果が再生できませんでした.";
constexpr const char* kConverterMissing = "「ffmpeg」がインストールされていません.";
// How long the assignment waits for the converter's progress or end between event passes.
constexpr int kConverterLookMs = 50;
// How long a cancelled converter may take to end before it is killed.
constexpr int kConverterEndGraceMs = 2000;

// A time in seconds for the converter's expressions, to the microsecond.
std::string Seconds(std::int64_t us) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", static_cast<double>(us) / 1e6);
    return text;
}

// The expression of a stream's time on the video library's one time line (kinemo.h,
// GetVideoClockRestarts): its own time (from the file's start) plus the shift of the recording it
// belongs to, which the restarts counted so far tell (`first` that of the recording before the
// first restart). The stream's clock restarts where its time goes back, or on by more than 10 s,
// from the last one it had (kept in the expression's own variables: 0 the restarts, 1 that time,
// 2 whether there was one, 3 the time itself). A picture of no time follows the one before by one
// picture period, as the library shows it.
// The library reads a transport or program stream's 33-bit clock as its reader mends a clock that
// went round: times more than 60 s below the first stream's first one are taken to lie a whole round
// (2^33 / 90 kHz) later. The converter takes that back for a stream whose first packet lies more
// than half a round after the file's start, as long as its packets do (the sound of a recording
// after a first one without sound whose clock lies far above): those times then lie more than 60 s
// below the file's start, where none of the library's lies, and go a round up again here.
std::string OneTimeLine(const std::vector<std::int64_t>& shifts, std::int64_t first, bool pictures) {
    std::string shift = Seconds(first);
    std::int64_t before = first;
    for (std::size_t k = 0; k < shifts.size(); ++k) {
        shift += "+(" + Seconds(shifts[k] - before) + ")*gte(ld(0)," + std::to_string(k + 1) + ")";
        before = shifts[k];
    }
    constexpr std::int64_t kRoundUs = (std::int64_t{1} << 33) * 100 / 9;  // 2^33 ticks of 90 kHz, in microseconds
    const std::string onLine = "st(3,PTS+(" + Seconds(kRoundUs) +
                               ")*lt(PTS*TB,-60)/TB);st(0,ld(0)+ld(2)*(lt(ld(3),ld(1))+gt(ld(3)-ld(1),10/TB)));"
                               "st(1,ld(3));st(2,1);ld(3)+(" +
                               shift + ")/TB";
    if (!pictures) return "asetpts='" + onLine + "'";
    return "setpts='if(isnan(PTS),PREV_OUTPTS+1/(FRAME_RATE*TB)," + onLine + ")'";
}

// The converter's command line: the first video and sound streams of `source` into the AVI file
// `target`, copied as they are or coded anew (MPEG-4 video at a fine quantiser, 16-bit PCM sound,
// which has no coder delay to shift the pictures by). Every picture keeps its own time: none is
// doubled or dropped and the first shows at 0. A source whose clock `restarts` is put on the video
// library's one time line, and its sound filled with silence or cut where one recording meets the
// next, so that it keeps its place against the pictures in the AVI file, whose sound has no times;
// the converter's own mending of such jumps is left off (-copyts), as it moves both streams by
// what the first to see a jump saw, once for each stream. The progress goes to the standard output
// as "key=value" lines.
std::vector<std::string> ConverterArgs(const std::string& source, const std::string& target, bool copy,
                                       const ClockRestarts& restarts) {
    std::vector<std::string> args = {"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y"};
    if (restarts.any()) {
        for (const char* a : {"-copyts", "-start_at_zero"}) args.emplace_back(a);
    }
    for (const std::string& a : {std::string("-i"), source, std::string("-map"), std::string("0:v:0"),
                                 std::string("-map"), std::string("0:a:0?")}) {
        args.push_back(a);
    }
    const std::vector<std::string> coding =
        copy ? std::vector<std::string>{"-c", "copy"}
             : std::vector<std::string>{"-c:v", "mpeg4", "-q:v", "2", "-c:a", "pcm_s16le"};
    args.insert(args.end(), coding.begin(), coding.end());
    if (restarts.any()) {
        for (const std::string& a :
             {std::string("-vf"), OneTimeLine(restarts.pictures, 0, true), std::string("-af"),
              OneTimeLine(restarts.sound, restarts.soundStart, false) +
                  ",aresample=async=1:min_hard_comp=0.01:first_pts=0"}) {
            args.push_back(a);
        }
    }
    for (const char* a :
         {"-fps_mode", "passthrough", "-avoid_negative_ts", "disabled", "-progress", "pipe:1", "-nostats"}) {
        args.emplace_back(a);
    }
    args.push_back(target);
    return args;
}

// Whether the file is an AVI file (its first bytes "RIFF", a length, "AVI "): its streams go into
// the new AVI file as they are. Streams of other containers are coded anew, since an AVI file has
// no times of its own for pictures shown out of their coded order.
bool IsAviFile(const std::string& path) {
    char head[12] = {};
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    const bool whole = std::fread(head, 1, sizeof head, file) == sizeof head;
    std::fclose(file);
    return whole && std::string_view(head, 4) == "RIFF" && std::string_view(head + 8, 4) == "AVI ";
}

// The converter's time in its progress lines ("out_time_us=…"), the last one given; nothing before it says.
std::optional<std::int64_t> ConverterTime(const std::string& output) {
    static constexpr std::string_view kKey = "out_time_us=";
    std::size_t at = output.rfind(kKey);
    while (at != std::string::npos) {
        if (at == 0 || output[at - 1] == '\n') {
            const char* begin = output.c_str() + at + kKey.size();
            char* end = nullptr;
            const long long us = std::strtoll(begin, &end, 10);
            if (end != begin && (*end == '\n' || *end == '\r')) return us / 1000;
        }
        if (at == 0) break;
        at = output.rfind(kKey, at - 1);
    }
    return std::nullopt;
}

bool IsRegularFile(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(path, ec);
}

// A file's last change as "yymmddhhnnss" (now when it cannot be examined).
std::string ModifiedCompactDate(const std::string& path) {
    struct stat st {};
    std::time_t when = std::time(nullptr);
    if (::stat(path.c_str(), &st) == 0) when = st.st_mtime;
    std::tm local{};
    localtime_r(&when, &local);
    return platform::FormatCompactDate(platform::DateFromParts(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                                               local.tm_hour, local.tm_min, local.tm_sec));
}

ConverterRun RunConverter(platform::UiServices& ui, platform::ProcessRunner& runner,
                          const std::vector<std::string>& argv, std::int32_t lengthMs, frmVideoConvert& window) {
    const std::unique_ptr<platform::RunningProcess> process = runner.Start(argv);
    if (!process) return {ConverterEnd::NotFound, 0, {}};
    std::string output;
    for (;;) {
        if (const std::optional<platform::ProcessOutcome> outcome = process->Wait(kConverterLookMs, output)) {
            if (outcome->kind == platform::ProcessOutcome::Kind::Exited && outcome->exitCode == 0) {
                return {ConverterEnd::Converted, 0, {}};
            }
            if (outcome->kind == platform::ProcessOutcome::Kind::Exited) {
                return {ConverterEnd::Failed, outcome->exitCode, {}};
            }
            return {ConverterEnd::Signalled, outcome->exitCode, {}};
        }
        if (const std::optional<std::int64_t> doneMs = ConverterTime(output)) window.ShowProgress(*doneMs, lengthMs);
        // Only the last lines matter.
        if (output.size() > 4096) output.erase(0, output.size() - 1024);
        ui.DoEvents();
        if (window.CancelRequested()) {
            process->End(kConverterEndGraceMs);
            return {ConverterEnd::Cancelled, 0, {}};
        }
    }
}

}  // namespace

ConverterRun ConvertVideo(platform::UiServices& ui, platform::Form& owner, platform::ProcessRunner& runner,
                          const PlayTest& plays, const std::string& source, const std::string& target,
                          std::int32_t lengthMs, const ClockRestarts& restarts) {
    const fs::path folder = fs::path(target).parent_path();
    const std::string converted = platform::UnusedFileName(folder.string(), fs::path(target).stem().string(), ".avi");
    ConverterRun run;
    frmVideoConvert progress(ui, [&](frmVideoConvert& window) {
        // An AVI file's own streams when the player takes them as they are; else coded anew, finely.
        for (const bool copy : {true, false}) {
            if (copy && (!IsAviFile(source) || restarts.any())) continue;
            run = RunConverter(ui, runner, ConverterArgs(source, converted, copy, restarts), lengthMs, window);
            if (run.end == ConverterEnd::Converted) {
                const std::optional<std::int32_t> length =
                    IsRegularFile(converted) ? plays(converted) : std::optional<std::int32_t>();
                run.end = length ? ConverterEnd::Converted : ConverterEnd::Unplayable;
                run.lengthMs = length.value_or(0);
            }
            if (run.end == ConverterEnd::Converted || run.end == ConverterEnd::Cancelled ||
                run.end == ConverterEnd::NotFound) {
                break;
            }
        }
    });
    // The normal pointer over the progress window, whose Cancel is for clicking.
    ui.SetBusy(false);
    ui.ShowModal(progress, &owner);
    ui.SetBusy(true);
    std::error_code ec;
    if (run.end == ConverterEnd::Converted) {
        run.file = converted;
    } else {
        fs::remove(converted, ec);
    }
    return run;
}

std::string ConverterReason(const ConverterRun& run) {
    switch (run.end) {
    case ConverterEnd::NotFound: return kConverterMissing;
    case ConverterEnd::Failed: return "「ffmpeg」の変換が失敗しました(終了コード " + std::to_string(run.code) + ").";
    case ConverterEnd::Signalled:
        return "「ffmpeg」の変換が途中で終了しました(シグナル " + std::to_string(run.code) + ").";
    case ConverterEnd::Unplayable: return kConverterUnplayable;
    default: return {};
    }
}

bool InstallVideo(const std::string& ready, const std::string& target, std::vector<platform::FileMove>& aside) {
    // The counts of the old video are not the new video's: they stay beside it under names of
    // their own, dated by the old video, and the new video starts with none.
    const std::string stem = target.substr(0, target.size() - 4);
    const std::string dated = "_old" + ModifiedCompactDate(PathTaken(target) ? target : stem + ".car");
    for (const char* extension : {".car", ".kmh"}) {
        if (!PathTaken(stem + extension)) continue;
        std::string to = stem + dated + extension;
        for (int n = 2; PathTaken(to); ++n) to = stem + dated + "-" + std::to_string(n) + extension;
        aside.push_back({stem + extension, to});
    }
    if (!platform::RenameAllOrNothing(aside)) {
        aside.clear();
        return false;
    }
    if (std::rename(ready.c_str(), target.c_str()) == 0) return true;
    std::vector<platform::FileMove> back;
    for (const platform::FileMove& move : aside) back.push_back({move.to, move.from});
    platform::RenameAllOrNothing(back);
    aside.clear();
    return false;
}

bool PathTaken(const std::string& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

}  // namespace murtesk
