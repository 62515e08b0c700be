/*
 * Reads a descriptor file, splits it into commands ended by semicolons, and parses each into a
 * nested list that goes to HandleCommand, which a derived class overrides. The DataTo functions
 * then turn a command's arguments into strings, lists or numbers, looking names up among the
 * defines. Failures travel upwards as a false result; many, though not all, also leave a text
 * through Error. The defines are owned by the parser and their names ignore case.
 */
#include "framework/fonts/DescParser.h"

#include "framework/util/StringUtil.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace Kolvi {

namespace {

// A carriage return is not listed, as LoadDescriptor drops it before the text gets here.
bool IsSeparator(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == ',';
}

// Lets the file be closed on whichever path leaves LoadDescriptor.
struct DescFileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

} // namespace

DescParser::~DescParser()
{
    for (auto& entry : mDefines)
        delete entry.second;
}

// Returns false so that a caller can report and fail in one statement.
bool DescParser::Error(const std::string& text)
{
    mErrorText = text;
    return false;
}

DataElement* DescParser::FindDefine(const std::string& name)
{
    auto found = mDefines.find(StringToUpper(name));
    return found != mDefines.end() ? found->second : nullptr;
}

// The base class refuses all commands, which stops loading at the first one.
bool DescParser::HandleCommand(ListDataElement&)
{
    return false;
}

// Takes ownership of value and deletes the one stored before, so a pointer got from FindDefine
// does not outlive a new definition of that name.
void DescParser::SetDefine(const std::string& name, DataElement* value)
{
    DataElement*& slot = mDefines[StringToUpper(name)];
    delete slot;
    slot = value;
}

// Walks the file one character at a time, collecting text until a semicolon outside quotes.
// Loading stops at the first command that fails. A file that cannot be opened returns false
// without setting an error text.
bool DescParser::LoadDescriptor(const std::string& path)
{
    mCurrentLine = 0;
    mCurrentCommand.clear();
    std::unique_ptr<std::FILE, DescFileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file)
        return false;

    bool ok = true;
    int line = 1;
    bool atLineStart = true; // at the start of a command or of one of its lines
    bool inComment = false;
    bool inSingle = false;
    bool inDouble = false;
    bool escaped = false;
    int ch;
    while (ok && (ch = std::fgetc(file.get())) != EOF) {
        // Dropped everywhere, inside quotes too, so both kinds of line ending read the same.
        if (ch == '\r')
            continue;
        // The text collected so far is kept, so a comment line may stand between the lines of one
        // command.
        if (inComment) {
            if (ch == '\n') {
                ++line;
                inComment = false;
                atLineStart = true;
            }
            continue;
        }
        const bool quoted = inSingle || inDouble;
        // Leading blanks are skipped, and # starts a comment just here; further along a line it is
        // an ordinary character.
        if (atLineStart && !quoted) {
            if (ch == ' ' || ch == '\t' || ch == '\n') {
                if (ch == '\n')
                    ++line;
                continue;
            }
            atLineStart = false;
            if (ch == '#') {
                inComment = true;
                continue;
            }
        }

        if (escaped) {
            escaped = false;
        } else if (quoted && ch == '\\') {
            escaped = true; // the next character is kept and cannot close the quotes
        } else if (ch == '\'' && !inDouble) {
            inSingle = !inSingle;
        } else if (ch == '"' && !inSingle) {
            inDouble = !inDouble;
        } else if (ch == ';' && !quoted) {
            if (!mCurrentCommand.empty()) {
                ok = ParseDescriptorLine(mCurrentCommand);
                if (ok)
                    mCurrentCommand.clear();
            }
            // Counts as a line start, so a comment may follow the semicolon on the same line.
            atLineStart = true;
            continue;
        }

        // Remembers the line where the command begins, which for a command over several lines is
        // not the line being read when it is handled.
        if (mCurrentCommand.empty())
            mCurrentLine = line;
        mCurrentCommand += static_cast<char>(ch);
        // A line feed inside quotes belongs to the quoted text: what follows
        // it is not the start of a line of the command.
        atLineStart = false;
        if (ch == '\n') {
            ++line;
            atLineStart = !inSingle && !inDouble;
        }
    }
    // The last command of a file may lack its semicolon.
    if (ok && !mCurrentCommand.empty())
        ok = ParseDescriptorLine(mCurrentCommand);

    mCurrentCommand.clear();
    mCurrentLine = 0;
    return ok;
}

// The parsed list is local and deletes its elements on return, so HandleCommand has to duplicate
// whatever it keeps.
bool DescParser::ParseDescriptorLine(const std::string& text)
{
    ListDataElement command;
    if (!ParseToList(text, command, false, nullptr))
        return false;
    // Text made of separators alone is no error and is skipped.
    if (command.mElements.empty())
        return true;
    if (command.mElements[0]->mIsList)
        return Error("Missing Command");
    return HandleCommand(command);
}

bool DescParser::ParseToList(const std::string& text, ListDataElement& out, bool inList, int* position)
{
    return ParseList(text, out, inList, position, inList ? 1 : 0);
}

