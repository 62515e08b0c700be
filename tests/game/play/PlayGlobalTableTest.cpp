/*
 * Checks the table behind ForEachPlayGlobal from three sides: that it lists the changeable globals
 * of the play folder, that ResetGameGlobals puts them back, and that the session digest notices a
 * change in one. The table is walked by visitors, which receive a name with a global and its start
 * value, or with a wrapper for an owned pointer or a kept value; overloads sort out the kinds.
 * Changer supplies the new values for the visitors that modify. For the first check a small reader
 * scans the C++ sources as text: it strips them, splits them into statements at namespace scope
 * and picks out the variables.
 */
#include "framework/graphics/MemoryImage.h"
#include "game/play/Chain.h"
#include "game/play/FlyingVorns.h"
#include "game/play/PlayGlobalTable.h"
#include "game/play/testing/LevelFixtures.h"
#include "game/play/testing/PlaySession.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

using namespace Kolvi;

namespace {

// Gives a global of each kind a value other than the one it has.
struct Changer {
    CGame* mGame = nullptr; // a game pointer other than null
    // These two only lend their addresses to pointer globals. The Changer has to outlive the time
    // in which a global points at them.
    Chain mOtherChain;
    FlyingVorns mOtherFlyers;

    Changer()
    {
        // One flying entry sets this apart from an empty set as well as from a null pointer.
        mOtherFlyers.mFlyers.push_back(Flyer { .mX = 5, .mState = FLYER_FLYING });
    }

    // Toggles between null and mGame, which differs from the old value only if mGame is not null.
    // Both tests therefore set it before they walk the table.
    void Change(CGame*& game) { game = game == mGame ? nullptr : mGame; }
    void Change(int32_t& value) { ++value; }
    void Change(bool& value) { value = !value; }
    void Change(float& value) { value += 0.5f; }
    // For the larger types one field is enough, but it has to be the one that the matching IsStart
    // compares, or a missed reset would not be noticed.
    void Change(Piece& piece) { piece.mX += 1; }
    void Change(Chain*& chain) { chain = chain == &mOtherChain ? nullptr : &mOtherChain; }
    // Adds a track, since IsStart compares vectors by length.
    void Change(std::vector<std::vector<TrackPointAngle>>& tracks) { tracks.push_back({ TrackPointAngle() }); }
    void Change(std::vector<std::vector<std::pair<int32_t, int32_t>>>& tracks) { tracks.push_back({ { 1, 2 } }); }
    void Change(LevelData& level) { ++level.mRecordScore; }
    void Change(DrunkDrift& drift) { drift.mX += 1; }
    void Change(GameFlyerSet*& flyers) { flyers = flyers == &mOtherFlyers ? nullptr : &mOtherFlyers; }
};

// Whether a global holds its start value, in what Changer changes.
template <typename T>
bool IsStart(const T& value, const T& start)
{
    // The general case, for numbers, flags and pointers. The overloads below are closer matches
    // and take over for their own types.
    return value == start;
}
bool IsStart(const Piece& piece, const Piece& start)
{
    return piece.mX == start.mX;
}
template <typename T>
bool IsStart(const std::vector<T>& value, const std::vector<T>& start)
{
    // The length is enough, because Changer alters a vector only by adding to it.
    return value.size() == start.size();
}
bool IsStart(const LevelData& level, const LevelData& start)
{
    return level.mRecordScore == start.mRecordScore;
}
bool IsStart(const DrunkDrift& drift, const DrunkDrift& start)
{
    return drift.mX == start.mX;
}

// Changes every entry away from its start value.
struct ChangeAll {
    // A reference, because the pointer globals will hold addresses from inside this object after
    // the visit.
    Changer& mChanger;
    // The entries visited, so that a test can tell a real walk from an empty one.
    std::vector<std::string> mNames;

