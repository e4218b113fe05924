#include "core/convert.h"

#include "core/intake.h"
#include "core/layout.h"

namespace dotforge {

namespace {

ConvertReport LayOutAndDeliver(const LoadResult& loaded, Module module, Format format, Target& target,
                               Workspace work) {
    if (!loaded.Accepted()) {
        return {*loaded.refusal};
    }
    const Picture& picture = loaded.picture;
    const bool everyPixelLit = module == Module::Mono && !picture.indices.empty() && !HasUnlitIndex(picture);
    return {Deliver(LayOut(picture, module, work.data), format, target), everyPixelLit};
}

} // namespace

Outcome WriteWhole(Target& target, const std::function<void(OutputStream&)>& write) {
    if (!target.Open()) {
        return Outcome::TargetOpenFailed;
    }
    write(target);
    return target.Finish() ? Outcome::Converted : Outcome::TargetWriteFailed;
}

Outcome Deliver(const ModuleView& data, Format format, Target& target) {
    return WriteWhole(target, [&](OutputStream& stream) { RowOf(format).write(data, stream); });
}

ConvertReport ConvertWithReport(const std::string& sourcePath, Module module, Format format, Target& target,
                                Workspace work) {
    return LayOutAndDeliver(LoadPictureFile(sourcePath, work.pixels), module, format, target, work);
}

Outcome Convert(const std::string& sourcePath, Module module, Format format, Target& target, Workspace work) {
    return ConvertWithReport(sourcePath, module, format, target, work).outcome;
}

Outcome Convert(ByteSource& source, Module module, Format format, Target& target, Workspace work) {
    return LayOutAndDeliver(LoadPicture(source, work.pixels), module, format, target, work).outcome;
}

} // namespace dotforge
