// SHA-256 through OpenSSL's EVP interface.
#include <openssl/evp.h>

#include <stdexcept>

#include "sha256.h"

namespace local_style_library {

namespace {
EVP_MD_CTX* context(void* handle) { return static_cast<EVP_MD_CTX*>(handle); }
}  // namespace

Sha256::Sha256() : context_(EVP_MD_CTX_new()) {
  if (context_ == nullptr || EVP_DigestInit_ex(context(context_), EVP_sha256(), nullptr) != 1) {
    // Serves both failures, since freeing a null context does nothing; the destructor does not run
    // after the throw.
    EVP_MD_CTX_free(context(context_));
    throw std::runtime_error("SHA-256 is not available");
  }
}

Sha256::~Sha256() { EVP_MD_CTX_free(context(context_)); }

void Sha256::update(const void* data, std::size_t size) {
  // An empty piece leaves the digest unchanged, so data may be null when size is 0.
  if (size != 0) EVP_DigestUpdate(context(context_), data, size);
}

// Ends the computation: no update may follow on this context.
Sha256Digest Sha256::finish() {
  Sha256Digest digest{};
  unsigned int length = 0;
  EVP_DigestFinal_ex(context(context_), digest.data(), &length);
  return digest;
}

}  // namespace local_style_library
