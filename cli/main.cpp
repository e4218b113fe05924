// dotforge-cli: the convert command for build pipelines and batch work, which writes exactly the bytes that the
// window writes for the same source, module and format; and the preview and decode commands, which look at module
// data. This file parses the command line and hands it to the command's own functions.
#include "convert.h"
#include "inspect.h"
#include "messages.h"
#include "options.h"
#include "terminal.h"
#include "texts.h"

#include "core/io/interrupts.h"

#include <CLI/CLI.hpp>

#include <array>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#ifdef _WIN32
#include "core/io/wide_path.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>
#endif

namespace {

using dotforge::cli::_;
using dotforge::cli::N_;

#ifdef _WIN32
// The words of the command line in UTF-8, as Linux gives them: the C library's argv holds them in the ANSI code
// page, which cannot spell every file name.
std::vector<std::string> Utf8Arguments() {
    std::vector<std::string> words;
    int count = 0;
    if (wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
        for (int i = 0; i < count; ++i) {
            words.push_back(dotforge::Utf8(wide[i]));
        }
        LocalFree(wide);
    }
    return words;
}
#endif

// CLI11's help, with two changes. A flag's column keeps its name alone, where CLI11 would list the options it
// excludes, which breaks the columns (a command line that breaks such a rule is told so by the usage error). And
// the descriptions are aligned by the columns their names take, not by bytes, which differ for Chinese words.
class Help : public CLI::Formatter {
public:
    std::string make_option_opts(const CLI::Option* option) const override {
        return option->get_option_text().empty() && option->get_expected_max() == 0
                   ? std::string()
                   : CLI::Formatter::make_option_opts(option);
    }

    std::string make_option(const CLI::Option* option, bool positional) const override {
        const std::string name = "  " + make_option_name(option, positional) + make_option_opts(option);
        const std::string description = make_option_desc(option);
        const std::size_t width = get_column_width();
        const std::size_t columns = dotforge::cli::Columns(name);
        std::string text = name + std::string(columns < width ? width - columns : 0, ' ');
        if (!description.empty() && columns >= width) {
            text += "\n" + std::string(width, ' ');
        }
        for (const char c : description) {
            text += c;
            if (c == '\n') {
                text += std::string(width, ' ');
            }
        }
        return text + "\n";
    }
};

// The help's layout, with CLI11's own words in the user's language; the commands share it with the program.
void SetUpHelp(CLI::App& app) {
    const auto help = std::make_shared<Help>();
    // TRANSLATORS: the heading of the options in the help.
    app.option_defaults()->group(_("Options"));
    // TRANSLATORS: the words of the help's layout: the headings of its parts, and what stands for options, a
    // command, a required argument and a text value.
    for (const char* word :
         {N_("Usage"), N_("OPTIONS"), N_("SUBCOMMAND"), N_("Positionals"), N_("REQUIRED"), N_("TEXT")}) {
        help->label(word, _(word));
    }
    app.formatter(help);
    app.set_help_flag("-h,--help", _("Print this help message and exit"));
}

// A command of the program, its help in the same layout.
CLI::App* AddCommand(CLI::App& app, const std::string& name, const std::string& description) {
    CLI::App* command = app.add_subcommand(name, description);
    // TRANSLATORS: the heading of the commands in the help.
    command->group(_("Subcommands"));
    // CLI11 makes a command's help flag before it takes the program's defaults, among them the heading.
    command->get_help_ptr()->group(_("Options"));
    return command;
}

} // namespace

int main(int argc, char** argv) {
    // Ctrl+C, a build's timeout or a closed terminal while a target is written leaves no half of it behind.
    dotforge::RemoveTemporaryFilesOnSignals();
#ifdef _WIN32
    // Standard output and error carry the same bytes as on Linux: no line end becomes CR LF on the way.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    std::vector<std::string> words = Utf8Arguments();
    std::vector<char*> pointers;
    for (std::string& word : words) {
        pointers.push_back(word.data());
    }
    pointers.push_back(nullptr);
    if (!words.empty()) {
        argc = static_cast<int>(words.size());
        argv = pointers.data();
    }
#endif
    dotforge::cli::UseUsersLanguage();
    using namespace dotforge::cli;
    const std::string program = kProgram;

    // TRANSLATORS: {0} lists the kinds of picture read, as in "BMP and PNG".
    CLI::App app{Fill(_("Converts {0} pictures into the data of graphic LCD modules and displays: 8-bit pictures of "
                        "at most 320 x 200 for the color and mono modules, any picture of up to 4096 x 4096 for the "
                        "others."),
                      {PicturesRead(true)}),
                 program};
    SetUpHelp(app);
    app.require_subcommand(0, 1);
    ConvertOptions plain;
    AddConvertOptions(app, plain, false);
    app.set_version_flag("--version", program + " " DOTFORGE_VERSION,
                         _("Display program version information and exit"));
    const std::string byColour = _("BY COLOUR: --threshold, --dither, --palette, --transparent-index, --linear, "
                                   "--serpentine, --invert, --fit, --rotate and --flip, as above.");
    const std::string converted =
        _("Exit status: 0 when every source was converted, 1 when any failed, 2 for a usage error.");
    app.footer(byColour + "\n" + converted);

    CLI::App* convert = AddCommand(app, "convert", _("the conversion, as without a command"));
    ConvertOptions converting;
    AddConvertOptions(*convert, converting, true);
    convert->footer(byColour + "\n" + converted);

    CLI::App* preview = AddCommand(app, "preview", _("a PNG of what the module shows, drawn from its data"));
    PreviewCommandOptions previewing;
    AddPreviewOptions(*preview, previewing);
    preview->footer(byColour + "\n" +
                    _("Exit status: 0 when the preview was written, 1 when it was not, 2 for a usage error."));

    CLI::App* decode = AddCommand(app, "decode", _("module data back into a picture: an 8-bit BMP or PNG"));
    DecodeOptions decoding;
    AddDecodeOptions(*decode, decoding);
    decode->footer(_("Exit status: 0 when the picture was written, 1 when it was not, 2 for a usage error or data "
                     "that needs an option to be read."));

    try {
        app.parse(argc, argv);
        if (preview->parsed()) {
            CheckPreviewOptions(previewing);
        } else if (decode->parsed()) {
            CheckDecodeOptions(decoding);
        } else {
            CheckConvertOptions(convert->parsed() ? converting : plain);
        }
    } catch (const CLI::CallForHelp&) {
        std::cout << (app.get_subcommands().empty() ? app.help() : app.get_subcommands().front()->help());
        return 0;
    } catch (const CLI::CallForVersion& version) {
        std::cout << version.what() << '\n';
        return 0;
    } catch (const CLI::ParseError& error) {
        std::cerr << ForTerminal(program + ": " + Reworded(error.what())) << '\n' << Usage() << '\n';
        return 2;
    }

    // One pair of stores for the whole run, however many pictures it converts.
    auto stores = std::make_unique<std::array<std::array<std::uint8_t, dotforge::kBufferSize>, 2>>();
    const dotforge::Workspace work{(*stores)[0], (*stores)[1]};
    if (preview->parsed()) {
        return RunPreview(previewing, work);
    }
    if (decode->parsed()) {
        return RunDecode(decoding, work);
    }
    return RunConvert(convert->parsed() ? converting : plain, work);
}
