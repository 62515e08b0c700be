#pragma once

#include "FileFixtures.h"
#include "ScreenTestSupport.h"
#include "WorkFolder.h"
#include "support/FakeGameContext.h"

#include "game/foundation/EngineImageBase.h"
#include "game/foundation/EngineResource.h"
#include "platform/fake/FakePlatform.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace KolviTest {

// Releases a layout's images before deleting it, as its owners do.
struct ReleasingDelete {
    void operator()(Kolvi::CEngineImageBase* layout) const
    {
        layout->ReleaseImages();
        delete layout;
    }
};
using LayoutPtr = std::unique_ptr<Kolvi::CEngineImageBase, ReleasingDelete>;

// A working folder with a main data file, a text table and the layout tables
// a test writes; message boxes go to the fake platform, images come from the
// fake application's table of files.
class LayoutFolderTest : public WorkFolderTest {
protected:
    void SetUp() override
    {
        WorkFolderTest::SetUp();
        ScreenStateTest::Reset();
        Put("data/vorns.ddm", KolviFixtures::MakeDataFile(800, 600, "Vorns", "Test", "Kolvi\\", "texts"));
        PutTexts({});
    }
    void TearDown() override
    {
        mApp.mEngineResource = nullptr;
        mResource.reset();
        ScreenStateTest::Reset();
        WorkFolderTest::TearDown();
    }

    void PutTexts(const std::vector<std::pair<std::string, std::string>>& texts)
    {
        Put("data/texts.ddt", KolviFixtures::MakeTextTable(texts));
    }
    void PutTable(const std::string& name, const std::vector<KolviFixtures::LayoutRecipe>& entries)
    {
        Put("data/" + name + ".ddi", KolviFixtures::MakeLayoutTable(entries));
    }
    // The data file read (once the files are in place) and handed to the
    // fake application.
    Kolvi::CEngineResource* Resource()
    {
        if (mResource == nullptr) {
            mResource = std::make_unique<Kolvi::CEngineResource>("data/vorns.ddm");
            mApp.mEngineResource = mResource.get();
        }
        return mResource.get();
    }
    LayoutPtr NewLayout() { return LayoutPtr(new Kolvi::CEngineImageBase(Resource(), &mApp)); }
    std::vector<Kolvi::FakeMessageBoxes::Shown>& Boxes() { return mPlatform->GetFakeMessageBoxes().mShown; }

    Kolvi::ScopedFakePlatform mPlatform;
    FakeGameContext mApp;
    std::unique_ptr<Kolvi::CEngineResource> mResource;
};

} // namespace KolviTest
