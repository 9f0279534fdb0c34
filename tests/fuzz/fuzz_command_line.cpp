// The command line: the input split at NUL bytes into arguments after the program name.
#include "FuzzSupport.h"
#include "engine/app/CommandLine.h"

// Turns each input into an argv for the option parser, so one byte string can carry several
// arguments, empty ones included.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool init = (knead::fuzz::Quiet(), true);
    (void)init;
    std::vector<std::string> args = {"knead"};
    std::string current;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            args.push_back(current);
            current.clear();
        } else {
            current.push_back(static_cast<char>(data[i]));
        }
    }
    args.push_back(current);
    std::vector<char*> argv;
    // Pointers are taken only once args is complete, because a later push_back could move the
    // strings and leave them dangling.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    knead::Options options;
    std::string message;
    (void)knead::ParseCommandLine(static_cast<int>(args.size()), argv.data(), options, message);
    return 0;
}
