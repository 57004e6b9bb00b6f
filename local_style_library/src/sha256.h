// SHA-256 fed in pieces, by the platform's own implementation: OpenSSL on
// POSIX systems, CNG (bcrypt) on Windows (platform/sha256_*.cpp).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace local_style_library {

using Sha256Digest = std::array<std::uint8_t, 32>;

class Sha256 {
 public:
  // Throws std::runtime_error when the platform offers no SHA-256.
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  void update(const void* data, std::size_t size);
  void update(std::string_view bytes) { update(bytes.data(), bytes.size()); }

  // The digest of everything fed so far; the object is spent afterwards.
  Sha256Digest finish();

 private:
  void* context_;  // the platform's hash object
};

// 64 lower-case hexadecimal digits.
inline std::string hex_text(const Sha256Digest& digest) {
  static constexpr char HEX[] = "0123456789abcdef";
  std::string text(64, '0');
  for (std::size_t i = 0; i < digest.size(); ++i) {
    text[2 * i] = HEX[digest[i] >> 4];
    text[2 * i + 1] = HEX[digest[i] & 0xF];
  }
  return text;
}

inline Sha256Digest sha256_of(const void* data, std::size_t size) {
  Sha256 hash;
  hash.update(data, size);
  return hash.finish();
}

}  // namespace local_style_library
