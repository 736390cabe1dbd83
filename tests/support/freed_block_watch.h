#pragma once

// Searches what a program gives back to the heap. A test executable linked
// with this helper takes its C++ allocations from malloc, and every block it
// frees while a watched step runs is searched for the given byte strings:
// a buffer that held a secret and was not wiped before it went is found.

#include <functional>
#include <string>
#include <vector>

namespace quarn::test {

// Runs `step`; the number of blocks freed meanwhile that hold one of
// `sought` (at least 16 bytes long each, so that none fits inside a string
// object itself).
int FreedBlocksHolding(const std::vector<std::string>& sought, const std::function<void()>& step);

}  // namespace quarn::test
