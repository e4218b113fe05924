/*
 * Puts refusals and failures into words on standard error, then adds a hint where the refusal, the
 * request or the file itself shows what would help. The tellers only report. WriteFile and
 * ReadPaletteFile do the work too and tell their own failures, so their callers need only act on
 * the false or empty result. What is thrown while a palette is read goes through TellFailure, and
 * so gets the same hints as any other source.
 */
#include "tell.h"

#include "messages.h"
#include "terminal.h"
#include "texts.h"

#include "core/convert.h"
#include "core/io/byte_source.h"
#include "core/io/targets.h"
#include "core/read/readers.h"

#include <filesystem>
#include <system_error>

namespace dotforge::cli {

namespace {

namespace fs = std::filesystem;

// The calls report through an error_code instead of throwing, so a file that has vanished
// meanwhile just counts as not empty. Folders and devices are ruled out before the size is asked
// for.
bool IsEmptyFile(const std::string& path) {
    std::error_code error;
    return fs::is_regular_file(path, error) && fs::file_size(path, error) == 0 && !error;
}

// The row of the kind of picture the file at `path` holds, by its first bytes; null for anything else, a palette
// included, and for a file that cannot be read.
const ReaderRow* PictureKindOfFile(const std::string& path) {
    // Serves a hint only, so a failure while the file is opened again is swallowed: the caller has
    // already told the first one.
    try {
        FileSource file(path);
        const ReaderRow* row = KindOf(file);
        return row != nullptr && row->picture ? row : nullptr;
    } catch (const Exception&) {
        return nullptr;
    }
}

bool IsFolder(const std::string& path) {
    std::error_code error;
    return !path.empty() && fs::is_directory(path, error);
}

} // namespace

void TellRefusal(const std::string& source, Outcome refusal, RefusedForm form, const ColourRequest& request,
                 Module module) {
    const ModuleRow& row = RowOf(module);
    // Modules that are not indexed need words of their own, since OutcomeWords speaks of 8-bit
    // pictures and of 320 x 200.
    if (!row.Indexed()) {
        // A panel module reads every picture by its colours: what it refuses is a form no reader takes, or a size.
        if (refusal == Outcome::NotEightBit) {
            Complain(source, Fill(_("a {0} picture in a form that cannot be read in colour"), {PicturesRead(false)}));
            Complain(source, _("hint: save it as an uncompressed BMP or as a PNG"));
        } else if (refusal == Outcome::TooLarge) {
            const std::string limit = std::to_string(row.maxWidth) + " x " + std::to_string(row.maxHeight);
            // TRANSLATORS: {0} is the largest picture, as "4096 x 4096".
            Complain(source, Fill(_("larger than {0}"), {limit}));
            // Advising --fit helps only a user who has not given it; one who has is told why it
            // was not enough.
            Complain(source, request.fit ? _("hint: it is still larger after the edits: give --fit a smaller size, "
                                             "one that fits once --rotate has turned it")
                                         : Fill(_("hint: scale it down with --fit to the size of your display, such "
                                                  "as --fit 800x480; at most {0}"),
                                                {std::to_string(row.maxWidth) + "x" + std::to_string(row.maxHeight)}));
        } else {
            Complain(source, OutcomeWords(refusal));
        }
        return;
    }
    Complain(source, OutcomeWords(refusal));
    // The run-length case is tested first because such a BMP is also one that conversion by colour
    // would read, and the more general hint would hide this one. At most one hint is given.
    if (refusal == Outcome::NotEightBit && form.runLength) {
        Complain(source, _("hint: run-length compressed: save it uncompressed, or convert it by colour with --palette "
                           "or --threshold"));
    } else if (refusal == Outcome::NotEightBit && form.byColourWouldRead) {
        // Looks at the disk only when the form explains nothing. An empty file is refused as not
        // 8-bit, which alone would not tell the user what is wrong.
        Complain(source, _("hint: convert it by colour with --threshold or --dither (mono module) or --palette "
                           "(color module)"));
    } else if (refusal == Outcome::NotEightBit && IsEmptyFile(source)) {
        Complain(source, Fill(_("hint: the file is empty (0 bytes); give a {0} picture"), {PicturesRead(false)}));
    } else if (refusal == Outcome::TooLarge && !request.fit) {
        Complain(source, _("hint: scale it down with --fit, such as --fit 320x200 or the size of your module"));
    } else if (refusal == Outcome::TooLarge) {
        // The turn comes after the fit: a picture scaled to 320x200 and turned by 90 degrees is
        // 200x320, too high again.
        Complain(source, _("hint: it is still larger after the edits: give --fit a smaller size, one that fits "
                           "once --rotate has turned it"));
    }
}

void TellFailure(const std::string& path, const Exception& failure) {
    Complain(path, FailureWords(failure));
    // A file that did not open has no bytes to look at, so this case returns before its kind is
    // asked for.
    if (dynamic_cast<const EFOpenError*>(&failure) != nullptr) {
        if (IsFolder(path)) {
            Complain(path, _("hint: this is a folder; give a file in it"));
        }
        return;
    }
    // A picture of another kind is not valid as a BMP, or too short to be one.
    const ReaderRow* kind = PictureKindOfFile(path);
    // A kind that is known and read, such as a damaged PNG, gets neither hint below.
    if (kind != nullptr && !kind->ReadsPicture()) {
        // TRANSLATORS: {0} is a kind of picture, such as JPEG; {1} lists the kinds read, as in "BMP and PNG".
        Complain(path, Fill(_("hint: this is a {0} picture; dotforge-cli reads {1} pictures: save it as PNG first"),
                            {kind->name, PicturesRead(true)}));
    } else if (kind == nullptr && dynamic_cast<const EInvalidGraphic*>(&failure) != nullptr) {
        // A null kind can also mean that the file could not be read again, so this is said only
        // when the failure itself was about the picture's validity.
        Complain(path, Fill(_("hint: this is no {0} picture, the kinds dotforge-cli reads"), {PicturesRead(false)}));
    }
}

bool WriteFile(const std::string& path, const std::function<void(OutputStream&)>& write) {
    FileTarget target(path);
    const Outcome outcome = WriteWhole(target, write);
    // Told apart from the other outcomes because the target knows the reason, which has to be
    // asked of this same object.
    if (outcome == Outcome::TargetOpenFailed) {
        Complain(path, TargetOpenWords(target.WhyNotOpened()));
        return false;
    }
    if (outcome != Outcome::Converted) {
        Complain(path, OutcomeWords(outcome));
        return false;
    }
    return true;
}

std::optional<ColourTable> ReadPaletteFile(const std::string& path) {
    try {
        FileSource file(path);
        // The limit bounds what is held in memory for a wrongly named file; an empty result means
        // it was exceeded.
        const auto bytes = ReadWhole(file, kMaxColourBytes * 2);
        if (!bytes) {
            Complain(path, _("is too large to be a palette"));
            return std::nullopt;
        }
        PaletteRead read = ReadPalette(*bytes);
        if (!read.palette) {
            // Bad contents come back as an error text, not as an exception. Rewording also reaches
            // the part within a "line {0}: {1}" message.
            Complain(path, Reworded(read.error));
        }
        // Empty when the error above was told, so one return serves both cases.
        return read.palette;
    } catch (const Exception& failure) {
        TellFailure(path, failure);
        return std::nullopt;
    }
}

} // namespace dotforge::cli
