/*
 * Turns the bytes of a manifest into start tags, end tags, texts and instructions, one per
 * ReadNext call. ReadNext takes characters from ReadChar, which serves pushed-back ones before the
 * file, and collects them in the item and a TokenState until a delimiter completes the item. The
 * open elements are tracked in mSection across calls, so an end tag can be matched against the
 * innermost one. A self-closing tag is returned as a start, with its end tag pushed back for the
 * next call. Open has to succeed before there is anything to read, and it also clears an earlier
 * error.
 */
#include "framework/resources/XMLParser.h"

#include "platform/Files.h"

#include <string_view>

namespace Kolvi {

namespace {

// The C locale's white space: space, tab, LF, VT, FF, CR.
bool IsBlank(int c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool EndsWith(const std::string& text, std::string_view suffix)
{
    return text.size() >= suffix.size()
        && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// What the tokenizer knows about the item being read.
struct TokenState {
    bool mInQuotes = false;
    // Set when a quote closes and cleared at "=". It tells the finished empty value of a="" from a
    // value that has not begun, as after the blank in a= "1".
    bool mQuoteClosed = false;
    // A blank was seen but not yet acted on. The next ordinary character decides what it meant, so
    // blanks at the end of an item leave no trace.
    bool mPendingBlank = false;
    bool mInAttributes = false;
    bool mAfterEquals = false;
    bool mInComment = false;
    std::string mName; // attribute name being read
    std::string mValue; // attribute value being read
};

// Enters the attribute being read; returns where its value went.
std::string& StoreAttribute(XMLItem& item, TokenState& state)
{
    // A repeated attribute name overwrites the earlier value.
    std::string& stored = item.mAttributes[DecodeXMLEntities(state.mName)];
    stored = DecodeXMLEntities(state.mValue);
    state.mName.clear();
    state.mValue.clear();
    state.mAfterEquals = false;
    return stored;
}

} // namespace

void XMLItem::Clear(const XMLSection& section)
{
    mKind = XML_ITEM_NONE;
    mSection = section;
    mValue.clear();
    mInstruction.clear();
    mAttributes.clear();
}

XMLParser::XMLParser() = default;

XMLParser::~XMLParser() = default;

// Leaves mFile and mFileName alone, so Open can set them first.
void XMLParser::Reset()
{
    mSection = XMLSection();
    mErrorText.clear();
    mLineNum = 1;
    mHasFailed = false;
    mPushBack.clear();
}

bool XMLParser::Open(const std::string& fileName)
{
    mFile.reset();
    std::FILE* file = OpenFileToRead(fileName, READ_ALL_BUT_FOLDERS);
    if (file == nullptr) {
        mLineNum = 0;
        RecordError("Unable to open file " + fileName);
        return false;
    }
    mFile.reset(file);
    mFileName = fileName;
    Reset();
    return true;
}

void XMLParser::RecordError(const std::string& text)
{
    mErrorText = text;
    mHasFailed = true;
}

int XMLParser::ReadChar()
{
    int c;
    if (!mPushBack.empty()) {
        // The cast keeps bytes from 0x80 up positive; as a negative char, 0xFF would look like the
        // -1 that marks the end of the input.
        c = static_cast<unsigned char>(mPushBack.back());
        mPushBack.pop_back();
    } else {
        if (!mFile)
            return -1;
        c = std::fgetc(mFile.get());
        if (c == EOF)
            return -1;
        // Files are read in binary: a CR LF pair counts as one line end, so
        // files saved with either convention read the same.
        if (c == '\r') {
            int next = std::fgetc(mFile.get());
            if (next == '\n')
                c = '\n';
            else if (next != EOF)
                std::ungetc(next, mFile.get());
        }
    }
    if (c == '\n')
        ++mLineNum;
    return c;
}

bool XMLParser::ReadNext(XMLItem& item)
{
    item.Clear(mSection);
    TokenState state;

    // Completes the item: a pending attribute is stored and the value decoded.
    auto finish = [&]() {
        if (!state.mName.empty())
            StoreAttribute(item, state);
        item.mValue = DecodeXMLEntities(item.mValue);
    };
    auto fail = [&](const std::string& text) {
        RecordError(text);
        return false;
    };

    for (;;) {
        int c = ReadChar();
        if (c < 0) {
            // Input may end only between items. Blanks after the last tag start no item, so a
            // final line end is fine, but an unfinished tag, comment or text is an error.
            if (item.mKind != XML_ITEM_NONE)
                return fail("Unexpected End of File");
            return false;
        }
        char ch = static_cast<char>(c);

        if (state.mInComment) {
            item.mInstruction += ch;
            if (ch == '>' && EndsWith(item.mInstruction, "-->")) {
                // Comments are dropped; go on with a fresh item.
                item.Clear(mSection);
                state = TokenState();
            }
            continue;
        }

        if (item.mKind == XML_ITEM_INSTRUCTION) {
            // The target ends at the first blank: xml version="1.0" gives the value "xml", and
            // that blank goes to mInstruction with the rest.
            std::string& target = item.mInstruction.empty() && !IsBlank(c) ? item.mValue : item.mInstruction;
            target += ch;
            if (ch == '>' && target.size() >= 2 && target[target.size() - 2] == '?') {
                target.resize(target.size() - 2);
                finish();
                return true;
            }
            continue;
        }

        bool inTag = item.mKind == XML_ITEM_START || item.mKind == XML_ITEM_END;
        if (ch == '"') {
            state.mInQuotes = !state.mInQuotes;
            if (!state.mInQuotes)
                state.mQuoteClosed = true;
            // In a tag the quote only groups; in text it is kept as written.
            if (inTag)
                continue;
        } else if (!state.mInQuotes) {
            if (ch == '<') {
                if (item.mKind == XML_ITEM_TEXT) {
                    // This character ends the text but belongs to the next item, so it is handed
                    // back for the next call.
                    mPushBack.push_back('<');
                    finish();
                    return true;
                }
                if (inTag)
                    return fail("Unexpected '<'");
                item.mKind = XML_ITEM_START;
                continue;
            }
            if (ch == '>') {
                if (item.mKind == XML_ITEM_START) {
                    bool selfClosing = false;
                    if (state.mName == "/") {
                        selfClosing = true; // <a /> or <a b="1" />
                    } else if (!state.mName.empty()) {
                        // With no blank before it, the slash after the closing quote was collected
                        // as part of the value: "1/" is cut back to "1".
                        std::string& stored = StoreAttribute(item, state);
                        if (!stored.empty() && stored.back() == '/') {
                            stored = DecodeXMLEntities(stored.substr(0, stored.size() - 1)); // <a b="1"/>
                            selfClosing = true;
                        }
                    } else if (!item.mValue.empty() && item.mValue.back() == '/') {
                        item.mValue.pop_back(); // <a/>
                        selfClosing = true;
                    }
                    if (selfClosing) {
                        // Read "</name>" next; the push-back stack is taken from the back.
                        mPushBack.push_back('>');
                        mPushBack.insert(mPushBack.end(), item.mValue.rbegin(), item.mValue.rend());
                        mPushBack.push_back('/');
                        mPushBack.push_back('<');
                        // Otherwise finish would store the lone "/" as an attribute.
                        state.mName.clear();
                    }
                    if (mSection.Depth() >= MAX_DEPTH)
                        return fail("Elements Nested Too Deep");
                    // Takes the name as read, before finish decodes it, because the end tag is
                    // compared in that same form.
                    mSection = mSection.Child(item.mValue);
                    finish();
                    return true;
                }
                if (item.mKind == XML_ITEM_END) {
                    if (mSection.IsEmpty())
                        return fail("Unexpected End");
                    const std::string& open = mSection.LastName();
                    if (open != item.mValue)
                        return fail("End '" + item.mValue + "' Doesn't Match Start '" + open + "'");
                    mSection = mSection.Parent();
                    finish();
                    return true;
                }
                return fail("Unexpected '>'");
            }
            if (item.mKind == XML_ITEM_START && item.mValue.empty() && (ch == '/' || ch == '?')) {
                item.mKind = ch == '/' ? XML_ITEM_END : XML_ITEM_INSTRUCTION;
                continue;
            }
            if (IsBlank(c)) {
                if (!item.mValue.empty())
                    state.mPendingBlank = true;
                // A comment is recognised only when a blank follows its opening "!--"; until then
                // it is read like an element name.
                if (item.mKind == XML_ITEM_START && item.mValue == "!--")
                    state.mInComment = true;
                continue;
            }
            // Control characters other than white space are refused outside quotes.
            if (c <= 0x20)
                return fail("Illegal Character");
        }

        // An ordinary character (or a quoted one, or a quote in text).
        if (item.mKind == XML_ITEM_START) {
            // Decides whether the blank before ch ended an attribute. In a = "1" neither blank
            // does: the first is followed by "=", and the second comes before any value. In nopal
            // a4r4g4b4 the blank does, and nopal is stored with an empty value.
            if (state.mPendingBlank) {
                if (!state.mInAttributes)
                    state.mInAttributes = true; // the element name is complete
                else if (state.mAfterEquals ? (!state.mValue.empty() || state.mQuoteClosed) : ch != '=')
                    StoreAttribute(item, state);
                state.mPendingBlank = false;
            }
            if (!state.mInAttributes) {
                item.mValue += ch;
            } else if (ch == '=') {
                state.mAfterEquals = true;
                state.mQuoteClosed = false;
            } else if (state.mAfterEquals) {
                state.mValue += ch;
            } else {
                state.mName += ch;
            }
        } else {
            if (item.mKind == XML_ITEM_NONE)
                item.mKind = XML_ITEM_TEXT;
            // A run of unquoted blanks inside text becomes one space, and leading ones were never
            // noted, so "  a   b " reads as "a b".
            if (state.mPendingBlank) {
                item.mValue += ' ';
                state.mPendingBlank = false;
            }
            item.mValue += ch;
        }
    }
}

std::string DecodeXMLEntities(const std::string& text)
{
    size_t amp = text.find('&');
    if (amp == std::string::npos)
        return text;

    std::string out(text, 0, amp);
    // Enough for the whole result, since a replacement is a single character and shorter than its
    // entity.
    out.reserve(text.size());
    size_t i = amp;
    while (i < text.size()) {
        char c = text[i];
        if (c != '&') {
            out += c;
            ++i;
            continue;
        }
        size_t semi = text.find(';', i);
        if (semi == std::string::npos) {
            // No ";" anywhere after: every remaining "&" stays as it is.
            out.append(text, i, std::string::npos);
            break;
        }
        std::string_view name(text.data() + i + 1, semi - i - 1);
        if (name == "lt")
            out += '<';
        else if (name == "amp")
            out += '&';
        else if (name == "gt")
            out += '>';
        else if (name == "quot")
            out += '"';
        else if (name == "apos")
            out += '\'';
        else if (name == "nbsp")
            out += ' ';
        else if (name == "cr")
            out += '\n';
        else
            out += '&';
        // Moves past the whole entity without looking at the output again, so "&amp;lt;" becomes
        // "&lt;" and is not decoded a second time.
        i = semi + 1;
    }
    return out;
}

} // namespace Kolvi
