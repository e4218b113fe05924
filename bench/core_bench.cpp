// Each step of a conversion beside the limit it could at best reach on this machine: the same bytes moved by
// the cheapest means there is. After the run a table prints every figure over its limit, from the medians of
// the repetitions, with the goal where the project has set one; a second one sets each source of a corpus of
// hostile files against the time its size allows.
#include "core/io/byte_source.h"
#include "core/write/bmp_write.h"
#include "core/prepare/colour_image.h"
#include "core/convert.h"
#include "core/inspect/decode.h"
#include "core/errors.h"
#include "core/read/intake.h"
#include "core/kinds.h"
#include "core/write/layout.h"
#include "core/inspect/listing_reader.h"
#include "core/write/listings.h"
#include "core/io/output_stream.h"
#include "core/read/png.h"
#include "core/write/png_write.h"
#include "core/prepare/prepare.h"
#include "core/inspect/preview.h"
#include "core/io/targets.h"
#include "support/bmp_writer.h"
#include "support/hostile_png.h"
#include "support/photo.h"
#include "support/plain_png.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string_view>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace dotforge::bench {
namespace {

// The stores every benchmark works in, as a program keeps them for its whole run.
std::array<std::uint8_t, kBufferSize> g_pixels;
std::array<std::uint8_t, kBufferSize> g_data;
const Workspace kWork{g_pixels, g_data};

Picture Load(const std::vector<std::uint8_t>& bmp) {
    SpanSource source(bmp);
    const LoadResult loaded = LoadPicture(source, g_pixels);
    if (!loaded.Accepted()) {
        throw std::runtime_error("the benchmark picture was refused");
    }
    return loaded.picture;
}

// A sink that keeps the bytes, as a real one would, in a fixed block that is reused for every listing, so that
// neither the writers nor their limit pay for growing a vector.
class FixedMemorySink final : public OutputStream {
public:
    void Write(std::span<const std::uint8_t> bytes) override {
        std::memcpy(block_.data() + used_, bytes.data(), bytes.size());
        used_ += bytes.size();
    }
    void Rewind() { used_ = 0; }
    const std::uint8_t* Data() const { return block_.data(); }

private:
    alignas(64) std::array<std::uint8_t, 512 * 1024> block_{};
    std::size_t used_ = 0;
};

// The same file written again from its start each time: page-cache copies and system calls, as a target file
// sees them, without the cost of cutting and growing the file that the whole-command figures include.
class RewrittenFileSink final : public OutputStream {
public:
    explicit RewrittenFileSink(const std::string& path) : fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644)) {
        if (fd_ < 0) {
            throw std::runtime_error("cannot create " + path);
        }
    }
    RewrittenFileSink(const RewrittenFileSink&) = delete;
    RewrittenFileSink& operator=(const RewrittenFileSink&) = delete;
    ~RewrittenFileSink() override { ::close(fd_); }
    void Write(std::span<const std::uint8_t> bytes) override {
        if (::pwrite(fd_, bytes.data(), bytes.size(), static_cast<off_t>(offset_)) !=
            static_cast<ssize_t>(bytes.size())) {
            throw std::runtime_error("short write to the benchmark file");
        }
        offset_ += bytes.size();
    }
    void Rewind() { offset_ = 0; }

private:
    int fd_;
    std::size_t offset_ = 0;
};

std::vector<std::uint8_t> FullPicture() {
    testing::BmpLayout picture;
    picture.width = kMaxWidth;
    picture.height = kMaxHeight;
    return testing::MakeBmp(picture); // the default pattern: every index, 255 among them
}

std::vector<std::uint8_t> ReadWholeFile(const std::string& path) {
    std::vector<std::uint8_t> bytes(std::filesystem::file_size(path));
    const int fd = ::open(path.c_str(), O_RDONLY);
    const bool ok = fd >= 0 && ::read(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    if (fd >= 0) {
        ::close(fd);
    }
    if (!ok) {
        throw std::runtime_error("cannot read " + path);
    }
    return bytes;
}

void WriteWholeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    FileTarget out(path);
    if (!out.Open()) {
        throw std::runtime_error("cannot create " + path);
    }
    out.Write(bytes);
    if (!out.Finish()) {
        throw std::runtime_error("cannot write " + path);
    }
}

// ---- pairs of a figure and its limit, and the table printed at the end ----

