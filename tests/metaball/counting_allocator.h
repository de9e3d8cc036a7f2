// A replacement of the global allocation functions for this test executable:
// counts heap allocations while armed and can make them fail on request.
#pragma once

#include <cstddef>

struct AllocationMonitor {
    bool counting = false;
    bool failing = false;    // every allocation fails (nothrow forms give null)
    size_t allocations = 0;
};

extern AllocationMonitor allocationMonitor;

// Counts the allocations made during its lifetime.
struct CountAllocations {
    CountAllocations() { allocationMonitor.allocations = 0; allocationMonitor.counting = true; }
    ~CountAllocations() { allocationMonitor.counting = false; }
    size_t count() const { return allocationMonitor.allocations; }
};

// Makes every allocation fail during its lifetime.
struct FailAllocations {
    FailAllocations() { allocationMonitor.failing = true; }
    ~FailAllocations() { allocationMonitor.failing = false; }
};
