/*
 * Checks the password cipher: EncryptString turns clear text into lower-case hex of whole 8-byte
 * DES blocks, padded so the last byte of the final block holds the pad count, and DecryptString
 * reverses it. The tests compare the output with the database client's des_encrypt_hex on the same
 * key text, decipher one block by hand to see the padding, and feed malformed hex to show that
 * DecryptString gives an empty string and the Des_* hex calls give -1 without touching their
 * output.
 */
#include "workbench/shell/pswdcrypt.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <string>

#include "database/client/des.h"

namespace {

const char* const kKey = "server-key";

TEST(PswdCrypt, RoundTripAndLengths) {
  // Lengths 0 to 17 cross two block edges: 7 characters take one block with pad 1, 8 take two with
  // a whole pad block, and 16 take three.
  for (size_t n = 0; n <= 17; ++n) {
    std::string clear;
    for (size_t i = 0; i < n; ++i) clear += static_cast<char>('a' + i);
    std::string cipher = EncryptString(clear.c_str(), kKey);
    EXPECT_EQ(cipher.size(), 16 * (n / 8 + 1)) << n;
    for (char c : cipher) EXPECT_TRUE(isdigit(static_cast<unsigned char>(c)) || (c >= 'a' && c <= 'f')) << cipher;
    EXPECT_EQ(DecryptString(cipher.c_str(), kKey), clear) << n;
  }
  EXPECT_EQ(EncryptString("", kKey).size(), 16u);
  EXPECT_EQ(EncryptString("12345678", kKey).size(), 32u);
  EXPECT_NE(EncryptString("secret", kKey), EncryptString("secret", "other-key"));
}

TEST(PswdCrypt, EmptyClearTextIsSevenZerosAndTheCount8) {
  DesKeyObject key;
  ASSERT_TRUE(Des_MakeKeyObject(kKey, &key));
  std::string cipher = EncryptString("", kKey);
  unsigned char block[8];
  // Two hex digits per byte give back the single 8-byte block.
  for (size_t i = 0; i < 8; ++i)
    block[i] = static_cast<unsigned char>(HexDigitValue(cipher[2 * i]) * 16 + HexDigitValue(cipher[2 * i + 1]));
  DesKeySchedule schedule;
  // A decrypt schedule run through des_encrypt_block deciphers the block.
  des_set_key(key.key, DES_KEY_DECRYPT, &schedule);
  des_encrypt_block(schedule, block, block);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(block), 8), std::string("\0\0\0\0\0\0\0\x08", 8));
  EXPECT_EQ(DecryptString(cipher.c_str(), kKey), "");
}

TEST(PswdCrypt, SameTextAsTheDatabaseClientCipher) {
  char text[] = "server-key";
  unsigned char* record = des_key_from_text(text);
  ASSERT_NE(record, nullptr);
  char* hex = nullptr;
  const char clear[] = "p4ssw0rd!";
  // Nine bytes: the clear text without its terminator.
  ASSERT_GT(des_encrypt_hex(record, reinterpret_cast<const unsigned char*>(clear), 9, &hex), 0);
  EXPECT_EQ(EncryptString(clear, kKey), hex);
  free(hex);
  free(record);
}

TEST(PswdCrypt, UpperCaseDigitsDecipherAlike) {
  std::string cipher = EncryptString("Hello", kKey);
  std::string upper = cipher;
  for (char& c : upper) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(DecryptString(upper.c_str(), kKey), "Hello");
}

TEST(PswdCrypt, MalformedCipherTextsAreRefused) {
  std::string good = EncryptString("password", kKey);
  ASSERT_EQ(good.size(), 32u);
  std::string bad_digit = good;
  bad_digit[20] = 'g';
  std::string tail = good + "0";

  // Blocks whose pad count is 0 or 9.
  DesKeyObject key;
  ASSERT_TRUE(Des_MakeKeyObject(kKey, &key));
  std::string pad0, pad9;
  // A last byte of 0 or 9 is no valid pad count for an 8-byte block, so ciphers of both blocks
  // must be refused.
  unsigned char zero[8] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 0};
  unsigned char nine[8] = {0, 0, 0, 0, 0, 0, 0, 9};
  for (auto [block, out] : {std::pair{zero, &pad0}, std::pair{nine, &pad9}}) {
    DesKeySchedule schedule;
    des_set_key(key.key, DES_KEY_ENCRYPT, &schedule);
    unsigned char enc[8];
    des_encrypt_block(schedule, block, enc);
    char digits[17];
    // Each snprintf writes two digits and a NUL that the next one overwrites; the last NUL ends
    // digits at 16 characters.
    for (int i = 0; i < 8; ++i) snprintf(digits + 2 * i, 3, "%02x", enc[i]);
    *out = digits;
  }

  // Refused: empty text, lengths 15 and 24 that are not whole 16-digit blocks, a stray 33rd digit,
  // a non-hex digit, blanks, and the two bad pad counts.
  for (const std::string& cipher :
       {std::string(""), good.substr(0, 15), good.substr(0, 24), tail, bad_digit, std::string(16, ' '), pad0, pad9})
    EXPECT_EQ(DecryptString(cipher.c_str(), kKey), "") << cipher;
  std::string clear = "unchanged";
  EXPECT_EQ(Des_DecryptFromHex(&key, good.c_str(), 15, &clear), -1);
  EXPECT_EQ(clear, "unchanged");
  DesKeyObject wrong = key;
  // A key object whose length is 16 is refused in both directions; the same encrypt call with the
  // real key then succeeds.
  wrong.length = 16;
  EXPECT_EQ(Des_DecryptFromHex(&wrong, good.c_str(), good.size(), &clear), -1);
  EXPECT_EQ(Des_EncryptToHex(&wrong, "x", 1, &clear), -1);
  EXPECT_EQ(Des_EncryptToHex(&key, "x", 1, &clear), 17);
}

TEST(PswdCrypt, KeyTextIsLeftIntactAndMayBeLong) {
  std::string key = "my key";
  std::string cipher = EncryptString("pw", key.c_str());
  EXPECT_EQ(key, "my key");
  // A key of 5000 characters is accepted and still gives a one-block cipher for a two-character
  // password.
  std::string long_key(5000, 'k');
  long_key[4999] = 'z';
  std::string long_cipher = EncryptString("pw", long_key.c_str());
  ASSERT_EQ(long_cipher.size(), 16u);
  EXPECT_EQ(DecryptString(long_cipher.c_str(), long_key.c_str()), "pw");
}

TEST(PswdCrypt, HexDigitValues) {
  EXPECT_EQ(HexDigitValue('0'), 0);
  EXPECT_EQ(HexDigitValue('9'), 9);
  EXPECT_EQ(HexDigitValue('a'), 10);
  EXPECT_EQ(HexDigitValue('F'), 15);
  // Letters past f and blanks give -1; both cases of a to f are accepted.
  EXPECT_EQ(HexDigitValue('g'), -1);
  EXPECT_EQ(HexDigitValue(' '), -1);
}

}  // namespace
