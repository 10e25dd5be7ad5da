// terminal.h - the standard streams: which of them a person reads, and
// bytes for standard output that must arrive whole.
#pragma once

#include <string>  // the bytes

// Whether standard output is a terminal, which a picture has no place on.
bool StandardOutputIsTerminal();
// Whether standard error is one: a person reads it, not a script or a saver.
bool StandardErrorIsTerminal();

// Writes all of `bytes` to standard output (a terminal, a pipe, a file),
// past short writes, unbuffered; false, with the system's reason in
// `error`, when it takes no more.
bool WriteToStandardOutput(const std::string& bytes, std::string& error);
