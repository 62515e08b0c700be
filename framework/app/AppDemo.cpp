#include "framework/app/KolviAppBase.h"

// The application's demo calls, which the demo recorder carries out, and
// the playback steps that need the application itself.

namespace Kolvi {

void KolviAppBase::DemoWriteDelta()
{
    mDemoRecorder.WriteDelta();
}

void KolviAppBase::DemoWriteCommand(int command)
{
    mDemoRecorder.WriteCommand(command);
}

void KolviAppBase::DemoWriteShortCommand(int command)
{
    mDemoRecorder.WriteShortCommand(command);
}

void KolviAppBase::DemoRecordMousePosition(int x, int y)
{
    mDemoRecorder.RecordMousePosition(x, y);
}

void KolviAppBase::RecordDemoMessage(const Message& message, bool isMain, bool isHidden)
{
    mDemoRecorder.RecordMessage(message, isMain, isHidden);
}

void KolviAppBase::DemoSyncString(std::string& text)
{
    mDemoRecorder.SyncString(text);
}

void KolviAppBase::DemoSyncBool(bool& value)
{
    mDemoRecorder.SyncBool(value);
}

bool KolviAppBase::DemoReadRegistryWrite()
{
    return mDemoRecorder.ReadRegistryWrite();
}

bool KolviAppBase::DemoReadRegistryRead(uint32_t& type, uint8_t* data, uint32_t& length)
{
    return mDemoRecorder.ReadRegistryRead(type, data, length);
}

bool KolviAppBase::DemoReadSyncData(Buffer& data)
{
    return mDemoRecorder.ReadSyncData(data);
}

// Playback and the demo file belong to the demo player. Until it exists a
// demo cannot be played back: reading a demo file fails (Init then reports it
// and exits), so none of the playback steps below is reached.

bool KolviAppBase::ReadDemoFile(std::string& error)
{
    error = "Demo playback is not available: " + mDemoFileName;
    return false;
}

void KolviAppBase::WriteDemoFile() { }
void KolviAppBase::DemoProcessEvents() { }

bool KolviAppBase::DemoReadHeader(bool)
{
    return false;
}

void KolviAppBase::DemoReadDisplayMode() { }

void KolviAppBase::ShowDemoJumpDialog() { }
void KolviAppBase::ShowDemoMarkerList() { }

// The developer keys come with the developer facilities; none is consumed
// until then.
bool KolviAppBase::DebugKeyDown(int)
{
    return false;
}

} // namespace Kolvi
