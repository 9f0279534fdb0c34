// WAV loading: 16-bit PCM and IMA ADPCM, mono and stereo, and one clear error naming the file for
// anything malformed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/ImaAdpcm.h"
#include "engine/base/Log.h"

using namespace knead;

namespace {

// WAV numbers are stored low byte first, whatever the machine's own order: 0x1234 becomes 0x34,
// 0x12.
void Put16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(v & 0xFF);
    b.push_back(v >> 8);
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back((v >> (8 * i)) & 0xFF);
}
// Chunk tags are exactly four characters without a terminator, so shorter names carry their own
// padding space, as in "fmt ".
void PutTag(std::vector<uint8_t>& b, const char* t) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(t[i]));
}

// The defaults describe a valid mono file, so a test changes just the field it is about and the
// rest of the header stays correct.
struct WavSpec {
    uint16_t format = 1;
    uint16_t channels = 1;
    uint32_t rate = 44100;
    uint16_t bits = 16;
    std::vector<int16_t> samples;
    bool withFormat = true;
    bool withData = true;
    bool extraChunk = false;  // an odd-sized chunk before the data, to be skipped
};

std::vector<uint8_t> MakeWav(const WavSpec& s) {
    std::vector<uint8_t> body;
    PutTag(body, "WAVE");
    if (s.withFormat) {
        PutTag(body, "fmt ");
        Put32(body, 16);
        Put16(body, s.format);
        Put16(body, s.channels);
        Put32(body, s.rate);
        // Bytes per second: 44100 * 1 * 16 / 8 = 88200 for the defaults. The next field is the
        // size of one frame, 2 bytes for mono and 4 for stereo.
        Put32(body, s.rate * s.channels * s.bits / 8);
        Put16(body, static_cast<uint16_t>(s.channels * s.bits / 8));
        Put16(body, s.bits);
    }
    if (s.extraChunk) {
        PutTag(body, "LIST");
        // The stated size is 3 although four bytes follow, because chunks are padded to an even
        // length and the pad is not counted. A reader that skips only 3 bytes would look for the
        // next tag one byte early.
        Put32(body, 3);
        body.insert(body.end(), {'a', 'b', 'c', 0});  // three bytes and a pad byte
    }
    if (s.withData) {
        PutTag(body, "data");
        // Samples are written as two bytes each whatever the bits field says, so an 8-bit spec
        // differs only in its header.
        Put32(body, static_cast<uint32_t>(s.samples.size() * 2));
        for (int16_t v : s.samples) Put16(body, static_cast<uint16_t>(v));
    }
    std::vector<uint8_t> out;
    PutTag(out, "RIFF");
    // The size counts everything after this field, starting with the "WAVE" tag, and leaves out
    // the 8 bytes of the "RIFF" tag and the size itself.
    Put32(out, static_cast<uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// An IMA ADPCM file as the content generator writes it (fmt with the frames per block, a fact
// chunk with the frame count), with fields to spoil.
struct AdpcmSpec {
    uint16_t channels = 1;
    uint16_t blockAlign = 256;
    uint16_t bits = 4;
    int framesPerBlock = -1;  // -1: the right number
    bool withFact = true;
    int badIndexAt = -1;      // a block header whose step index is spoilt
    size_t frames = 1200;
};

std::vector<uint8_t> MakeAdpcmWav(const AdpcmSpec& s, std::vector<int16_t>* pcmOut = nullptr) {
    std::vector<int16_t> pcm(s.frames * s.channels);
    // Dividing by the channel count gives the frame number and the remainder gives the channel, so
    // both channels carry the same tone, one radian apart. Swapped or mixed channels would then
    // show up as a large error. The amplitude of 6000 stays well inside 16 bits.
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<int16_t>(6000 * std::sin(static_cast<double>(i / s.channels) * 0.05 + (i % s.channels)));
    if (pcmOut) *pcmOut = pcm;
    const int good = ima_adpcm::FramesPerBlock(s.blockAlign, s.channels);
    // When the requested block size is impossible, the data is still encoded in 256-byte blocks
    // and only the header states the odd size, so the header is what the loader has to object to.
    std::vector<uint8_t> blocks = ima_adpcm::Encode(pcm.data(), s.frames, s.channels, good > 0 ? s.blockAlign : 256);
    // A block header starts with a 16-bit sample followed by the step index, so the index sits at
    // offset 2: block 2 of 256 bytes is spoilt at byte 514. Valid indices run from 0 to 88, which
    // puts 100 out of range.
    if (s.badIndexAt >= 0) blocks[static_cast<size_t>(s.badIndexAt) * s.blockAlign + 2] = 100;
    std::vector<uint8_t> body;
    PutTag(body, "WAVE");
    PutTag(body, "fmt ");
    // The 16 common bytes plus a 2-byte extension size and the 2-byte frames per block make 20.
    Put32(body, 20);
    Put16(body, ima_adpcm::kFormatTag);
    Put16(body, s.channels);
    Put32(body, 44100);
    Put32(body, 44100 / 2);
    Put16(body, s.blockAlign);
    Put16(body, s.bits);
    Put16(body, 2);
    Put16(body, static_cast<uint16_t>(s.framesPerBlock >= 0 ? s.framesPerBlock : good));
    if (s.withFact) {
        PutTag(body, "fact");
        Put32(body, 4);
        // This counts frames, not samples, so it does not double for stereo. It lets the loader
        // drop the padding at the end of the last block.
        Put32(body, static_cast<uint32_t>(s.frames));
    }
    PutTag(body, "data");
    Put32(body, static_cast<uint32_t>(blocks.size()));
    body.insert(body.end(), blocks.begin(), blocks.end());
    std::vector<uint8_t> out;
    PutTag(out, "RIFF");
    Put32(out, static_cast<uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// The stream closes when the function returns, so the file is complete before the caller opens it.
// The same name overwrites the earlier file, and the caller removes it.
std::string WriteTemp(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::string path = ::testing::TempDir() + "/knead_audio_" + name;
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
    return path;
}

TEST(AudioClip, LoadsMonoAndStereo16BitPcm) {
    WavSpec mono;
    mono.samples = {0, 16384, -32768, 32767};
    mono.extraChunk = true;
    // The two calls build separate but equal arrays; the first lives until the end of this
    // statement, long enough for the loader to read it.
    auto clip = AudioClip::FromWav(MakeWav(mono).data(), MakeWav(mono).size(), "sounds/click.wav");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->name, "click");
    EXPECT_EQ(clip->Channels(), 1);
    EXPECT_EQ(clip->FrameCount(), 4);
    // Samples are divided by 32768: 16384 gives 0.5 and -32768 exactly -1. Frame 9 of a 4-frame
    // clip must read as silence, not as memory beyond the samples.
    EXPECT_FLOAT_EQ(clip->GetSample(1, 0), 0.5f);
    EXPECT_FLOAT_EQ(clip->GetSample(2, 0), -1.0f);
    EXPECT_FLOAT_EQ(clip->GetSample(9, 0), 0.0f);  // outside

    WavSpec stereo;
    stereo.channels = 2;
    stereo.rate = 22050;
    // One second of stereo: 22050 frames of two samples each, so a length computed from samples
    // instead of frames would come out as 2.
    stereo.samples.assign(22050 * 2, 0);
    stereo.samples[0] = 100;
    stereo.samples[1] = -100;
    std::vector<uint8_t> bytes = MakeWav(stereo);
    clip = AudioClip::FromWav(bytes.data(), bytes.size(), "sounds/music.wav");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->Channels(), 2);
    EXPECT_EQ(clip->SampleRate(), 22050);
    EXPECT_EQ(clip->FrameCount(), 22050);
    EXPECT_FLOAT_EQ(clip->Length(), 1.0f);
    // Samples are interleaved, so index 1 is the second channel of the first frame.
    EXPECT_EQ(clip->Samples()[1], -100);
}

TEST(AudioClip, LoadsImaAdpcm) {
    struct Case {
        const char* what;
        AdpcmSpec spec;
        size_t frames;
    };
    AdpcmSpec mono;
    AdpcmSpec stereo;
    stereo.channels = 2;
    // The block size covers both channels, so 512 bytes give each channel the same share as 256
    // bytes do in mono.
    stereo.blockAlign = 512;
    AdpcmSpec noFact;
    noFact.withFact = false;
    const int perBlock = ima_adpcm::FramesPerBlock(256, 1);
    // Without a fact chunk the count is rounded up to full blocks. A 256-byte mono block holds 505
    // frames, so 1200 frames need 3 blocks and the clip has 1515 frames.
    const Case cases[] = {
        {"mono, the frame count from the fact chunk", mono, 1200},
        {"stereo", stereo, 1200},
        {"no fact chunk: every frame of the blocks", noFact, static_cast<size_t>((1200 + perBlock - 1) / perBlock * perBlock)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int16_t> pcm;
        std::vector<uint8_t> bytes = MakeAdpcmWav(c.spec, &pcm);
        auto clip = AudioClip::FromWav(bytes.data(), bytes.size(), "sounds/music.wav");
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->Channels(), c.spec.channels);
        EXPECT_EQ(clip->FrameCount(), static_cast<int>(c.frames));
        // Close to the slow tone it was made from (the coder's error, not another signal).
        double error = 0;
        // Without the fact chunk the clip is longer than the source, so only the samples both have
        // are compared.
        const size_t n = std::min(pcm.size(), clip->Samples().size());
        for (size_t i = 0; i < n; ++i) error += std::abs(pcm[i] - clip->Samples()[i]);
        // The coding is lossy, so the mean difference is limited and not required to be zero: 60
        // is one percent of the tone's amplitude.
        EXPECT_LT(error / static_cast<double>(n), 60.0);
    }
}

TEST(AudioClip, ExtensiblePcmHeaderIsAccepted) {
    // WAVE_FORMAT_EXTENSIBLE with the PCM sub-format, as some editors write it.
    std::vector<uint8_t> b;
    PutTag(b, "RIFF");
    // The parts are the "WAVE" tag (4), the fmt chunk's header and body (8 + 40) and the data
    // chunk's header and body (8 + 4), 64 bytes in all.
    Put32(b, 4 + 8 + 40 + 8 + 4);
    PutTag(b, "WAVE");
    PutTag(b, "fmt ");
    Put32(b, 40);
    Put16(b, 0xFFFE);
    Put16(b, 1);
    Put32(b, 8000);
    Put32(b, 16000);
    Put16(b, 2);
    Put16(b, 16);
    Put16(b, 22);  // extension size
    Put16(b, 16);  // valid bits
    Put32(b, 4);   // channel mask
    // The loader has to find the real format here, as the tag at the start of the chunk says only
    // "extensible". These 2 bytes and the 14 after them fill the 16-byte GUID and complete the
    // 40-byte chunk.
    Put16(b, 1);   // sub-format GUID starts with the PCM tag
    b.insert(b.end(), 14, 0);
    PutTag(b, "data");
    Put32(b, 4);
    Put16(b, 1);
    Put16(b, 2);
    auto clip = AudioClip::FromWav(b.data(), b.size(), "x.wav");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->FrameCount(), 2);
    EXPECT_EQ(clip->SampleRate(), 8000);
}

TEST(AudioClip, MalformedFilesGiveOneClearError) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* expected;
    };
    WavSpec eightBit;
    eightBit.bits = 8;
    WavSpec threeChannels;
    threeChannels.channels = 3;
    WavSpec compressed;
    compressed.format = 3;  // IEEE float
    WavSpec noData;
    noData.withData = false;
    WavSpec noFormat;
    noFormat.withFormat = false;
    WavSpec zeroRate;
    zeroRate.rate = 0;
    WavSpec ok;
    ok.samples = {1, 2, 3, 4};
    std::vector<uint8_t> truncated = MakeWav(ok);
    // The data chunk still announces 8 bytes while 4 remain, so the loader must check the stated
    // size against the end of the file before reading samples.
    truncated.resize(truncated.size() - 4);
    std::vector<uint8_t> text = {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!'};
    AdpcmSpec oddBlock;
    oddBlock.blockAlign = 250;
    AdpcmSpec wrongFrames;
    // A 256-byte mono block holds 505 frames, so 300 contradicts the block size even though each
    // number looks plausible alone.
    wrongFrames.framesPerBlock = 300;
    AdpcmSpec adpcmBits;
    adpcmBits.bits = 16;
    AdpcmSpec badIndex;
    // The third block is spoilt, not the first, so the loader must check the header of each block
    // as it goes. The 1200 frames fill three blocks, so block 2 exists.
    badIndex.badIndexAt = 2;

    const Case cases[] = {
        {"not RIFF", text, "not a RIFF/WAVE file"},
        {"empty", {}, "not a RIFF/WAVE file"},
        {"8-bit", MakeWav(eightBit), "8-bit samples"},
        {"three channels", MakeWav(threeChannels), "3 channels"},
        {"float samples", MakeWav(compressed), "neither PCM nor IMA ADPCM"},
        {"no data chunk", MakeWav(noData), "no \"data\" chunk"},
        {"no fmt chunk", MakeWav(noFormat), "no \"fmt \" chunk"},
        {"zero rate", MakeWav(zeroRate), "sample rate of 0"},
        {"cut short", truncated, "runs past the end of the file"},
        {"ADPCM blocks of an impossible size", MakeAdpcmWav(oddBlock), "block of 250 bytes"},
        {"ADPCM frames per block not the block's", MakeAdpcmWav(wrongFrames), "and 300 frames"},
        {"ADPCM with 16-bit samples", MakeAdpcmWav(adpcmBits), "16-bit samples"},
        {"ADPCM step index out of range", MakeAdpcmWav(badIndex), "step index out of range"},
    };
    for (const Case& c : cases) {
        std::string path = WriteTemp("bad.wav", c.bytes);
        LogCapture capture;
        // The first path is opened and the second is the name for messages, so the error must show
        // the content name and not the temporary location.
        EXPECT_EQ(AudioClip::LoadWav(path, "sounds/bad.wav"), nullptr) << c.what;
        // This has to stop the test on failure, because the next line takes the first error and
        // there may be none.
        ASSERT_EQ(capture.Count(LogLevel::Error), 1) << c.what;
        std::string error = capture.Texts(LogLevel::Error).front();
        EXPECT_NE(error.find("sounds/bad.wav"), std::string::npos) << error;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.what << ": " << error;
        std::remove(path.c_str());
    }
}

