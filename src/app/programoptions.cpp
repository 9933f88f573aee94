// Command-line options through CLI11. The arguments are first sorted into
// options and positional ones by hand, because the plain command line gives
// meaning to places ("-debug" must be the third) and CLI11 would otherwise
// take "-debug" for a cluster of short flags. Each option with its value is
// handed to CLI11 as one "--name=value" token, so a value such as "-3" is
// never mistaken for an option.

#include "app/programoptions.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <memory>
#include <system_error>

#include "output/outputformat.h"

namespace {

// Accepts an optional sign and decimal digits only.
const CLI::Validator wholeNumber(
    [](std::string& text) {
        // Exactly one leading sign is skipped: "-3" gives 1 and "12" gives 0. For "--3" or a lone
        // "-" it stays 0, and the search below then stops at the sign and refuses the text.
        const std::size_t digits = text.find_first_not_of("+-") == 1 ? 1 : 0;
        const bool ok =
            text.size() > digits && text.find_first_not_of("0123456789", digits) == std::string::npos;
        // To CLI11 an empty string means the value passed; other text is the error message.
        return ok ? std::string() : "'" + text + "' is not a whole number";
    },
    "");

// The constructor binds the options to fields of result and to the three flags by reference, and
// parsing writes straight into them. A Parser must therefore stay where it was built: in a copy,
// the options would still point at the old object.
struct Parser {
    CLI::App app{"Converts a CSG scene into a mesh.", "facetforge"};
    ProgramOptions result;
    bool progress = false, noProgress = false, povray = false;

    Parser()
    {
        MeshIoOptions& o = result.mesh;
        // Without arguments this removes CLI11's built-in help option, so --help below is an
        // ordinary flag that the caller looks at.
        app.set_help_flag();
        app.allow_extras(false);
        app.add_flag("--help", result.help, "show the options and exit");
        app.add_flag("--version", result.version, "show the version and exit");
        app.add_option("-o,--output", o.outputPath, "write the mesh to FILE; the extension names the format")
            ->type_name("FILE");
        std::vector<std::string> formats;
        for (const OutputFormat& format : outputFormats())
            formats.emplace_back(format.name);
        // The transform accepts a name in either case and stores it as the format list spells it.
        app.add_option("--format", o.format,
                       "output format: " + CLI::detail::join(formats, ", ") +
                           " (instead of the one the extension names)")
            ->transform(CLI::IsMember(formats, CLI::ignore_case).description(""))
            ->type_name("NAME");
        app.add_flag("--ascii", o.asciiStl, "write STL as text instead of binary");
        app.add_flag("--clean", o.clean, "make the mesh watertight: weld, re-join and tidy it");
        app.add_flag("--quiet", o.quiet, "print nothing on standard output");
        app.add_flag("--progress", progress, "show progress on standard error even when it is no terminal");
        app.add_flag("--no-progress", noProgress, "never show progress");
        app.add_option("--preview", o.previewPath, "also write a shaded picture of the mesh as PNG")
            ->type_name("FILE.png");
        // The digits are checked before the range, so "0x10" or "1.5" is refused as no whole
        // number.
        app.add_option("--threads", o.threads, "worker threads, 1 to 1024 (default: all cores)")
            ->check(wholeNumber)
            ->check(CLI::Range(1, 1024).description(""))
            ->type_name("N");
        // The transform turns the suffix into bytes with 1024 as the step, so 512M becomes
        // 536870912, and the range applies to that. Negative values must stay out, because
        // runConversion reads them as no limit given.
        app.add_option("--memory-limit", o.memoryLimit,
                       "stop with \"out of memory\" past SIZE of memory (512M, 8G; 0: none; "
                       "default: 9/10 of what is free)")
            ->transform(CLI::AsSizeValue(false).description(""))
            ->check(CLI::Range(0LL, std::numeric_limits<long long>::max()).description(""))
            ->type_name("SIZE");
        app.add_flag("--povray", povray, "read the scene with the full scene-language front end");
        app.add_option("--include-path", o.includePaths, "search DIR for #include files (repeatable)")
            ->type_name("DIR");
        app.add_option("--segments", o.segments, "segments of curved shapes, 3 to 4096 (default 16)")
            ->check(wholeNumber)
            ->check(CLI::Range(3, 4096).description(""))
            ->type_name("N");
        app.add_option("--max-iterations", o.maxLoopIterations,
                       "rounds the loops of a --povray scene may run in all (default 10000000)")
            ->check(wholeNumber)
            ->check(CLI::Range(1LL, 1000000000000LL).description(""))
            ->type_name("N");
    }

    // The option the token names ("--name" or "-o"), or null.
    const CLI::Option* optionFor(const std::string& token) const
    {
        // Without a '=' find returns npos and substr keeps the whole token; "--threads=4" is
        // looked up as "--threads".
        const std::string name = token.substr(0, token.find('='));
        for (const CLI::Option* option : app.get_options())
            if (option->check_name(name))
                return option;
        return nullptr;
    }
};

} // namespace