struct Pairing {
    std::string figure;
    std::string limit;
    double goal; // the largest ratio the project accepts; 0 when it has set none
};
std::vector<Pairing> g_pairings;

void Compare(const std::string& figure, std::function<void(benchmark::State&)> figureBody, const std::string& limit,
             std::function<void(benchmark::State&)> limitBody, double goal) {
    // One figure can stand beside several limits, and one limit beside several figures; each is measured once.
    if (std::none_of(g_pairings.begin(), g_pairings.end(), [&](const Pairing& p) { return p.figure == figure; })) {
        benchmark::RegisterBenchmark(figure.c_str(), figureBody)->Unit(benchmark::kMicrosecond);
    }
    if (std::none_of(g_pairings.begin(), g_pairings.end(), [&](const Pairing& p) { return p.limit == limit; })) {
        benchmark::RegisterBenchmark(limit.c_str(), limitBody)->Unit(benchmark::kMicrosecond);
    }
    g_pairings.push_back({figure, limit, goal});
}

struct Times {
    double cpu = 0;  // microseconds of the benchmark thread's processor time
    double real = 0; // microseconds on the wall clock
};

// Shows the usual console output and keeps the median (or, without repetitions, the only) times of each run.
class RecordingReporter final : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            if (!run.error_occurred && (median || single)) {
                const double toMicroseconds = benchmark::GetTimeUnitMultiplier(benchmark::kMicrosecond) /
                                              benchmark::GetTimeUnitMultiplier(run.time_unit);
                times[run.run_name.str()] = {run.GetAdjustedCPUTime() * toMicroseconds,
                                             run.GetAdjustedRealTime() * toMicroseconds};
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, Times> times;
};

// The goals are judged on processor time: on a shared machine the wall clock also counts the time the thread
// waits for a core, which has nothing to do with the program. Everything measured here, the file systems'
// work included, happens in the benchmark thread on a memory file system; the wall-clock ratio stands beside.
void PrintRatios(const std::map<std::string, Times>& times) {
    std::printf("\n%-38s %9s   %-38s %9s %8s %8s  %s\n", "figure", "cpu us", "limit", "cpu us", "ratio", "(wall)",
                "goal");
    for (const Pairing& p : g_pairings) {
        const auto figure = times.find(p.figure);
        const auto limit = times.find(p.limit);
        if (figure == times.end() || limit == times.end()) {
            continue; // filtered out of this run
        }
        const double ratio = figure->second.cpu / limit->second.cpu;
        char goal[32] = "-";
        if (p.goal > 0) {
            std::snprintf(goal, sizeof goal, "<= %.1fx %s", p.goal, ratio <= p.goal ? "met" : "MISSED");
        }
        std::printf("%-38s %9.2f   %-38s %9.2f %7.2fx %7.2fx  %s\n", p.figure.c_str(), figure->second.cpu,
                    p.limit.c_str(), limit->second.cpu, ratio, figure->second.real / limit->second.real, goal);
    }
}

// ---- the benchmarks ----

void RegisterIntake(const std::vector<std::uint8_t>& bmp) {
    Compare(
        "intake 320x200 from memory",
        [&bmp](benchmark::State& state) {
            for (auto _ : state) {
                SpanSource source(bmp);
                benchmark::DoNotOptimize(LoadPicture(source, g_pixels));
                benchmark::DoNotOptimize(g_pixels.data());
                benchmark::ClobberMemory();
            }
        },
        "memcpy of the " + std::to_string(bmp.size()) + "-byte file",
        [&bmp](benchmark::State& state) {
            static std::array<std::uint8_t, 66 * 1024> into;
            for (auto _ : state) {
                std::memcpy(into.data(), bmp.data(), bmp.size());
                benchmark::DoNotOptimize(into.data());
                benchmark::ClobberMemory();
            }
        },
        0);
}

