#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace Kolvi {

class DemoRecorder;

// A volume of 0 to 1 as the settings keep it: whole percents, truncated,
// with a float's rounding error taken as no change (a profile's 0.7f gives
// 70, not 69).
int StoredVolumePercent(double volume);

// Values under the application's settings key. Every read and write passes
// through the demo recorder: recording writes its outcome into the stream,
// playback takes the outcome from the stream and leaves the store alone. An
// empty key turns the store off: every read fails and every write is skipped.
class AppSettings {
public:
    // registryKey is the application's key, read at every call; demo is its
    // recorder.
    AppSettings(const std::string& registryKey, DemoRecorder& demo);
    AppSettings(const AppSettings&) = delete;
    AppSettings& operator=(const AppSettings&) = delete;

    // The store's key of an application key: without a trailing separator.
    static std::string Key(const std::string& registryKey);

    bool WriteValue(const std::string& name, uint32_t type, const uint8_t* data, uint32_t length);
    bool WriteString(const std::string& name, const std::string& text);
    bool WriteInt(const std::string& name, int value);
    bool WriteBool(const std::string& name, bool value);
    // WriteInt for a caller that must not wait for the disk: the store puts
    // the value there on the next Flush (or its own later turn).
    bool WriteIntLater(const std::string& name, int value);
    // data takes at most length bytes; length becomes the value's size.
    bool ReadValue(const std::string& name, uint32_t& type, uint8_t* data, uint32_t& length);
    // Only a 4-byte REG_DWORD value reads as an integer.
    bool ReadInt(const std::string& name, int& value);
    bool ReadBool(const std::string& name, bool& value);
    // Not mirrored through the demo stream.
    void DeleteValue(const std::string& name);
    // Every write from now on is a WriteIntLater until the next Flush, so
    // that the values written in between reach the disk in one write.
    void HoldWrites();
    // Puts what was written on the disk now (nothing during playback or
    // without a key), and ends a hold.
    void Flush();
    // Whether writes reach the store: a key is set and no demo plays.
    bool ReachesStore() const;

private:
    bool Write(const std::string& name, uint32_t type, const uint8_t* data, uint32_t length, bool later);
    const std::string& mRegistryKey;
    DemoRecorder& mDemo;
    std::atomic<bool> mHolding { false };
};

} // namespace Kolvi
