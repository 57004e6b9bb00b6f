// SHA-256 in one or two interleaved lanes on the x86 SHA extensions.
#include "sha256_lanes.h"

#include <algorithm>
#include <cstring>
#include <utility>

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define PELMORA_SHA_LANES 1
#include <cpuid.h>
#include <immintrin.h>
// Lets these functions use the extensions while the rest of the file is built for the baseline
// processor. They must run only after detect_sha_extensions() has returned true.
#define PELMORA_SHA_TARGET __attribute__((target("sha,sse4.1,ssse3")))
#else
#define PELMORA_SHA_LANES 0
#endif

namespace local_style_library {
namespace {

// The standard SHA-256 starting words, in the order a to h.
constexpr std::uint32_t INITIAL_STATE[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                            0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

#if PELMORA_SHA_LANES

// Aligned to 16 bytes because rounds() reads four constants at a time with an aligned load.
alignas(16) constexpr std::uint32_t K[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// SSSE3 and SSE4.1 are checked as well, since the lane code shuffles and blends with them. A
// processor that lacks either CPUID leaf counts as having no extensions.
bool detect_sha_extensions() {
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (__get_cpuid(1, &a, &b, &c, &d) == 0) return false;
  const bool ssse3 = (c & (1u << 9)) != 0;
  const bool sse41 = (c & (1u << 19)) != 0;
  if (__get_cpuid_count(7, 0, &a, &b, &c, &d) == 0) return false;
  const bool sha = (b & (1u << 29)) != 0;
  return ssse3 && sse41 && sha;
}

// One lane's working state: ABEF and CDGH, as the SHA instructions want them.
struct Lane {
  __m128i abef;
  __m128i cdgh;
  // A ring: group G is stored in m[G % 4], over the group four before it.
  __m128i m0, m1, m2, m3;  // the last four message groups
};

// Variable names list the words from the highest position to the lowest, so loading a, b, c, d
// from memory gives `dcba`. The shuffles regroup the two halves into ABEF and CDGH.
PELMORA_SHA_TARGET inline void load_lane(Lane& lane, const std::uint32_t h[8]) {
  __m128i dcba = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&h[0]));
  __m128i hgfe = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&h[4]));
  const __m128i cdab = _mm_shuffle_epi32(dcba, 0xB1);
  const __m128i efgh = _mm_shuffle_epi32(hgfe, 0x1B);
  lane.abef = _mm_alignr_epi8(cdab, efgh, 8);
  lane.cdgh = _mm_blend_epi16(efgh, cdab, 0xF0);
}

// The inverse of load_lane: puts the words back in the order a to h.
PELMORA_SHA_TARGET inline void store_lane(const Lane& lane, std::uint32_t h[8]) {
  const __m128i feba = _mm_shuffle_epi32(lane.abef, 0x1B);
  const __m128i dchg = _mm_shuffle_epi32(lane.cdgh, 0xB1);
  const __m128i dcba = _mm_blend_epi16(feba, dchg, 0xF0);
  const __m128i hgfe = _mm_alignr_epi8(dchg, feba, 8);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(&h[0]), dcba);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(&h[4]), hgfe);
}

// Four rounds, group `G` (0 to 15), of one block.
template <int G>
PELMORA_SHA_TARGET inline void rounds(Lane& lane, const std::uint8_t* block) {
  __m128i w;
  if constexpr (G < 4) {
    // SHA-256 reads its message as big-endian words, so the bytes of each 32-bit word are
    // reversed.
    const __m128i swap = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);
    w = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * G)), swap);
  } else {
    // The groups G-4 .. G-1 sit in m[(G-4)%4] .. m[(G-1)%4].
    __m128i* m[4] = {&lane.m0, &lane.m1, &lane.m2, &lane.m3};
    const __m128i g4 = *m[G % 4];
    const __m128i g3 = *m[(G + 1) % 4];
    const __m128i g2 = *m[(G + 2) % 4];
    const __m128i g1 = *m[(G + 3) % 4];
    // Computes four new schedule words. msg1 combines the words 16 and 15 back, the alignr picks
    // those 7 back (for group 4, words 9 to 12), and msg2 adds the part that depends on the words
    // 2 back.
    w = _mm_sha256msg2_epu32(
        _mm_add_epi32(_mm_sha256msg1_epu32(g4, g3), _mm_alignr_epi8(g1, g2, 4)), g1);
  }
  if constexpr (G % 4 == 0) lane.m0 = w;
  if constexpr (G % 4 == 1) lane.m1 = w;
  if constexpr (G % 4 == 2) lane.m2 = w;
  if constexpr (G % 4 == 3) lane.m3 = w;
  const __m128i k = _mm_add_epi32(w, _mm_load_si128(reinterpret_cast<const __m128i*>(&K[4 * G])));
  // Each instruction does two rounds and returns the new ABEF; the old ABEF then serves as CDGH.
  // The second call therefore swaps the roles back, and its shuffle brings the upper two words of
  // `k` down.
  lane.cdgh = _mm_sha256rnds2_epu32(lane.cdgh, lane.abef, k);
  lane.abef = _mm_sha256rnds2_epu32(lane.abef, lane.cdgh, _mm_shuffle_epi32(k, 0x0E));
}

