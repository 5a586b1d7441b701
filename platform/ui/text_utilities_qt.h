#pragma once
// The Qt side of the text utilities: interface strings into GBK record fields, and message boxes
// from interface strings.

#include <QString>

// Converts interface text to GBK for a record field or a data text and copies it with its
// terminating zero into dest. When maxLen > 0 the text is cut to at most maxLen bytes on a whole
// character; dest must hold maxLen + 1 bytes then (or the whole converted text when maxLen <= 0).
// Not for file paths: a path stays UTF-8 and goes to the file functions through QFile::encodeName.
char* CStringToAnsi(QString text, char* dest, int maxLen);

int MessageBoxCString(QString text, unsigned type);