    // type_identity_t keeps the start value out of template deduction. T comes from the global
    // alone, and a start value such as 0 or nullptr converts to it.
    template <typename T>
    void operator()(const char* name, T& global, const std::type_identity_t<T>&)
    {
        mChanger.Change(global);
        mNames.push_back(name);
    }
    // An array has a single start value of its element type, which stands for each element.
    template <typename T, size_t N>
    void operator()(const char* name, T (&global)[N], const std::type_identity_t<T>&)
    {
        for (T& element : global)
            mChanger.Change(element);
        mNames.push_back(name);
    }
    void operator()(const char* name, OwnedGlobal<Image> image)
    {
        // The global owns its image, so the old one is freed first, which does nothing for null.
        // The new one is on the heap because ownership passes to the global. The wrapper comes by
        // value, but its member refers to the real pointer.
        delete image.mPointer;
        image.mPointer = new MemoryImage();
        mNames.push_back(name);
    }
    template <typename T>
    void operator()(const char* name, KeptGlobal<T> kept)
    {
        // The sum is an int and is cut back to a byte, so 255 becomes 0. The reset test computes
        // its expected value in the same way.
        kept.mValue = static_cast<uint8_t>(kept.mValue + 1);
        mNames.push_back(name);
    }
};

// Lists the entries that do not hold their start value (kept ones: that do
// not hold what ChangeAll left).
struct FindUnreset {
    // Has to be set before the walk: a kept entry is right when it still holds this value and not
    // its start value.
    uint8_t mKeptAfterChange = 0;
    std::vector<std::string> mNotReset;

    template <typename T>
    void operator()(const char* name, T& global, const std::type_identity_t<T>& start)
    {
        if (!IsStart(global, start))
            mNotReset.push_back(name);
    }
    template <typename T, size_t N>
    void operator()(const char* name, T (&global)[N], const std::type_identity_t<T>& start)
    {
        // Elements are compared with == directly and not through IsStart. One wrong element is
        // enough to report the array.
        if (!std::all_of(global, global + N, [&](const T& element) { return element == start; }))
            mNotReset.push_back(name);
    }
    void operator()(const char* name, OwnedGlobal<Image> image)
    {
        // The start value of an owned image is null, which is why the table passes none.
        if (image.mPointer != nullptr)
            mNotReset.push_back(name);
    }
    void operator()(const char* name, KeptGlobal<std::atomic<uint8_t>> kept)
    {
        if (kept.mValue != mKeptAfterChange)
            mNotReset.push_back(name);
    }
};

// Changes one entry at a time and records those whose change leaves the
// digest as it was; puts each entry back after.
struct FindUndigested {
    PlaySession& mSession;
    Changer& mChanger;
    // The digest with nothing changed. It is taken before the walk and stays valid only while each
    // entry is restored before the next one is visited.
    uint64_t mBase = 0;
    int mEntries = 0;
    std::vector<std::string> mUnseen;

    // Has to be called between the change and the restore, because it computes the digest from the
    // globals as they are at that moment.
    void Check(const char* name)
    {
        ++mEntries;
        if (mSession.Digest() == mBase)
            mUnseen.push_back(name);
    }
    template <typename T>
    void operator()(const char* name, T& global, const std::type_identity_t<T>&)
    {
        // A full copy, so that vectors and the level data come back exactly as they were.
        const T saved = global;
        mChanger.Change(global);
        Check(name);
        global = saved;
    }
    template <typename T, size_t N>
    void operator()(const char* name, T (&global)[N], const std::type_identity_t<T>&)
    {
        // Only the last element is tried. A digest that stopped short of the end of the array
        // would miss just that one.
        const T saved = global[N - 1];
        mChanger.Change(global[N - 1]);
        Check(name);
        global[N - 1] = saved;
    }
    void operator()(const char* name, OwnedGlobal<Image> image)
    {
        Image* saved = image.mPointer;
        MemoryImage other;
        image.mPointer = saved == nullptr ? &other : nullptr;
        Check(name);
        image.mPointer = saved;
    }
    template <typename T>
    void operator()(const char* name, KeptGlobal<T> kept)
    {
        // The load is spelled out because an atomic cannot be copied, and auto would otherwise
        // deduce the atomic type.
        const auto saved = kept.mValue.load();
        kept.mValue = static_cast<uint8_t>(saved + 1);
        Check(name);
        kept.mValue = saved;
    }
};

// The names the table visits; the kept ones (a lower layer's) apart.
struct CollectNames {
    // Sets, since the tests ask only whether a name is present, in whatever order the table visits
    // it.
    std::set<std::string> mOwn;
    std::set<std::string> mKept;

