/*
 * Turns a source picture into a module's data and writes it to a target in the chosen format.
 * Modules whose row is indexed go through a palette picture that is then laid out into the
 * workspace, while the others get their data straight from the panel preparation. Both paths end
 * in Deliver, which asks whether the format can carry the data before WriteWhole opens, fills and
 * finishes the target. A refused source returns its outcome before the target is touched.
 */
#include "core/convert.h"

#include "core/read/intake.h"
#include "core/write/layout.h"

#include <algorithm>
#include <utility>

namespace dotforge {

namespace {

// The writer's options for the module's data: the formats name the module.
WriteOptions ForModule(WriteOptions write, Module module) {
    write.module = module;
    return write;
}

// `ownIndices`: the picture's indices are the source's own, not made by conversion by colour, so a monochrome
// picture without index 255 is worth a word. `inverted`: they have been inverted since, which turned index 255
// into 0 and every other index into 255; the source held no 255 exactly when nothing but 255 is left.
ConvertReport LayOutAndDeliver(const Picture& picture, bool ownIndices, bool inverted, Module module, Format format,
                               Target& target, Workspace work, const WriteOptions& write = {}) {
    ConvertReport report;
    // The test for an empty picture matters because all_of is true for an empty range, which would
    // set everyPixelUnlit with no pixel there.
    if (ownIndices && module == Module::Mono && !picture.indices.empty()) {
        if (!inverted) {
            report.everyPixelLit = !HasUnlitIndex(picture);
        } else {
            // Source indices 3 and 7 are 255 and 255 by now, so the flag is set; 255 and 3 are 0
            // and 255, so it stays clear.
            report.everyPixelUnlit = std::all_of(picture.indices.begin(), picture.indices.end(),
                                                 [](std::uint8_t index) { return index == 255; });
        }
    }
    report.laidOut = LayOut(picture, module, work.data);
    report.outcome = Deliver(report.laidOut, format, target, ForModule(write, module));
    return report;
}

} // namespace

// When Open fails, neither the callback nor Finish runs. The callback returns nothing, so a failed
// write shows only in the result of Finish.
Outcome WriteWhole(Target& target, const std::function<void(OutputStream&)>& write) {
    if (!target.Open()) {
        return Outcome::TargetOpenFailed;
    }
    write(target);
    return target.Finish() ? Outcome::Converted : Outcome::TargetWriteFailed;
}

// An empty string means that the format can carry the data; a row without a cannotCarry function
// accepts everything.
std::string CarryProblem(const ModuleView& data, Format format, const WriteOptions& options) {
    const FormatRow& row = RowOf(format);
    return row.cannotCarry ? row.cannotCarry(data, options) : std::string();
}

Outcome Deliver(const ModuleView& data, Format format, Target& target, const WriteOptions& options) {
    // Asked before the target is opened, so a refusal leaves the target as it was.
    if (!CarryProblem(data, format, options).empty()) {
        return Outcome::CannotCarry;
    }
    return WriteWhole(target, [&](OutputStream& stream) { RowOf(format).write(data, stream, options); });
}

ConvertReport ConvertWithReport(const std::string& sourcePath, Module module, Format format, Target& target,
                                Workspace work) {
    return ConvertWithReport(sourcePath, module, format, ColourRequest{}, target, work);
}

ConvertReport ConvertWithReport(const std::string& sourcePath, Module module, Format format,
                                const ColourRequest& request, Target& target, Workspace work,
                                const WriteOptions& write) {
    if (!RowOf(module).Indexed()) {
        PreparedPanel prepared = PreparePanelFile(sourcePath, module, request);
        ConvertReport report;
        if (!prepared.Accepted()) {
            report.outcome = *prepared.refusal;
            report.refusedWidth = prepared.width;
            report.refusedHeight = prepared.height;
            return report;
        }
        // Moving the shared_ptr into the report below leaves the vector at its address, so what
        // laidOut refers to stays valid while panelData is held.
        auto data = std::make_shared<const std::vector<std::uint8_t>>(std::move(prepared.data));
        report.laidOut = {prepared.width, prepared.height, *data};
        report.panelData = std::move(data);
        report.problem = CarryProblem(report.laidOut, format, write);
        report.outcome = Deliver(report.laidOut, format, target, ForModule(write, module));
        return report;
    }
    const Prepared prepared = PreparePictureFile(sourcePath, module, request, work.pixels);
    if (!prepared.Accepted()) {
        ConvertReport report;
        report.outcome = *prepared.refusal;
        report.byColourWouldRead = prepared.byColourWouldRead;
        report.runLength = prepared.runLength;
        report.refusedWidth = prepared.picture.width;
        report.refusedHeight = prepared.picture.height;
        return report;
    }
    // Without a request by colour the indices are the source's own, which lets the report speak of
    // a picture all lit or all unlit.
    return LayOutAndDeliver(prepared.picture, !request.ByColour(), request.invert, module, format, target, work,
                            ForModule(write, module));
}

Outcome Convert(const std::string& sourcePath, Module module, Format format, Target& target, Workspace work) {
    return ConvertWithReport(sourcePath, module, format, target, work).outcome;
}

Outcome Convert(ByteSource& source, Module module, Format format, Target& target, Workspace work) {
    if (!RowOf(module).Indexed()) {
        const PreparedPanel prepared = PreparePanel(source, module, ColourRequest{});
        // The prepared data is a local of this block; Deliver has finished writing before it is
        // destroyed, so nothing needs to share it.
        return prepared.Accepted() ? Deliver({prepared.width, prepared.height, prepared.data}, format, target,
                                             ForModule(WriteOptions{}, module))
                                   : *prepared.refusal;
    }
    const LoadResult loaded = LoadPicture(source, work.pixels);
    // No colour request exists on this path, so the indices are the source's own and not inverted:
    // true, false.
    return loaded.Accepted() ? LayOutAndDeliver(loaded.picture, true, false, module, format, target, work).outcome
                             : *loaded.refusal;
}

} // namespace dotforge
