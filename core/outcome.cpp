/*
 * Maps each conversion outcome to a fixed message; the views point at string literals, so they
 * stay valid for the whole run.
 */
#include "core/outcome.h"

namespace dotforge {

std::string_view OutcomeText(Outcome outcome) {
    switch (outcome) {
    case Outcome::Converted:
        return "檔案轉換成功!!";
    case Outcome::NotEightBit:
        return "請使用 256 色 Bitmap 圖形檔!!";
    case Outcome::TooLarge:
        return "圖形大小超過 320 x 200!!";
    case Outcome::TargetOpenFailed:
        return "檔案開啟失敗!!";
    case Outcome::TargetWriteFailed:
        return "檔案寫入失敗!!";
    case Outcome::CannotCarry:
        return "輸出格式無法容納這些資料!!";
    }
    // Reached only by a value outside the enumerators, which gets an empty text.
    return {};
}

} // namespace dotforge
