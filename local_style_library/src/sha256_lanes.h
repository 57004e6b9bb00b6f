// Two SHA-256 digests computed side by side: one over a message held whole in
// memory (a file's content) and one over a message fed in pieces (the
// normalised event stream). On processors with the SHA extensions the two
// are hashed in interleaved lanes, so the pair costs little more than the
// longer of the two; elsewhere the portable path, OpenSSL, hashes each in
// turn. Not thread-safe; each caller uses its own object.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "sha256.h"

namespace local_style_library {

// Which code hashes: the interleaved lanes where the processor has the SHA
// extensions (else the portable path), or the portable path everywhere, so
// that tests run it on machines with the extensions too.
enum class Sha256Engine { lanes_when_present, portable };

class DualSha256 {
 public:
  // `whole` (may be null with `whole_size` 0 when its digest is not wanted)
  // must stay valid until finish().
  DualSha256(const std::uint8_t* whole, std::size_t whole_size,
             Sha256Engine engine = Sha256Engine::lanes_when_present);
  DualSha256(const DualSha256&) = delete;
  DualSha256& operator=(const DualSha256&) = delete;

  // Appends bytes to the fed message.
  void update(const void* data, std::size_t size);
  // Appends `blocks` whole 64-byte blocks; quickest when everything fed so
  // far was whole blocks too.
  void update_blocks(const std::uint8_t* data, std::size_t blocks);
  // Appends `size` bytes: the whole blocks through update_blocks when
  // nothing is pending, the rest through update.
  void update_blocks_or_bytes(const std::uint8_t* data, std::size_t size) {
    if (tail_size_ == 0 && size >= 64) {
      update_blocks(data, size / 64);
      data += size / 64 * 64;
      size %= 64;
    }
    update(data, size);
  }

  // The digests of the whole message and of the fed message; the object is
  // spent afterwards.
  void finish(Sha256Digest& whole, Sha256Digest& fed);

 private:
  void fed_blocks(const std::uint8_t* data, std::size_t blocks);

  const std::uint8_t* whole_;
  std::size_t whole_size_;
  std::size_t whole_done_ = 0;  // bytes of `whole` hashed so far, whole blocks only
  bool hardware_;
  alignas(16) std::uint32_t whole_state_[8];
  alignas(16) std::uint32_t fed_state_[8];
  std::uint64_t fed_size_ = 0;
  std::uint8_t tail_[64];
  std::size_t tail_size_ = 0;
  std::optional<Sha256> fallback_;  // the fed message on the portable path
};

// The SHA-256 of `size` bytes on `engine` (for tests and measurements of the
// lanes).
Sha256Digest sha256_lanes_of(const void* data, std::size_t size,
                             Sha256Engine engine = Sha256Engine::lanes_when_present);

}  // namespace local_style_library
