/*
 * Checks the font descriptor language from single tokens up to whole files. Text is split into
 * commands at semicolons, each command becomes a list of words and nested lists, and that list
 * goes to HandleCommand. Reader tests catch the commands in a recorder, while the others load a
 * file through FontData and look at its layers, its defines and the error passed to the host. Line
 * numbers are checked closely, because an error message is built from them.
 */
#include "framework/fonts/DescParser.h"
#include "FakeFontHost.h"
#include "framework/fonts/FontData.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using Kolvi::DescParser;
using Kolvi::FontData;
using Kolvi::ListDataElement;
using Kolvi::SingleDataElement;

namespace {

// Records the commands it is handed instead of doing anything.
class CommandRecorder : public DescParser {
public:
    std::vector<std::string> mCommands;
    // The line on which the command at the same index starts, taken from the parser while it
    // handles the command.
    std::vector<int> mLines;
    bool HandleCommand(ListDataElement& command) override
    {
        mCommands.push_back(DataElementToString(&command));
        mLines.push_back(mCurrentLine);
        // Returning true lets the reader go on to the next command.
        return true;
    }
};

// Loads a descriptor the way the program does, from a real file in a temporary folder, with a fake
// host that collects the errors.
struct Descriptor {
    KolviTest::TempDir mDir;
    FakeFontHost mHost;
    FontData mData;
    std::string mPath;

    bool Load(const std::string& text)
    {
        mPath = mDir.Write("font.txt", text);
        mData.LoadDescriptorFile(&mHost, mPath);
        return mData.mLoaded;
    }
    // Builds the full message the host should receive. Load must have run before, since it sets
    // the path. The command is quoted as it stands in the file, line breaks included, but without
    // leading blanks or the closing semicolon.
    std::string ErrorText(const std::string& message, int line, const std::string& command) const
    {
        return "Font Descriptor Error in " + mPath + "\r\n" + message + " on Line " + std::to_string(line)
            + ":\r\n\r\n" + command;
    }
};

// Turns a parse into one string for the tables below: the list printed back, or the parser's
// message after "error: ".
std::string Tokens(DescParser& parser, const std::string& text)
{
    ListDataElement list;
    if (!parser.ParseToList(text, list, false, nullptr))
        return "error: " + parser.mErrorText;
    return DescParser::DataElementToString(&list);
}

} // namespace

