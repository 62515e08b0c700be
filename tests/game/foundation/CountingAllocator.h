#pragma once

// This test program's operator new counts the allocations made while a
// CountAllocations object lives.
namespace KolviTest {

class CountAllocations {
public:
    CountAllocations();
    ~CountAllocations();
    CountAllocations(const CountAllocations&) = delete;
    CountAllocations& operator=(const CountAllocations&) = delete;

    // Allocations since construction.
    int Count() const;
};

} // namespace KolviTest
