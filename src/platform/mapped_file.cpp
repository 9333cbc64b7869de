// A file mapped read-only as a whole.
#include <sys/mman.h>

#include <cstdint>

#include "platform/files.h"

namespace satchel::platform {

MappedFile::~MappedFile() {
  if (data_ != nullptr) ::munmap(const_cast<char*>(data_), size_);
}

bool MappedFile::Map(const File& file) {
  if (data_ != nullptr || !file.is_open()) return false;
  const long long size = file.Size();
  if (size <= 0 || static_cast<unsigned long long>(size) > SIZE_MAX) return false;
  // Populated at once: one call instead of a fault for every page.
  void* p = ::mmap(nullptr, static_cast<std::size_t>(size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, file.descriptor(), 0);
  if (p == MAP_FAILED) return false;
  data_ = static_cast<const char*>(p);
  size_ = static_cast<std::size_t>(size);
  return true;
}

}  // namespace satchel::platform