// The comma fold runs the groups in order from 0 to 15, which the ring of message groups relies
// on.
template <int... G>
PELMORA_SHA_TARGET inline void all_rounds_x1(Lane& a, const std::uint8_t* pa,
                                             std::integer_sequence<int, G...>) {
  (rounds<G>(a, pa), ...);
}

// The rounds of both lanes alternate group by group, so their two
// dependency chains overlap in the processor.
template <int... G>
PELMORA_SHA_TARGET inline void all_rounds_x2(Lane& a, const std::uint8_t* pa, Lane& b,
                                             const std::uint8_t* pb,
                                             std::integer_sequence<int, G...>) {
  ((rounds<G>(a, pa), rounds<G>(b, pb)), ...);
}

// The state is regrouped once before and once after the loop, not per block. With 0 blocks it
// comes back unchanged.
PELMORA_SHA_TARGET void blocks_x1(std::uint32_t state[8], const std::uint8_t* data,
                                  std::size_t blocks) {
  Lane a;
  load_lane(a, state);
  for (std::size_t i = 0; i < blocks; ++i, data += 64) {
    // SHA-256 adds the state from before the block to the result of its rounds, so it is kept
    // here.
    const __m128i abef = a.abef, cdgh = a.cdgh;
    all_rounds_x1(a, data, std::make_integer_sequence<int, 16>());
    a.abef = _mm_add_epi32(a.abef, abef);
    a.cdgh = _mm_add_epi32(a.cdgh, cdgh);
  }
  store_lane(a, state);
}

// Both messages advance by the same number of blocks, so the caller must limit `blocks` to what
// the shorter one still has.
PELMORA_SHA_TARGET void blocks_x2(std::uint32_t state_a[8], const std::uint8_t* data_a,
                                  std::uint32_t state_b[8], const std::uint8_t* data_b,
                                  std::size_t blocks) {
  Lane a, b;
  load_lane(a, state_a);
  load_lane(b, state_b);
  for (std::size_t i = 0; i < blocks; ++i, data_a += 64, data_b += 64) {
    const __m128i a_abef = a.abef, a_cdgh = a.cdgh, b_abef = b.abef, b_cdgh = b.cdgh;
    all_rounds_x2(a, data_a, b, data_b, std::make_integer_sequence<int, 16>());
    a.abef = _mm_add_epi32(a.abef, a_abef);
    a.cdgh = _mm_add_epi32(a.cdgh, a_cdgh);
    b.abef = _mm_add_epi32(b.abef, b_abef);
    b.cdgh = _mm_add_epi32(b.cdgh, b_cdgh);
  }
  store_lane(a, state_a);
  store_lane(b, state_b);
}

#else

// With this answer hardware_ is false in every DualSha256, so the empty functions below exist for
// linking and are not reached.
bool detect_sha_extensions() { return false; }
void blocks_x1(std::uint32_t*, const std::uint8_t*, std::size_t) {}
void blocks_x2(std::uint32_t*, const std::uint8_t*, std::uint32_t*, const std::uint8_t*,
               std::size_t) {}

#endif

const bool HARDWARE_LANES = detect_sha_extensions();

// Pads the last partial block (`tail`, below 64 bytes) of a message of
// `total` bytes, hashes it, and writes the digest.
void finish_lane(std::uint32_t state[8], const std::uint8_t* tail, std::size_t tail_size,
                 std::uint64_t total, Sha256Digest& digest) {
  // Room for two blocks, zeroed so that the padding between the marker byte and the length is
  // already in place.
  std::uint8_t last[128] = {};
  if (tail_size != 0) std::memcpy(last, tail, tail_size);
  last[tail_size] = 0x80;
  // The padding needs 9 bytes, one marker and eight of length: a tail of 55 bytes fits in one
  // block, one of 56 needs two.
  const std::size_t size = tail_size + 9 <= 64 ? 64 : 128;
  const std::uint64_t bits = total * 8;
  // The length in bits goes last, big-endian: a 3-byte message ends in the byte 24.
  for (int i = 0; i < 8; ++i) last[size - 1 - i] = static_cast<std::uint8_t>(bits >> (8 * i));
  blocks_x1(state, last, size / 64);
  for (int i = 0; i < 8; ++i) {
    digest[4 * i] = static_cast<std::uint8_t>(state[i] >> 24);
    digest[4 * i + 1] = static_cast<std::uint8_t>(state[i] >> 16);
    digest[4 * i + 2] = static_cast<std::uint8_t>(state[i] >> 8);
    digest[4 * i + 3] = static_cast<std::uint8_t>(state[i]);
  }
}

}  // namespace

