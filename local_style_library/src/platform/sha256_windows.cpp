// SHA-256 through Windows' CNG (bcrypt), which every Windows since Vista has.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// windows.h first: bcrypt.h needs its types.
#include <bcrypt.h>

#include <stdexcept>

#include "sha256.h"

namespace local_style_library {

namespace {

// The provider is opened once and shared: CNG's algorithm handles serve any
// number of threads, each hash object one.
BCRYPT_ALG_HANDLE provider() {
  static const BCRYPT_ALG_HANDLE handle = [] {
    BCRYPT_ALG_HANDLE opened = nullptr;
    if (BCryptOpenAlgorithmProvider(&opened, BCRYPT_SHA256_ALGORITHM, nullptr, 0) != 0)
      return BCRYPT_ALG_HANDLE(nullptr);
    return opened;
  }();
  return handle;
}

BCRYPT_HASH_HANDLE hash(void* handle) { return static_cast<BCRYPT_HASH_HANDLE>(handle); }

}  // namespace

Sha256::Sha256() : context_(nullptr) {
  BCRYPT_HASH_HANDLE created = nullptr;
  const BCRYPT_ALG_HANDLE algorithm = provider();
  if (algorithm == nullptr ||
      BCryptCreateHash(algorithm, &created, nullptr, 0, nullptr, 0, 0) != 0) {
    throw std::runtime_error("SHA-256 is not available");
  }
  context_ = created;
}

Sha256::~Sha256() { BCryptDestroyHash(hash(context_)); }

void Sha256::update(const void* data, std::size_t size) {
  // BCryptHashData takes at most 4 GiB at a time and a non-const pointer,
  // which it only reads.
  auto* bytes = static_cast<PUCHAR>(const_cast<void*>(data));
  while (size != 0) {
    const ULONG piece = size > 0x40000000u ? 0x40000000u : static_cast<ULONG>(size);
    BCryptHashData(hash(context_), bytes, piece, 0);
    bytes += piece;
    size -= piece;
  }
}

Sha256Digest Sha256::finish() {
  Sha256Digest digest{};
  BCryptFinishHash(hash(context_), digest.data(), static_cast<ULONG>(digest.size()), 0);
  return digest;
}

}  // namespace local_style_library
