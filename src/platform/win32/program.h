// program.h - what a Windows program needs before the clock's own main: its
// arguments in UTF-8, and streams that reach the console it was started from.
//
// deskclock.exe is a GUI program, so a double click gives the clock and no
// console window. What it prints (--help, --version, --list-displays, an
// error line) goes where its standard output and error were redirected, or
// else to the console of the program that started it (a Command Prompt or
// PowerShell), attached only once there is something to print.
#pragma once

#include <ostream>  // the two streams
#include <string>   // arguments
#include <vector>   // arguments

// The program's arguments, the program's name first, from the UTF-16
// command line as Windows splits it (CommandLineToArgvW).
std::vector<std::string> ProgramArguments();

// The program's file name, lower case, without its folder ("deskclock.scr").
std::string ProgramFileName();

// Standard output and error: UTF-8 written through to wherever they go.
std::ostream& ProgramOutput();
std::ostream& ProgramErrors();
