/*
 * Builds the text shown after a failed save: WriteFailureCause maps an errno to a cause-and-remedy
 * phrase, and NotSavedText appends the caller's retry step and picks the wording by how far the
 * save got.
 */
#include "save_failure.h"

#include <cerrno>
#include <cstring>

namespace murtesk {

std::string WriteFailureCause(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT: return "ディスクの空き容量が足りません．空きを作ってから";
    case EIO: return "ディスクに書き込めませんでした．ディスクを確かめてから";
    case EROFS: return "フォルダが読み取り専用です．書き込めるようにしてから";
    case EACCES:
    case EPERM: return "フォルダに書き込む権限がありません．権限を直してから";
    // Zero carries no cause, so only the generic remedy remains.
    case 0: return "原因を取り除いてから";
    // Unlisted codes use the system's strerror text.
    default: return std::string(std::strerror(error)) + "．原因を取り除いてから";
    }
}

std::string NotSavedText(const SaveResult& result, std::string_view again)
{
    const std::string cause = WriteFailureCause(result.error) + std::string(again);
    // Every other kind gets the not-saved wording.
    if (result.kind == SaveResult::Kind::kNotFlushed) {
        return "変更はプロジェクトファイルに入りましたが，まだディスクに届いていないかもしれません．\r\n" + cause +
               "と，もう一度書き込みます．";
    }
    return "変更はまだ保存されていません．\r\n" + cause + "と，もう一度保存します．";
}

}  // namespace murtesk
