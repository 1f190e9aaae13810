#pragma once
// Call first in main(), before any regular expression is matched.
//
// Qt keeps the stack of its regular expressions' JIT in a thread_local. Built
// with mingw-w64, that object's destructor reads thread storage that has
// already been freed when a thread that matched ends, and the program crashes
// (seen with the archive window's check and search threads). Without the JIT
// the matcher needs no per-thread stack; elsewhere nothing changes.
void keepRegexMatchingOffThreadStorage();