void RegisterMono(const std::vector<std::uint8_t>& bmp) {
    Compare(
        "PackMonoPages 320x200",
        [&bmp](benchmark::State& state) {
            const Picture picture = Load(bmp);
            for (auto _ : state) {
                benchmark::DoNotOptimize(PackMonoPages(picture, g_data));
                benchmark::DoNotOptimize(g_data.data());
                benchmark::ClobberMemory();
            }
        },
        "one pass over 64000 input bytes",
        [&bmp](benchmark::State& state) {
            Load(bmp);
            for (auto _ : state) {
                // Reads every index once, sixty-four at a time in four independent chains, and tells whether
                // any pixel is lit: the least that any layout of these indices has to do.
                using Bytes = std::uint8_t __attribute__((vector_size(16)));
                Bytes chains[4];
                std::memset(chains, 255, sizeof chains);
                for (std::size_t i = 0; i < kBufferSize; i += sizeof chains) {
                    for (std::size_t c = 0; c < 4; ++c) {
                        Bytes bytes;
                        std::memcpy(&bytes, g_pixels.data() + i + c * sizeof(Bytes), sizeof(Bytes));
                        chains[c] &= bytes;
                    }
                }
                const Bytes unlit = chains[0] & chains[1] & chains[2] & chains[3];
                benchmark::DoNotOptimize(unlit);
                benchmark::ClobberMemory();
            }
        },
        0);
}

// The 256-colour layout of the full picture.
ModuleView FullModuleData(const std::vector<std::uint8_t>& bmp) {
    return LayOut(Load(bmp), Module::Colour, g_data);
}

template <typename Sink> void RegisterListings(const std::vector<std::uint8_t>& bmp, const char* sinkName, Sink* sink) {
    struct Writer {
        const char* name;
        void (*write)(const ModuleView&, OutputStream&, const WriteOptions&);
    };
    for (const Writer writer : {Writer{"WriteCArray", WriteCArray}, Writer{"WriteAsmListing", WriteAsmListing}}) {
        MemoryTarget listing;
        writer.write(FullModuleData(bmp), listing, kDefaultName);
        const std::size_t size = listing.Bytes().size();
        Compare(
            std::string(writer.name) + " 64000 B to " + sinkName,
            [&bmp, sink, writer](benchmark::State& state) {
                const ModuleView data = FullModuleData(bmp);
                for (auto _ : state) {
                    sink->Rewind();
                    writer.write(data, *sink, kDefaultName);
                    benchmark::ClobberMemory();
                }
            },
            "one write of " + std::to_string(size) + " B to " + sinkName,
            [sink, bytes = listing.Bytes()](benchmark::State& state) {
                for (auto _ : state) {
                    sink->Rewind();
                    sink->Write(bytes);
                    benchmark::ClobberMemory();
                }
            },
            2.0);
    }
}

// ---- reading back and showing module data ----

// A sink that keeps the bytes in a vector whose room stays from one run to the next: the PNG and BMP writers
// write in many small pieces, which a growing vector would make the figure and the limit pay for unevenly.
class ReusedMemorySink final : public OutputStream {
public:
    void Write(std::span<const std::uint8_t> bytes) override { bytes_.insert(bytes_.end(), bytes.begin(), bytes.end()); }
    void Rewind() { bytes_.clear(); }
    std::size_t Size() const { return bytes_.size(); }

private:
    std::vector<std::uint8_t> bytes_;
};

// The preview as the CLI makes it for the full 256-colour picture at scale 4: drawn and written as PNG, against
// libpng writing the very same image: the drawing is what the preview adds to the encoder.
void RegisterPreview(const std::vector<std::uint8_t>& bmp) {
    const auto options = PreviewOptions{Module::Colour, Look::Lcd, 4, false};
    const auto rendered = std::make_shared<RgbImage>(RenderPreview(FullModuleData(bmp), Load(bmp).colours, options));
    Compare(
        "preview 320x200 scale 4 to PNG",
        [&bmp, options](benchmark::State& state) {
            const Picture picture = Load(bmp);
            const ModuleView data = FullModuleData(bmp);
            ReusedMemorySink sink;
            for (auto _ : state) {
                sink.Rewind();
                WritePngRgb(RenderPreview(data, picture.colours, options), sink);
                benchmark::DoNotOptimize(sink.Size());
            }
        },
        "libpng encode of the " + std::to_string(rendered->width) + "x" + std::to_string(rendered->height) +
            " RGB image alone",
        [rendered](benchmark::State& state) {
            ReusedMemorySink sink;
            for (auto _ : state) {
                sink.Rewind();
                WritePngRgb(*rendered, sink);
                benchmark::DoNotOptimize(sink.Size());
            }
        },
        1.3);
}

