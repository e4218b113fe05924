#include "core/convert.h"

#include "core/intake.h"
#include "core/layout.h"

namespace dotforge {

namespace {

Outcome LayOutAndDeliver(const LoadResult& loaded, Module module, Format format, Target& target, Workspace work) {
    if (!loaded.Accepted()) {
        return *loaded.refusal;
    }
    return Deliver(LayOut(loaded.picture, module, work.data), format, target);
}

} // namespace

Outcome Deliver(const ModuleView& data, Format format, Target& target) {
    if (!target.Open()) {
        return Outcome::TargetOpenFailed;
    }
    RowOf(format).write(data, target);
    return target.Finish() ? Outcome::Converted : Outcome::TargetWriteFailed;
}

Outcome Convert(const std::string& sourcePath, Module module, Format format, Target& target, Workspace work) {
    return LayOutAndDeliver(LoadPictureFile(sourcePath, work.pixels), module, format, target, work);
}

Outcome Convert(ByteSource& source, Module module, Format format, Target& target, Workspace work) {
    return LayOutAndDeliver(LoadPicture(source, work.pixels), module, format, target, work);
}

} // namespace dotforge
