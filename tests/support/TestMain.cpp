// The entry point of every test program: headless SDL drivers, user and
// temporary folders of the test process's own, and the share of the
// program's tests this run takes when a long program is split across
// several runs.

#include "support/TestUserFolders.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

namespace {

// Whether name matches one of the ':'-separated patterns, in GoogleTest's
// syntax ('*' any text, '?' any one character).
bool MatchesPattern(const char* pattern, const char* name)
{
    for (; *pattern != '\0' && *pattern != ':'; ++pattern, ++name) {
        if (*pattern == '*')
            return MatchesPattern(pattern + 1, name) || (*name != '\0' && MatchesPattern(pattern, name + 1));
        if (*name == '\0' || (*pattern != '?' && *pattern != *name))
            return false;
    }
    return *name == '\0';
}

bool MatchesAny(const std::string& patterns, const std::string& name)
{
    for (std::size_t start = 0; start <= patterns.size();) {
        if (MatchesPattern(patterns.c_str() + start, name.c_str()))
            return true;
        const std::size_t colon = patterns.find(':', start);
        if (colon == std::string::npos)
            break;
        start = colon + 1;
    }
    return false;
}

// KOLVI_TEST_SHARD="index/count": this run takes every count-th test from
// the index-th on, in the order the program holds them, of those the filter
// leaves: all of them, or all but the ones a filter of exclusions alone
// ("-Suite.*:...") names; a filter naming tests to run takes no share. The
// variable leaves the environment at once: a test whose child runs this
// program again (for one helper test, by its own filter) must not split that
// run too.
void TakeShare()
{
    const char* shard = std::getenv("KOLVI_TEST_SHARD");
    if (shard == nullptr)
        return;
    int index = 0;
    int count = 0;
    const bool valid = std::sscanf(shard, "%d/%d", &index, &count) == 2 && count > 1 && index >= 0
        && index < count;
    unsetenv("KOLVI_TEST_SHARD");
    const std::string given = GTEST_FLAG_GET(filter);
    if (!valid || (given != "*" && given.rfind('-', 0) != 0))
        return;
    const std::string excluded = given == "*" ? std::string() : given.substr(1);
    const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
    std::string filter;
    int position = 0;
    for (int s = 0; s < unit.total_test_suite_count(); ++s) {
        const ::testing::TestSuite& suite = *unit.GetTestSuite(s);
        for (int t = 0; t < suite.total_test_count(); ++t) {
            const std::string name = std::string(suite.name()) + "." + suite.GetTestInfo(t)->name();
            if (!excluded.empty() && MatchesAny(excluded, name))
                continue;
            if (position++ % count != index)
                continue;
            if (!filter.empty())
                filter += ':';
            filter += name;
        }
    }
    // A share with no test in it runs none.
    GTEST_FLAG_SET(filter, filter.empty() ? "-*" : filter);
}

} // namespace

int main(int argc, char** argv)
{
    // Tests never open a real screen or sound device: SDL runs on its
    // headless drivers unless the caller asked for something else.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("SDL_RENDER_DRIVER", "software", 0);
    // Nothing a test runs reads or writes the user's own files, nor leaves
    // anything in the temporary folder.
    KolviTest::SetUpTestUserFolders();
    ::testing::InitGoogleTest(&argc, argv);
    TakeShare();
    const int status = RUN_ALL_TESTS();
    // A run that leaves something behind fails, even when its tests passed.
    if (!KolviTest::RemoveTestUserFolders() && status == 0)
        return 1;
    return status;
}