// Parses until the closing parenthesis of its own list, or to the end of the text at the top
// level. Define A (1, 'b c') gives two tokens and a list of two, the second still in its quotes.
// position, if given, is read at the start and set to where parsing ended on success.
bool DescParser::ParseList(
    const std::string& text, ListDataElement& out, bool inList, int* position, int depth)
{
    const int size = static_cast<int>(text.size());
    int i = position != nullptr ? *position : 0;
    bool inSingle = false;
    bool inDouble = false;
    SingleDataElement* token = nullptr;

    auto append = [&](char c) {
        if (token == nullptr) {
            token = new SingleDataElement();
            // The token belongs to out from its first character on, so error returns need no
            // cleanup.
            out.mElements.push_back(token);
        }
        token->mValue += c;
    };

    while (i < size) {
        char c = text[i++];
        // Drops the backslash and takes the next character as plain text, so it cannot open or
        // close quotes, split a token or start a list.
        if (c == '\\') {
            if (i < size)
                append(text[i++]);
            continue;
        }
        if (inSingle || inDouble) {
            if (c == '\'' && inSingle)
                inSingle = false;
            else if (c == '"' && inDouble)
                inDouble = false;
            // Quotes stay in the token, so that later steps can tell quoted text from a name.
            append(c);
            continue;
        }
        if (c == '\'' || c == '"') {
            (c == '\'' ? inSingle : inDouble) = true;
            append(c);
            continue;
        }
        // Ends the token without adding one, so repeated separators give no empty elements: a,,b
        // has two.
        if (IsSeparator(c)) {
            token = nullptr;
            continue;
        }
        if (c == '(') {
            // A list needs a separator between it and a token before it, so a(b) is an error. The
            // depth limit bounds the recursion.
            if (token != nullptr || depth >= MAX_LIST_DEPTH)
                return Error("Unexpected List Start");
            auto* list = new ListDataElement();
            out.mElements.push_back(list);
            // The nested call moves i past its closing parenthesis, and this loop goes on from
            // there.
            if (!ParseList(text, *list, true, &i, depth + 1))
                return false;
            continue;
        }
        if (c == ')') {
            if (!inList)
                return Error("Unexpected List End");
            if (position != nullptr)
                *position = i;
            return true;
        }
        append(c);
    }

    if (position != nullptr)
        *position = i;
    if (inSingle)
        return Error("Unterminated Single Quotes");
    if (inDouble)
        return Error("Unterminated Double Quotes");
    if (inList)
        return Error("Unterminated List");
    return true;
}

// Looks at the first character alone, so -x passes as well; whether it is a number is settled when
// it is converted.
bool DescParser::IsImmediate(const std::string& token)
{
    if (token.empty())
        return false;
    const char c = token[0];
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '\'' || c == '"';
}

// For example 'it''s' gives it's, and a token without an opening quote comes back unchanged.
std::string DescParser::Unquote(const std::string& token)
{
    if (token.empty() || (token[0] != '\'' && token[0] != '"'))
        return token;
    // The opening quote goes; inside, a doubled quote stands for one and a
    // single one (the closing quote) is dropped.
    const char quote = token[0];
    std::string out;
    bool afterDroppedQuote = false;
    for (size_t i = 1; i < token.size(); ++i) {
        const char c = token[i];
        if (c != quote) {
            out += c;
            afterDroppedQuote = false;
        } else if (afterDroppedQuote) {
            out += c; // a doubled quote stands for one
            afterDroppedQuote = false;
        } else {
            afterDroppedQuote = true;
        }
    }
    return out;
}

// Writes the value as it was parsed, with no lookup and with quotes kept, for example (a, (b,
// 'c')).
std::string DescParser::DataElementToString(const DataElement* element)
{
    if (!element->mIsList)
        return static_cast<const SingleDataElement*>(element)->mValue;
    const auto* list = static_cast<const ListDataElement*>(element);
    std::string out = "(";
    for (size_t i = 0; i < list->mElements.size(); ++i) {
        if (i > 0)
            out += ", ";
        out += DataElementToString(list->mElements[i]);
    }
    return out + ")";
}

// Replaces a defined name by its value, one step deep, and then removes quotes. An undefined name
// stands for itself. Lists, given directly or through a define, return false.
bool DescParser::DataToString(const DataElement* element, std::string& out)
{
    out.clear();
    if (element->mIsList)
        return false;
    std::string value = static_cast<const SingleDataElement*>(element)->mValue;
    if (const DataElement* define = FindDefine(value)) {
        if (define->mIsList)
            return false;
        value = static_cast<const SingleDataElement*>(define)->mValue;
    }
    out = Unquote(value);
    return true;
}

bool DescParser::ResolveList(const ListDataElement* list, ListDataElement& out)
{
    // Shared by the whole result. Without it, a list that names a large define many times could
    // grow far beyond the text it came from.
    size_t budget = MAX_RESOLVED_ELEMENTS;
    return ResolveBounded(list, out, 1, budget);
}