    template <typename T>
    void operator()(const char* name, T&, const std::type_identity_t<T>&)
    {
        mOwn.insert(name);
    }
    template <typename T, size_t N>
    void operator()(const char* name, T (&)[N], const std::type_identity_t<T>&)
    {
        mOwn.insert(name);
    }
    template <typename T>
    void operator()(const char* name, OwnedGlobal<T>)
    {
        mOwn.insert(name);
    }
    template <typename T>
    void operator()(const char* name, KeptGlobal<T>)
    {
        mKept.insert(name);
    }
};

// The source without comments and preprocessor lines; string and character
// literals are emptied, so that no brace or semicolon inside one counts.
std::string StripSource(const std::string& source)
{
    // Walks the text once. Each kind of text to drop has a branch that moves i past it and starts
    // the loop again, and the rest is copied character by character.
    std::string out;
    size_t i = 0;
    // True while only white space has been seen since the last line break, for a # opens a
    // directive only there.
    bool lineStart = true;
    while (i < source.size()) {
        const char c = source[i];
        if (lineStart && c == '#') {
            // A backslash takes the next character along, so a macro continued over a line break
            // is dropped as a whole. The final line break is left for the main loop.
            while (i < source.size() && source[i] != '\n')
                i += source[i] == '\\' ? 2 : 1;
            continue;
        }
        if (c == '/' && i + 1 < source.size() && source[i + 1] == '/') {
            while (i < source.size() && source[i] != '\n')
                ++i;
            continue;
        }
        if (c == '/' && i + 1 < source.size() && source[i + 1] == '*') {
            const size_t end = source.find("*/", i + 2);
            // An unclosed comment runs to the end of the text. The space put in its place keeps
            // the words on both sides apart.
            i = end == std::string::npos ? source.size() : end + 2;
            out += ' ';
            continue;
        }
        if (c == '"' || c == '\'') {
            size_t j = i + 1;
            // A backslash skips the character after it, so an escaped quote does not end the
            // literal. "a;b{" comes out as a pair of quotes with nothing between.
            while (j < source.size() && source[j] != c)
                j += source[j] == '\\' ? 2 : 1;
            out += c;
            out += c;
            i = j + 1;
            lineStart = false;
            continue;
        }
        if (c == '\n')
            lineStart = true;
        else if (!std::isspace(static_cast<unsigned char>(c)))
            lineStart = false;
        out += c;
        ++i;
    }
    return out;
}

// Turns each run of white space into one space and trims both ends, so that the patterns below can
// rely on single spaces and no line breaks. For example, a declaration split over two lines
// becomes one line.
std::string Folded(const std::string& text)
{
    std::string out;
    for (char c : text) {
        // isspace is undefined for negative values, which a plain char may have.
        const bool space = std::isspace(static_cast<unsigned char>(c)) != 0;
        if (space && (out.empty() || out.back() == ' '))
            continue;
        out += space ? ' ' : c;
    }
    if (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

// Expects open to be the position of an opening brace in stripped text, and returns the position
// of its partner: 5 for "{a{b}}" from 0. If the brace is not closed, the result is the length of
// the text, which ends the caller's loop.
size_t MatchingBrace(const std::string& text, size_t open)
{
    int depth = 0;
    for (size_t i = open; i < text.size(); ++i) {
        if (text[i] == '{')
            ++depth;
        else if (text[i] == '}' && --depth == 0)
            return i;
    }
    return text.size();
}

// The statements at namespace scope (named and unnamed namespaces entered),
// whitespace folded; the bodies of functions and classes are left out, the
// initialisers of variables kept.
std::vector<std::string> NamespaceScopeStatements(const std::string& source)
{
    static const std::regex namespaceHead(R"(namespace( [\w:]+)?)");
    // Tells a block to skip from an initialiser. The text before the brace either ends with a
    // closing parenthesis, perhaps followed by words such as const, or begins with a keyword such
    // as struct. A constructor with an initialiser list also ends with a parenthesis.
    static const std::regex blockHead(R"((.*\)( (const|noexcept|override|final))*)|((struct|class|union|enum|template|extern)\b.*))");
    const std::string text = StripSource(source);
    std::vector<std::string> statements;
    std::string current;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '{') {
            const std::string head = Folded(current);
            const size_t end = MatchingBrace(text, i);
            if (std::regex_match(head, namespaceHead)) {
                // Only the head is dropped and the scan goes on inside, so the contents of a
                // namespace count as top level. Its closing brace is met later by the branch
                // below.
                current.clear();
                continue;
            }
            // A function or class loses its head together with its body. Anything else is taken
            // for an initialiser and stays whole, so that a semicolon inside it does not split the
            // statement.
            if (std::regex_match(head, blockHead))
                current.clear();
            else
                current.append(text, i, end + 1 - i);
            // Continues at the closing brace, which the loop then steps over, so it is not
            // mistaken for the end of a namespace.
            i = end;
        } else if (c == '}') {
            current.clear(); // the end of a namespace
        } else if (c == ';') {
            const std::string statement = Folded(current);
            // The semicolon after a class body leaves nothing behind and is dropped here.
            if (!statement.empty())
                statements.push_back(statement);
            current.clear();
        } else {
            current += c;
        }
    }
    return statements;
}

// The name of the variable a namespace-scope statement defines, when that
// variable can change; empty for a constant, a declaration, an alias or an
// assertion.
std::string ChangeableVariable(const std::string& statement)
{
    static const std::regex notDefinition(R"((using|typedef|static_assert|extern|friend|namespace|template)\b.*)");
    // The first group takes as little as it can, so the second is the last whole name before any
    // array brackets: "int32_t gE[3]" splits into the type and gE.
    static const std::regex declarator(R"((.*?)([A-Za-z_]\w*)( ?\[[^\]]*\])*)");
    static const std::regex constant(R"((.*\s)?(const|constexpr)(\s.*)?)");
    if (std::regex_match(statement, notDefinition))
        return "";
    // Cuts the initialiser off, whichever of the two forms it has. Without one, the whole
    // statement remains.
    const std::string head = Folded(statement.substr(0, statement.find_first_of("={")));
    std::smatch parts;
    if (!std::regex_match(head, parts, declarator))
        return ""; // a function's declaration ends with its parameters
    // The qualifiers that bind to the variable itself: after the last
    // pointer or reference mark, or the whole type when it has none.
    const std::string type = parts[1].str();
    // For "const char* gH" nothing but a space follows the mark, so the pointer can change
    // although the text cannot. For "const char* const kI" the second const follows it, which
    // makes the variable a constant.
    const size_t mark = type.find_last_of("*&");
    const std::string own = mark == std::string::npos ? type : type.substr(mark + 1);
    if (std::regex_match(" " + own + " ", constant))
        return "";
    return parts[2].str();
}

// Keeps the order of definition, which the expected lists below depend on.
std::vector<std::string> ChangeableVariables(const std::string& source)
{
    std::vector<std::string> names;
    for (const std::string& statement : NamespaceScopeStatements(source)) {
        const std::string name = ChangeableVariable(statement);
        if (!name.empty())
            names.push_back(name);
    }
    return names;
}

} // namespace