// A C listing of the full 256-colour picture read back from memory, decoded and written as BMP, against the
// least a reader of that listing and writer of that BMP must do: look at each character of the listing's values
// once, turning each pair of digits after an 'x' into its byte, and write the BMP of the ready picture.
void RegisterDecode(const std::vector<std::uint8_t>& bmp) {
    MemoryTarget listing;
    WriteCArray(FullModuleData(bmp), listing);
    const auto text = std::make_shared<const std::string>(listing.Text());
    Compare(
        "decode C listing 320x200 to BMP",
        [text](benchmark::State& state) {
            static std::array<std::uint8_t, kBufferSize> pixels;
            ReusedMemorySink sink;
            for (auto _ : state) {
                const ListingRead read = ReadModuleData(*text);
                const auto decoded = read.Ok() ? DecodeModuleData(read.listing->View(), Module::Colour, pixels)
                                               : std::nullopt;
                if (!decoded) {
                    state.SkipWithError("the listing did not decode");
                    break;
                }
                sink.Rewind();
                WriteBmp8(decoded->picture, sink);
                benchmark::DoNotOptimize(sink.Size());
            }
        },
        "read the values of the " + std::to_string(text->size()) + "-byte listing in one plain pass + write the BMP",
        [text, &bmp](benchmark::State& state) {
            const Picture picture = Load(bmp);
            const auto values = std::make_unique<std::uint8_t[]>(kBufferSize);
            static constexpr auto kDigit = [] {
                std::array<std::uint8_t, 256> digit{};
                for (int d = 0; d < 16; ++d) {
                    digit["0123456789ABCDEF"[d]] = static_cast<std::uint8_t>(d);
                }
                return digit;
            }();
            const std::size_t start = text->find("*/");
            ReusedMemorySink sink;
            for (auto _ : state) {
                const char* t = text->data();
                std::size_t count = 0;
                for (std::size_t p = start; p + 2 < text->size() && count < kBufferSize; ++p) {
                    if (t[p] == 'x') {
                        values[count++] = static_cast<std::uint8_t>(
                            kDigit[static_cast<unsigned char>(t[p + 1])] << 4 | kDigit[static_cast<unsigned char>(t[p + 2])]);
                        p += 2;
                    }
                }
                benchmark::DoNotOptimize(values.get());
                benchmark::DoNotOptimize(count);
                sink.Rewind();
                WriteBmp8(picture, sink);
                benchmark::DoNotOptimize(sink.Size());
                benchmark::ClobberMemory();
            }
        },
        1.5);
}

// LoadPng on the 8-bit palette PNG of the full picture as Dotforge writes it, from memory, against libpng
// decoding the same file into a fixed buffer with nothing around it.
void RegisterPngIntake(const std::vector<std::uint8_t>& bmp) {
    MemoryTarget written;
    const Picture picture = Load(bmp);
    WritePngIndexed(picture, picture.colours, written);
    const auto png = std::make_shared<const std::vector<std::uint8_t>>(written.Bytes());
    Compare(
        "PNG intake 320x200 from memory",
        [png](benchmark::State& state) {
            for (auto _ : state) {
                SpanSource source(*png);
                const LoadResult loaded = LoadPng(source, g_pixels);
                if (!loaded.Accepted()) {
                    state.SkipWithError("the PNG was refused");
                    break;
                }
                benchmark::DoNotOptimize(g_pixels.data());
                benchmark::ClobberMemory();
            }
        },
        "libpng decoding the " + std::to_string(png->size()) + "-byte PNG alone",
        [png](benchmark::State& state) {
            static testing::PlainPicture into;
            for (auto _ : state) {
                if (!testing::DecodePlainly(*png, into)) {
                    state.SkipWithError("libpng refused the PNG");
                    break;
                }
                benchmark::DoNotOptimize(into.indices.data());
                benchmark::ClobberMemory();
            }
        },
        1.2);
}

// Reads the whole source, as the command's reader does, into a block of its size.
bool ReadSource(const std::string& source, std::vector<std::uint8_t>& into) {
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    const ssize_t got = ::read(in, into.data(), into.size());
    ::close(in);
    return got == static_cast<ssize_t>(into.size());
}