// Sorts the arguments into positional ones and tokens for CLI11. For "--threads 4 scene.pov x
// -debug" the positional list is the program name, "scene.pov", "x" and "-debug", and the one
// token is "--threads=4". The options thus leave no gap, and "-debug" still counts as third.
ProgramOptions parseProgramOptions(int argc, const char* const* argv)
{
    auto parser = std::make_unique<Parser>();
    ProgramOptions& result = parser->result;
    result.positional.push_back(argc > 0 && argv[0] ? argv[0] : "");

    std::vector<std::string> tokens;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i] ? argv[i] : "";
        // An option starts with "--", is exactly "-o" or starts with "-o=". Other arguments with a
        // single dash, such as "-debug", stay positional, as does everything after a lone "--".
        if (optionsEnded || !(arg.rfind("--", 0) == 0 || arg == "-o" || arg.rfind("-o=", 0) == 0)) {
            result.positional.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        const CLI::Option* option = parser->optionFor(arg);
        if (!option)
            throw CommandLineError("unknown option " + arg.substr(0, arg.find('=')));
        // Flags expect a minimum of zero values, the other options at least one.
        const bool takesValue = option->get_expected_min() > 0;
        if (arg.find('=') != std::string::npos) {
            if (!takesValue)
                throw CommandLineError("option " + arg.substr(0, arg.find('=')) + " takes no value");
            // Splits at the first '=', so a value may contain more of them: "-o=a=b.obj" becomes
            // "--output=a=b.obj".
            tokens.push_back("--" + option->get_lnames().front() + arg.substr(arg.find('=')));
        } else if (!takesValue) {
            tokens.push_back(arg);
        } else if (i + 1 < argc && argv[i + 1]) {
            // The next argument is the value whatever it looks like, and the increment keeps the
            // loop from sorting it again. "--threads -3" thus reaches the range check as
            // "--threads=-3".
            tokens.push_back("--" + option->get_lnames().front() + "=" + argv[++i]);
        } else {
            throw CommandLineError("option " + arg + " needs a value");
        }
    }

    std::reverse(tokens.begin(), tokens.end()); // CLI11 takes the last first
    try {
        parser->app.parse(tokens);
    } catch (const CLI::ParseError& e) {
        // CLI11's errors are rethrown as CommandLineError, the one type runFacetforge catches.
        throw CommandLineError(e.what());
    }
    if (parser->progress && parser->noProgress)
        throw CommandLineError("--progress and --no-progress exclude each other");
    // Three states: 1 forces the progress line, 0 forbids it, and -1 leaves the choice to
    // runFacetforge, which looks at the terminal.
    result.mesh.progress = parser->progress ? 1 : parser->noProgress ? 0 : -1;
    if (parser->povray)
        result.mesh.frontEnd = FrontEnd::PovRay;
    // result is a reference into the parser, so without the move it would be copied out before the
    // parser is destroyed.
    return std::move(result);
}

namespace {

bool sameFile(const std::string& a, const std::string& b)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    // Two existing paths are compared as files, which also matches links to one file. Otherwise,
    // as for an output not yet written, the normalized absolute paths decide, so "out/../a.obj"
    // equals "a.obj" when out is a plain directory.
    if (fs::exists(a, ec) && fs::exists(b, ec))
        return fs::equivalent(a, b, ec);
    return fs::weakly_canonical(fs::absolute(a, ec), ec) == fs::weakly_canonical(fs::absolute(b, ec), ec);
}

} // namespace

// Runs before the conversion, so a clash of names is reported before a file is written. Without an
// input name its comparisons are skipped, and checkUsage reports the lack later.
void checkOutputs(const ProgramOptions& options)
{
    const MeshIoOptions& o = options.mesh;
    if (options.positional.size() >= 2 && !options.positional[1].empty()) {
        const std::string& input = options.positional[1];
        if (!o.outputPath.empty() && sameFile(o.outputPath, input))
            throw CommandLineError("-o names the input '" + input + "', which is never overwritten");
        if (!o.previewPath.empty() && sameFile(o.previewPath, input))
            throw CommandLineError("--preview names the input '" + input + "', which is never overwritten");
    }
    if (!o.previewPath.empty() && !o.outputPath.empty() && sameFile(o.previewPath, o.outputPath))
        throw CommandLineError("--preview and -o name the same file '" + o.outputPath + "'");
    try {
        // Called for its exception alone; the chosen format is dropped here.
        chooseOutputFormat(o.format, o.outputPath);
    } catch (const std::runtime_error& e) {
        throw CommandLineError(e.what());
    }
}

std::string optionsHelp(const std::string& programName)
{
    // Built just to list its options, so the help text follows the constructor and needs no second
    // table.
    Parser parser;
    std::string text =
        "usage: " + programName +
        " [options] <infile> [ignored] [-debug]\n\n"
        "Converts a CSG scene into a mesh, written beside the input as OBJ unless -o says otherwise.\n"
        "Options may stand anywhere; a lone -- ends them.\n\n";
    for (const CLI::Option* option : parser.app.get_options()) {
        std::string names = option->get_name(false, true);
        if (option->get_expected_min() > 0)
            names += " " + option->get_type_name();
        text += "  " + names;
        // Pads the names to 26 characters: "-o,--output FILE" has 16 and gets 10 spaces. Names of
        // 26 or more get one space, which also keeps the unsigned subtraction from wrapping.
        text += std::string(names.size() < 26 ? 26 - names.size() : 1, ' ');
        text += option->get_description() + "\n";
    }
    return text;
}

// The literals are joined at compile time, so FACETFORGE_VERSION has to be defined as a quoted
// string.
std::string versionText() { return "facetforge " FACETFORGE_VERSION; }