TEST(PlayGlobalTable, TheSourceReaderFindsTheChangeableVariablesAtNamespaceScope)
{
    struct Case {
        const char* mSource;
        std::vector<std::string> mNames;
    };
    // The sources carry the traps the reader has to pass: names in comments and macros, locals,
    // class fields, braces and semicolons inside literals, and an initialiser on the next line.
    // The last case has only declarations and a template, so its list is empty.
    const Case cases[] = {
        { "namespace Kolvi {\nint gA = 0;\nconst int gB = 1;\n} // namespace Kolvi\n", { "gA" } },
        { "// int gNot = 0;\n/* int gNot2; */ int gC;\n#define gMacro(x) { x; }\n", { "gC" } },
        { "void F()\n{\n    int local = 0;\n    gX = local;\n}\nint gD;", { "gD" } },
        { "int32_t gE[3]\n    = { 1, 2, 3 };\nstd::atomic<bool> gF { false };", { "gE", "gF" } },
        { "namespace {\n\nstruct S {\n    int mField;\n};\nint gHidden = 0;\n\n} // namespace\n", { "gHidden" } },
        { "std::vector<std::pair<int, int>> gG;\nconst char* gH = \"a;b{\";\nconst char* const kI = \"}\";\n"
          "constexpr int kJ = 2;\nstatic int sK;",
            { "gG", "gH", "sK" } },
        { "Foo::Foo(int a)\n    : mA(a)\n{\n}\nint Foo::Get() const\n{\n    return mA;\n}\nint gL { 3 };", { "gL" } },
        { "int32_t CurrentTick();\nusing X = int;\nstatic_assert(sizeof(int) == 4);\nextern int gM;\n"
          "template <typename V>\nvoid Visit(V& v)\n{\n    v(gN);\n}",
            {} },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChangeableVariables(c.mSource), c.mNames) << c.mSource;
}