// The whole command, file to file, for every module and format, beside two limits: reading the source and
// writing a file of the output's size in place, and the same written the safe way the command replaces a
// target: a look at what the target is, a new file beside it that takes over the earlier one's permission
// bits, renamed over it. No command that keeps the earlier file on a failure, and its mode, can undercut that.
void RegisterConvert(const std::vector<std::uint8_t>& bmp, const std::filesystem::path& dir) {
    const std::string source = (dir / "picture.bmp").string();
    WriteWholeFile(source, bmp);
    for (const ModuleRow& module : WindowModules()) {
        for (const FormatRow& format : WindowFormats()) {
            const std::string name = std::string(module.cliName) + " " + std::string(format.cliName);
            const std::string target = (dir / (std::string(module.cliName) + "-" + std::string(format.cliName) + ".out")).string();
            FileTarget first(target);
            if (Convert(source, module.module, format.format, first, kWork) != Outcome::Converted) {
                throw std::runtime_error("cannot convert the benchmark picture");
            }
            const std::vector<std::uint8_t> output = ReadWholeFile(target);
            const std::string size = std::to_string(output.size());
            const auto figure = [source, target, module = module.module, format = format.format](benchmark::State& state) {
                for (auto _ : state) {
                    FileTarget out(target);
                    if (Convert(source, module, format, out, kWork) != Outcome::Converted) {
                        state.SkipWithError("the conversion failed");
                        break;
                    }
                }
            };
            Compare(
                "convert " + name + " file to file", figure, "read source + write " + size + " B file",
                [source, target, output, bytes = bmp.size()](benchmark::State& state) {
                    std::vector<std::uint8_t> into(bytes);
                    for (auto _ : state) {
                        const int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
                        const ssize_t put = ::write(out, output.data(), output.size());
                        ::close(out);
                        if (!ReadSource(source, into) || put != static_cast<ssize_t>(output.size())) {
                            state.SkipWithError("short read or write");
                            break;
                        }
                    }
                },
                1.5);
            Compare(
                "convert " + name + " file to file", figure,
                "read source + replace " + size + " B file by rename",
                [source, target, output, bytes = bmp.size()](benchmark::State& state) {
                    std::vector<std::uint8_t> into(bytes);
                    const std::string temporary = target + ".new";
                    for (auto _ : state) {
                        // What the earlier target is (a link, a file with other names) and its permission
                        // bits, which the new file takes over.
                        struct stat earlier {};
                        const bool exists = ::lstat(target.c_str(), &earlier) == 0;
                        const int out = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
                        if (exists) {
                            ::fchmod(out, earlier.st_mode & 07777);
                        }
                        const ssize_t put = ::write(out, output.data(), output.size());
                        ::close(out);
                        if (!ReadSource(source, into) || put != static_cast<ssize_t>(output.size()) ||
                            ::rename(temporary.c_str(), target.c_str()) != 0) {
                            state.SkipWithError("short read or write");
                            break;
                        }
                    }
                },
                1.5);
        }
    }
}

// The limit of a conversion from an RGB PNG: libpng decoding the file alone, by its simplified API, into RGB in a
// buffer made once.
std::function<void(benchmark::State&)> LibpngDecodesAlone(std::shared_ptr<const std::vector<std::uint8_t>> png,
                                                          int width, int height) {
    return [png, width, height](benchmark::State& state) {
        std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
        for (auto _ : state) {
            png_image image{};
            image.version = PNG_IMAGE_VERSION;
            if (!png_image_begin_read_from_memory(&image, png->data(), png->size())) {
                state.SkipWithError("libpng refused the PNG");
                break;
            }
            image.format = PNG_FORMAT_RGB;
            png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr);
            benchmark::DoNotOptimize(rgb.data());
            benchmark::ClobberMemory();
        }
    };
}

std::vector<std::uint8_t> PhotoLikePng() {
    MemoryTarget png;
    WritePngRgb(testing::PhotoLike(1024, 768), png);
    return png.Bytes();
}