TEST(AudioClip, AssetStoreReportsABadFileOnce) {
    const std::string dir = ::testing::TempDir();
    std::string path = WriteTemp("store.wav", {'R', 'I', 'F', 'F'});
    AssetStore::SetContentRoot(dir);
    // Starts with an empty store, so an earlier result for the same name cannot answer in place of
    // the file.
    AssetStore::Clear();
    LogCapture capture;
    // Must match the prefix that WriteTemp puts before the name, relative to the content root set
    // above.
    const std::string rel = "knead_audio_store.wav";
    EXPECT_EQ(AssetStore::Load<AudioClip>(rel), nullptr);
    // The failure itself is remembered: the second request gives null again without reading or
    // reporting the file anew, so code that asks every frame does not flood the log.
    EXPECT_EQ(AssetStore::Load<AudioClip>(rel), nullptr);
    EXPECT_EQ(capture.Count(LogLevel::Error), 1);
    EXPECT_TRUE(capture.Contains(LogLevel::Error, rel));
    EXPECT_EQ(AssetStore::Load<AudioClip>("knead_audio_missing.wav"), nullptr);
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "knead_audio_missing.wav"));
    // The store and its root are shared by the whole process, so both are put back for the tests
    // that follow.
    AssetStore::Clear();
    AssetStore::SetContentRoot("content");
    std::remove(path.c_str());
}

TEST(AudioClip, GeneratedSamplesAreClampedToSixteenBits) {
    AudioClip clip;
    clip.SetSamplesFloat({0.0f, 0.5f, 2.0f, -3.0f}, 2, 48000);
    EXPECT_EQ(clip.FrameCount(), 2);
    EXPECT_EQ(clip.Samples()[2], 32767);
    // Values are limited to -1..1 and scaled by 32767, so -3 becomes -32767. The lowest 16-bit
    // value, -32768, is not produced this way.
    EXPECT_EQ(clip.Samples()[3], -32767);
    uint64_t v = clip.version;
    // Three samples in two channels make one whole frame, 3 / 2 = 1, and the third is left out.
    // Replacing the samples must also raise the version, so that a holder of the clip can tell its
    // contents have changed.
    clip.SetSamples({1, 2, 3}, 2, 48000);  // an odd sample is dropped
    EXPECT_EQ(clip.FrameCount(), 1);
    EXPECT_GT(clip.version, v);
}

}  // namespace