// A play global that the table does not list would be neither reset between
// runs nor digested, so a change in it would pass the goldens unseen.
TEST(PlayGlobalTable, EveryChangeablePlayGlobalIsDefinedInOnePlaceAndListed)
{
    CollectNames table;
    ForEachPlayGlobal(table);
    const std::filesystem::path folder = std::filesystem::path(KOLVI_TEST_SOURCE_DIR) / "game" / "play";
    std::map<std::string, std::vector<std::string>> byFile;
    // Looks at the .cpp files directly in the folder and does not go down into its subfolders.
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() == ".cpp")
            byFile[entry.path().filename().string()] = ChangeableVariables(ReadFileBytes(entry.path().string()));
    }
    // Has to come before the lookup below, because operator[] would quietly add an empty entry for
    // a missing file.
    ASSERT_TRUE(byFile.count("PlayGlobals.cpp")) << folder;
    const std::vector<std::string>& defined = byFile["PlayGlobals.cpp"];
    // Guards against a reader that finds next to nothing, with which the loop that follows would
    // pass without checking much.
    EXPECT_GT(defined.size(), 30u);

    for (const std::string& name : defined)
        EXPECT_TRUE(table.mOwn.count(name)) << name << " is defined in PlayGlobals.cpp but not in ForEachPlayGlobal";
    for (const auto& [file, names] : byFile) {
        if (file != "PlayGlobals.cpp") {
            EXPECT_TRUE(names.empty()) << file << " defines " << ::testing::PrintToString(names)
                                       << ": play globals belong in PlayGlobals.cpp";
        }
    }
    // The other direction: a name in the table without a definition in that file is reported too.
    for (const std::string& name : table.mOwn)
        EXPECT_TRUE(std::count(defined.begin(), defined.end(), name)) << name << " is listed but not defined in PlayGlobals.cpp";
    // The exact set is expected, so a newly kept entry has to be added here as well.
    EXPECT_EQ(table.mKept, std::set<std::string>({ "gDecorState" }));
}

TEST(PlayGlobalTable, ResetGivesEveryEntryItsStartValueAndLeavesTheKeptOnes)
{
    ResetGameGlobals();
    // Read after the first reset, which leaves this value alone. It serves as the base for the
    // expected value and is put back at the end, so that later tests find it unchanged.
    const uint8_t decor = gDecorState;
    Changer changer;
    CGame* const someGame = reinterpret_cast<CGame*>(&changer); // only compared, never used
    changer.mGame = someGame;
    ChangeAll change { changer, {} };
    ForEachPlayGlobal(change);
    EXPECT_GT(change.mNames.size(), 30u);

    // From here on the globals no longer point into changer or hold the values it gave them.
    ResetGameGlobals();
    FindUnreset check;
    // The same step as in ChangeAll, so a reset that touched the kept entry shows up as a
    // difference.
    check.mKeptAfterChange = static_cast<uint8_t>(decor + 1);
    ForEachPlayGlobal(check);
    EXPECT_TRUE(check.mNotReset.empty()) << ::testing::PrintToString(check.mNotReset);
    gDecorState = decor;
}

TEST(PlayGlobalTable, ChangingAnyOneEntryChangesTheDigest)
{
    PlaySession session;
    std::string error;
    ASSERT_TRUE(session.Start(MakeFixtureLevel(MODE_ADVENTURE), MODE_ADVENTURE, 4, error)) << error;
    // Play runs for a while first, so that the entries are tried from values reached in play and
    // not only from those of a fresh start.
    session.Run(300);
    Changer changer;
    changer.mGame = session.Game();
    // The base digest is taken after the run, and nothing advances the session during the walk. A
    // different digest can then come only from the entry being tried.
    FindUndigested check { session, changer, session.Digest(), 0, {} };
    ForEachPlayGlobal(check);
    EXPECT_GT(check.mEntries, 30);
    EXPECT_TRUE(check.mUnseen.empty()) << ::testing::PrintToString(check.mUnseen);
    EXPECT_EQ(session.Digest(), check.mBase); // every entry was put back
}
