#pragma once

#include <string>
#include <string_view>

namespace zuro::server {

// Everything secret the class server makes or checks goes through libsodium.

// Prepares libsodium; throws when it cannot start. Call once before anything below.
void initialiseSecrets();

// A pupil's code: 12 letters and digits from an alphabet without look-alikes (no 0/O,
// 1/I/L), drawn with randombytes: about 60 bits, so guessing one is hopeless against the
// limit on wrong codes.
std::string newPupilCode();

// How a code is found again without being kept: its BLAKE2b digest, hex. The code's own
// randomness makes a slow hash needless, and a login finds the pupil with one lookup.
// Blanks, dashes and lower-case letters typed into a code do not count.
std::string codeDigest(std::string_view code);

// A session's cookie value or a form token: 32 random bytes, hex.
std::string newToken();

// The digest a session is stored under, so that a copy of the store opens no session.
std::string tokenDigest(std::string_view token);

// The teacher's password as crypto_pwhash_str keeps it (Argon2id, interactive limits),
// and its check.
std::string hashPassword(std::string_view password);
bool passwordMatches(const std::string& stored, std::string_view password);

// Compares two strings in time that does not depend on where they differ.
bool sameSecret(std::string_view a, std::string_view b);

} // namespace zuro::server
