/*
 * Checks the items the XML parser reads from a file, and how it ends on good, odd and broken
 * input. Most tests go through Parse, which writes the text to a temporary file, calls ReadNext
 * until it returns false and keeps the items with the parser's final state. ExpectItem then
 * compares single items. Tests of line counts, opening and recorded errors drive a parser
 * directly, and one table covers entity decoding alone.
 */
#include "framework/resources/XMLParser.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using Kolvi::DecodeXMLEntities;
using Kolvi::XMLItem;
using Kolvi::XMLParser;

namespace {

using Attrs = std::map<std::string, std::string>;

struct ParseResult {
    std::vector<XMLItem> mItems;
    XMLItem mLast; // the item as left by the call that returned false
    // Tells an error from a plain end of file, as ReadNext returns false for both.
    bool mFailed = false;
    std::string mError;
    int mLine = 0;
};

ParseResult Parse(const std::string& text)
{
    KolviTest::TempDir dir;
    XMLParser parser;
    ParseResult result;
    EXPECT_TRUE(parser.Open(dir.Write("test.xml", text)));
    XMLItem item;
    // Each call fills the same item again, so the copies stored here must not change with later
    // reads.
    while (parser.ReadNext(item))
        result.mItems.push_back(item);
    result.mLast = item;
    result.mFailed = parser.HasFailed();
    result.mError = parser.ErrorText();
    result.mLine = parser.CurrentLine();
    return result;
}

// A start item carries its parent's section, an end item a section that includes the element
// itself: in "<r><a/></r>" a starts in "r" and ends in "r/a". mInstruction is not compared, so
// tests of instructions check it themselves.
void ExpectItem(const XMLItem& item, int kind, const std::string& value, const std::string& section = "",
    const Attrs& attrs = {})
{
    EXPECT_EQ(item.mKind, kind);
    EXPECT_EQ(item.mValue, value);
    EXPECT_EQ(item.mSection.Path(), section);
    EXPECT_EQ(item.mAttributes, attrs);
}

} // namespace

