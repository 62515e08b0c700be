/*
 * Tests how call instructions are recognised from the bytes just before an address, and how that
 * recognition tells return addresses from other values. One table of encodings serves both tests:
 * the first pads each entry into a small array for FindCallBefore, the second lays the same
 * entries out in a mapped page and asks IsReturnAddress. In the second test the order matters: the
 * code is written first, then the page is made executable, and only then is the memory snapshot
 * taken.
 */
#include "framework/diagnostics/StackScan.h"
#include "framework/diagnostics/MemoryRegions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

using namespace Kolvi;

namespace {

struct CallCase {
    const char* mWhat;
    // Must hold at most kCallBytes bytes, since BytesBefore subtracts its size from that.
    std::vector<uint8_t> mCode; // the instruction the address follows
    CallBefore mExpected;
};

// As the assembler encodes them.
const CallCase kCallCases[] = {
    { "call *%rax", { 0xff, 0xd0 }, CallBefore::Indirect },
    { "call *%r12", { 0x41, 0xff, 0xd4 }, CallBefore::Indirect },
    { "notrack call *%rax", { 0x3e, 0xff, 0xd0 }, CallBefore::Indirect },
    { "call *(%rax)", { 0xff, 0x10 }, CallBefore::Indirect },
    { "call *0x0(%r13)", { 0x41, 0xff, 0x55, 0x00 }, CallBefore::Indirect },
    { "call *(%rsp)", { 0xff, 0x14, 0x24 }, CallBefore::Indirect },
    { "call *(%rax,%rbx,8)", { 0xff, 0x14, 0xd8 }, CallBefore::Indirect },
    { "call *0x1000", { 0xff, 0x14, 0x25, 0x00, 0x10, 0x00, 0x00 }, CallBefore::Indirect },
    { "call *0x1000(,%rbx,8)", { 0xff, 0x14, 0xdd, 0x00, 0x10, 0x00, 0x00 }, CallBefore::Indirect },
    { "call *0x8(%rax)", { 0xff, 0x50, 0x08 }, CallBefore::Indirect },
    { "call *-0x8(%rbp)", { 0xff, 0x55, 0xf8 }, CallBefore::Indirect },
    { "call *0x8(%rsp)", { 0xff, 0x54, 0x24, 0x08 }, CallBefore::Indirect },
    { "call *0x10(%rax,%rbx,8)", { 0xff, 0x54, 0xd8, 0x10 }, CallBefore::Indirect },
    { "call *0x1000(%rax)", { 0xff, 0x90, 0x00, 0x10, 0x00, 0x00 }, CallBefore::Indirect },
    { "call *0x1000(%rip)", { 0xff, 0x15, 0x00, 0x10, 0x00, 0x00 }, CallBefore::Indirect },
    { "call *0x1000(%rsp)", { 0xff, 0x94, 0x24, 0x00, 0x10, 0x00, 0x00 }, CallBefore::Indirect },
    { "call *0x1000(%rax,%rbx,8)", { 0xff, 0x94, 0xd8, 0x00, 0x10, 0x00, 0x00 }, CallBefore::Indirect },
    { "call .+0x100", { 0xe8, 0xfb, 0x00, 0x00, 0x00 }, CallBefore::Direct },
    // Jumps, other instructions, and calls that end before the address.
    { "jmp *%rax", { 0xff, 0xe0 }, CallBefore::None },
    { "jmp *0x1000(%rip)", { 0xff, 0x25, 0x00, 0x10, 0x00, 0x00 }, CallBefore::None },
    { "jmp .+0x100", { 0xe9, 0xfb, 0x00, 0x00, 0x00 }, CallBefore::None },
    { "mov %rax,%rdi", { 0x48, 0x89, 0xc7 }, CallBefore::None },
    { "ret", { 0xc3 }, CallBefore::None },
    { "call *%rax; nop", { 0xff, 0xd0, 0x90 }, CallBefore::None },
    { "call *0x8(%rax); nop", { 0xff, 0x50, 0x08, 0x90 }, CallBefore::None },
    { "call *0x1000(%rip); nop", { 0xff, 0x15, 0x00, 0x10, 0x00, 0x00, 0x90 }, CallBefore::None },
};

// The seven bytes before an address that follows code, filler before it.
void BytesBefore(const std::vector<uint8_t>& code, uint8_t filler, uint8_t (&before)[kCallBytes])
{
    // The parameter is a reference to an array, so sizeof gives the array's size and not a
    // pointer's.
    std::memset(before, filler, sizeof(before));
    // Aligned to the end, where the address would follow: with seven bytes, a two-byte call fills
    // indexes 5 and 6 and leaves 0 to 4 as filler.
    std::memcpy(before + kCallBytes - code.size(), code.data(), code.size());
}

// Three pages: none, code the test writes, none.
class CodePage {
public:
    CodePage()
    {
        mPage = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        // The outer pages keep PROT_NONE, so a read straying past either end of the code faults
        // instead of passing unnoticed.
        void* mapping = mmap(nullptr, 3 * mPage, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        // MAP_FAILED is not null; turning it into null lets Valid and the destructor test one
        // value.
        mMapping = mapping == MAP_FAILED ? nullptr : static_cast<uint8_t*>(mapping);
        if (mMapping != nullptr)
            mprotect(Code(), mPage, PROT_READ | PROT_WRITE);
    }
    ~CodePage()
    {
        if (mMapping != nullptr)
            munmap(mMapping, 3 * mPage);
    }
    bool Valid() const { return mMapping != nullptr; }
    // Only meaningful when Valid() holds.
    uint8_t* Code() const { return mMapping + mPage; }
    size_t Size() const { return mPage; }
    // Also takes write access away, so the code must be complete before this call.
    void MakeExecutable() { mprotect(Code(), mPage, PROT_READ | PROT_EXEC); }

private:
    uint8_t* mMapping = nullptr;
    size_t mPage = 0;
};

} // namespace

TEST(StackScan, FindsEachCallFormJustBeforeAnAddress)
{
    for (const CallCase& c : kCallCases) {
        // The answer may not depend on what happens to lie before the instruction, so each case
        // runs with three fillers.
        for (uint8_t filler : { uint8_t(0x90), uint8_t(0xcc), uint8_t(0x00) }) {
            uint8_t before[kCallBytes];
            BytesBefore(c.mCode, filler, before);
            EXPECT_EQ(FindCallBefore(before), c.mExpected) << c.mWhat << ", filler " << int(filler);
        }
    }
}

TEST(StackScan, AReturnAddressFollowsACallInReadableCode)
{
    CodePage page;
    ASSERT_TRUE(page.Valid());
    uint8_t* code = page.Code();
    std::memset(code, 0x90, page.Size());
    // Each case's instruction ends at a multiple of 64.
    const size_t count = sizeof(kCallCases) / sizeof(kCallCases[0]);
    // The 26 cases and two direct calls end at 64 to 64 * 28, so 64 * 29 = 1856 bytes must fit in
    // the page.
    ASSERT_LT(64 * (count + 3), page.Size());
    for (size_t i = 0; i < count; ++i)
        std::memcpy(code + 64 * (i + 1) - kCallCases[i].mCode.size(), kCallCases[i].mCode.data(),
            kCallCases[i].mCode.size());
    // Direct calls: to this code, and to where nothing is mapped.
    const auto direct = [&](size_t end, int32_t distance) {
        // The distance counts from the end of the five-byte call; memcpy is used because its four
        // bytes need not be aligned.
        code[end - 5] = 0xe8;
        std::memcpy(code + end - 4, &distance, 4);
        return reinterpret_cast<uint64_t>(code + end);
    };
    // The distance is minus the call's own end offset, so the target is the first byte of the
    // page.
    const uint64_t toCode = direct(64 * (count + 1), -static_cast<int32_t>(64 * (count + 1)));
    const uint64_t toNothing = direct(64 * (count + 2), 0x7ff00000);
    // A call whose first bytes would lie in the inaccessible page before.
    code[0] = 0xff;
    // This call ends at offset 2, so seven bytes back from there would start at code - 5.
    code[1] = 0xd0;
    page.MakeExecutable();
    MemoryRegions memory;
    ASSERT_TRUE(memory.TakeSnapshot());
    for (size_t i = 0; i < count; ++i) {
        const CallCase& c = kCallCases[i];
        // The table's direct call goes a little further into this code.
        EXPECT_EQ(IsReturnAddress(memory, reinterpret_cast<uint64_t>(code + 64 * (i + 1))),
            c.mExpected != CallBefore::None)
            << c.mWhat;
    }
    EXPECT_TRUE(IsReturnAddress(memory, toCode));
    // Encoded like the call before it; only the target differs, so the target must have been
    // checked.
    EXPECT_FALSE(IsReturnAddress(memory, toNothing));
    EXPECT_FALSE(IsReturnAddress(memory, reinterpret_cast<uint64_t>(code + 2)));
    // Not code at all.
    static uint8_t data[64];
    // The bytes of a real call, but in writable data: the bytes alone are not enough.
    std::memcpy(data + 16, kCallCases[0].mCode.data(), 2);
    EXPECT_FALSE(IsReturnAddress(memory, reinterpret_cast<uint64_t>(data + 18)));
    // Counting back from 0 would wrap round below the start of memory.
    EXPECT_FALSE(IsReturnAddress(memory, 0));
    EXPECT_FALSE(IsReturnAddress(memory, 0x1000));
}