// The path is chosen once here and the other methods branch on hardware_. The platform hash object
// is made on the portable path alone.
DualSha256::DualSha256(const std::uint8_t* whole, std::size_t whole_size, Sha256Engine engine)
    : whole_(whole),
      whole_size_(whole_size),
      hardware_(HARDWARE_LANES && engine == Sha256Engine::lanes_when_present) {
  std::memcpy(whole_state_, INITIAL_STATE, sizeof whole_state_);
  std::memcpy(fed_state_, INITIAL_STATE, sizeof fed_state_);
  if (!hardware_) fallback_.emplace();
}

// Each fed block takes along the next unhashed block of the whole message, as long as that has
// full blocks. With 200 bytes of it untouched and 5 blocks fed, 3 go in pairs, whole_done_ becomes
// 192 and the other 2 go alone.
void DualSha256::fed_blocks(const std::uint8_t* data, std::size_t blocks) {
  const std::size_t paired = std::min(blocks, (whole_size_ - whole_done_) / 64);
  if (paired != 0) {
    blocks_x2(whole_state_, whole_ + whole_done_, fed_state_, data, paired);
    whole_done_ += 64 * paired;
  }
  if (blocks > paired) blocks_x1(fed_state_, data + 64 * paired, blocks - paired);
}

void DualSha256::update(const void* data, std::size_t size) {
  if (!hardware_) {
    fallback_->update(data, size);
    return;
  }
  const auto* p = static_cast<const std::uint8_t*>(data);
  fed_size_ += size;
  // Pending bytes come first in the message, so they are completed to a block before new data is
  // hashed. With 60 pending and 200 fed, 4 bytes complete the block, 3 blocks are hashed directly
  // and 4 bytes stay pending.
  if (tail_size_ != 0) {
    const std::size_t take = std::min(size, 64 - tail_size_);
    std::memcpy(tail_ + tail_size_, p, take);
    tail_size_ += take;
    p += take;
    size -= take;
    // The input ran out before the block was full.
    if (tail_size_ < 64) return;
    fed_blocks(tail_, 1);
    tail_size_ = 0;
  }
  if (size >= 64) {
    fed_blocks(p, size / 64);
    p += size / 64 * 64;
    size %= 64;
  }
  std::memcpy(tail_, p, size);
  tail_size_ = size;
}

void DualSha256::update_blocks(const std::uint8_t* data, std::size_t blocks) {
  // Pending bytes would shift the block boundaries, so update() has to regroup the data. It also
  // counts the bytes itself, hence the return before fed_size_ is raised.
  if (!hardware_ || tail_size_ != 0) {
    update(data, 64 * blocks);
    return;
  }
  fed_size_ += 64 * blocks;
  fed_blocks(data, blocks);
}

void DualSha256::finish(Sha256Digest& whole, Sha256Digest& fed) {
  if (!hardware_) {
    fed = fallback_->finish();
    // On the portable path the whole message is hashed only now, in one go.
    whole = sha256_of(whole_, whole_size_);
    return;
  }
  // Blocks that found no fed partner, as when the whole message is the longer one, are hashed in a
  // single lane.
  const std::size_t left_blocks = (whole_size_ - whole_done_) / 64;
  if (left_blocks != 0) blocks_x1(whole_state_, whole_ + whole_done_, left_blocks);
  whole_done_ += 64 * left_blocks;
  // The padding holds the full message length, so the total is passed beside the tail.
  finish_lane(whole_state_, whole_ + whole_done_, whole_size_ - whole_done_, whole_size_, whole);
  finish_lane(fed_state_, tail_, tail_size_, fed_size_, fed);
}

Sha256Digest sha256_lanes_of(const void* data, std::size_t size, Sha256Engine engine) {
  // With no whole message nothing can be paired, so the data runs through the single lane; the
  // first digest is then that of an empty message and is dropped.
  DualSha256 lanes(nullptr, 0, engine);
  lanes.update(data, size);
  Sha256Digest whole, fed;
  lanes.finish(whole, fed);
  return fed;
}

}  // namespace local_style_library