namespace {

// Counts the elements of a value and how deep its lists nest.
void MeasureElement(const DataElement* element, size_t& count, int& depth)
{
    ++count;
    // A token has depth 0 and a list one more than its deepest item: (a, (b)) has depth 2 and
    // counts as 4 elements, the lists included.
    depth = 0;
    if (!element->mIsList)
        return;
    int deepest = 0;
    for (const DataElement* item : static_cast<const ListDataElement*>(element)->mElements) {
        int itemDepth = 0;
        MeasureElement(item, count, itemDepth);
        deepest = std::max(deepest, itemDepth);
    }
    depth = deepest + 1;
}

} // namespace

// Appends the resolved items to out; after a failure out holds those done so far. depth is the
// level of the list being read, starting at 1.
bool DescParser::ResolveBounded(const ListDataElement* list, ListDataElement& out, int depth, size_t& budget)
{
    for (const DataElement* element : list->mElements) {
        if (budget == 0 || depth > MAX_LIST_DEPTH)
            return Error("Invalid Paramater Type");
        if (element->mIsList) {
            --budget;
            auto* nested = new ListDataElement();
            out.mElements.push_back(nested);
            if (!ResolveBounded(static_cast<const ListDataElement*>(element), *nested, depth + 1, budget))
                return false;
            continue;
        }
        const std::string& value = static_cast<const SingleDataElement*>(element)->mValue;
        if (value.empty())
            continue;
        // Tested before IsImmediate, which accepts quoted tokens too and would leave the quotes
        // on.
        if (value[0] == '\'' || value[0] == '"') {
            --budget;
            out.mElements.push_back(new SingleDataElement(Unquote(value)));
        } else if (IsImmediate(value)) {
            --budget;
            out.mElements.push_back(new SingleDataElement(value));
        } else if (const DataElement* define = FindDefine(value)) {
            size_t count = 0;
            int defineDepth = 0;
            // Measured before copying, so a define that does not fit is refused without being
            // duplicated. A define (1, 2) takes 3 from the budget and adds one level.
            MeasureElement(define, count, defineDepth);
            if (count > budget || depth + defineDepth > MAX_LIST_DEPTH)
                return Error("Invalid Paramater Type");
            budget -= count;
            out.mElements.push_back(define->Duplicate());
        } else {
            // Inside a list an unknown name is an error, whereas DataToString returns it as plain
            // text.
            return Error("Unable to Dereference \"" + value + "\"");
        }
    }
    return true;
}

// A list written in place is resolved; a name must stand for a defined list, which is copied as
// stored, without resolving its items. out is cleared first, so element must not be part of it.
bool DescParser::DataToList(const DataElement* element, ListDataElement& out)
{
    out.Clear();
    if (element->mIsList)
        return ResolveList(static_cast<const ListDataElement*>(element), out);
    const DataElement* define = FindDefine(static_cast<const SingleDataElement*>(element)->mValue);
    if (define == nullptr || !define->mIsList)
        return false;
    out = *static_cast<const ListDataElement*>(define);
    return true;
}

// Accepts a flat list, written in place or named by a define.
bool DescParser::DataToStringVector(const DataElement* element, std::vector<std::string>& out)
{
    out.clear();
    ListDataElement resolved;
    if (element->mIsList) {
        if (!ResolveList(static_cast<const ListDataElement*>(element), resolved))
            return false;
    } else {
        const std::string& name = static_cast<const SingleDataElement*>(element)->mValue;
        const DataElement* define = FindDefine(name);
        if (define == nullptr)
            return Error("Unable to Dereference \"" + name + "\"");
        if (!define->mIsList)
            return false;
        resolved = *static_cast<const ListDataElement*>(define);
    }
    for (const DataElement* item : resolved.mElements) {
        if (item->mIsList) {
            // A nested list has no string form here, so the strings gathered before it are dropped
            // too.
            out.clear();
            return false;
        }
        out.push_back(static_cast<const SingleDataElement*>(item)->mValue);
    }
    return true;
}

bool DescParser::DataToIntVector(const DataElement* element, std::vector<int>& out)
{
    out.clear();
    std::vector<std::string> texts;
    if (!DataToStringVector(element, texts))
        return false;
    for (const std::string& text : texts) {
        int value = 0;
        // Fails at the first text that is not an integer. The numbers before it remain in out, so
        // the result has to be checked before out is used.
        if (!StringToInt(text, value))
            return false;
        out.push_back(value);
    }
    return true;
}

bool DescParser::DataToDoubleVector(const DataElement* element, std::vector<double>& out)
{
    out.clear();
    std::vector<std::string> texts;
    if (!DataToStringVector(element, texts))
        return false;
    for (const std::string& text : texts) {
        double value = 0;
        // As with integers, a failure leaves the values converted so far in out.
        if (!StringToDouble(text, value))
            return false;
        out.push_back(value);
    }
    return true;
}

} // namespace Kolvi
