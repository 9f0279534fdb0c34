// knead_content: writes every asset the game loads into the content folder, step by step.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>

#include "engine/base/Log.h"
#include "lib/ContentContext.h"
#include "lib/ContentStep.h"

namespace fs = std::filesystem;
using namespace knead;
using namespace knead::content;

namespace {

// Runs the content generator from the command line: it reads the options, prepares the output
// folders, then runs the registered steps in sorted order. All steps work on one ContentContext,
// which collects the written files and the errors. A failing step doesn't stop the later ones, but
// it does change the exit code. The program returns 0 on success, 1 if a folder can't be made or
// an error was recorded, and 2 for wrong usage.
void PrintUsage() {
    std::printf(
        "usage: knead_content --out DIR [--data DIR] [--list] [--verbose]\n"
        "  --out DIR    content folder to write (made if missing)\n"
        "  --data DIR   hand-written inputs; DIR/overrides/** replace generated files\n"
        "  --list       print the steps in run order and exit\n"
        "  --verbose    print each step with its time\n");
}

}  // namespace

int main(int argc, char** argv) {
    std::string out;
    std::string data;
    bool list = false;
    bool verbose = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // An option at the very end with no value after it fails this test and ends in the error
        // branch, which is why the message says incomplete.
        if ((arg == "--out" || arg == "--data") && i + 1 < argc) {
            (arg == "--out" ? out : data) = argv[++i];
        } else if (arg == "--list") {
            list = true;
        } else if (arg == "--verbose") {
            verbose = true;
        } else if (arg == "--help" || arg == "-h") {
            PrintUsage();
            return 0;
        } else {
            std::fprintf(stderr, "knead_content: unknown or incomplete argument '%s'\n",
                         arg.c_str());
            PrintUsage();
            return 2;
        }
    }

    std::vector<ContentStep> steps = StepRegistry::Sorted();
    // Comes before the check for --out, so the list can be printed without naming a folder.
    if (list) {
        for (const ContentStep& s : steps) std::printf("%6d  %s\n", s.order, s.name.c_str());
        return 0;
    }
    if (out.empty()) {
        std::fprintf(stderr, "knead_content: --out DIR is required\n");
        return 2;
    }

    std::error_code ec;
    // The folders are made up front, so steps can write into them without creating them. Ones that
    // already exist are fine, and running again over an old output folder works.
    for (const char* sub : {"meshes", "materials", "textures", "textures/ui", "sounds", "fonts",
                            "scenes", "templates", "data", "anim"}) {
        // With `ec` passed in, a failure is reported here with its path instead of being thrown
        // out of main.
        fs::create_directories(fs::path(out) / sub, ec);
        if (ec) {
            std::fprintf(stderr, "knead_content: cannot create %s/%s: %s\n", out.c_str(), sub,
                         ec.message().c_str());
            return 1;
        }
    }

    ContentContext ctx(out, data);
    auto start = std::chrono::steady_clock::now();
    for (const ContentStep& step : steps) {
        auto t0 = std::chrono::steady_clock::now();
        try {
            step.run(ctx);
        } catch (const std::exception& e) {
            // Turns the exception into a recorded error with the step's name, and the loop goes
            // on, so one run can show several failures.
            ctx.Error("step '" + step.name + "' failed: " + e.what());
        }
        if (verbose) {
            double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                    .count();
            std::printf("%-20s %8.1f ms\n", step.name.c_str(), ms);
        }
    }
    // Must come before the summary and the exit code, so that files or errors it adds are counted
    // in both.
    ctx.Finish();
    double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("knead_content: %zu files in %s (%.2f s)%s\n", ctx.Written().size(), out.c_str(),
                total, ctx.ErrorCount() ? ", with errors" : "");
    // Lets a calling script notice a failed step even though the other files were written.
    return ctx.ErrorCount() == 0 ? 0 : 1;
}
