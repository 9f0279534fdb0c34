// WAV sounds parsed into samples.
#include "FuzzSupport.h"
#include "engine/audio/WavReader.h"

// Parses the input bytes straight from memory into a fresh result, ignoring both outcome and error
// text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool init = (knead::fuzz::Quiet(), true);
    (void)init;
    knead::WavData wav;
    std::string error;
    (void)knead::WavReader::Parse(data, size, wav, error);
    return 0;
}
