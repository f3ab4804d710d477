/*
 * Binds the Kinemo video library's exports for `KinemoLibrary`. The hidden `Exports` loads the
 * library by name from a folder and holds one `LibraryFunction` per export, each with its fallback
 * answer. Every player method forwards its arguments unchanged and returns the export's result.
 * `ReportFfmpeg` looks up FFmpeg's self-report functions by name through the same library handle
 * and turns each answer, or its absence, into a string. `Kinemo()` hands out one static instance
 * built on first call from the default folder.
 */
#include "kinemo_binding.h"

#include "dynamic_library.h"

namespace murtesk {

using platform::LibraryFunction;

struct KinemoLibrary::Exports {
    // `library` is declared first, so the functions bound to it are constructed after it and
    // destroyed before it.
    explicit Exports(std::string folder) : library("libKinemo.so", std::move(folder)) {}

    platform::DynamicLibrary library;
    LibraryFunction<decltype(::OpenAvi)> openAvi{library, "OpenAvi", 0};
    // A missing `CloseAvi` answers 1, unlike the other exports' 0.
    LibraryFunction<decltype(::CloseAvi)> closeAvi{library, "CloseAvi", 1};
    LibraryFunction<decltype(::GetAviTime)> getAviTime{library, "GetAviTime", 0};
    // A missing `GetAviPosition` answers -1.
    LibraryFunction<decltype(::GetAviPosition)> getAviPosition{library, "GetAviPosition", -1};
    LibraryFunction<decltype(::SetAviPosition)> setAviPosition{library, "SetAviPosition", 0};
    LibraryFunction<decltype(::SetAviRange)> setAviRange{library, "SetAviRange", 0};
    LibraryFunction<decltype(::AviStart)> aviStart{library, "AviStart", 0};
    LibraryFunction<decltype(::AviPause)> aviPause{library, "AviPause", 0};
    LibraryFunction<decltype(::AviIsCanSeek)> aviIsCanSeek{library, "AviIsCanSeek", 0};
    LibraryFunction<decltype(::AviGraphEvent)> aviGraphEvent{library, "AviGraphEvent", 0};
    LibraryFunction<decltype(::ReSizeWindow)> reSizeWindow{library, "ReSizeWindow", 0};
    LibraryFunction<decltype(::ExtractAvi)> extractAvi{library, "ExtractAvi", 0};
    LibraryFunction<decltype(::GetVideoWithHeight)> getVideoWithHeight{library, "GetVideoWithHeight", 0};
    LibraryFunction<decltype(::GetVideoPictureCount)> getVideoPictureCount{library, "GetVideoPictureCount", 0};
    LibraryFunction<decltype(::GetVideoClockRestarts)> getVideoClockRestarts{library, "GetVideoClockRestarts", 0};
};

KinemoLibrary::KinemoLibrary(std::string folder) : exports_(std::make_unique<Exports>(std::move(folder))) {}
KinemoLibrary::~KinemoLibrary() = default;

std::int32_t KinemoLibrary::OpenAvi(const KinemoHost* host, const char* name) { return exports_->openAvi(host, name); }

std::int32_t KinemoLibrary::CloseAvi() { return exports_->closeAvi(); }

std::int32_t KinemoLibrary::GetAviTime() { return exports_->getAviTime(); }

std::int32_t KinemoLibrary::GetAviPosition() { return exports_->getAviPosition(); }

std::int32_t KinemoLibrary::SetAviPosition(std::int32_t ms) { return exports_->setAviPosition(ms); }

std::int32_t KinemoLibrary::SetAviRange(std::int32_t startMs, std::int32_t stopMs) {
    return exports_->setAviRange(startMs, stopMs);
}

std::int32_t KinemoLibrary::AviStart() { return exports_->aviStart(); }

std::int32_t KinemoLibrary::AviPause() { return exports_->aviPause(); }

std::int32_t KinemoLibrary::AviIsCanSeek() { return exports_->aviIsCanSeek(); }

std::int32_t KinemoLibrary::AviGraphEvent() { return exports_->aviGraphEvent(); }

std::int32_t KinemoLibrary::ReSizeWindow() { return exports_->reSizeWindow(); }

std::int32_t KinemoLibrary::ExtractAvi(const char* source, const char* target, std::int32_t startMs,
                                       std::int32_t endMs) {
    return exports_->extractAvi(source, target, startMs, endMs);
}

std::int32_t KinemoLibrary::GetVideoWithHeight(const char* video, std::int32_t* width, std::int32_t* height) {
    return exports_->getVideoWithHeight(video, width, height);
}

std::int32_t KinemoLibrary::GetVideoPictureCount(const char* video, std::int32_t most) {
    return exports_->getVideoPictureCount(video, most);
}

std::int32_t KinemoLibrary::GetVideoClockRestarts(const char* video, std::int32_t sound, std::int64_t* shifts,
                                                  std::int32_t most) {
    return exports_->getVideoClockRestarts(video, sound, shifts, most);
}

FfmpegReport KinemoLibrary::ReportFfmpeg() {
    using Report = const char*();
    // dlsym on the library's handle searches the libraries it links too.
    const auto text = [this](const char* function) {
        // Looks the symbol up by name on the library's handle. A missing function gives a null
        // pointer and is never called.
        auto* report = exports_->library.function<Report>(function);
        const char* value = report ? report() : nullptr;
        // Guards the string constructor against null: a missing function, or one that returns
        // null, yields an empty text.
        return std::string(value ? value : "");
    };
    FfmpegReport ffmpeg;
    ffmpeg.version = text("av_version_info");
    // The order of these pairs is the order of `licences`. Each library's name is stored with
    // whatever text its function gave.
    for (const auto& [library, function] :
         {std::pair{"libavformat", "avformat_license"}, std::pair{"libavcodec", "avcodec_license"},
          std::pair{"libswscale", "swscale_license"}, std::pair{"libswresample", "swresample_license"},
          std::pair{"libavutil", "avutil_license"}})
        ffmpeg.licences.emplace_back(library, text(function));
    return ffmpeg;
}

KinemoLibrary& Kinemo() {
    // Built on the first call from the empty folder, which means the program's library folder.
    static KinemoLibrary binding;
    return binding;
}

}  // namespace murtesk
