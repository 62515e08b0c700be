#include "TrackedModules.h"

#include <string>

namespace Kolvi::TestAudio {

namespace {

constexpr int kRows = 64;
constexpr int kSampleBytes = 64;
constexpr int kMiddleNote = 60;
// The rows the tune writes something in.
constexpr int kHalfVolumeRow = 8;
constexpr int kSecondChannelRow = 16;

// Little-endian bytes appended to a file, and fields written later at a
// place kept.
class Bytes {
public:
    std::vector<uint8_t> mData;

    size_t Size() const { return mData.size(); }
    void U8(int value) { mData.push_back(static_cast<uint8_t>(value)); }
    void U16(uint32_t value)
    {
        U8(static_cast<int>(value & 0xFF));
        U8(static_cast<int>((value >> 8) & 0xFF));
    }
    void U32(uint32_t value)
    {
        U16(value & 0xFFFF);
        U16(value >> 16);
    }
    void Text(const std::string& text, size_t width)
    {
        for (size_t i = 0; i < width; ++i)
            U8(i < text.size() ? text[i] : 0);
    }
    void Zeros(size_t count) { mData.insert(mData.end(), count, 0); }
    void PadTo(size_t multiple)
    {
        while (mData.size() % multiple != 0)
            U8(0);
    }
    void Append(const std::vector<uint8_t>& bytes) { mData.insert(mData.end(), bytes.begin(), bytes.end()); }
    void PutU16(size_t at, uint32_t value)
    {
        mData[at] = static_cast<uint8_t>(value & 0xFF);
        mData[at + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
    }
    void PutU32(size_t at, uint32_t value)
    {
        PutU16(at, value & 0xFFFF);
        PutU16(at + 2, value >> 16);
    }
};

// The square wave as signed bytes.
int8_t SquareSample(int i)
{
    return static_cast<int8_t>(i < kSampleBytes / 2 ? 100 : -100);
}

// The pattern of one note in the "Extended Module" packing: a byte with the
// top bit set names the fields that follow.
std::vector<uint8_t> XmPattern(int note)
{
    Bytes data;
    const int xmNote = note - kMiddleNote + 49; // 49 is the sample's own rate
    for (int row = 0; row < kRows; ++row) {
        for (int channel = 0; channel < 2; ++channel) {
            if (row == 0 && channel == 0) {
                // Note, sample, volume 64, effect F (speed) 1.
                data.U8(0x80 | 0x1F);
                data.U8(xmNote);
                data.U8(1);
                data.U8(0x10 + 64);
                data.U8(0x0F);
                data.U8(1);
            } else if (row == kHalfVolumeRow && channel == 0) {
                data.U8(0x80 | 0x04);
                data.U8(0x10 + 32);
            } else if (row == kSecondChannelRow && channel == 1) {
                data.U8(0x80 | 0x03);
                data.U8(xmNote);
                data.U8(1);
            } else {
                data.U8(0x80);
            }
        }
    }
    return data.mData;
}

std::vector<uint8_t> XmFile(const std::vector<int>& notes)
{
    Bytes file;
    file.Text("Extended Module: ", 17);
    file.Text("kolvi test", 20);
    file.U8(0x1A);
    file.Text("kolvi", 20);
    file.U16(0x0104);
    file.U32(276); // the header from here: 20 bytes of fields and the order table
    file.U16(static_cast<uint32_t>(notes.size())); // orders
    file.U16(0); // restart
    file.U16(2); // channels
    file.U16(static_cast<uint32_t>(notes.size())); // patterns
    file.U16(1); // instruments
    file.U16(1); // linear frequencies
    file.U16(1); // ticks a row
    file.U16(125); // tempo: 20 ms a tick
    for (size_t order = 0; order < 256; ++order)
        file.U8(order < notes.size() ? static_cast<int>(order) : 0);
    for (const int note : notes) {
        const std::vector<uint8_t> data = XmPattern(note);
        file.U32(9); // the pattern header's length
        file.U8(0); // packing
        file.U16(kRows);
        file.U16(static_cast<uint32_t>(data.size()));
        file.Append(data);
    }
    // The instrument: its header, one sample header, the sample's deltas.
    file.U32(263);
    file.Text("square", 22);
    file.U8(0);
    file.U16(1); // samples
    file.U32(40); // the sample header's length
    file.Zeros(96); // every note plays sample 0
    file.Zeros(2 * 48); // volume and panning envelope points
    file.Zeros(2 + 6 + 2); // their counts, sustain and loop points, types: none
    file.Zeros(4); // vibrato
    file.U16(0); // fade-out
    file.Zeros(22);
    file.U32(kSampleBytes); // length
    file.U32(0); // loop start
    file.U32(kSampleBytes); // loop length
    file.U8(64); // volume
    file.U8(0); // finetune
    file.U8(1); // forward loop, 8-bit
    file.U8(128); // panning
    file.U8(0); // relative note
    file.U8(0);
    file.Text("square", 22);
    int8_t previous = 0;
    for (int i = 0; i < kSampleBytes; ++i) {
        file.U8(static_cast<uint8_t>(SquareSample(i) - previous));
        previous = SquareSample(i);
    }
    return file.mData;
}

// "Scream Tracker 3" pattern packing: a byte naming the channel and the
// fields that follow, 0 ending the row.
std::vector<uint8_t> S3mPattern(int note)
{
    Bytes data;
    const int s3mNote = note - kMiddleNote + 48; // octave 4, C: the sample's own rate
    const int packedNote = ((s3mNote / 12) << 4) | (s3mNote % 12);
    for (int row = 0; row < kRows; ++row) {
        if (row == 0) {
            // Channel 0: note and sample, volume 64, command A (speed) 1.
            data.U8(0x20 | 0x40 | 0x80);
            data.U8(packedNote);
            data.U8(1);
            data.U8(64);
            data.U8(1);
            data.U8(1);
        } else if (row == kHalfVolumeRow) {
            data.U8(0x40);
            data.U8(32);
        } else if (row == kSecondChannelRow) {
            data.U8(0x20 | 1);
            data.U8(packedNote);
            data.U8(1);
        }
        data.U8(0);
    }
    Bytes pattern;
    pattern.U16(static_cast<uint32_t>(data.Size() + 2));
    pattern.Append(data.mData);
    return pattern.mData;
}

std::vector<uint8_t> S3mFile(const std::vector<int>& notes)
{
    // Orders in an even count, 255 filling.
    const size_t orders = (notes.size() + 1) / 2 * 2;
    Bytes file;
    file.Text("kolvi test", 28);
    file.U8(0x1A);
    file.U8(16);
    file.Zeros(2);
    file.U16(static_cast<uint32_t>(orders));
    file.U16(1); // instruments
    file.U16(static_cast<uint32_t>(notes.size())); // patterns
    file.U16(0); // flags
    file.U16(0x1320); // the tracker's version
    file.U16(2); // unsigned samples
    file.Text("SCRM", 4);
    file.U8(64); // global volume
    file.U8(1); // ticks a row
    file.U8(125); // tempo: 20 ms a tick
    file.U8(0x80 | 48); // stereo, master volume
    file.U8(0);
    file.U8(0); // no panning table
    file.Zeros(8);
    file.U16(0);
    file.U8(0); // left 1
    file.U8(8); // right 1
    file.mData.insert(file.mData.end(), 30, 255); // unused channels
    for (size_t order = 0; order < orders; ++order)
        file.U8(order < notes.size() ? static_cast<int>(order) : 255);
    // Pointers in 16-byte paragraphs, filled in as the parts are placed.
    const size_t instrumentPointer = file.Size();
    file.U16(0);
    const size_t patternPointers = file.Size();
    file.Zeros(2 * notes.size());

    file.PadTo(16);
    file.PutU16(instrumentPointer, static_cast<uint32_t>(file.Size() / 16));
    const size_t instrument = file.Size();
    file.U8(1); // a sample
    file.Text("square.smp", 12);
    file.Zeros(3); // the sample data's paragraph, filled in below
    file.U32(kSampleBytes); // length
    file.U32(0); // loop start
    file.U32(kSampleBytes); // loop end
    file.U8(64); // volume
    file.U8(0);
    file.U8(0); // not packed
    file.U8(1); // looped, 8-bit, mono
    file.U32(8363); // rate at the middle note
    file.Zeros(12);
    file.Text("square", 28);
    file.Text("SCRS", 4);

    for (size_t i = 0; i < notes.size(); ++i) {
        file.PadTo(16);
        file.PutU16(patternPointers + 2 * i, static_cast<uint32_t>(file.Size() / 16));
        file.Append(S3mPattern(notes[i]));
    }
    file.PadTo(16);
    const size_t paragraph = file.Size() / 16;
    file.mData[instrument + 13] = static_cast<uint8_t>(paragraph >> 16);
    file.PutU16(instrument + 14, static_cast<uint32_t>(paragraph & 0xFFFF));
    for (int i = 0; i < kSampleBytes; ++i)
        file.U8(SquareSample(i) + 128);
    return file.mData;
}

// "Impulse Tracker" pattern packing: a channel byte (the channel plus one;
// the top bit when a mask follows), the mask naming the fields that follow;
// 0 ends the row.
std::vector<uint8_t> ItPattern(int note)
{
    Bytes data;
    for (int row = 0; row < kRows; ++row) {
        if (row == 0) {
            // Channel 0: note, sample, volume 64, command A (speed) 1.
            data.U8(0x80 | 1);
            data.U8(0x0F);
            data.U8(note);
            data.U8(1);
            data.U8(64);
            data.U8(1);
            data.U8(1);
        } else if (row == kHalfVolumeRow) {
            data.U8(0x80 | 1);
            data.U8(0x04);
            data.U8(32);
        } else if (row == kSecondChannelRow) {
            data.U8(0x80 | 2);
            data.U8(0x03);
            data.U8(note);
            data.U8(1);
        }
        data.U8(0);
    }
    Bytes pattern;
    pattern.U16(static_cast<uint32_t>(data.Size()));
    pattern.U16(kRows);
    pattern.Zeros(4);
    pattern.Append(data.mData);
    return pattern.mData;
}

std::vector<uint8_t> ItFile(const std::vector<int>& notes)
{
    const size_t orders = notes.size() + 1; // and the end mark
    Bytes file;
    file.Text("IMPM", 4);
    file.Text("kolvi test", 26);
    file.U16(0x1004); // row highlights
    file.U16(static_cast<uint32_t>(orders));
    file.U16(0); // instruments: the patterns name samples
    file.U16(1); // samples
    file.U16(static_cast<uint32_t>(notes.size())); // patterns
    file.U16(0x0214); // made with
    file.U16(0x0200); // readable by
    file.U16(0x01 | 0x08); // stereo, linear slides
    file.U16(0); // no message
    file.U8(128); // global volume
    file.U8(48); // mixing volume
    file.U8(1); // ticks a row
    file.U8(125); // tempo: 20 ms a tick
    file.U8(128); // panning separation
    file.U8(0);
    file.U16(0);
    file.U32(0);
    file.U32(0);
    file.U8(0); // channel 0 left
    file.U8(64); // channel 1 right
    file.mData.insert(file.mData.end(), 62, 32 | 128); // the others off
    file.mData.insert(file.mData.end(), 64, 64); // channel volumes
    for (size_t order = 0; order < orders; ++order)
        file.U8(order < notes.size() ? static_cast<int>(order) : 255);
    const size_t samplePointer = file.Size();
    file.U32(0);
    const size_t patternPointers = file.Size();
    file.Zeros(4 * notes.size());

    file.PutU32(samplePointer, static_cast<uint32_t>(file.Size()));
    file.Text("IMPS", 4);
    file.Text("square.smp", 12);
    file.U8(0);
    file.U8(64); // global volume
    file.U8(0x01 | 0x10); // data present, 8-bit, looped
    file.U8(64); // volume
    file.Text("square", 26);
    file.U8(1); // signed
    file.U8(0); // no panning of its own
    file.U32(kSampleBytes); // length
    file.U32(0); // loop start
    file.U32(kSampleBytes); // loop end
    file.U32(8363); // rate at the middle note
    file.U32(0); // no sustain loop
    file.U32(0);
    const size_t dataPointer = file.Size();
    file.U32(0);
    file.Zeros(4); // no vibrato

    for (size_t i = 0; i < notes.size(); ++i) {
        file.PutU32(patternPointers + 4 * i, static_cast<uint32_t>(file.Size()));
        file.Append(ItPattern(notes[i]));
    }
    file.PutU32(dataPointer, static_cast<uint32_t>(file.Size()));
    for (int i = 0; i < kSampleBytes; ++i)
        file.U8(static_cast<uint8_t>(SquareSample(i)));
    return file.mData;
}

} // namespace

std::vector<uint8_t> TrackedModuleFile(ModuleFormat format, const std::vector<int>& notes)
{
    switch (format) {
    case MODULE_XM:
        return XmFile(notes);
    case MODULE_S3M:
        return S3mFile(notes);
    case MODULE_IT:
        return ItFile(notes);
    }
    return {};
}

} // namespace Kolvi::TestAudio
