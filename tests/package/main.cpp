// Links the installed dotforge::core and calls it as a user would; exits nonzero on a wrong answer.
// As a program written before the core had folders spells it.
#include "core/split_path.h"

#include <iostream>
#include <string>
#include <string_view>

namespace {

int failures = 0;

void Expect(std::string_view what, const std::string& got, std::string_view expected) {
    if (got != expected) {
        std::cerr << what << ": got \"" << got << "\", expected \"" << expected << "\"\n";
        ++failures;
    }
}

} // namespace

int main() {
    const auto split = dotforge::SplitPath("C:\\pictures\\logo.v2.bmp");
    Expect("drive", split.drive, "C:");
    Expect("directory", split.directory, "\\pictures\\");
    Expect("name", split.name, "logo.v2");
    Expect("extension", split.extension, ".bmp");

    Expect("target of pics/a.b.bmp", dotforge::DeriveTargetName("pics/a.b.bmp"), "pics/a.b.lcm");
    Expect("target of logo", dotforge::DeriveTargetName("logo"), "logo.lcm");

    if (failures == 0)
        std::cout << "dotforge::core from the installed package works\n";
    return failures == 0 ? 0 : 1;
}