// The whole conversion by colour of a photo-like 1024 x 768 PNG from memory: read, fitted to 320 x 200, dithered by
// Floyd-Steinberg for the monochrome module, laid out and written as a C listing to memory; against libpng
// decoding the same file alone, into RGB.
void RegisterByColour() {
    const auto png = std::make_shared<const std::vector<std::uint8_t>>(PhotoLikePng());
    Compare(
        "by colour: 1024x768 PNG fit, Floyd-Steinberg, mono C",
        [png](benchmark::State& state) {
            static std::array<std::uint8_t, kBufferSize> pixels;
            static std::array<std::uint8_t, kBufferSize> data;
            ColourRequest request;
            request.dither = Dither::FloydSteinberg;
            request.fit = FitBox{320, 200};
            ReusedMemorySink sink;
            for (auto _ : state) {
                SpanSource source(*png);
                const Prepared prepared = PreparePicture(source, Module::Mono, request, pixels);
                if (!prepared.Accepted()) {
                    state.SkipWithError("the picture was refused");
                    break;
                }
                sink.Rewind();
                WriteCArray(LayOut(prepared.picture, Module::Mono, data), sink);
                benchmark::DoNotOptimize(sink.Size());
            }
        },
        "libpng decode of the " + std::to_string(png->size()) + "-byte 1024x768 RGB PNG alone",
        LibpngDecodesAlone(png, 1024, 768), 2.0);
}

// The panel modules' path, whole, from a photo-like RGB PNG in memory to the module's binary data in memory (read
// in colour, reduced, packed, written), against libpng decoding the same file alone into RGB: an 800 x 480 picture
// for rgb565, as a 5-inch TFT shows it, and a 4096 x 4096 one, the largest a panel module takes, for mono-rows.
void RegisterPanel(int width, int height, Module module, double goal) {
    MemoryTarget written;
    WritePngRgb(testing::PhotoLike(width, height), written);
    const auto png = std::make_shared<const std::vector<std::uint8_t>>(written.Bytes());
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    Compare(
        "panel: " + size + " RGB PNG to " + std::string(RowOf(module).cliName) + " bin",
        [png, module](benchmark::State& state) {
            for (auto _ : state) {
                SpanSource source(*png);
                MemoryTarget out;
                if (Convert(source, module, Format::Binary, out, kWork) != Outcome::Converted) {
                    state.SkipWithError("the conversion failed");
                    break;
                }
                benchmark::DoNotOptimize(out.Bytes().data());
            }
        },
        "libpng decode of the " + std::to_string(png->size()) + "-byte " + size + " RGB PNG alone",
        LibpngDecodesAlone(png, width, height), goal);
}

// Each dithering of the table on a photo-like 320 x 200 picture already in colour, for the monochrome module as
// it is and with each option that changes its work (light; serpentine rows, for one that diffuses error), and
// Floyd-Steinberg against a palette of 16 colours; against one pass that takes every pixel's luma, the least
// that any conversion by colour has to do.
void RegisterDitherings() {
    const auto image = std::make_shared<ColourImage>();
    const RgbImage photo = testing::PhotoLike(kMaxWidth, kMaxHeight);
    image->width = photo.width;
    image->height = photo.height;
    for (std::size_t i = 0; i + 2 < photo.rgb.size(); i += 3) {
        image->pixels.push_back({photo.rgb[i], photo.rgb[i + 1], photo.rgb[i + 2], 255});
    }
    const std::string limit = "the luma of 64000 pixels";
    const auto lumas = [image](benchmark::State& state) {
        for (auto _ : state) {
            std::uint8_t* out = g_pixels.data();
            for (const Rgba pixel : image->pixels) {
                *out++ = Luma(pixel);
            }
            benchmark::DoNotOptimize(g_pixels.data());
            benchmark::ClobberMemory();
        }
    };
    const auto mono = [image](MonoOptions options) {
        return [image, options](benchmark::State& state) {
            for (auto _ : state) {
                benchmark::DoNotOptimize(ToMonoIndices(*image, options, g_pixels));
                benchmark::ClobberMemory();
            }
        };
    };
    for (const DitherRow& row : Dithers()) {
        if (!row.mono) {
            continue;
        }
        const std::string name = "by colour: 320x200 mono, " + std::string(row.cliName);
        MonoOptions options{128, row.dither};
        Compare(name, mono(options), limit, lumas, 0);
        options.linear = true;
        Compare(name + " --linear", mono(options), limit, lumas, 0);
        if (row.diffuses) {
            options.linear = false;
            options.serpentine = true;
            Compare(name + " --serpentine", mono(options), limit, lumas, 0);
        }
    }
    ColourTable palette;
    palette.count = 16;
    for (std::size_t i = 0; i < palette.count; ++i) {
        palette.entries[i] = {static_cast<std::uint8_t>(i & 1 ? 255 : 0), static_cast<std::uint8_t>(i & 2 ? 255 : 0),
                              static_cast<std::uint8_t>(i & 4 ? 255 : 0)};
        if (i & 8) {
            palette.entries[i] = {static_cast<std::uint8_t>(i * 16), static_cast<std::uint8_t>(i * 16),
                                  static_cast<std::uint8_t>(i * 16)};
        }
    }
    for (const bool linear : {false, true}) {
        Compare(
            std::string("by colour: 320x200 16 colours, floyd-steinberg") + (linear ? " --linear" : ""),
            [image, palette, linear](benchmark::State& state) {
                PaletteOptions options{Dither::FloydSteinberg};
                options.linear = linear;
                for (auto _ : state) {
                    benchmark::DoNotOptimize(ToPaletteIndices(*image, palette, options, g_pixels));
                    benchmark::ClobberMemory();
                }
            },
            limit, lumas, 0);
    }
}

