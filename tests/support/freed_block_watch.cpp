/*
 * Replaces the global operator new and delete of the executable it is linked into, so that blocks
 * released while a step runs are searched for given byte strings just before they go back to
 * malloc's heap.
 */
#include "tests/support/freed_block_watch.h"

#include <malloc.h>
#include <string.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Set before watching, so that searching allocates nothing.
const std::vector<std::string>* gSought = nullptr;
std::atomic<bool> gWatching = false;
std::atomic<int> gFound = 0;

void Inspect(void* block) {
  if (!block || !gWatching.load(std::memory_order_relaxed)) return;
  // The usable size can exceed the size requested, so trailing bytes are searched too.
  const std::size_t size = malloc_usable_size(block);
  for (const std::string& form : *gSought)
    if (memmem(block, size, form.data(), form.size())) {
      // Counts blocks, not matches: one holding two of the strings adds one.
      gFound.fetch_add(1, std::memory_order_relaxed);
      return;
    }
}

}  // namespace

void* operator new(std::size_t size) {
  if (void* block = std::malloc(size ? size : 1)) return block;
  throw std::bad_alloc();
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* block) noexcept {
  Inspect(block);
  std::free(block);
}

void operator delete(void* block, std::size_t) noexcept {
  Inspect(block);
  std::free(block);
}
#pragma GCC diagnostic pop

namespace quarn::test {

int FreedBlocksHolding(const std::vector<std::string>& sought, const std::function<void()>& step) {
  gSought = &sought;
  gFound = 0;
  gWatching = true;
  step();
  gWatching = false;
  gSought = nullptr;
  return gFound;
}

}  // namespace quarn::test
