#include "Dialogs.h"

#include "Seams.h"
#include "Win32.h"

#include <commdlg.h>

#include <optional>

namespace platform {

// ---- Message boxes ----------------------------------------------------------------------------------------

void ShowBox(const BoxRequest& request) {
    if (seams::HookSlot<seams::BoxHook>()) {
        seams::HookSlot<seams::BoxHook>()(request);
        return;
    }
    // Without an owner the box comes up in the middle of the screen; task-modal, the program's windows wait.
    const UINT icon = request.icon == BoxIcon::Error ? MB_ICONERROR : 0;
    const win32::ActiveKept kept;
    MessageBoxW(nullptr, Wide(request.text).c_str(), Wide(request.caption).c_str(),
                MB_OK | MB_TASKMODAL | MB_SETFOREGROUND | icon);
}

int MessageDlg(const std::string& message, TMsgDlgType /*type: mtError is the only one*/, unsigned /*buttons*/,
               int /*helpContext*/) {
    ShowBox({"Error", BoxIcon::Error, message});
    return mrOk;
}

void ShowMessage(const std::string& message) {
    ShowBox({Application ? Application->Title() : std::string("dotforge"), BoxIcon::None, message});
}

// ---- File dialogs -----------------------------------------------------------------------------------------

std::wstring SystemFilter(const std::string& filter) {
    std::wstring wide = Wide(filter);
    for (wchar_t& c : wide) {
        if (c == L'|') {
            c = L'\0';
        }
    }
    wide.push_back(L'\0');
    wide.push_back(L'\0');
    return wide;
}

bool TFileDialog::Execute() {
    std::optional<seams::FileDialogAnswer> answer;
    if (seams::HookSlot<seams::FileDialogHook>()) {
        answer = seams::HookSlot<seams::FileDialogHook>()({save_, Filter, FileName, FilterIndex});
    } else {
        const std::wstring filter = SystemFilter(Filter);
        // Room for a longer path than is taken, so that a longer one is told apart and refused.
        std::wstring name(4 * (kMaxPath + 1), L'\0');
        const std::wstring given = Wide(FileName);
        given.copy(name.data(), std::min(given.size(), name.size() - 1));
        OPENFILENAMEW dialog{};
        dialog.lStructSize = sizeof dialog;
        HWND active = GetActiveWindow();
        dialog.hwndOwner = active;
        dialog.lpstrFilter = filter.c_str();
        dialog.nFilterIndex = static_cast<DWORD>(FilterIndex);
        dialog.lpstrFile = name.data();
        dialog.nMaxFile = static_cast<DWORD>(name.size());
        // A name that does not exist yet, in a folder that may not exist either, is taken as typed; nothing is
        // asked about an existing file and no extension is added.
        dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_NOTESTFILECREATE;
        const BOOL chosen = save_ ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog);
        if (chosen) {
            name.resize(wcslen(name.c_str()));
            answer = seams::FileDialogAnswer{Narrow(name), static_cast<int>(dialog.nFilterIndex)};
        }
    }
    // The program's paths stay within the length its path handling is made for.
    if (!answer || answer->fileName.empty() || answer->fileName.size() > kMaxPath) {
        return false;
    }
    FileName = std::move(answer->fileName);
    FilterIndex = answer->filterIndex;
    return true;
}

} // namespace platform