TEST(DescParser, TokenisesSeparatorsQuotesAndNestedLists)
{
    DescParser parser;
    // Commas, blanks and line breaks all separate words, and a run of them counts once. Quotes
    // stay on the token and protect what is inside, including the other kind of quote. A backslash
    // makes the next character ordinary, so the fifth case has two tokens, "a b" and "(c". A list
    // may be followed directly by a word.
    const std::pair<const char*, const char*> cases[] = {
        { "(a, b (c d))", "((a, b, (c, d)))" },
        { "Cmd  x,y\ty\nz", "(Cmd, x, y, y, z)" },
        { "Define X 'a b, (c)'", "(Define, X, 'a b, (c)')" },
        { "Say \"it's\" 'q\"'", "(Say, \"it's\", 'q\"')" },
        { "a\\ b \\(c", "(a b, (c)" },
        { "(a)b", "((a), b)" },
        { "", "()" },
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(Tokens(parser, text), expected) << text;
}

TEST(DescParser, TokeniserErrors)
{
    DescParser parser;
    // An opening bracket must not touch the word before it, which is why "a(b)" fails although
    // "(a)b" above is fine.
    const std::pair<const char*, const char*> cases[] = {
        { "a(b)", "Unexpected List Start" },
        { "a b)", "Unexpected List End" },
        { "a 'bc", "Unterminated Single Quotes" },
        { "a \"bc", "Unterminated Double Quotes" },
        { "a (b (c)", "Unterminated List" },
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(Tokens(parser, text), std::string("error: ") + expected) << text;
}

TEST(DescParser, DeepNestingIsRefusedNotRecursedInto)
{
    DescParser parser;
    // Short unclosed input gives "Unterminated List", so the different message here shows that
    // parsing stops at a depth limit and not at the end of the text. Without the limit, this many
    // brackets could exhaust the stack.
    const std::string deep = "a " + std::string(100000, '(');
    EXPECT_EQ(Tokens(parser, deep), "error: Unexpected List Start");
}

TEST(DescParser, UnquoteAndImmediates)
{
    // The outer pair is removed and a doubled quote of the same kind becomes one, so four single
    // quotes leave a single one.
    EXPECT_EQ(DescParser::Unquote("'it''s'"), "it's");
    EXPECT_EQ(DescParser::Unquote("\"say \"\"hi\"\"\""), "say \"hi\"");
    EXPECT_EQ(DescParser::Unquote("abc"), "abc");
    EXPECT_EQ(DescParser::Unquote("'a\"b'"), "a\"b");
    EXPECT_EQ(DescParser::Unquote("''''"), "'");
    EXPECT_EQ(DescParser::Unquote("''"), "");
    // The first character decides: "-x" counts as a value though it is no number, while "a1" is a
    // name to be looked up.
    for (const char* token : { "1", "-x", "+5", "'a'", "\"a\"" })
        EXPECT_TRUE(DescParser::IsImmediate(token)) << token;
    for (const char* token : { "a1", "_x", "" })
        EXPECT_FALSE(DescParser::IsImmediate(token)) << token;
}

TEST(DescParser, ReaderSplitsCommandsAcrossLinesAndSkipsComments)
{
    KolviTest::TempDir dir;
    CommandRecorder parser;
    // A # starts a comment only as the first thing on a line; later in a command it is an ordinary
    // word. Semicolons inside comments and quotes do not end a command.
    const std::string path = dir.Write("d.txt",
        "# a comment; not a command\r\n"
        "  CreateLayer\r\n"
        "   Main;\n"
        "\t# another\n"
        "Define X 'a;b' # not a comment;\n"
        "Define \"Y\\\"\" z;\n"
        "Last one");
    EXPECT_TRUE(parser.LoadDescriptor(path));
    ASSERT_EQ(parser.mCommands.size(), 4u);
    EXPECT_EQ(parser.mCommands[0], "(CreateLayer, Main)");
    EXPECT_EQ(parser.mLines[0], 2);
    EXPECT_EQ(parser.mCommands[1], "(Define, X, 'a;b', #, not, a, comment)");
    EXPECT_EQ(parser.mLines[1], 5);
    EXPECT_EQ(parser.mCommands[2], "(Define, \"Y\"\", z)");
    EXPECT_EQ(parser.mCommands[3], "(Last, one)"); // no semicolon at the end of the file
    EXPECT_EQ(parser.mLines[3], 7);
    // The line and command are cleared at the end, so a later error cannot be tied to a file that
    // has already been read.
    EXPECT_EQ(parser.mCurrentLine, 0);
    EXPECT_TRUE(parser.mCurrentCommand.empty());
}

TEST(DescParser, EveryLineAfterACommentStartsAfresh)
{
    struct Case {
        const char* mText;
        std::vector<std::string> mCommands;
        std::vector<int> mLines;
    };
    const Case cases[] = {
        { "# one\n# two\nCreateLayer L;", { "(CreateLayer, L)" }, { 3 } },
        { "# one\n   # indented\n\tCreateLayer L;", { "(CreateLayer, L)" }, { 3 } },
        { "# header\n\nFrobnicate;", { "(Frobnicate)" }, { 3 } },
        { "A;# c\n#d\n\n  B x\n# inside\n y;", { "(A)", "(B, x, y)" }, { 1, 4 } },
        // A line feed inside quotes keeps what follows the closing quote on its line.
        { "Say 'a\nb' c;\nSay \"x\ny\"\td;", { "(Say, 'a\nb', c)", "(Say, \"x\ny\", d)" }, { 1, 3 } },
        { "Say 'a\n  # kept' c;", { "(Say, 'a\n  # kept', c)" }, { 1 } },
    };
    for (const Case& c : cases) {
        KolviTest::TempDir dir;
        CommandRecorder parser;
        EXPECT_TRUE(parser.LoadDescriptor(dir.Write("d.txt", c.mText))) << c.mText;
        EXPECT_EQ(parser.mCommands, c.mCommands) << c.mText;
        EXPECT_EQ(parser.mLines, c.mLines) << c.mText;
    }
}

TEST(DescParser, AnUnknownCommandAfterBlankLinesNamesItsOwnLine)
{
    Descriptor d;
    EXPECT_FALSE(d.Load("# header\n\nFrobnicate;"));
    ASSERT_EQ(d.mHost.mErrors.size(), 1u);
    EXPECT_EQ(d.mHost.mErrors[0], d.ErrorText("Unknown Command", 3, "Frobnicate"));

    Descriptor comments;
    EXPECT_TRUE(comments.Load("# one\n# two\nCreateLayer L;"));
    EXPECT_TRUE(comments.mHost.mErrors.empty());
    EXPECT_EQ(comments.mData.mLayers.size(), 1u);
}

// A missing file is told by the return value alone; there is no message to show.
TEST(DescParser, MissingFileFailsSilently)
{
    CommandRecorder parser;
    EXPECT_FALSE(parser.LoadDescriptor("/nonexistent/folder/font.txt"));
    EXPECT_TRUE(parser.mErrorText.empty());
}

TEST(DescParser, ACommandStartingWithAListIsMissingItsName)
{
    CommandRecorder parser;
    EXPECT_FALSE(parser.ParseDescriptorLine("(a) b"));
    EXPECT_EQ(parser.mErrorText, "Missing Command");
    // A blank command is accepted and skipped, so HandleCommand does not see it.
    EXPECT_TRUE(parser.ParseDescriptorLine("  "));
    EXPECT_TRUE(parser.mCommands.empty());
}

TEST(DescParser, TwoLinesWithoutASemicolonAreOneCommand)
{
    Descriptor d;
    EXPECT_FALSE(d.Load("CreateLayer Main\nLayerSetSpacing Main 3;\nCreateLayer Other;"));
    ASSERT_EQ(d.mHost.mErrors.size(), 1u);
    // The missing semicolon joins both lines, so CreateLayer gets too many parameters. The error
    // names the line where the joined command begins.
    EXPECT_EQ(d.mHost.mErrors[0],
        d.ErrorText("Invalid Number of Parameters", 1, "CreateLayer Main\nLayerSetSpacing Main 3"));
    EXPECT_TRUE(d.mData.mLayers.empty()); // reading stopped at the failure
}

TEST(DescParser, ErrorTextNamesFileLineAndCommand)
{
    Descriptor d;
    EXPECT_FALSE(d.Load("CreateLayer Main;\n\n  LayerSetDrawMode Main 2;\nCreateLayer Other;"));
    ASSERT_EQ(d.mHost.mErrors.size(), 1u);
    EXPECT_EQ(d.mHost.mErrors[0], d.ErrorText("Invalid Paramater Type", 3, "LayerSetDrawMode Main 2"));
    // The layer made before the error stays: a failed load is not rolled back, so mLoaded has to
    // be checked before the data is used.
    EXPECT_EQ(d.mData.mLayers.size(), 1u);
    EXPECT_FALSE(d.mData.mLoaded);
}

TEST(DescParser, UnterminatedQuotesAtTheEndOfTheFile)
{
    Descriptor d;
    EXPECT_FALSE(d.Load("Define X 'abc;\nCreateLayer Main;"));
    ASSERT_EQ(d.mHost.mErrors.size(), 1u);
    EXPECT_EQ(d.mHost.mErrors[0],
        d.ErrorText("Unterminated Single Quotes", 1, "Define X 'abc;\nCreateLayer Main;"));
}

TEST(DescParser, DefinesResolveAndReadBack)
{
    Descriptor d;
    ASSERT_TRUE(d.Load("Define A 5;\n"
                       "Define B (A 'x y' 7 (A));\n"
                       "Define C A;\n"
                       "Define C B;\n"
                       "Define Q 'it''s';\n"));
    // Names are replaced by their values inside lists at any depth, so the inner (A) becomes (5).
    // Lookup ignores case, and a second Define of C replaces the first.
    EXPECT_EQ(Kolvi::DescParser::DataElementToString(d.mData.FindDefine("b")), "(5, x y, 7, (5))");
    EXPECT_EQ(Kolvi::DescParser::DataElementToString(d.mData.FindDefine("C")), "(5, x y, 7, (5))");
    std::string text;
    // A token that names a define gives the define's value, with its quotes resolved.
    SingleDataElement token("Q");
    EXPECT_TRUE(d.mData.DataToString(&token, text));
    EXPECT_EQ(text, "it's");
}

TEST(DescParser, UndefinedNamesInAListFailTheDefine)
{
    Descriptor d;
    EXPECT_FALSE(d.Load("Define B (1 Nope);"));
    ASSERT_EQ(d.mHost.mErrors.size(), 1u);
    EXPECT_EQ(d.mHost.mErrors[0], d.ErrorText("Unable to Dereference \"Nope\"", 1, "Define B (1 Nope)"));
}

TEST(DescParser, DefinesCannotGrowWithoutBound)
{
    // Names are expanded into copies, so each line doubles the size: L0 holds 2 values, L1 holds
    // 4, and L40 would hold 2^41. The load must fail long before memory runs out.
    std::string text = "Define L0 (1 2);\n";
    for (int i = 1; i <= 40; ++i)
        text += "Define L" + std::to_string(i) + " (L" + std::to_string(i - 1) + " L" + std::to_string(i - 1)
            + ");\n";
    Descriptor d;
    EXPECT_FALSE(d.Load(text));
    ASSERT_EQ(d.mHost.mErrors.size(), 1u);
    // Only the message is checked, so the size limit can change without breaking the test.
    EXPECT_NE(d.mHost.mErrors[0].find("Invalid Paramater Type"), std::string::npos);
}