TEST(XMLParser, SelfClosingFormsGiveStartAndEnd)
{
    struct Case {
        const char* text;
        Attrs attrs;
    } cases[] = {
        { "<r><a/></r>", {} },
        { "<r><a /></r>", {} },
        { "<r><a b=\"1\"/></r>", { { "b", "1" } } },
        { "<r><a b=\"1\" /></r>", { { "b", "1" } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ParseResult r = Parse(c.text);
        EXPECT_FALSE(r.mFailed) << r.mError;
        ASSERT_EQ(r.mItems.size(), 4u);
        ExpectItem(r.mItems[0], Kolvi::XML_ITEM_START, "r");
        ExpectItem(r.mItems[1], Kolvi::XML_ITEM_START, "a", "r", c.attrs);
        ExpectItem(r.mItems[2], Kolvi::XML_ITEM_END, "a", "r/a");
        // The section is back to the parent after the generated end tag.
        ExpectItem(r.mItems[3], Kolvi::XML_ITEM_END, "r", "r");
    }
}

TEST(XMLParser, AttributeForms)
{
    // An attribute without a value gets an empty one, and of two with the same name the last wins.
    // Only double quotes delimit a value, so single quotes stay part of it. An '=' inside quotes
    // is left out: "p=q" reads as pq. Entities are decoded in names as well as in values.
    struct Case {
        const char* text;
        Attrs attrs;
    } cases[] = {
        { "<a b=1 c></a>", { { "b", "1" }, { "c", "" } } },
        { "<a b = \"x y\"></a>", { { "b", "x y" } } },
        { "<a b=\"p=q\"></a>", { { "b", "pq" } } },
        { "<a b=\"1\" b=\"2\"></a>", { { "b", "2" } } },
        { "<a b=\"\" c></a>", { { "b", "" }, { "c", "" } } },
        { "<a\tb='x'\nc=\"&lt;&amp;\"></a>", { { "b", "'x'" }, { "c", "<&" } } },
        { "<a &amp;n=v></a>", { { "&n", "v" } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ParseResult r = Parse(c.text);
        EXPECT_FALSE(r.mFailed) << r.mError;
        ASSERT_EQ(r.mItems.size(), 2u);
        ExpectItem(r.mItems[0], Kolvi::XML_ITEM_START, "a", "", c.attrs);
    }
}

TEST(XMLParser, TextFoldsBlanksOutsideQuotes)
{
    // Blanks at both ends go and inner runs become one space, but between double quotes everything
    // is kept, even "<y>", which opens no element there.
    ParseResult r = Parse("<a>  one   two  </a><b> say \"x  <y>  z\"  now </b>");
    EXPECT_FALSE(r.mFailed) << r.mError;
    ASSERT_EQ(r.mItems.size(), 6u);
    ExpectItem(r.mItems[1], Kolvi::XML_ITEM_TEXT, "one two", "a");
    ExpectItem(r.mItems[4], Kolvi::XML_ITEM_TEXT, "say \"x  <y>  z\" now", "b");
}

TEST(XMLParser, TextIsEntityDecoded)
{
    // Decoding comes after the text is cut from the tags, so a decoded "<" does not open an
    // element.
    ParseResult r = Parse("<a>&lt;b&gt; &amp;&nbsp;x</a>");
    ASSERT_EQ(r.mItems.size(), 3u);
    EXPECT_EQ(r.mItems[1].mValue, "<b> & x");
}

TEST(XMLParser, Errors)
{
    // The file may not end inside a tag, comment, instruction or text. Ending between items with
    // an element still open is no error; UnclosedElementEndsWithoutError covers that.
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        { "<a></b>", "End 'b' Doesn't Match Start 'a'" },
        { "<r><a></b></r>", "End 'b' Doesn't Match Start 'a'" },
        { "</a>", "Unexpected End" },
        { "a > b", "Unexpected '>'" },
        { "<a>b > c</a>", "Unexpected '>'" },
        { "<a\x01>", "Illegal Character" },
        { "<a>x\x01</a>", "Illegal Character" },
        { "<a <b>", "Unexpected '<'" },
        { "<a b=\"1\"", "Unexpected End of File" },
        { "<a>text", "Unexpected End of File" },
        { "<!-- open", "Unexpected End of File" },
        { "<?pi", "Unexpected End of File" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ParseResult r = Parse(c.text);
        EXPECT_TRUE(r.mFailed);
        EXPECT_EQ(r.mError, c.error);
    }
}

TEST(XMLParser, QuotedControlByteIsOrdinary)
{
    ParseResult r = Parse("<a b=\"\x01\"></a>");
    EXPECT_FALSE(r.mFailed) << r.mError;
    ASSERT_EQ(r.mItems.size(), 2u);
    EXPECT_EQ(r.mItems[0].mAttributes.at("b"), "\x01");
}

TEST(XMLParser, ItemHoldsWhatWasReadUpToAnError)
{
    // b is stored once its value is complete; c is still pending when the second "<" stops the
    // read, so it is absent.
    ParseResult r = Parse("<a b=1 c <");
    EXPECT_TRUE(r.mFailed);
    EXPECT_EQ(r.mLast.mKind, Kolvi::XML_ITEM_START);
    EXPECT_EQ(r.mLast.mValue, "a");
    EXPECT_EQ(r.mLast.mAttributes, (Attrs { { "b", "1" } }));
}

TEST(XMLParser, TabInTagIsBlank)
{
    ParseResult r = Parse("<a\tb=\"1\"\t/>");
    EXPECT_FALSE(r.mFailed) << r.mError;
    ASSERT_EQ(r.mItems.size(), 2u);
    ExpectItem(r.mItems[0], Kolvi::XML_ITEM_START, "a", "", { { "b", "1" } });
}

TEST(XMLParser, UnclosedElementEndsWithoutError)
{
    ParseResult r = Parse("<a>\n  <b/>\n");
    EXPECT_FALSE(r.mFailed);
    EXPECT_EQ(r.mError, "");
    // The items are the start of a, the start of b and the end of b. The line breaks and indent
    // give no text items.
    ASSERT_EQ(r.mItems.size(), 3u);
    ExpectItem(r.mItems[2], Kolvi::XML_ITEM_END, "b", "a/b");
}

TEST(XMLParser, EmptyAndBlankFilesEndWithoutFailure)
{
    for (const char* text : { "", "  \n\t\r\n ", "<!-- only a comment -->\n" }) {
        ParseResult r = Parse(text);
        EXPECT_TRUE(r.mItems.empty());
        EXPECT_FALSE(r.mFailed);
        EXPECT_EQ(r.mLast.mKind, Kolvi::XML_ITEM_NONE);
    }
}

TEST(XMLParser, ProcessingInstructions)
{
    ParseResult r = Parse("<?xml version=\"1.0\"?><?pi?><a/>");
    EXPECT_FALSE(r.mFailed) << r.mError;
    ASSERT_EQ(r.mItems.size(), 4u);
    ExpectItem(r.mItems[0], Kolvi::XML_ITEM_INSTRUCTION, "xml");
    // The instruction text keeps the blank after the name and stops before "?>".
    EXPECT_EQ(r.mItems[0].mInstruction, " version=\"1.0\"");
    ExpectItem(r.mItems[1], Kolvi::XML_ITEM_INSTRUCTION, "pi");
    EXPECT_EQ(r.mItems[1].mInstruction, "");
    ExpectItem(r.mItems[2], Kolvi::XML_ITEM_START, "a");
}

TEST(XMLParser, CommentsAreSkipped)
{
    // The lone quote in the first comment does not open a quoted part, so the comment still ends
    // at its "-->".
    ParseResult r = Parse("<!-- a <b> \"c -->\n<a><!-- x --></a><!--x--></!--x-->");
    EXPECT_FALSE(r.mFailed) << r.mError;
    ASSERT_EQ(r.mItems.size(), 4u);
    ExpectItem(r.mItems[0], Kolvi::XML_ITEM_START, "a");
    ExpectItem(r.mItems[1], Kolvi::XML_ITEM_END, "a", "a");
    // Without a blank after "<!--" it is an ordinary start tag.
    ExpectItem(r.mItems[2], Kolvi::XML_ITEM_START, "!--x--");
    ExpectItem(r.mItems[3], Kolvi::XML_ITEM_END, "!--x--", "!--x--");
}

TEST(XMLParser, DoctypeIsAStartTag)
{
    // The element is never closed, which is no failure at the end of the file, so the start is the
    // one item.
    ParseResult r = Parse("<!DOCTYPE x>");
    EXPECT_FALSE(r.mFailed) << r.mError;
    ASSERT_EQ(r.mItems.size(), 1u);
    ExpectItem(r.mItems[0], Kolvi::XML_ITEM_START, "!DOCTYPE", "", { { "x", "" } });
}

TEST(XMLParser, CountsLinesInsideTagsAndComments)
{
    KolviTest::TempDir dir;
    XMLParser parser;
    ASSERT_TRUE(parser.Open(dir.Write("lines.xml", "<a\nb=\"1\"\n>\n<!--\n\n-->\n<c/>\n</a>\n")));
    EXPECT_EQ(parser.CurrentLine(), 1);
    XMLItem item;
    ASSERT_TRUE(parser.ReadNext(item)); // <a ...>
    EXPECT_EQ(parser.CurrentLine(), 3);
    ASSERT_TRUE(parser.ReadNext(item)); // <c/>, after the comment
    EXPECT_EQ(item.mValue, "c");
    EXPECT_EQ(parser.CurrentLine(), 7);
    ASSERT_TRUE(parser.ReadNext(item)); // generated </c>
    ASSERT_TRUE(parser.ReadNext(item)); // </a>
    EXPECT_EQ(parser.CurrentLine(), 8);
    EXPECT_FALSE(parser.ReadNext(item));
    EXPECT_EQ(parser.CurrentLine(), 9);
    EXPECT_FALSE(parser.HasFailed());
}

TEST(XMLParser, CrLfFileReadsLikeLfFile)
{
    // Line breaks stand inside an attribute, a text, a comment and between tags, so each of these
    // must drop the CR before an LF. The checks on b alone at the end catch a mistake that both
    // forms share.
    const std::string lf = "<?xml version=\"1.0\"?>\n<R>\n  <G id=\"a\">\n    <I path=\"x\n y\"/>\n"
                           "    text\n  </G>\n<!-- c\n -->\n</R>\n";
    std::string crlf;
    for (char c : lf) {
        if (c == '\n')
            crlf += '\r';
        crlf += c;
    }
    ParseResult a = Parse(lf);
    ParseResult b = Parse(crlf);
    EXPECT_FALSE(b.mFailed) << b.mError;
    EXPECT_EQ(a.mLine, b.mLine);
    ASSERT_EQ(a.mItems.size(), b.mItems.size());
    for (size_t i = 0; i < a.mItems.size(); ++i) {
        EXPECT_EQ(a.mItems[i].mKind, b.mItems[i].mKind);
        EXPECT_EQ(a.mItems[i].mValue, b.mItems[i].mValue);
        EXPECT_EQ(a.mItems[i].mInstruction, b.mItems[i].mInstruction);
        EXPECT_EQ(a.mItems[i].mAttributes, b.mItems[i].mAttributes);
    }
    EXPECT_EQ(b.mItems[2].mAttributes.at("id"), "a");
    EXPECT_EQ(b.mItems[3].mAttributes.at("path"), "x\n y");
}

TEST(XMLParser, LoneCrIsABlank)
{
    // A CR without an LF separates and folds like a space but does not count as a line, so the
    // line stays 1.
    ParseResult r = Parse("<a\rb=1>x\r\ry</a>");
    EXPECT_FALSE(r.mFailed) << r.mError;
    ASSERT_EQ(r.mItems.size(), 3u);
    EXPECT_EQ(r.mItems[0].mAttributes, (Attrs { { "b", "1" } }));
    EXPECT_EQ(r.mItems[1].mValue, "x y");
    EXPECT_EQ(r.mLine, 1);
}

TEST(XMLParser, OpenFailure)
{
    KolviTest::TempDir dir;
    XMLParser parser;
    std::string missing = dir.File("missing.xml");
    EXPECT_FALSE(parser.Open(missing));
    EXPECT_TRUE(parser.HasFailed());
    EXPECT_EQ(parser.ErrorText(), "Unable to open file " + missing);
    EXPECT_EQ(parser.CurrentLine(), 0);
    XMLItem item;
    EXPECT_FALSE(parser.ReadNext(item));

    // A folder must be refused too, though on some platforms the C library opens one for reading.
    EXPECT_FALSE(parser.Open(dir.Path()));
    EXPECT_EQ(parser.ErrorText(), "Unable to open file " + dir.Path());

    // A later successful open clears the error.
    ASSERT_TRUE(parser.Open(dir.Write("ok.xml", "<a/>")));
    EXPECT_FALSE(parser.HasFailed());
    EXPECT_EQ(parser.ErrorText(), "");
    EXPECT_EQ(parser.CurrentLine(), 1);
    EXPECT_EQ(parser.FileName(), dir.File("ok.xml"));
}

TEST(XMLParser, RecordErrorKeepsTheLatest)
{
    XMLParser parser;
    EXPECT_EQ(parser.CurrentLine(), 0);
    EXPECT_FALSE(parser.HasFailed());
    // Recording works without an open file; the new text replaces the old one instead of being
    // added to it.
    parser.RecordError("first");
    parser.RecordError("second");
    EXPECT_TRUE(parser.HasFailed());
    EXPECT_EQ(parser.ErrorText(), "second");
}

TEST(DecodeXMLEntities, Table)
{
    // Whatever stands between "&" and the next ";" is taken as a name, and an unknown name leaves
    // just "&": in "a & b; c" the name is " b", which gives "a & c". Names are case-sensitive.
    // Without a later ";" the text stays as it is. Decoding is one pass, so "&amp;lt;" stops at
    // "&lt;".
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        { "&lt;b&gt; &amp; &nbsp;", "<b> &  " },
        { "&quot;&apos;&cr;", "\"'\n" },
        { "&foo;", "&" },
        { "&LT;", "&" },
        { "a & b", "a & b" },
        { "a & b; c", "a & c" },
        { "&amp;lt;", "&lt;" },
        { "x&", "x&" },
        { "&;", "&" },
        { "&& &&", "&& &&" },
        { "plain", "plain" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecodeXMLEntities(c.in), c.out) << c.in;
}

TEST(XMLParser, NestingUpToTheLimitReadsAndDeeperIsRefusedOnItsLine)
{
    // One "<e>" per line fills the allowed depth, so the leaf is one level too deep and stands on
    // line limit + 1. The last good item has depth limit - 1 because a start carries its parent's
    // section. The refused leaf is still left in the item.
    const size_t limit = XMLParser::MAX_DEPTH;
    std::string text;
    for (size_t i = 0; i < limit; ++i)
        text += "<e>\n";
    text += "<leaf/>\n";

    ParseResult deep = Parse(text);
    EXPECT_TRUE(deep.mFailed);
    EXPECT_EQ(deep.mError, "Elements Nested Too Deep");
    EXPECT_EQ(deep.mLine, static_cast<int>(limit) + 1);
    ASSERT_EQ(deep.mItems.size(), limit);
    EXPECT_EQ(deep.mItems.back().mSection.Depth(), limit - 1);
    EXPECT_EQ(deep.mLast.mValue, "leaf");

    // One level less reads to the end, each item with its own path.
    text.resize(text.size() - 4 - 8); // drops the last "<e>\n" and "<leaf/>\n"
    text += "<leaf/>\n";
    ParseResult fits = Parse(text);
    EXPECT_FALSE(fits.mFailed) << fits.mError;
    ASSERT_EQ(fits.mItems.size(), limit + 1);
    // Now limit - 1 elements enclose the leaf, so the path has that many names: with a limit of 4
    // it would be "e/e/e". The leaf adds a start and an end, which makes limit + 1 items.
    std::string parent = "e";
    for (size_t i = 1; i + 1 < limit; ++i)
        parent += "/e";
    ExpectItem(fits.mItems[limit - 1], Kolvi::XML_ITEM_START, "leaf", parent);
    ExpectItem(fits.mItems[limit], Kolvi::XML_ITEM_END, "leaf", parent + "/leaf");
    ExpectItem(fits.mItems[1], Kolvi::XML_ITEM_START, "e", "e");
}

TEST(XMLParser, ItemsUnderALongNameKeepTheWholePath)
{
    // The root's name is 1 MiB long. 2000 children give two items each, 4001 with the root's
    // start; a full path string in each would take about 4 GB, so sections have to share it.
    const std::string root(1 << 20, 'r');
    std::string text = "<" + root + ">";
    for (int i = 0; i < 2000; ++i)
        text += "<i n=\"" + std::to_string(i) + "\"/>";
    ParseResult r = Parse(text);
    EXPECT_FALSE(r.mFailed) << r.mError;
    ASSERT_EQ(r.mItems.size(), 4001u);
    // The odd step of 997 visits starts and ends in turn. Odd indexes are starts, in the root's
    // path; even ones are ends, longer by the 2 characters of "/i".
    for (size_t i = 1; i < r.mItems.size(); i += 997) {
        EXPECT_EQ(r.mItems[i].mSection.Path().size(), (i % 2 == 1 ? root.size() : root.size() + 2)) << i;
        EXPECT_EQ(r.mItems[i].mSection.Path().substr(0, root.size()), root) << i;
    }
    EXPECT_EQ(r.mItems[2].mSection.Path(), root + "/i");
}