// ---- work bounded by the file: a corpus of hostile sources ----

// Each figure of the corpus, with its file's size: the goal is at most 0.2 s a MiB of file, and 100 ms for the
// smallest files.
struct Bounded {
    std::string figure;
    std::uint64_t fileBytes;
};
std::vector<Bounded> g_bounded;

// What one run of a source ended in, for the figure's label: the same outcome before and after a change.
std::string OutcomeOf(const std::function<std::string()>& run) {
    try {
        return run();
    } catch (const Exception& failure) {
        return failure.Message();
    }
}

std::string Told(const Prepared& prepared) {
    if (prepared.Accepted()) {
        return "converted";
    }
    std::string told = *prepared.refusal == Outcome::TooLarge ? "too large" : "not 8-bit";
    return prepared.byColourWouldRead ? told + ", with the hint" : told;
}

// The source as `dotforge-cli` takes it: from a file, without options (the plain intake, and the hint after a
// refusal), by colour (a threshold), and as a --palette (read whole, then its colour table).
void RegisterHostile(const std::string& name, const std::vector<std::uint8_t>& file, const std::filesystem::path& dir,
                     bool byColour, bool asPalette) {
    const std::string path = (dir / ("hostile-" + std::to_string(g_bounded.size()) + ".img")).string();
    WriteWholeFile(path, file);
    const auto add = [&](const std::string& how, std::function<std::string()> run) {
        const std::string figure = "hostile: " + name + " (" + how + ")";
        benchmark::RegisterBenchmark(figure.c_str(), [run](benchmark::State& state) {
            std::string outcome;
            for (auto _ : state) {
                outcome = OutcomeOf(run);
            }
            state.SetLabel(outcome);
        })->Unit(benchmark::kMillisecond);
        g_bounded.push_back({figure, file.size()});
    };
    add("plain", [path] { return Told(PreparePictureFile(path, Module::Mono, {}, g_pixels)); });
    if (byColour) {
        add("by colour", [path] {
            ColourRequest request;
            request.threshold = 128;
            return Told(PreparePictureFile(path, Module::Mono, request, g_pixels));
        });
    }
    if (asPalette) {
        add("as palette", [path] {
            FileSource source(path);
            const auto bytes = ReadWhole(source, kMaxColourBytes * 2);
            const PaletteRead read = ReadPalette(*bytes);
            return read.palette ? "read" : read.error;
        });
    }
}

