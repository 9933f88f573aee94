#pragma once

// File names and whole files, for the scene reader and its includes.

#include <string>

// Whether name ends in extension, compared without regard to case. False when
// either is null or the name is shorter.
bool hasExtension(const char* name, const char* extension);

// The whole file as bytes; empty when it is missing, not a regular file,
// unreadable or empty.
std::string readTextFile(const std::string& name);
