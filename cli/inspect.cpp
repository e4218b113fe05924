#include "inspect.h"

#include "terminal.h"

#include "core/write/bmp_write.h"
#include "core/io/byte_source.h"
#include "core/inspect/decode.h"
#include "core/errors.h"
#include "core/read/intake.h"
#include "core/write/layout.h"
#include "core/inspect/listing_reader.h"
#include "core/write/png_write.h"
#include "core/io/split_path.h"
#include "core/io/targets.h"

#include <algorithm>
#include <array>
#include <functional>
#include <iostream>
#include <stdexcept>

namespace dotforge::cli {

namespace {

// More than any listing of 64000 values, however generously hand-edited, yet bounded.
constexpr std::uint64_t kMaxDataFile = 4 * 1024 * 1024;

std::string LowerExtension(const std::string& path) {
    std::string extension = SplitPath(path).extension;
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    return extension;
}

// The whole file, as a regular file is read for a picture, up to kMaxDataFile bytes.
std::optional<std::string> ReadDataFile(const std::string& path) {
    FileSource source(path);
    const auto bytes = ReadWhole(source, kMaxDataFile);
    if (!bytes) {
        Complain(path, "too large to be module data (more than 4 MiB)");
        return std::nullopt;
    }
    return std::string(bytes->begin(), bytes->end());
}

std::string SizeText(std::int32_t width, std::int32_t height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

} // namespace

bool WriteFile(const std::string& path, const std::function<void(OutputStream&)>& write) {
    FileTarget target(path);
    const Outcome outcome = WriteWhole(target, write);
    if (outcome != Outcome::Converted) {
        Complain(path, OutcomeText(outcome));
        return false;
    }
    return true;
}

std::optional<ColourTable> ReadPaletteFile(const std::string& path) {
    try {
        FileSource file(path);
        const auto bytes = ReadWhole(file, kMaxColourBytes * 2);
        if (!bytes) {
            Complain(path, "is too large to be a palette");
            return std::nullopt;
        }
        PaletteRead read = ReadPalette(*bytes);
        if (!read.palette) {
            Complain(path, read.error);
        }
        return read.palette;
    } catch (const Exception& failure) {
        Complain(path, WithFullStop(failure.Message()));
        return std::nullopt;
    }
}

std::string DefaultPreviewName(const std::string& source) {
    return ReplaceExtension(source, ".preview.png");
}

bool WritePreview(const std::string& source, const std::string& output, const PreviewOptions& options,
                  const ColourRequest& request, Workspace work) {
    try {
        const PreviewSubject subject = LoadPreviewSubject(source, options.module, request, work.pixels);
        if (!subject.Accepted()) {
            Complain(source, OutcomeText(*subject.refusal));
            if (const char* hint = HintAfterRefusal(subject.byColourWouldRead, subject.runLength)) {
                Complain(source, hint);
            }
            return false;
        }
        if (subject.Empty()) {
            Complain(source,
                     "a picture of " + SizeText(subject.width, subject.height) + " pixels has nothing to preview");
            return false;
        }
        // Drawn from the bytes the conversion makes, so that the preview shows what the module will get.
        const RgbImage image = RenderPreview(subject.View(), subject.colours, options);
        return WriteFile(output, [&](OutputStream& stream) { WritePngRgb(image, stream); });
    } catch (const Exception& failure) {
        Complain(source, WithFullStop(failure.Message()));
    } catch (const std::exception& failure) {
        Complain(output, failure.what());
    }
    return false;
}

std::string DecodedPictureName(const DecodeRequest& request) {
    return request.output ? *request.output : ReplaceExtension(request.data, ".decoded.png");
}

int Decode(const DecodeRequest& request, Workspace work, const std::string& usage) {
    const std::string& path = request.data;
    const std::string output = DecodedPictureName(request);
    const std::string extension = LowerExtension(output);
    const auto usageError = [&](const std::string& what) {
        std::cerr << ForTerminal("dotforge-cli decode: " + what) << '\n' << usage << '\n';
        return 2;
    };
    if (extension != ".bmp" && extension != ".png") {
        return usageError("the output's name must end in .bmp or .png: " + output);
    }
    try {
        const std::optional<std::string> text = ReadDataFile(path);
        if (!text) {
            return 1;
        }
        const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(text->data()), text->size());

        // A listing says its size; binary data is only bytes, and the user says what they are. Given a size, the
        // data is binary whatever its first bytes look like: binary data may well begin "A;" or "const".
        ModuleView data;
        std::optional<ModuleListing> listing;
        if (request.size || SniffFormat(bytes) == Format::Binary) {
            if (!request.size || !request.module) {
                return usageError(path +
                                  " holds binary data: give its picture's size with --size WxH and its module with -m");
            }
            data = {request.size->width, request.size->height, bytes};
        } else {
            ListingRead read = ReadModuleData(*text);
            if (!read.Ok()) {
                Complain(path + ":" + std::to_string(read.error.line) + ":" + std::to_string(read.error.column),
                         "expected " + read.error.expected);
                return 1;
            }
            listing = std::move(*read.listing);
            data = listing->View();
        }

        const SizeFit fit = ModuleFromSize(data.width, data.height, data.Size());
        Module module;
        if (request.module) {
            module = *request.module;
        } else if (fit.Ambiguous()) {
            return usageError(path + ": a picture of " + SizeText(data.width, data.height) + " takes " +
                              std::to_string(data.Size()) + " bytes in either module; say which with -m");
        } else if (const std::optional<Module> only = fit.Only()) {
            module = *only;
        } else {
            module = Module::Colour; // fits neither: DecodeModuleData says so below
        }
        const std::optional<DecodedPicture> decoded = DecodeModuleData(data, module, work.pixels);
        if (!decoded) {
            Complain(path, std::to_string(data.Size()) + " bytes are not the " + std::string(RowOf(module).cliName) +
                               " module's data of a picture of " + SizeText(data.width, data.height));
            return 1;
        }

        ColourTable colours = decoded->picture.colours;
        if (request.palette && module == Module::Colour) {
            const std::optional<ColourTable> table = ReadPaletteFile(*request.palette);
            if (!table) {
                return 1;
            }
            colours = *table;
        }
        if (extension == ".png" && (decoded->picture.width == 0 || decoded->picture.height == 0)) {
            Complain(output, "a PNG cannot hold a picture of " +
                                 SizeText(decoded->picture.width, decoded->picture.height) + " pixels; write a .bmp");
            return 1;
        }
        const bool written = WriteFile(output, [&](OutputStream& stream) {
            extension == ".png" ? WritePngIndexed(decoded->picture, colours, stream)
                                : WriteBmp8(decoded->picture, colours, stream);
        });
        if (written && decoded->droppedBits > 0) {
            Complain(path, "warning: " + std::to_string(decoded->droppedBits) +
                               " set bits below the picture's last row are dropped; converting the picture again "
                               "gives them cleared");
        }
        return written ? 0 : 1;
    } catch (const Exception& failure) {
        Complain(path, WithFullStop(failure.Message()));
    } catch (const std::exception& failure) {
        Complain(output, failure.what());
    }
    return 1;
}

} // namespace dotforge::cli
