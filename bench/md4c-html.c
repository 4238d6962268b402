/* Converts one Markdown file (or standard input) to HTML on standard output with libmd4c-html,
   GitHub dialect (tables, strikethrough, autolinks, task lists), so that compare-peers can run
   md4c as a whole process like the other converters. */
#include <md4c-html.h>
#include <stdio.h>
#include <stdlib.h>

static void Write(const MD_CHAR* text, MD_SIZE size, void* out) { fwrite(text, 1, size, (FILE*)out); }

static char* ReadAll(FILE* in, size_t* size) {
  size_t capacity = 1 << 16;
  char* buffer = malloc(capacity);
  *size = 0;
  while (buffer) {
    *size += fread(buffer + *size, 1, capacity - *size, in);
    if (*size < capacity) break;
    capacity *= 2;
    char* grown = realloc(buffer, capacity);
    if (!grown) free(buffer);
    buffer = grown;
  }
  return buffer;
}

int main(int argc, char** argv) {
  FILE* in = argc > 1 ? fopen(argv[1], "rb") : stdin;
  if (!in) {
    perror(argv[1]);
    return 1;
  }
  size_t size = 0;
  char* text = ReadAll(in, &size);
  if (!text) {
    fputs("md4c-html: out of memory\n", stderr);
    return 1;
  }
  const int failed = md_html(text, (MD_SIZE)size, Write, stdout, MD_DIALECT_GITHUB, 0);
  free(text);
  return failed ? 2 : 0;
}
