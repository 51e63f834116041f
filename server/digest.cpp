// SHA-256 through OpenSSL's libcrypto.
#include "server/digest.h"

#include <openssl/evp.h>

// Each digest byte becomes two hex digits, high half first: a byte of 0xa7 gives "a7", so
// SHA-256's 32 bytes give 64 characters.
std::string sha256_hex(const std::string& bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    static const char hex[] = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < length; i++) {
        text += hex[digest[i] >> 4];
        text += hex[digest[i] & 15];
    }
    return text;
}
