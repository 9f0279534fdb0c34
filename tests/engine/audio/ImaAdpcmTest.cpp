// IMA ADPCM: decoding known blocks by the standard tables and nibble order, and round trips of
// the signals the game's clips are made of, mono and stereo, across block edges.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/audio/ImaAdpcm.h"
#include "engine/base/Random.h"

using namespace knead;

namespace {

TEST(ImaAdpcm, FramesPerBlockFollowsTheLayout) {
    struct Case {
        int bytes, channels, frames;
    };
    const Case cases[] = {
        {1024, 1, 2041}, {2048, 2, 2041}, {36, 1, 65}, {4, 1, 1}, {8, 2, 1},
        {3, 1, 0},       {10, 1, 0},      {12, 2, 0},  {1024, 3, 0}, {1024, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ima_adpcm::FramesPerBlock(c.bytes, c.channels), c.frames) << c.bytes << " bytes, " << c.channels;
}

TEST(ImaAdpcm, DecodesAKnownMonoBlock) {
    // Header: sample 0, step index 0. Code 7 (the low nibble first) adds 7/8 + 7 + 7/2 + 7/4 of
    // step 7 = 11 and moves the index to 8; code 0 then adds step 16 / 8 = 2 and moves it to 7;
    // code 8 + 4 (negative, 4) subtracts 14 / 8 + 14 = 15 with index 7's step 14.
    const std::vector<uint8_t> block = {0x00, 0x00, 0x00, 0x00, 0x07, 0x0C, 0x00, 0x00};
    std::vector<int16_t> out;
    ASSERT_TRUE(ima_adpcm::Decode(block.data(), block.size(), 1, 8, 100, out));
    ASSERT_EQ(out.size(), 9u);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 11);
    EXPECT_EQ(out[2], 13);
    EXPECT_EQ(out[3], -2);
}

TEST(ImaAdpcm, RejectsAStepIndexOutOfRange) {
    const std::vector<uint8_t> block = {0x00, 0x00, 89, 0x00, 0x11, 0x11, 0x11, 0x11};
    std::vector<int16_t> out;
    EXPECT_FALSE(ima_adpcm::Decode(block.data(), block.size(), 1, 8, 100, out));
}

double SignalToNoiseDb(const std::vector<int16_t>& a, const std::vector<int16_t>& b) {
    double signal = 0, noise = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        signal += static_cast<double>(a[i]) * a[i];
        const double e = static_cast<double>(a[i]) - b[i];
        noise += e * e;
    }
    if (noise == 0) return 1000;
    return 10 * std::log10(signal / noise);
}

TEST(ImaAdpcm, RoundTripsTheGamesKindsOfSound) {
    struct Case {
        const char* name;
        int channels;
        size_t frames;
        double minSnrDb;  // 0: exact
        int16_t (*sample)(size_t frame, int channel, RandomStream& random);
    };
    const Case cases[] = {
        {"silence", 1, 5000, 0, [](size_t, int, RandomStream&) -> int16_t { return 0; }},
        {"one frame", 1, 1, 0, [](size_t, int, RandomStream&) -> int16_t { return 1234; }},
        {"a marimba-like tone", 1, 2041 * 3 + 17, 28,
         [](size_t f, int, RandomStream&) -> int16_t {
             const double t = static_cast<double>(f) / 44100.0;
             return static_cast<int16_t>(12000 * std::sin(2 * 3.14159265 * 440 * t) * std::exp(-2 * t));
         }},
        {"soft noise", 1, 2041 * 2, 10,
         [](size_t, int, RandomStream& r) -> int16_t { return static_cast<int16_t>(r.Below(6001) - 3000); }},
        // Each jump takes the coder a few frames; a predictor wrapping round past full scale
        // would make noise louder than the signal.
        {"a full-scale square", 1, 4000, 4,
         [](size_t f, int, RandomStream&) -> int16_t { return (f / 50) % 2 ? 32767 : -32768; }},
        {"stereo, the channels apart", 2, 2041 + 9, 28,
         [](size_t f, int ch, RandomStream&) -> int16_t {
             const double t = static_cast<double>(f) / 44100.0;
             return static_cast<int16_t>((ch ? -8000 : 8000) * std::sin(2 * 3.14159265 * (ch ? 330 : 220) * t));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RandomStream random(7);
        std::vector<int16_t> pcm(c.frames * static_cast<size_t>(c.channels));
        for (size_t f = 0; f < c.frames; ++f)
            for (int ch = 0; ch < c.channels; ++ch)
                pcm[f * static_cast<size_t>(c.channels) + static_cast<size_t>(ch)] = c.sample(f, ch, random);
        const int blockBytes = 1024 * c.channels;
        const std::vector<uint8_t> coded = ima_adpcm::Encode(pcm.data(), c.frames, c.channels, blockBytes);
        const size_t perBlock = static_cast<size_t>(ima_adpcm::FramesPerBlock(blockBytes, c.channels));
        EXPECT_EQ(coded.size(), (c.frames + perBlock - 1) / perBlock * static_cast<size_t>(blockBytes));
        std::vector<int16_t> back;
        ASSERT_TRUE(ima_adpcm::Decode(coded.data(), coded.size(), c.channels, blockBytes, c.frames, back));
        ASSERT_EQ(back.size(), pcm.size());
        // Each block starts on its exact sample.
        for (size_t f = 0; f < c.frames; f += perBlock)
            for (int ch = 0; ch < c.channels; ++ch) {
                const size_t i = f * static_cast<size_t>(c.channels) + static_cast<size_t>(ch);
                EXPECT_EQ(back[i], pcm[i]) << "frame " << f;
            }
        if (c.minSnrDb == 0) EXPECT_EQ(back, pcm);
        else EXPECT_GT(SignalToNoiseDb(pcm, back), c.minSnrDb);
        // Without a frame count the padding of the last block comes back too; a cut-off file
        // gives the whole words it holds.
        std::vector<int16_t> all;
        ASSERT_TRUE(ima_adpcm::Decode(coded.data(), coded.size(), c.channels, blockBytes, SIZE_MAX, all));
        EXPECT_EQ(all.size(), coded.size() / static_cast<size_t>(blockBytes) * perBlock * static_cast<size_t>(c.channels));
        std::vector<int16_t> cut;
        ASSERT_TRUE(ima_adpcm::Decode(coded.data(), 4 * static_cast<size_t>(c.channels) + 5 * static_cast<size_t>(c.channels),
                                      c.channels, blockBytes, SIZE_MAX, cut));
        EXPECT_EQ(cut.size(), 9u * static_cast<size_t>(c.channels));
    }
}

}  // namespace
