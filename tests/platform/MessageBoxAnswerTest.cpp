#include "platform/MessageBoxes.h"
#include "platform/Win32Codes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The answer a box gives by the way it ended: a box a request to end the
// program took down, or one whose window was closed, gives its Escape
// key's answer, never its default button, which nobody chose; only a box
// nobody could see gives its default, with its text on stderr.

namespace {

using namespace Kolvi;

// Boxes that all end one way, with a chosen button that is none of the
// box's.
class EndingBoxes : public MessageBoxes {
public:
    explicit EndingBoxes(BoxOutcome outcome)
        : mOutcome(outcome)
    {
    }

    std::vector<std::string> mLines;

protected:
    BoxOutcome ShowBox(const std::string&, const std::string&, uint32_t, Window*, int& chosen) override
    {
        chosen = -7;
        return mOutcome;
    }
    void WriteErrorLine(const std::string& line) override { mLines.push_back(line); }

private:
    BoxOutcome mOutcome;
};

} // namespace

TEST(MessageBoxAnswer, AWithdrawnOrClosedBoxGivesItsEscapeAnswerAnUnseenOneItsDefault)
{
    const struct {
        uint32_t mFlags;
        int mEscape;
        int mDefault;
    } kinds[] = {
        { MB_YESNO | MB_ICONQUESTION, IDNO, IDYES },
        { MB_YESNO | MB_DEFBUTTON2, IDNO, IDNO },
        { MB_OKCANCEL, IDCANCEL, IDOK },
        { MB_RETRYCANCEL | MB_ICONERROR, IDCANCEL, IDRETRY },
        { MB_OK | MB_ICONERROR, IDOK, IDOK },
    };
    const std::string line = "[message box] Caption: Text";
    for (const auto& kind : kinds) {
        for (const BoxOutcome outcome : { BoxOutcome::Withdrawn, BoxOutcome::Closed, BoxOutcome::Unseen }) {
            SCOPED_TRACE("flags " + std::to_string(kind.mFlags) + ", outcome "
                + std::to_string(static_cast<int>(outcome)));
            EndingBoxes boxes(outcome);
            const BoxAnswer answer = boxes.Ask("Text", "Caption", kind.mFlags, nullptr);
            const bool unseen = outcome == BoxOutcome::Unseen;
            EXPECT_EQ(answer.mId, unseen ? kind.mDefault : kind.mEscape);
            EXPECT_EQ(answer.mOutcome, outcome);
            EXPECT_EQ(boxes.Show("Text", "Caption", kind.mFlags, nullptr), answer.mId);
            const std::vector<std::string> lines = unseen ? std::vector<std::string>(2, line) : std::vector<std::string>();
            EXPECT_EQ(boxes.mLines, lines);
        }
    }
}
