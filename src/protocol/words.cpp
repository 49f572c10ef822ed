/*
 * Text helpers for the interpreter: splitting a command line into words in place, bounded copies,
 * a saturating decimal parser and an ASCII case-blind comparison. NextWord writes terminators into
 * the line it walks, so the line must be writable and stays cut afterwards.
 */
#include "protocol/words.h"

#include <cstring>

char* NextWord(char** cursor) {
  char* p = *cursor;
  while (*p == ' ') ++p;
  if (*p == 0) {
    *cursor = p;
    return nullptr;
  }
  char* word = p;
  while (*p != 0 && *p != ' ') ++p;
  // Only a space is overwritten; at the end the cursor rests on the terminator and the next call
  // returns null. "go  depth" gives "go", then "depth".
  if (*p == ' ') *p++ = 0;
  *cursor = p;
  return word;
}

void CopyBounded(char* target, int size, const char* text) {
  if (size <= 0) return;
  target[0] = 0;
  AppendBounded(target, size, text);
}

void AppendBounded(char* target, int size, const char* text) {
  if (size <= 0 || text == nullptr) return;
  // Bounded by size - 1, so room never goes below zero.
  size_t used = strnlen(target, size_t(size) - 1);
  size_t room = size_t(size) - 1 - used;
  size_t length = strnlen(text, room);
  memcpy(target + used, text, length);
  target[used + length] = 0;
}

int32_t ParseDecimal(const char* text) {
  while (*text == ' ') ++text;
  int negative = *text == '-';
  if (*text == '-' || *text == '+') ++text;
  int64_t value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    value = value * 10 + (*text - '0');
    // Held at INT32_MAX + 1 so "-2147483648" gives INT32_MIN, while positive values are clamped
    // below. Parsing stops at the first non-digit; no digits give 0.
    if (value > int64_t(INT32_MAX) + 1) value = int64_t(INT32_MAX) + 1;
  }
  if (negative) value = -value;
  if (value > INT32_MAX) value = INT32_MAX;
  return int32_t(value);
}

static int LowerAscii(int c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

int EqualsNoCase(const char* a, const char* b) {
  for (; *a && LowerAscii(uint8_t(*a)) == LowerAscii(uint8_t(*b)); ++a, ++b) {}
  // Both must end together: "Hash" against "HashX" is false.
  return *a == 0 && *b == 0;
}
