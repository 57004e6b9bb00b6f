// The interleaved SHA-256 lanes and the portable path agree with OpenSSL on
// every length and split.
#include "sha256_lanes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "sha256.h"

namespace local_style_library {
namespace {

std::vector<std::uint8_t> pattern(std::size_t size, std::uint32_t seed) {
  std::vector<std::uint8_t> bytes(size);
  std::uint32_t x = seed * 2654435761u + 1;
  for (auto& b : bytes) {
    x = x * 1103515245u + 12345u;
    b = static_cast<std::uint8_t>(x >> 24);
  }
  return bytes;
}

// Both engines run here: the portable one is forced, so it is tested on
// machines with the SHA extensions as well.
TEST(DualSha256, MatchesOpenSslForBothMessagesOnEitherEngine) {
  const std::size_t sizes[] = {0, 1, 55, 56, 63, 64, 65, 119, 120, 128, 1000, 4096, 10000, 70001};
  for (const Sha256Engine engine : {Sha256Engine::lanes_when_present, Sha256Engine::portable}) {
    SCOPED_TRACE(engine == Sha256Engine::portable ? "portable" : "lanes when present");
    for (std::size_t whole_size : sizes) {
      for (std::size_t fed_size : sizes) {
        SCOPED_TRACE(std::to_string(whole_size) + " whole, " + std::to_string(fed_size) + " fed");
        const auto whole = pattern(whole_size, 1);
        const auto fed = pattern(fed_size, 2);
        DualSha256 lanes(whole.data(), whole.size(), engine);
        // Fed in uneven pieces, as the event stream arrives.
        std::size_t at = 0;
        for (std::size_t piece = 1; at < fed.size(); piece = piece * 3 + 1) {
          const std::size_t n = std::min(piece % 5000, fed.size() - at);
          // Whole blocks and loose bytes both, as the stream buffer sends them.
          if (piece % 2 == 0) {
            lanes.update_blocks_or_bytes(fed.data() + at, n);
          } else {
            lanes.update(fed.data() + at, n);
          }
          at += n;
        }
        Sha256Digest whole_digest, fed_digest;
        lanes.finish(whole_digest, fed_digest);
        EXPECT_EQ(hex_text(whole_digest), hex_text(sha256_of(whole.data(), whole.size())));
        EXPECT_EQ(hex_text(fed_digest), hex_text(sha256_of(fed.data(), fed.size())));
      }
    }
    EXPECT_EQ(hex_text(sha256_lanes_of("abc", 3, engine)),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  }
}

}  // namespace
}  // namespace local_style_library