void RegisterHostileCorpus(const std::filesystem::path& dir) {
    using namespace testing;
    constexpr std::uint64_t kMiB = 1 << 20, kGiB = kMiB << 10;
    PngLayout layout;
    layout.width = kMaxWidth;
    layout.height = kMaxHeight;
    const std::vector<std::uint8_t> picture = MakePng(layout);
    RegisterHostile("320x200 + 1 GiB of zeros in its IDAT", SurplusImageData(picture, kGiB), dir, true, false);
    RegisterHostile("320x200 + 4 GiB of zeros in its IDAT", SurplusImageData(picture, 4 * kGiB), dir, true, false);
    // About the most surplus the readers still inflate before they refuse: the image data left before the last
    // row just within their bound.
    RegisterHostile("320x200 + 10 MiB of zeros in its IDAT", SurplusImageData(picture, 10 * kMiB), dir, true, false);
    RegisterHostile("320x200 + 1 GiB of zeros in 1 KiB IDATs", SurplusImageData(picture, kGiB, 1024), dir, true, false);
    RegisterHostile("320x200 + 4 GiB of zeros in 1 KiB IDATs", SurplusImageData(picture, 4 * kGiB, 1024), dir, true,
                    false);
    RegisterHostile("320x200 + zTXt of 1 GiB", WithChunksBefore(picture, "IDAT", {ZtxtBomb(kGiB)}), dir, true, true);
    RegisterHostile("320x200 + iCCP of 1 GiB", WithChunksBefore(picture, "PLTE", {IccpBomb(kGiB)}), dir, true, true);
    RegisterHostile("320x200 + 40000 tEXt", WithChunksBefore(picture, "IDAT", ManyTextChunks(40000)), dir, true, true);
    RegisterHostile("4096x4096 RGBA of zeros", ZeroPicture(4096, 4096, PNG_COLOR_TYPE_RGB_ALPHA, 8), dir, true, false);
    RegisterHostile("8192x8192 RGBA of zeros", ZeroPicture(8192, 8192, PNG_COLOR_TYPE_RGB_ALPHA, 8), dir, true, false);
    RegisterHostile("2896x2896 RGBA 16-bit interlaced of zeros",
                    ZeroPicture(2896, 2896, PNG_COLOR_TYPE_RGB_ALPHA, 16, true), dir, true, false);
    BmpLayout runs = MakeLayout(40, false, kMaxColourSide, 2048, 16);
    runs.compression = 1;                             // BI_RLE8
    runs.rawPixels = std::vector<std::uint8_t>{0, 1}; // the end of the bitmap at once
    RegisterHostile("8192x2048 BMP RLE8 ending at once", MakeBmp(runs), dir, true, false);
}

// Each hostile figure against its budget, from the medians of processor time.
void PrintBounded(const std::map<std::string, Times>& times) {
    std::printf("\n%-70s %10s %10s %12s  %s\n", "hostile source", "file KiB", "cpu ms", "ms per MiB", "goal");
    for (const Bounded& b : g_bounded) {
        const auto time = times.find(b.figure);
        if (time == times.end()) {
            continue;
        }
        const double ms = time->second.cpu / 1000;
        const double mib = static_cast<double>(b.fileBytes) / (1 << 20);
        const double budget = std::max(100.0, 200.0 * mib);
        std::printf("%-70s %10.1f %10.2f %12.2f  <= %.0f ms %s\n", b.figure.c_str(), b.fileBytes / 1024.0, ms, ms / mib,
                    budget, ms <= budget ? "met" : "MISSED");
    }
}

} // namespace
} // namespace dotforge::bench

int main(int argc, char** argv) {
    using namespace dotforge::bench;
    // Defaults for a noisy two-core machine: repetitions interleaved at random so that a burst of load hits
    // figures and limits alike, and medians rather than means. Flags given on the command line come later
    // and win.
    std::vector<char*> args{argv[0]};
    std::string defaults[] = {"--benchmark_repetitions=15", "--benchmark_min_time=0.05",
                              "--benchmark_enable_random_interleaving=true", "--benchmark_report_aggregates_only=true"};
    for (std::string& flag : defaults) {
        args.push_back(flag.data());
    }
    args.insert(args.end(), argv + 1, argv + argc);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) {
        return 2;
    }

    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("dotforge-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::vector<std::uint8_t> bmp = FullPicture();
    auto memorySink = std::make_unique<FixedMemorySink>();
    RewrittenFileSink fileSink((dir / "sink.out").string());

    RegisterIntake(bmp);
    RegisterMono(bmp);
    RegisterListings(bmp, "memory", memorySink.get());
    RegisterListings(bmp, "file", &fileSink);
    RegisterConvert(bmp, dir);
    RegisterPreview(bmp);
    RegisterDecode(bmp);
    RegisterPngIntake(bmp);
    RegisterByColour();
    RegisterDitherings();
    RegisterPanel(800, 480, dotforge::Module::Rgb565, 1.5);
    RegisterPanel(4096, 4096, dotforge::Module::MonoRows, 0);
    RegisterHostileCorpus(dir);

    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    PrintRatios(reporter.times);
    PrintBounded(reporter.times);
    std::filesystem::remove_all(dir);
    return 0;
}
