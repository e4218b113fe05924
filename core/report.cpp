/*
 * Turns each message into a view of a string literal, so callers may keep it without copying.
 */
#include "core/report.h"

namespace dotforge {

std::string_view MessageText(Message message) {
    switch (message) {
    case Message::NotEightBit:
        return "請使用 256 色 Bitmap 圖形檔!!";
    case Message::TooLarge:
        return "圖形大小超過 320 x 200!!";
    case Message::TargetOpenFailed:
        return "檔案開啟失敗!!";
    case Message::TargetWriteFailed:
        return "檔案寫入失敗!!";
    case Message::Converted:
        return "檔案轉換成功!!";
    }
    // Reached only by a value outside the enumeration.
    return {};
}

} // namespace dotforge
