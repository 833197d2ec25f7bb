/*
 * Makes the random pupil codes and session tokens, and the digests and password hashes they are
 * checked by, using libsodium. Codes and tokens get a repeatable digest, passwords a salted,
 * deliberately slow hash. initialiseSecrets has to run before the rest.
 */
#include "secrets.h"

#include <sodium.h>

#include <array>
#include <stdexcept>

namespace zuro::server {

namespace {

// Leaves out 0, 1, I, L and O, which are easily misread. The 31 characters kept allow 31^12 codes,
// about 2^59.
constexpr std::string_view kCodeAlphabet = "23456789ABCDEFGHJKMNPQRSTUVWXYZ";
constexpr std::size_t kCodeLength = 12;

std::string hex(const unsigned char* bytes, std::size_t size) {
    // One byte more than the digits, for the NUL that sodium_bin2hex writes and pop_back removes.
    std::string text(size * 2 + 1, '\0');
    sodium_bin2hex(text.data(), text.size(), bytes, size);
    text.pop_back();
    return text;
}

std::string digest(std::string_view text) {
    std::array<unsigned char, crypto_generichash_BYTES> out{};
    crypto_generichash(out.data(), out.size(), reinterpret_cast<const unsigned char*>(text.data()),
                       text.size(), nullptr, 0);
    return hex(out.data(), out.size());
}

} // namespace

void initialiseSecrets() {
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium cannot start");
}

std::string newPupilCode() {
    std::string code;
    for (std::size_t i = 0; i < kCodeLength; ++i)
        code += kCodeAlphabet[randombytes_uniform(static_cast<uint32_t>(kCodeAlphabet.size()))];
    return code;
}

// Codes typed as abcd-efgh 2345 and ABCDEFGH2345 give the same digest. The prefix keeps code
// digests apart from those of session tokens.
std::string codeDigest(std::string_view code) {
    std::string plain;
    for (const char c : code) {
        if (c == ' ' || c == '-' || c == '\t')
            continue;
        plain += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return digest("pupil code:" + plain);
}

std::string newToken() {
    std::array<unsigned char, 32> bytes{};
    randombytes_buf(bytes.data(), bytes.size());
    return hex(bytes.data(), bytes.size());
}

std::string tokenDigest(std::string_view token) {
    return digest("session:" + std::string(token));
}

// The salt is random, so hashing one password twice gives different strings; compare with
// passwordMatches, not by equality.
std::string hashPassword(std::string_view password) {
    std::array<char, crypto_pwhash_STRBYTES> out{};
    if (crypto_pwhash_str(out.data(), password.data(), password.size(),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("not enough memory to hash the password");
    return out.data();
}

bool passwordMatches(const std::string& stored, std::string_view password) {
    return crypto_pwhash_str_verify(stored.c_str(), password.data(), password.size()) == 0;
}

bool sameSecret(std::string_view a, std::string_view b) {
    // sodium_memcmp reads the same number of bytes from both, so the sizes are compared first.
    return a.size() == b.size() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

} // namespace zuro::server
