// Opening a named file to read it. A folder is not a file: fopen takes one,
// and every read of it then fails (or, on some systems, looks like an empty
// file), so a reader would report nothing read and go on as if the file
// were empty. Here a folder fails at once with EISDIR.
#pragma once

#include <cstdio>
#include <sys/types.h>

// fopen(path, mode) for reading; null with errno set, EISDIR for a folder.
FILE* open_for_reading(const char* path, const char* mode);

// getdelim(buffer, room, delimiter, in), but a line that could not be read
// is told from the end of the input: getdelim gives -1 for both, and for a
// line it had no memory for it sets neither the stream's error nor its end.
// The length read; or -1 with *failed the reason (errno) the line could not
// be read, 0 at the end of the input.
ssize_t read_line(char** buffer, size_t* room, int delimiter, FILE* in, int* failed);
