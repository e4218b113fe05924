// What must hold for conversion by colour and the edits on any input whatever, with an option set drawn from the
// input itself: shared by the intake's fuzz target and the tests that run it on the named inputs. Returns a
// description of the first thing found broken, or an empty text when everything held.
#pragma once

#include "core/io/byte_source.h"
#include "core/prepare/colour_image.h"
#include "core/errors.h"
#include "core/kinds.h"
#include "core/prepare/prepare.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace dotforge::testing {

// The options from the input's last three bytes (a fuzzer changes them as readily as any other), so that every
// picture meets every combination in time.
inline ColourRequest RequestFrom(std::span<const std::uint8_t> input, Module& module) {
    const unsigned a = input.size() > 0 ? input[input.size() - 1] : 0;
    const unsigned b = input.size() > 1 ? input[input.size() - 2] : 0;
    const unsigned c = input.size() > 2 ? input[input.size() - 3] : 0;
    module = (a & 1) ? Module::Mono : Module::Colour;
    ColourRequest request;
    request.linear = (c & 1) != 0;
    request.serpentine = (c & 2) != 0;
    if (module == Module::Mono) {
        request.dither = Dithers()[(a >> 1) % Dithers().size()].dither;
        request.threshold = static_cast<int>(b % 255) + 1;
        request.invert = (a & 0x10) != 0;
    } else {
        ColourTable palette;
        palette.count = (b % 16) + 1;
        for (std::size_t i = 0; i < palette.count; ++i) {
            palette.entries[i] = {static_cast<std::uint8_t>(i * 37), static_cast<std::uint8_t>(255 - i * 17),
                                  static_cast<std::uint8_t>(i * i)};
        }
        request.palette = palette;
        request.dither = (a & 2) ? Dither::FloydSteinberg : Dither::None;
        request.transparentIndex = static_cast<std::uint8_t>(b);
    }
    request.rotation = static_cast<Rotation>((a >> 5) % 4);
    request.mirror = static_cast<Mirror>((b >> 4) % 3);
    if ((a & 0x80) != 0) {
        request.fit = FitBox{static_cast<std::int32_t>(b % 64) + 1, static_cast<std::int32_t>((b >> 2) % 48) + 1};
    }
    return request;
}

// The input as a source converted by colour with the options it names: no crash; an accepted picture within the
// module's limit whose indices are ones the conversion can give (0 and 255 in monochrome, a palette index or the
// transparent index in colour); the same picture again on a second run.
inline std::string CheckByColour(std::span<const std::uint8_t> input) {
    Module module = Module::Colour;
    const ColourRequest request = RequestFrom(input, module);
    std::vector<std::uint8_t> first(kBufferSize), second(kBufferSize);
    Prepared prepared;
    try {
        SpanSource source(input);
        prepared = PreparePicture(source, module, request, PictureStore{first.data(), kBufferSize});
    } catch (const Exception&) {
        return {};
    }
    if (!prepared.Accepted()) {
        return {};
    }
    const Picture& p = prepared.picture;
    if (p.width < 0 || p.height < 0 || p.width > kMaxWidth || p.height > kMaxHeight ||
        p.indices.size() != static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height)) {
        return "a picture of " + std::to_string(p.width) + " x " + std::to_string(p.height) + " with " +
               std::to_string(p.indices.size()) + " indices was accepted";
    }
    if (request.fit && (p.width > std::max(request.fit->width, request.fit->height) ||
                        p.height > std::max(request.fit->width, request.fit->height))) {
        return "a fitted picture came out larger than its box";
    }
    const auto possible = [&](std::uint8_t index) {
        return module == Module::Mono ? index == 0 || index == 255
                                      : index < request.palette->count || index == request.transparentIndex;
    };
    if (!std::all_of(p.indices.begin(), p.indices.end(), possible)) {
        return "an index the conversion cannot give";
    }
    if (!std::all_of(first.begin() + static_cast<std::ptrdiff_t>(p.indices.size()), first.end(),
                     [](std::uint8_t b) { return b == 255; })) {
        return "the store past the picture is not 255";
    }
    SpanSource again(input);
    const Prepared repeated = PreparePicture(again, module, request, PictureStore{second.data(), kBufferSize});
    if (!repeated.Accepted() || first != second) {
        return "a second run gave another picture";
    }
    return {};
}

} // namespace dotforge::testing
