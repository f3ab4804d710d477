#include "project_document.h"

#include "platform/file_identity.h"

#include <cerrno>

namespace murtesk {

SaveResult ProjectDocument::SaveProject()
{
    const std::string path = SaveFilePath();
    const std::optional<platform::FileIdentity> before = platform::IdentityOf(path);
    errno = 0;
    if (FileWrite(path)) {
        return {};
    }
    const int error = errno != 0 ? errno : EIO;
    // A file in the project file's place that was not there before is the one this save wrote.
    const std::optional<platform::FileIdentity> after = platform::IdentityOf(path);
    const bool replaced = after && after != before;
    return {replaced ? SaveResult::Kind::kNotFlushed : SaveResult::Kind::kNotReplaced, error};
}

std::string MeasureListName(const ProjectDocument& document, std::int32_t index)
{
    const std::vector<std::string> texts = document.MeasureListTexts(index);
    std::string name = "No." + std::to_string(index);
    for (std::size_t t = 0; t < 2 && t < texts.size(); ++t) {
        name += " " + texts[t];
    }
    return name;
}

}  // namespace murtesk
