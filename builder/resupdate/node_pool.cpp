// Memory for the nodes of resource trees. An update makes and drops them by the thousand,
// and the system's heap is slow at blocks of their size (under Wine a few microseconds
// each, more than all else an update of a thousand small resources does in memory). So
// nodes are cut from slabs, and a freed one is used again; once no node is alive, the
// slabs go back to the heap.
#include <cstddef>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "builder/resupdate/res_update.h"

namespace resupdate {
namespace {

class NodePool {
 public:
  void* Take() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (free_ == nullptr) AddSlab();
    Block* block = free_;
    free_ = block->next;
    ++alive_;
    return block;
  }

  void Give(void* node) noexcept {
    std::lock_guard<std::mutex> lock(mutex_);
    auto* block = static_cast<Block*>(node);
    block->next = free_;
    free_ = block;
    if (--alive_ == 0) {
      free_ = nullptr;
      slabs_.clear();
    }
  }

 private:
  union Block {
    Block* next;
    alignas(TResItem) std::byte node[sizeof(TResItem)];
  };
  static constexpr std::size_t kBlocksPerSlab = 256;

  void AddSlab() {
    slabs_.push_back(std::make_unique<Block[]>(kBlocksPerSlab));
    Block* slab = slabs_.back().get();
    for (std::size_t i = 0; i < kBlocksPerSlab; ++i) {
      slab[i].next = free_;
      free_ = &slab[i];
    }
  }

  std::mutex mutex_;
  std::vector<std::unique_ptr<Block[]>> slabs_;
  Block* free_ = nullptr;
  std::size_t alive_ = 0;
};

NodePool& Pool() {
  static NodePool pool;
  return pool;
}

// Under the address sanitizer every node comes from the heap, so that it sees each one's
// use after its release.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif
#else
constexpr bool kPooled = true;
#endif

}  // namespace

void* TResItem::operator new(std::size_t size) {
  if (!kPooled || size != sizeof(TResItem)) return ::operator new(size);
  return Pool().Take();
}

void TResItem::operator delete(void* node, std::size_t size) noexcept {
  if (!kPooled || size != sizeof(TResItem)) {
    ::operator delete(node);
    return;
  }
  Pool().Give(node);
}

}  // namespace resupdate
